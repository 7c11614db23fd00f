#!/usr/bin/python3
# Every INF of the package lists exactly the library classes its sources use, and
# every library instance defines each function of the classes it declares: a class is
# used when a source names one of the functions, function-like macros or globals its
# header declares (through the package's own inline helpers too); a module with an
# entry point uses the entry-point class of its type. One line a module, "ok" or
# "FAIL" with the classes by name, and where each missing one is used.
#
#   check-inf-classes.py SOURCE_DIR EDK2_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
import argparse
import os
import re
import subprocess
import sys

ENTRY_POINT_CLASS = {
    "UEFI_APPLICATION": "UefiApplicationEntryPoint",
    "DXE_DRIVER": "UefiDriverEntryPoint",
    "UEFI_DRIVER": "UefiDriverEntryPoint",
    "DXE_RUNTIME_DRIVER": "UefiDriverEntryPoint",
}

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")


def strip_code(text):
    """The text without comments, string and character literals (lines kept)."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|L?"(?:\\.|[^"\\\n])*"|u?\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0).startswith("/*") else " ", text)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        return handle.read()


def inf_sections(path):
    """{section name (lower case, before any '.'): [entries]} and the [Defines] pairs."""
    sections, defines, current = {}, [], None
    for line in read(path).splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("["):
            current = line.strip("[]").split(".", 1)[0].strip().lower()
            sections.setdefault(current, [])
        elif current == "defines" and "=" in line:
            key, value = (part.strip() for part in line.split("=", 1))
            defines.append((key, value))
        elif current is not None:
            sections[current].append(line.split("|", 1)[0].strip())
    return sections, defines


def dec_classes(dec):
    """{class: header path} and the include folders of one package's DEC."""
    classes, includes, current = {}, [], ""
    root = os.path.dirname(dec)
    for line in read(dec).splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("["):
            current = line.lower()
        elif current.startswith("[libraryclasses") and "|" in line:
            name, header = (part.strip() for part in line.split("|", 1))
            classes[name] = os.path.join(root, header)
        elif current.startswith("[includes"):
            includes.append(os.path.join(root, line))
    return classes, includes


# Declarations a firmware build does not see: those for EDK2's host-based unit tests.
HOST_ONLY = re.compile(r"^\s*#\s*if\s+defined\s*\(?\s*EDKII_UNIT_TEST_FRAMEWORK_ENABLED\s*\)?\s*$")


def firmware_view(code):
    """CODE without the blocks only a host-based unit test build compiles."""
    kept, depth, skipping = [], 0, 0
    for line in code.split("\n"):
        directive = re.match(r"^\s*#\s*(\w+)", line)
        word = directive.group(1) if directive else ""
        if skipping:
            if word in ("if", "ifdef", "ifndef"):
                depth += 1
            elif word == "endif" and depth == 0 or word in ("else", "elif") and depth == 0:
                skipping = 0
            elif word == "endif":
                depth -= 1
            kept.append("")
            continue
        if HOST_ONLY.match(line):
            skipping, depth = 1, 0
        kept.append("" if skipping else line)
    return "\n".join(kept)


def declared_names(header):
    """{"functions", "macros", "globals"}: the names a class header declares."""
    code = firmware_view(strip_code(read(header)))
    found = {"functions": set(), "macros": set(re.findall(r"^\s*#\s*define\s+(\w+)\(", code, re.M)), "globals": set()}
    code = re.sub(r"^\s*#.*?(?<!\\)$", "", code, flags=re.M | re.S)
    for statement in re.split(r"[;{}]", code):
        statement = statement.strip()
        if not statement or statement.startswith("typedef"):
            continue
        function = re.match(r"^[\w\s\*]*?\b(\w+)\s*\(", statement, re.S)
        if function and not statement.startswith("extern"):
            found["functions"].add(function.group(1))
            continue
        variable = re.match(r"^extern\s+[\w\s\*]+?\b(\w+)\s*(\[[^\]]*\])?$", statement, re.S)
        if variable:
            found["globals"].add(variable.group(1))
    return found


def all_names(declared):
    return declared["functions"] | declared["macros"] | declared["globals"]


def uses(code):
    """Identifiers the code names; member names (after . or ->) and the names that
    function-pointer declarators give, "(*Name)", left out."""
    return {m.group(0) for m in IDENTIFIER.finditer(code)
            if not re.search(r"(\.|->|\(\s*\*)\s*$", code[max(0, m.start() - 4):m.start()])}


def closing(code, start, pair):
    """The index just after the bracket that closes the one at START (PAIR: "()" or "{}")."""
    depth, index = 0, start
    while index < len(code):
        depth += {pair[0]: 1, pair[1]: -1}.get(code[index], 0)
        index += 1
        if depth == 0:
            break
    return index


def definitions(code):
    """Names defined with a body in the code: {name: body}."""
    found = {}
    for match in re.finditer(r"\b(?:class|struct)\s+(\w+)[^;{()]*\{|\b(\w+)\s*\(", code):
        name = match.group(1) or match.group(2)
        start = match.end() - 1
        if match.group(2):
            # A parameter list, then "{" (before any ";"): a function definition.
            index = closing(code, start, "()")
            tail = re.match(r"\s*(?:const\s*)?\{", code[index:])
            if not tail or name in ("if", "for", "while", "switch", "catch", "sizeof", "return"):
                continue
            start = index + tail.end() - 1
        found[name] = code[start:closing(code, start, "{}")]
    return found


def included_headers(code, folders):
    """The repository headers that #include lines of CODE name, found in FOLDERS."""
    found = []
    for name in re.findall(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', code, re.M):
        for folder in folders:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                found.append(os.path.realpath(path))
                break
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, usage="check-inf-classes.py SOURCE_DIR EDK2_DIR")
    parser.add_argument("source")
    parser.add_argument("edk2")
    args = parser.parse_args()
    source, edk2 = os.path.realpath(args.source), os.path.realpath(args.edk2)

    package_dec = os.path.join(source, "QuorIpmiResetToDefaultsPkg.dec")
    packages = {"QuorIpmiResetToDefaultsPkg/QuorIpmiResetToDefaultsPkg.dec": package_dec}
    for name in ("MdePkg", "MdeModulePkg", "OvmfPkg"):
        packages[f"{name}/{name}.dec"] = os.path.join(edk2, name, f"{name}.dec")
    package_info = {key: dec_classes(path) for key, path in packages.items() if os.path.isfile(path)}
    names_of = {}  # header -> declared names

    infs = subprocess.run(["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard", "*.inf"],
                          capture_output=True, text=True, check=False).stdout.split()
    if not infs:
        infs = sorted(os.path.relpath(os.path.join(d, f), source) for d, _, files in os.walk(source)
                      if "/build" not in d for f in files if f.endswith(".inf"))
    passed = failed = 0
    for inf in sorted(infs):
        sections, defines = inf_sections(os.path.join(source, inf))
        folder = os.path.dirname(os.path.join(source, inf))
        listed = set(sections.get("libraryclasses", []))
        # A NULL library is linked in for its constructor and declares no class.
        produced = {value.split("|", 1)[0].strip() for key, value in defines if key == "LIBRARY_CLASS"} - {"NULL"}
        module_type = dict(defines).get("MODULE_TYPE", "")
        # The classes this module can see: those of the packages it lists.
        classes, include_folders = {}, []
        for package in sections.get("packages", []):
            if package in package_info:
                classes.update(package_info[package][0])
                include_folders += package_info[package][1]
        for header in classes.values():
            if header not in names_of:
                names_of[header] = declared_names(header) if os.path.isfile(header) else declared_names(os.devnull)
        classes_of = {}
        for name, header in classes.items():
            for symbol in all_names(names_of[header]):
                classes_of.setdefault(symbol, set()).add(name)

        problems = []
        # The module's own code, and the repository headers it includes.
        code_of = {}
        for entry in sections.get("sources", []):
            path = os.path.join(folder, entry)
            if os.path.isfile(path):
                code_of[entry] = strip_code(read(path))
        own = {}
        for code in code_of.values():
            own.update(definitions(code))
        helpers, pending, seen = {}, [c for c in code_of.values()], set()
        while pending:
            for header in included_headers(pending.pop(), [folder] + include_folders):
                if header in seen or not header.startswith(source + os.sep) or header in classes.values():
                    continue
                seen.add(header)
                code = strip_code(read(header))
                helpers.update(definitions(code))
                pending.append(code)
        # A package helper the module names brings in what its body names, once.
        where = {}
        for entry, code in code_of.items():
            for symbol in uses(code):
                where.setdefault(symbol, entry)
        queue = [s for s in where if s in helpers and s not in own]
        while queue:
            helper = queue.pop()
            for symbol in uses(helpers[helper]):
                if symbol not in where:
                    where[symbol] = f"{where[helper]} through {helper}"
                    if symbol in helpers:
                        queue.append(symbol)

        produced_names = set()
        for name in produced:
            if name in classes:
                produced_names |= all_names(names_of[classes[name]])
        used = {}
        for symbol, entry in where.items():
            if symbol in own or symbol in produced_names or symbol not in classes_of:
                continue
            for name in classes_of[symbol]:
                used.setdefault(name, f"{symbol} in {entry}")
        if "ENTRY_POINT" in dict(defines) and module_type in ENTRY_POINT_CLASS:
            used.setdefault(ENTRY_POINT_CLASS[module_type], "its ENTRY_POINT")

        # A name several classes declare is satisfied by any of them.
        for symbol, entry in where.items():
            owners = classes_of.get(symbol, set())
            if len(owners) > 1 and owners & listed:
                for name in owners - listed:
                    used.pop(name, None)
        missing = sorted(set(used) - listed - produced)
        unused = sorted(listed - set(used))
        for name in missing:
            problems.append(f"uses {name} ({used[name]}) and does not list it")
        for name in unused:
            problems.append(f"lists {name} and uses nothing of it")
        for name in sorted(produced):
            header = classes.get(name)
            if header is None:
                problems.append(f"declares {name}, a class none of its packages declares")
                continue
            # Its functions; the GUIDs and PCDs the header names come from AutoGen.
            absent = sorted(symbol for symbol in names_of[header]["functions"] if symbol not in own)
            if absent:
                problems.append(f"declares {name} and does not define {', '.join(absent)}")
        if problems:
            failed += 1
            print(f"FAIL {inf}")
            for problem in problems:
                print(f"       {problem}")
        else:
            passed += 1
            print(f"ok   {inf}: {', '.join(sorted(listed)) or 'no classes'}")
    print(f"[check-inf-classes] {passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
