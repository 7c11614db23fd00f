#!/usr/bin/env bash
# The INF check (check-inf-classes.py) on small fixture packages: a class used and
# not listed, a class listed and not used, a declared class whose function the
# instance does not define, and a package helper's calls are each named; a module
# that lists what it uses passes.
#
#   test-inf-check.sh SOURCE_DIR EDK2_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 2 && -d $1 && -d $2/MdePkg ]] || quor_usage_error "a source folder and an EDK2 tree are required"
source_dir=$(cd "$1" && pwd) edk2=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-inf-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# fixture NAME LIBRARY_CLASS CLASSES SOURCE: a package with one module, Fixture.inf
# (LIBRARY_CLASS empty: a driver with an entry point) listing CLASSES (blank-separated)
# over Fixture.c holding SOURCE; prints the check's output.
fixture() { # name library-class classes source
  local package=$work/$1
  mkdir -p "$package/Module" "$package/Include"
  cp "$source_dir/QuorIpmiResetToDefaultsPkg.dec" "$package/"
  printf '#ifndef HELPER_H_\n#define HELPER_H_\n#include <Library/IoLib.h>\ninline UINT8 HelperRead (VOID) { return IoRead8 (0x71); }\n#endif\n' \
    >"$package/Include/Helper.h"
  {
    printf '[Defines]\n  INF_VERSION = 0x00010005\n  BASE_NAME = Fixture\n  MODULE_TYPE = DXE_DRIVER\n'
    if [[ -n $2 ]]; then printf '  LIBRARY_CLASS = %s\n' "$2"; else printf '  ENTRY_POINT = FixtureEntry\n'; fi
    printf '[Sources]\n  Fixture.c\n[Packages]\n  MdePkg/MdePkg.dec\n  QuorIpmiResetToDefaultsPkg/QuorIpmiResetToDefaultsPkg.dec\n[LibraryClasses]\n'
    printf '  %s\n' $3
  } >"$package/Module/Fixture.inf"
  printf '%b\n' "$4" >"$package/Module/Fixture.c"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/check-inf-classes.py" "$package" "$edk2" 2>&1
}

ENTRY='EFI_STATUS EFIAPI FixtureEntry (EFI_HANDLE Image, EFI_SYSTEM_TABLE *Table) { return 0; }'
# name | LIBRARY_CLASS | classes | source | a line the output holds
while IFS='|' read -r name class classes code expected; do
  output=$(fixture "${name// /-}" "$class" "$classes" "$ENTRY\n$code")
  if grep -qF -- "$expected" <<<"$output"; then
    ok "$name"
  else
    fail "$name" "expected a line: $expected" "${output//$'\n'/ / }"
  fi
done <<'CASES'
a module listing what it uses passes||UefiDriverEntryPoint BaseLib|UINTN F (CHAR8 *S) { return AsciiStrLen (S); }|[check-inf-classes] 1 passed, 0 failed
a class used and not listed is named with its use||UefiDriverEntryPoint|UINTN F (CHAR8 *S) { return AsciiStrLen (S); }|uses BaseLib (AsciiStrLen in Fixture.c) and does not list it
a macro of a class is a use||UefiDriverEntryPoint|UINT8 F (VOID) { return FixedPcdGet8 (PcdSerialLineControl); }|uses PcdLib (FixedPcdGet8 in Fixture.c)
a global of a class is a use||UefiDriverEntryPoint|VOID *F (VOID) { return gBS; }|uses UefiBootServicesTableLib (gBS in Fixture.c)
a class listed and not used is named||UefiDriverEntryPoint BaseLib PrintLib|UINTN F (CHAR8 *S) { return AsciiStrLen (S); }|lists PrintLib and uses nothing of it
a name in a comment or a string is no use||UefiDriverEntryPoint|// AsciiStrLen\nCONST CHAR8 *F (VOID) { return "AsciiStrLen"; }|[check-inf-classes] 1 passed, 0 failed
a member of the same name is no use||UefiDriverEntryPoint|typedef struct { UINTN (*AsciiStrLen) (VOID); } T;\nUINTN F (T *P) { return P->AsciiStrLen (); }|[check-inf-classes] 1 passed, 0 failed
a package helper brings in what it calls||UefiDriverEntryPoint|#include <Helper.h>\nUINT8 F (VOID) { return HelperRead (); }|uses IoLib (IoRead8 in Fixture.c through HelperRead)
a declared class's function left undefined is named|SerialPortLib||RETURN_STATUS EFIAPI SerialPortInitialize (VOID) { return 0; }|declares SerialPortLib and does not define SerialPortGetControl, SerialPortPoll, SerialPortRead, SerialPortSetAttributes, SerialPortSetControl, SerialPortWrite
an entry point needs its class||BaseLib|UINTN F (CHAR8 *S) { return AsciiStrLen (S); }|uses UefiDriverEntryPoint (its ENTRY_POINT) and does not list it
CASES

test_summary inf-check
