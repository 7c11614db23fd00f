#!/usr/bin/env bash
# Every link between the repository's Markdown documents resolves: a relative link
# names a file or folder that exists, and its #anchor a heading of that document (the
# anchor a Markdown renderer makes of it: lower case, punctuation dropped, blanks as
# hyphens). Links in code are not links. A fixture with one broken file link and one
# broken anchor shows that the check finds both.
#
#   test-doc-links.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 1 && -d $1 ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
source=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-doc-links.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Prints "DOC: TARGET" for each link of the given documents that does not resolve;
# prints "links N" with the number of links checked.
broken_links() { # root doc...
  /usr/bin/python3 - "$@" <<'PY'
import os, re, sys
root, docs = sys.argv[1], sys.argv[2:]

def prose(path, code=False):
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"^(```|~~~).*?^\1[^\n]*$", "", text, flags=re.S | re.M)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    return text if code else re.sub(r"`[^`\n]*`", "", text)

def anchors(path):
    found, seen = set(), {}
    for title in re.findall(r"^#{1,6} +(.*?) *#*$", prose(path, code=True), re.M):
        slug = re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        found.add(slug if n == 0 else "%s-%d" % (slug, n))
    return found

count = 0
for doc in docs:
    for target in re.findall(r"\]\(([^)\s]+)(?: \"[^\"]*\")?\)", prose(os.path.join(root, doc))):
        if re.match(r"[a-z][a-z0-9+.-]*:", target):
            continue
        count += 1
        path, _, anchor = target.partition("#")
        full = os.path.normpath(os.path.join(root, os.path.dirname(doc), path)) if path else os.path.join(root, doc)
        if not os.path.exists(full):
            print("%s: %s (no such file)" % (doc, target))
        elif anchor and (not full.endswith(".md") or anchor not in anchors(full)):
            print("%s: %s (no such heading)" % (doc, target))
print("links %d" % count)
PY
}

cd "$source" || exit 2
mapfile -t docs < <(git ls-files --cached --others --exclude-standard '*.md' 2>/dev/null || find . -name '*.md' -not -path './build/*' -printf '%P\n')
result=$(broken_links "$source" "${docs[@]}")
if [[ $(grep -v '^links ' <<<"$result") == "" && $(sed -n 's/^links //p' <<<"$result") -gt 0 ]]; then
  ok "the links of ${#docs[@]} documents resolve ($(sed -n 's/^links //p' <<<"$result") links)"
else
  fail "links that do not resolve" "$result"
fi

# The fixture: good links (one to a heading with code in it), a file that is not
# there, a heading that is not there, and links inside code that are not checked.
mkdir -p "$work/fixture/docs"
cat >"$work/fixture/docs/A.md" <<'MD'
# A guide
## Ask, boot, confirm
[good](B.md#the-drivers-diagnostics) [self](#ask-boot-confirm) [gone](Gone.md)
[bad anchor](B.md#no-such-part) `[in code](Missing.md)`
```
[in a block](Missing.md)
```
MD
printf '# B\n\n### The driver'"'"'s `diagnostics`\n' >"$work/fixture/docs/B.md"
expect=$(printf '%s\n' "docs/A.md: Gone.md (no such file)" "docs/A.md: B.md#no-such-part (no such heading)" "links 4")
result=$(broken_links "$work/fixture" docs/A.md docs/B.md)
if [[ $result == "$expect" ]]; then
  ok "the fixture: the missing file and the missing heading found, nothing else"
else
  fail "the fixture" "got: $result" "wanted: $expect"
fi

test_summary
