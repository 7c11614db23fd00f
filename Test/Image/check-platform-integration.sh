#!/usr/bin/env bash
# A platform engineer takes the driver into stock OVMF by docs/Integration.md alone:
# the steps and the DSC and FDF lines are read out of the document and run as they
# stand, in a workspace of their own, on a copy of the EDK2 tree's PLATFORM.dsc and
# .fdf (OVMF's own instances of every class the driver does not bring itself, its
# PciLib included). The build must give the driver its constructors in the order its
# diagnostics need with nothing of the platform's ahead of the table libraries; the
# image, booted against the BMC simulator with a full reset requested, must carry it
# out once and boot quietly the second time; on OvmfPkgX64 it boots again as a
# platform whose IPMI stack is IPMI_TRANSPORT (the test bed's KCS stack as GenericIpmi
# answers), the document's flash scenario must pass on it, and a platform of the
# driver alone with mask 0x2F must build its marked dead loop. Every module is built
# from the document's lines (EDK2's binary cache would hand over another build's
# modules with that build's settings, whatever this platform's DSC says).
#   check-platform-integration.sh SOURCE_DIR [PLATFORM]
#
#   PLATFORM  OvmfPkgX64 (default): the steps as the document writes them;
#             OvmfPkgIa32X64 (PEI in IA32, DXE in X64): the same lines, the steps
#             with the document's substitutions for it (<!-- sed: OvmfPkgIa32X64 -->)
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# The kit answers --help (and an unknown option) from the header.
source "$(dirname "${BASH_SOURCE[0]}")/check-lib.sh"
[[ ($# -eq 1 || $# -eq 2) && -d $1 && ${2:-OvmfPkgX64} =~ ^OvmfPkg[A-Za-z0-9]+$ ]] ||
  { echo "usage: $0 SOURCE_DIR [PLATFORM]" >&2; exit 2; }
source_dir=$(cd "$1" && pwd)
platform=${2:-OvmfPkgX64}
doc=$source_dir/docs/Integration.md

# check with the time the command took, and its status for what depends on it.
step () {  # step NAME COMMAND...
  local status=0 start=$SECONDS
  "${@:2}" || status=$?
  check "$1 ($((SECONDS - start)) s)" test "$status" = 0
  return "$status"
}

EDK2=$("$source_dir/scripts/install-edk2" | tail -n 1)
QUOR=$source_dir
export EDK2 QUOR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fenced blocks that follow the marker <!-- NAME --> in the document, one after
# the other.
doc_blocks () {
  awk -v marker="<!-- $1 -->" '
    $0 == marker { wanted = 1; next }
    wanted && /^```/ { if (inside) { inside = 0; wanted = 0 } else inside = 1; next }
    inside { print }' "$doc"
}

# The document's substitutions that make its steps (written for OvmfPkgX64) those of
# the platform; none for OvmfPkgX64.
variant=""
if [[ $platform != OvmfPkgX64 ]]; then
  variant=$(doc_blocks "sed: $platform")
  check "the document gives the steps' substitutions for $platform" test -n "$variant"
  [[ -n $variant ]] || { test_summary; exit 1; }
fi

# The document's shell block NAME as the platform's steps.
doc_steps () {  # doc_steps NAME
  if [[ -n $variant ]]; then
    doc_blocks "sh: $1" | sed -e "$variant"
  else
    doc_blocks "sh: $1"
  fi
}

# Runs the document's shell block NAME in the workspace; its output goes to LOG.
run_block () {  # run_block NAME LOG
  local text
  text=$(doc_steps "$1")
  [[ -n $text ]] || { echo "docs/Integration.md has no '<!-- sh: $1 -->' block" >>"$2"; return 1; }
  (cd "$work" && bash -euo pipefail -c "$text") >>"$2" 2>&1
}

# Constructors of AutoGen.c (one name a line, in call order) that run before the
# table libraries have filled gBS: the driver's own two first, in their order, then
# only platform constructors known to need no boot service. Prints what is wrong;
# empty when all is well.
#   DxeCcProbeLibConstructor  OvmfPkg's CcProbeLib under OVMF's IoLib: reads the
#                             guest type from the work area at a fixed address
constructor_faults () {  # constructor_faults FILE_OF_NAMES
  awk -v safe="DxeCcProbeLibConstructor" '
    BEGIN { split(safe, list, " "); for (i in list) known[list[i]] = 1 }
    $0 == "UefiBootServicesTableLibConstructor" { tables = 1 }
    !tables { before[n++] = $0 }
    END {
      if (!tables) { print "UefiBootServicesTableLibConstructor is not in the list"; exit }
      if (before[0] != "DebugLevelConstructor" || before[1] != "DebugSerialPortLibConstructor")
        print "the driver'\''s constructors do not come first: \"" before[0] " " before[1] "\", wanted \"DebugLevelConstructor DebugSerialPortLibConstructor\""
      for (i = 0; i < n; i++)
        if (before[i] != "DebugLevelConstructor" && before[i] != "DebugSerialPortLibConstructor" && !(before[i] in known))
          print before[i] " runs before UefiBootServicesTableLibConstructor: a class the driver'\''s load-time chain consumes is mapped to an instance whose constructor may need boot services before gBS is set; map it to one without (or, if it needs none, name it in this check'\''s list)"
    }' "$1"
}

# The checker itself, on the order that crashed OVMF: its PciLib's constructor ahead.
printf '%s\n' DebugLevelConstructor DxePciLibI440FxQ35Constructor DebugSerialPortLibConstructor \
  UefiBootServicesTableLibConstructor >"$work/bad-order.txt"
check "a platform constructor ahead of the table libraries is named" \
  bash -c "$(declare -f constructor_faults); constructor_faults '$work/bad-order.txt' | grep -q '^DxePciLibI440FxQ35Constructor runs before UefiBootServicesTableLibConstructor'"

log=$work/steps.log
step "step 1: the workspace and the copy of OVMF's platform, $platform" run_block platform "$log"
# The steps are one terminal session: what step 1 exported stays for the others.
export WORKSPACE=$work
dsc=$work/QuorOvmfPkg/$platform.dsc
fdf=$work/QuorOvmfPkg/$platform.fdf
# The platform's output folder, as its DSC names it (Build/OvmfX64, Build/Ovmf3264).
output=$(sed -n 's/^ *OUTPUT_DIRECTORY *= *\([^ ]*\).*/\1/p' "$dsc" 2>/dev/null | tr -d '\r' | head -n 1)
check "the copied DSC names its output folder" test -n "$output"

# Step 2: the document's lines: every platform's, the transport over a standard IPMI
# stack, stock OVMF's and the test bed's.
dsc_lines=$(doc_blocks "dsc: every platform"; doc_blocks "dsc: standard IPMI stack"; doc_blocks "dsc: stock OVMF"
  doc_blocks "dsc: test bed")
fdf_lines=$(doc_blocks "fdf: every platform"; doc_blocks "fdf: standard IPMI stack"; doc_blocks "fdf: test bed")
check "the document gives DSC and FDF lines" test -n "$dsc_lines" -a -n "$fdf_lines"
printf '%s\n' "$dsc_lines" "$fdf_lines" >"$work/doc-lines.txt"
check "the document's lines name no macro of the test bed's own build" bash -c "! grep -q '\$(QUOR_' '$work/doc-lines.txt'"
if [[ -f $dsc && -f $fdf ]]; then
  printf '\n%s\n' "$dsc_lines" >>"$dsc"
  printf '%s\n' "$fdf_lines" >"$work/fdf-lines.txt"
  # At the end of [FV.DXEFV]: before the next section's header.
  awk -v lines="$work/fdf-lines.txt" '
    /^\[/ && dxe { while ((getline l < lines) > 0) print l; dxe = 0 }
    /^\[FV\.DXEFV\]/ { dxe = 1 }
    { print }' "$fdf" >"$fdf.new" && mv "$fdf.new" "$fdf"
  check "the FDF lines stand in [FV.DXEFV]" bash -c \
    "awk '/^\\[FV\\.DXEFV\\]/ { on = 1; next } /^\\[/ { on = 0 } on' '$fdf' | grep -qF 'QuorIpmiResetToDefaultsDxe.inf'"
fi

build_log=$work/build.log
if step "step 3: the document's build of stock OVMF with its lines" run_block build "$build_log"; then
  built=$work/$output/DEBUG_CLANGPDB
  image=$built/X64/QuorIpmiResetToDefaultsDxe.efi
  check "the driver is built, an EFI boot service driver" bash -c "file '$image' | grep -q 'EFI boot service driver'"
  check "the driver is built once, for X64" test "$(cd "$built" && echo */QuorIpmiResetToDefaultsDxe.efi)" = X64/QuorIpmiResetToDefaultsDxe.efi
  # PEI in the platform's first architecture (IA32 on OvmfPkgIa32X64), DXE in X64.
  pei_arch=$(sed -n 's/^ *SUPPORTED_ARCHITECTURES *= *\([A-Z0-9]*\).*/\1/p' "$dsc" | head -n 1)
  pei_type=x86-64
  [[ $pei_arch == IA32 ]] && pei_type="Intel 80386"
  check "the PEI core is built for $pei_arch, the DXE core for X64" bash -c \
    "file '$built/$pei_arch/PeiCore.efi' | grep -q '$pei_type' && file '$built/X64/DxeCore.efi' | grep -q x86-64"
  check "the driver carries its own assertion reports" bash -c "strings -a '$image' | grep -qF 'ASSERT [%a] %a(%d): %a'"
  check "the transport over a standard IPMI stack is built" test -f "$built/X64/QuorIpmiTransportDxe.efi"
  echo "driver size in stock OVMF (DEBUG): $(stat -c %s "$image") bytes"
  autogen=$(find "$built" -path '*QuorIpmiResetToDefaultsDxe/DEBUG/AutoGen.c' | head -n 1)
  sed -n '/^ProcessLibraryConstructorList/,/^}/s/^ *Status = \([A-Za-z0-9_]*\) .*/\1/p' "$autogen" >"$work/order.txt"
  faults=$(constructor_faults "$work/order.txt")
  [[ -z $faults ]] || echo "$faults"
  check "constructors with OVMF's instances: $(tr '\n' ' ' <"$work/order.txt")" test -z "$faults"
  # The driver and its libraries are built with the document's settings: every fixed
  # PCD of its lines that the package's modules use has the document's value in their
  # AutoGen.h files.
  pcd_faults=$(printf '%s\n' "$dsc_lines" | /usr/bin/python3 -c '
import glob, re, sys
def number(text):
    text = re.sub(r"\(\([A-Z0-9_]+\)|[()U]", "", text.strip())
    return {"TRUE": 1, "FALSE": 0}.get(text, None) if text in ("TRUE", "FALSE") else int(text, 0)
defined = {}
for path in glob.glob(sys.argv[1] + "/**/AutoGen.h", recursive=True):
    for name, value in re.findall(r"^#define _PCD_VALUE_(Pcd\w+) +(.+)$", open(path).read(), re.M):
        defined.setdefault(name, set()).add(value.strip())
seen = 0
for name, value in re.findall(r"^ *\w+Guid\.(Pcd\w+)\|(TRUE|FALSE|0x[0-9A-Fa-f]+|[0-9]+) *$", sys.stdin.read(), re.M):
    seen += name in defined
    if any(number(found) != number(value) for found in defined.get(name, ())):
        print(f"{name}: {sorted(defined[name])}, the document {value}")
if not seen:
    print("no fixed PCD of the document is in an AutoGen.h file of the package")
' "$built/X64/QuorIpmiResetToDefaultsPkg")
  check --detail "$pcd_faults" "the driver's fixed PCDs are the document's" test -z "$pcd_faults"
  check "OVMF's own PciLib instance is the platform's" grep -q 'PciLib|OvmfPkg/Library/DxePciLibI440FxQ35' "$dsc"

  # Steps 4 to 6 in one shell, as a user pastes them: a request, the boot, the
  # outcome. QEMU runs as the document has it, with the console in a file; the
  # second boot ends in OVMF's shell once the reset was carried out, and the VM is
  # stopped there, as the user would quit it.
  console=$work/console.log
  outcome=$work/outcome.log
  watched_qemu=$(cat <<'WATCH'
trap '[[ -n ${BMC:-} ]] && "$QUOR/scripts/bmc-sim" stop "$BMC" >/dev/null 2>&1 || true' EXIT
qemu-system-x86_64 () {
  command qemu-system-x86_64 "$@" </dev/null >console.log 2>&1 &
  local vm=$! second
  for second in $(seq 1 240); do
    awk '/Rebooting \.\.\./ { after = 1 } after && /Shell>/ { found = 1 } END { exit !found }' console.log && break
    kill -0 "$vm" 2>/dev/null || break
    sleep 1
  done
  kill "$vm" 2>/dev/null
  wait "$vm" 2>/dev/null
  return 0
}
WATCH
)
  steps=$(printf '%s\n' "$watched_qemu" "$(doc_steps bmc)" "$(doc_steps boot)" "$(doc_steps outcome)")
  step "steps 4 to 6: the BMC simulator, a full reset asked, the boot, the outcome" \
    bash -c "cd '$work' && bash -euo pipefail -c \"\$1\" >'$outcome' 2>&1" _ "$steps"
  check "the first boot carries the reset out once" test "$(grep -ac 'Rebooting \.\.\.' "$console")" = 1
  check "the second boot goes on to OVMF's shell" bash -c \
    "awk '/Rebooting \\.\\.\\./ { after = 1 } after && /Shell>/ { found = 1 } END { exit !found }' '$console'"
  check "the BMC's flag is back to 0" grep -q '^BMC reset-to-defaults flag: 0 ' "$outcome"
  check "the BMC's SEL holds POST message 137" grep -q 'POST message 137 ' "$outcome"

  # The IPMI_TRANSPORT boot, the flash scenario and the mask check take the default
  # platform only: they boot and build as steps 4 to 6 did, and the mask check builds
  # a platform of its own.
  if [[ $platform == OvmfPkgX64 ]]; then
    # Step 7 in the same session (FV as step 5 set it): the image on a platform whose
    # IPMI stack is IPMI_TRANSPORT, with a new BMC and request.
    console=$work/console-ipmi-transport.log
    outcome=$work/outcome-ipmi-transport.log
    steps=$(printf '%s\n' "${watched_qemu//console.log/console-ipmi-transport.log}" "FV=$output/DEBUG_CLANGPDB/FV" \
      "$(doc_steps 'boot IPMI_TRANSPORT')" "$(doc_steps outcome)")
    step "step 7: the image over IPMI_TRANSPORT, a full reset asked, the boot, the outcome" \
      bash -c "cd '$work' && bash -euo pipefail -c \"\$1\" >'$outcome' 2>&1" _ "$steps"
    check "IPMI_TRANSPORT: the transport module found the stack" \
      grep -q "QuorIpmiTransportDxe: the driver's IPMI transport over IPMI_TRANSPORT: Success" "$outcome"
    check "IPMI_TRANSPORT: the first boot carries the reset out once" test "$(grep -ac 'Rebooting \.\.\.' "$console")" = 1
    check "IPMI_TRANSPORT: the second boot goes on to OVMF's shell" bash -c \
      "awk '/Rebooting \\.\\.\\./ { after = 1 } after && /Shell>/ { found = 1 } END { exit !found }' '$console'"
    check "IPMI_TRANSPORT: the BMC's flag is back to 0" grep -q '^BMC reset-to-defaults flag: 0 ' "$outcome"
    check "IPMI_TRANSPORT: the BMC's SEL holds POST message 137" grep -q 'POST message 137 ' "$outcome"

    step "the document's flash scenario passes on the image" run_block scenario "$work/scenario.log"

    # A platform whose assertion reports end in the dead loop (0x2F: no breakpoint) gets
    # the driver's marked loop, not BaseLib's plain one: loop mark to port 0xE8, a spin
    # on the counter, end mark. A small platform of MdePkg's usual instances and the
    # document's lines for every platform builds the driver with that mask, in a
    # workspace of its own set up as the project's builds set theirs up.
    mask=$work/mask
    mkdir -p "$mask/MaskPkg"
    {
      printf '%s\n' '[Defines]' '  PLATFORM_NAME           = Mask' \
        '  PLATFORM_GUID           = 9DC9F6A3-1DCE-44BA-AE95-8C26558F0A5B' '  PLATFORM_VERSION        = 1.0' \
        '  DSC_SPECIFICATION       = 0x00010005' '  SUPPORTED_ARCHITECTURES = X64' '  BUILD_TARGETS           = DEBUG|RELEASE' \
        '  SKUID_IDENTIFIER        = DEFAULT' '  OUTPUT_DIRECTORY        = Build/Mask' '' '[LibraryClasses]'
      for entry in UefiDriverEntryPoint/UefiDriverEntryPoint UefiBootServicesTableLib/UefiBootServicesTableLib \
        UefiRuntimeServicesTableLib/UefiRuntimeServicesTableLib MemoryAllocationLib:UefiMemoryAllocationLib/UefiMemoryAllocationLib \
        BaseLib/BaseLib BaseMemoryLib/BaseMemoryLib PrintLib:BasePrintLib/BasePrintLib DevicePathLib:UefiDevicePathLib/UefiDevicePathLib \
        IoLib:BaseIoLibIntrinsic/BaseIoLibIntrinsic PciCf8Lib:BasePciCf8Lib/BasePciCf8Lib PcdLib:BasePcdLibNull/BasePcdLibNull \
        RegisterFilterLib:RegisterFilterLibNull/RegisterFilterLibNull DebugLib:BaseDebugLibNull/BaseDebugLibNull; do
        class=${entry%%[:/]*} path=${entry#*:}
        echo "  $class|MdePkg/Library/$path.inf"
      done
      doc_blocks "dsc: every platform"
    } >"$mask/MaskPkg/Mask.dsc"
    if step "a platform with mask 0x2F builds the driver" bash -c \
      'source "$2/scripts/edk2-env.sh" && quor_edk2_env "$1" "$EDK2" "$2" QuorIpmiResetToDefaultsPkg &&
         cd "$1" && build -p MaskPkg/Mask.dsc -a X64 -t CLANGPDB -b DEBUG -n "$(nproc)" \
         -m QuorIpmiResetToDefaultsPkg/Feature/QuorIpmiResetToDefaultsDxe/QuorIpmiResetToDefaultsDxe.inf \
         --pcd gEfiMdePkgTokenSpaceGuid.PcdDebugPropertyMask=0x2F >"$1/mask.log" 2>&1' _ "$mask" "$source_dir"; then
      dll=$(find "$mask/Build/Mask" -name QuorIpmiResetToDefaultsDxe.dll | head -n 1)
      check "with mask 0x2F the image holds the marked dead loop" bash -c \
        "llvm-objdump -d '$dll' | grep -A2 'movl.*0x4C6F6F70' | grep -q 'outl'"
      check "with mask 0x2F the image writes the dead loop's end mark" bash -c \
        "llvm-objdump -d '$dll' | grep -A2 'movl.*0x4C456E64' | grep -q 'outl'"
    else
      tail -n 20 "$mask/mask.log"
    fi
  fi
else
  grep -E ': error|error [0-9A-F]{4,}:' "$build_log" | head -n 20
  tail -n 5 "$build_log"
fi

if ((TEST_FAILED != 0)); then
  for file in "$log" "$work/outcome.log" "$work/outcome-ipmi-transport.log" "$work/scenario.log"; do
    [[ -f $file ]] && { echo "--- ${file##*/}"; tail -n 25 "$file"; }
  done
fi
test_summary
