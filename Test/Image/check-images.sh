#!/usr/bin/env bash
# Checks of the driver images that EDK2's build made: PE32+ boot-service driver, the
# library constructors in the order the image needs, RELEASE free of debug text,
# DEBUG carrying its assertion texts, and a rebuild from the same sources in another
# folder identical (RELEASE byte for byte; DEBUG but for the PDB signature, a hash
# of the PDB, which records where the objects were built), and the RELEASE driver
# within its size budget.
#   check-images.sh SOURCE_DIR EDK2_BUILD_DIR [REBUILD_DIR]
# EDK2_BUILD_DIR: scripts/build's output. REBUILD_DIR: where the rebuild is made and
# kept, so that a later run builds again only what changed (default: a temporary
# folder, removed at the end).
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"
source_dir=$1 build_dir=$2
debug_dir=$build_dir/DEBUG/images release_dir=$build_dir/RELEASE/images
image=QuorIpmiResetToDefaultsDxe.efi

for dir in "$debug_dir" "$release_dir" "$debug_dir/bmc-options" "$release_dir/bmc-options"; do
  check "$dir/$image is an EFI boot service driver" \
    bash -c "file '$dir/$image' | grep -q 'PE32+ executable (DLL) (EFI boot service driver) x86-64'"
done

# The constructor sequence EDK2's AutoGen generated for the image.
for target in DEBUG RELEASE; do
  autogen=$(find "$build_dir/workspace/Build/QuorIpmiResetToDefaultsPkg/${target}_CLANGPDB" -path '*QuorIpmiResetToDefaultsDxe/DEBUG/AutoGen.c' | head -n 1)
  order=$(sed -n '/^ProcessLibraryConstructorList/,/^}/s/^ *Status = \([A-Za-z]*\) .*/\1/p' "$autogen" | tr '\n' ' ')
  check "$target constructors run in order: $order" test "$order" = \
    "DebugLevelConstructor DebugSerialPortLibConstructor UefiBootServicesTableLibConstructor UefiRuntimeServicesTableLibConstructor "
  destructors=$(sed -n '/^ProcessLibraryDestructorList/,/^}/s/^ *Status = \([A-Za-z]*\) .*/\1/p' "$autogen" | tr '\n' ' ')
  check "$target destructors: $destructors" test "$destructors" = "DebugLevelDestructor "
done

# Texts only a DEBUG image carries.
debug_texts=("ASSERT [%a] %a(%d): %a" "ASSERT_EFI_ERROR (Status = %r)" "already installed in database"
             "QuorIpmiResetToDefaultsDxe.cpp" "(((INTN)(RETURN_STATUS)(")
for text in "${debug_texts[@]}"; do
  check "DEBUG image carries '$text'" bash -c "strings -a '$debug_dir/$image' | grep -qF '$text'"
  check "RELEASE image is free of '$text'" bash -c "! strings -a '$release_dir/$image' | grep -qF '$text'"
done
# The BMC-options image sends the maintenance commands, with their debug texts.
check "DEBUG BMC-options image carries the transport notice" \
  bash -c "strings -a '$debug_dir/bmc-options/$image' | grep -qF 'Unable to locate QuorIpmiTransportProtocolGuid'"
check "RELEASE BMC-options image is free of the transport notice" \
  bash -c "! strings -a '$release_dir/bmc-options/$image' | grep -qF 'Unable to locate QuorIpmiTransportProtocolGuid'"
# What the RELEASE driver adds to a platform's flash stays small (10 KiB, and a
# quarter KiB for the reboot guard's variable).
size=$(stat -c %s "$release_dir/$image" 2>/dev/null || echo missing)
check "RELEASE image is at most 10496 bytes ($size)" test "$size" -le 10496 2>/dev/null
check "RELEASE image is free of source file names" bash -c "! strings -a '$release_dir/$image' | grep -qE '\\.(c|cpp|h)\\b'"
check "DEBUG image holds no absolute path" bash -c "! strings -a '$debug_dir/$image' | grep -qE '(^|[^A-Za-z])/(work|root|home|tmp)/'"

# The PDB signature: the 16 bytes after the CodeView "RSDS" magic.
masked () {  # masked FILE: the image as hex with the PDB signature blanked
  local offset
  offset=$(grep -obUaP 'RSDS' "$1" | head -n 1 | cut -d: -f1)
  if [ -n "$offset" ]; then
    { head -c $((offset + 4)) "$1"; head -c 16 /dev/zero; tail -c +$((offset + 21)) "$1"; } | od -An -tx1
  else
    od -An -tx1 "$1"
  fi
}

export -f masked
rebuild=${3:-}
if [ -z "$rebuild" ]; then
  rebuild=$(mktemp -d)
  trap 'rm -rf "$rebuild"' EXIT
fi
if build_elsewhere "$source_dir" "$rebuild"; then
  check "a RELEASE rebuild in another folder is byte-identical" \
    cmp -s "$release_dir/$image" "$rebuild/out/RELEASE/images/$image"
  check "a RELEASE rebuild of the BMC-options image is byte-identical" \
    cmp -s "$release_dir/bmc-options/$image" "$rebuild/out/RELEASE/images/bmc-options/$image"
  check "a DEBUG rebuild in another folder differs only in its PDB signature" \
    bash -c "cmp -s <(masked '$debug_dir/$image') <(masked '$rebuild/out/DEBUG/images/$image')"
else
  tail -n 20 "$rebuild/build.log"
  check "the rebuild succeeds" false
fi

test_summary
