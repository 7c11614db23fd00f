#!/usr/bin/env bash
# A full return to defaults across a cold reset: the BMC holds flag 1; the consumer's
# ResetToDefaults reads it, clears it on the BMC and cold-resets; the second boot
# (the loader's boot counter says 2) finds flag 0, ResetToDefaults returns Success
# and the VM powers off, with no third boot.
#
#   reset-flow.sh IMAGE_DIR PLUGIN
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
tb_setup "$@"
components=(PlatformSettingsDxe.efi PostMessageDxe.efi DefaultsLoadDxe.efi OemIdDefaultsDxe.efi)
tb_require_images IpmiKcsTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi "${components[@]}"

tb_bmc_start
tb_bmc_request full >/dev/null
{
  echo "boot-limit 2"
  echo "int3-counter"
  printf 'load %s\n' "${components[@]}"
  echo "load IpmiKcsTransportDxe.efi"
  echo "load QuorIpmiResetToDefaultsDxe.efi"
  echo "run ResetToDefaultsConsumer.efi reset"
} | tb_plan
tb_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_order "TESTBED boot=1" "CONSUMER reset calling" "TESTBED boot=2" "CONSUMER reset calling" \
  "CONSUMER reset status=Success" "TESTBED int3 count=0" "TESTBED shutdown"
expect_line "TESTBED boot=3" 0
expect_line "CONSUMER reset status=Success" 1
expect_eq "BMC commands: read, clear (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
  "netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 01|netfn=0x30 cmd=0xa9 req=18 00 00 00 rsp=00 00 00|netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 00|"
expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"
tb_done
