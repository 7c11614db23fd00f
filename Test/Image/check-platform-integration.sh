#!/usr/bin/env bash
# A platform of someone else's takes the driver: a platform DSC made of the usual
# MdePkg library instances and the lines the README tells a platform to add, built
# with a stock EDK2 tree in a workspace of its own. The driver must build, link the
# package's diagnostics (its assertion texts are in the image) and run its library
# constructors in the order the image needs.
#   check-platform-integration.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -u
source_dir=$(cd "$1" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"

edk2=$("$source_dir/scripts/install-edk2" | tail -n 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/PlatformPkg" "$work/Conf"
ln -s "$source_dir" "$work/QuorIpmiResetToDefaultsPkg"

# The README's DSC lines: the fenced block after "Add to the platform DSC".
readme_lines=$(awk '/^Add to the platform DSC/ { found = 1 } found && /^```/ { if (inside) exit; inside = 1; next } inside' \
  "$source_dir/README.md")
check "the README shows the platform DSC lines" test -n "$readme_lines"

cat >"$work/PlatformPkg/Platform.dsc" <<EOF
[Defines]
  PLATFORM_NAME           = Platform
  PLATFORM_GUID           = 9DC9F6A3-1DCE-44BA-AE95-8C26558F0A5B
  PLATFORM_VERSION        = 1.0
  DSC_SPECIFICATION       = 0x00010005
  SUPPORTED_ARCHITECTURES = X64
  BUILD_TARGETS           = DEBUG|RELEASE
  SKUID_IDENTIFIER        = DEFAULT
  OUTPUT_DIRECTORY        = Build/Platform

[LibraryClasses]
  UefiDriverEntryPoint|MdePkg/Library/UefiDriverEntryPoint/UefiDriverEntryPoint.inf
  UefiBootServicesTableLib|MdePkg/Library/UefiBootServicesTableLib/UefiBootServicesTableLib.inf
  UefiRuntimeServicesTableLib|MdePkg/Library/UefiRuntimeServicesTableLib/UefiRuntimeServicesTableLib.inf
  MemoryAllocationLib|MdePkg/Library/UefiMemoryAllocationLib/UefiMemoryAllocationLib.inf
  BaseLib|MdePkg/Library/BaseLib/BaseLib.inf
  BaseMemoryLib|MdePkg/Library/BaseMemoryLib/BaseMemoryLib.inf
  PrintLib|MdePkg/Library/BasePrintLib/BasePrintLib.inf
  DevicePathLib|MdePkg/Library/UefiDevicePathLib/UefiDevicePathLib.inf
  IoLib|MdePkg/Library/BaseIoLibIntrinsic/BaseIoLibIntrinsic.inf
  PciLib|MdePkg/Library/BasePciLibCf8/BasePciLibCf8.inf
  PciCf8Lib|MdePkg/Library/BasePciCf8Lib/BasePciCf8Lib.inf
  PcdLib|MdePkg/Library/BasePcdLibNull/BasePcdLibNull.inf
  RegisterFilterLib|MdePkg/Library/RegisterFilterLibNull/RegisterFilterLibNull.inf
  DebugLib|MdePkg/Library/BaseDebugLibNull/BaseDebugLibNull.inf

$readme_lines
EOF

# The platform's build, in its workspace with EDK2's stock Conf; appends to the log.
log=$work/build.log
for conf in target tools_def build_rule; do cp "$edk2/BaseTools/Conf/$conf.template" "$work/Conf/$conf.txt"; done
platform_build () {  # platform_build [extra build arguments]
  (cd "$work" && export WORKSPACE=$work PACKAGES_PATH=$edk2:$work EDK_TOOLS_PATH=$edk2/BaseTools \
    CONF_PATH=$work/Conf PYTHON_COMMAND=${PYTHON_COMMAND:-/usr/bin/python3} CLANG_BIN=${CLANG_BIN:-/usr/bin/} \
    NASM_PREFIX=${NASM_PREFIX:-/usr/bin/} PATH=$edk2/BaseTools/BinWrappers/PosixLike:$PATH &&
    build -p PlatformPkg/Platform.dsc -a X64 -t CLANGPDB -b DEBUG -n "$(nproc)" "$@") >>"$log" 2>&1
}
if platform_build; then
  image=$work/Build/Platform/DEBUG_CLANGPDB/X64/QuorIpmiResetToDefaultsDxe.efi
  check "the platform build makes the driver, an EFI boot service driver" \
    bash -c "file '$image' | grep -q 'EFI boot service driver'"
  check "the driver carries its own assertion reports" bash -c "strings -a '$image' | grep -qF 'ASSERT [%a] %a(%d): %a'"
  autogen=$(find "$work/Build/Platform" -path '*QuorIpmiResetToDefaultsDxe/DEBUG/AutoGen.c' | head -n 1)
  order=$(sed -n '/^ProcessLibraryConstructorList/,/^}/s/^ *Status = \([A-Za-z]*\) .*/\1/p' "$autogen" | tr '\n' ' ')
  check "constructors in the platform's build: $order" test "$order" = \
    "DebugLevelConstructor DebugSerialPortLibConstructor UefiBootServicesTableLibConstructor UefiRuntimeServicesTableLibConstructor "

  # A platform whose assertion reports end in the dead loop (0x2F: no breakpoint) gets
  # the driver's marked loop, not BaseLib's plain one: loop mark to port 0xE8, a spin
  # on the counter, end mark.
  if platform_build --pcd gEfiMdePkgTokenSpaceGuid.PcdDebugPropertyMask=0x2F; then
    dll=$(find "$work/Build/Platform" -name QuorIpmiResetToDefaultsDxe.dll | head -n 1)
    check "with mask 0x2F the image holds the marked dead loop" bash -c \
      "llvm-objdump -d '$dll' | grep -A2 'movl.*0x4C6F6F70' | grep -q 'outl'"
    check "with mask 0x2F the image writes the dead loop's end mark" bash -c \
      "llvm-objdump -d '$dll' | grep -A2 'movl.*0x4C456E64' | grep -q 'outl'"
  else
    check "the platform build with mask 0x2F succeeds" false
  fi
else
  grep -E ': error|error [0-9A-F]{4,}:' "$log" | head -n 20
  check "the platform build succeeds" false
fi

check_summary
