#!/usr/bin/env bash
# The package builds with EDK2's GCC5 tool chain (Debian's gcc) as well as with
# CLANGPDB: every image of DEBUG and RELEASE, the BMC-options driver included, is a
# PE32+ image of the kind its module type gives.
#   check-gcc5-build.sh SOURCE_DIR [OUT_DIR]
# OUT_DIR: where the build is made and kept, so that a later run builds again only
# what changed (scripts/test builds it beside its other builds); default: a temporary
# folder, removed at the end.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source_dir=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"

out=${2:-}
if [ -z "$out" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
if QUOR_TOOLCHAIN=GCC5 QUOR_BUILD_DIR=$out "$source_dir/scripts/build" DEBUG RELEASE >"$out/images.txt" 2>"$out/errors.txt"; then
  for target in DEBUG RELEASE; do
    images=$out/$target/images
    check "$target: the driver is an EFI boot service driver" \
      bash -c "file '$images/QuorIpmiResetToDefaultsDxe.efi' | grep -q 'PE32+ executable.*EFI boot service driver'"
    check "$target: the BMC-options driver is an EFI boot service driver" \
      bash -c "file '$images/bmc-options/QuorIpmiResetToDefaultsDxe.efi' | grep -q 'PE32+ executable.*EFI boot service driver'"
    check "$target: the test-bed loader is an EFI application" \
      bash -c "file '$images/TestBedLoader.efi' | grep -q 'PE32+ executable.*EFI application'"
  done
  check "DEBUG driver carries its assertion reports" \
    bash -c "strings -a '$out/DEBUG/images/QuorIpmiResetToDefaultsDxe.efi' | grep -qF 'ASSERT [%a] %a(%d): %a'"
  check "RELEASE driver is free of them" \
    bash -c "! strings -a '$out/RELEASE/images/QuorIpmiResetToDefaultsDxe.efi' | grep -qF 'ASSERT [%a] %a(%d): %a'"
else
  tail -n 20 "$out/errors.txt"
  check "the GCC5 build succeeds" false
fi

test_summary
