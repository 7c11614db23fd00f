#!/usr/bin/env bash
# A return to defaults across a cold reset. The BMC holds the request; the consumer's
# ResetToDefaults reads it, clears it on the BMC, applies the defaults, registers POST
# message 137, prints "Rebooting ..." and cold-resets; the second boot (the loader's
# boot counter says 2) reads the restored settings back with TestBedReport, lists
# message 137 as registered earlier, finds flag 0, ResetToDefaults returns Success
# and the VM powers off, with no third boot. CASE:
#   full     flag 1: settings defaults (through the defaults-load service, told that
#            the driver asks), the boot-order mark and the OEM-ID defaults (default)
#   openbmc  flag 1 on a platform whose settings name the BMC "OpenBMC": the same
#   oem-id   flag 2: the OEM-ID defaults only; the other settings stay as they were
#
#   reset-flow.sh IMAGE_DIR PLUGIN [CASE]
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
case=${3:-full}
[[ $case == full ]] || TB_NAME=reset-flow-$case
tb_setup "$1" "${2:-}"

level="<absent>" settings=() request=full flag=01
case $case in
  full) ;;
  openbmc) level=OpenBMC settings=(PlatformSettingsDxe="BmcSupportLevel=OpenBMC") ;;
  oem-id) request=oem-id flag=02 ;;
  *) tb_die "unknown case $case" ;;
esac

tb_bmc_start
tb_bmc_request "$request" >/dev/null
rs_plan "${settings[@]}"
tb_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_order "TESTBED boot=1" "CONSUMER reset calling" "TESTBED boot=2" "CONSUMER reset calling" \
  "CONSUMER reset status=Success" "TESTBED int3 count=0" "TESTBED shutdown"
expect_line "TESTBED boot=3" 0
expect_line "CONSUMER reset status=Success" 1
expect_eq "BMC commands: read, clear, read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
  "$(flag_logs "read=$flag" cleared read=00 read=00)"
expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"

# Boot 1: the customised settings, the appliers in order, message 137, the reset
# before the consumer gets control back.
boot1=$(rs_boot_log 1)
rs_expect_report 1 before "30 size=2" fr-FR CUSTOM "<absent>" "$level" "<absent>"
if [[ $case == oem-id ]]; then
  expect_match "^(DEFAULTS|SETTINGS write) " 0 "$boot1"
  TB_LOG=$boot1 expect_order "CONSUMER reset calling" "OEMID defaults applied status=Success" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
else
  TB_LOG=$boot1 expect_order "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
    "SETTINGS write ApplyBootOrderDefaults size=1 status=Success" "OEMID defaults applied status=Success" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
  expect_match "^DEFAULTS " 1 "$boot1"
  expect_match "^SETTINGS write " 1 "$boot1"
fi
expect_match "^OEMID " 1 "$boot1"
expect_match "^POSTMSG register " 1 "$boot1"
expect_match "^CONSUMER reset status=" 0 "$boot1"
[[ $case != openbmc ]] || expect_line "SETTINGS BmcSupportLevel=OpenBMC" 1 "$boot1"

# Boot 2: the state read back, the message of boot 1 listed, nothing done again.
boot2=$(rs_boot_log 2)
if [[ $case == oem-id ]]; then
  restored=("30 size=2" fr-FR QUOR "<absent>" "$level" "<absent>")
else
  restored=("5 size=2" en-US QUOR "1 size=1" "$level" "$RS_REQUESTER")
fi
rs_expect_report 2 before "${restored[@]}"
rs_expect_report 2 after "${restored[@]}"
expect_line "POSTMSG earlier 137 $RS_MSG_137" 1 "$boot2"
expect_match "^(POSTMSG register|DEFAULTS|OEMID|SETTINGS (write|seeded)) " 0 "$boot2"
[[ $case != openbmc ]] || expect_line "SETTINGS BmcSupportLevel=OpenBMC" 1 "$boot2"

# The console: the platform's notices, the message, the reboot notice (a line feed
# first, no line end after it), then the second boot.
if [[ $case == oem-id ]]; then
  expect_console "Platform: setup defaults restored." 0
else
  expect_console "Platform: setup defaults restored.\r\n" 1
fi
expect_console_order "TESTBED boot=1\r\n" "CONSUMER reset calling\r\n" "Platform: OEM ID defaults restored.\r\n" \
  "POST message $RS_MSG_137\r\n" "\r\nRebooting ..." "TESTBED boot=2\r\n" "CONSUMER reset status=Success\r\n"
expect_console "\r\nRebooting ..." 1
expect_console "Rebooting ...\r\n" 0
expect_console "ERROR:" 0
tb_done
