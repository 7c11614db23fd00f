#!/usr/bin/env bash
# A full return to defaults (flag 1) on a platform that lacks one of the two defaults
# services. The request is cleared on the BMC before anything is applied, the call
# returns Not Found and the machine does not reset: the boot goes on and TestBedReport
# shows what was applied. WHICH:
#   defaults-load  no defaults-load service: message 138, nothing printed by the
#                  driver, the settings and the boot-order mark untouched; the OEM-ID
#                  defaults are applied all the same
#   oem-id         no OEM-ID defaults service: the settings defaults applied, message
#                  137, then "ERROR: Failed to apply OEM ID default values: Not Found."
#
#   missing-applier.sh IMAGE_DIR PLUGIN WHICH
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
which=${3:?usage: $0 IMAGE_DIR PLUGIN defaults-load|oem-id}
TB_NAME=missing-$which
tb_setup "$1" "${2:-}"
case $which in
  defaults-load) missing=DefaultsLoadDxe ;;
  oem-id) missing=OemIdDefaultsDxe ;;
  *) tb_die "unknown service $which" ;;
esac

tb_bmc_start
tb_bmc_request full >/dev/null
rs_plan "-$missing"
tb_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_line "TESTBED load $missing.efi" 0
expect_line "CONSUMER reset status=Not Found" 1
expect_order "TESTBED boot=1" "CONSUMER reset calling" "CONSUMER reset status=Not Found" "TESTBED plan done" \
  "TESTBED int3 count=0" "TESTBED shutdown"
expect_line "TESTBED boot=2" 0
expect_eq "BMC commands: read, clear, read back" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
  "$(flag_logs read=01 cleared read=00)"
expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"
expect_match "^POSTMSG register " 1
rs_expect_report 1 before "30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>"
expect_console "Rebooting" 0

case $which in
  defaults-load)
    expect_match "^(DEFAULTS|SETTINGS write) " 0
    expect_order "CONSUMER reset calling" "OEMID defaults applied status=Success" \
      "POSTMSG register number=138 type=5 id=Q0138 attribute=1 text=$RS_MSG_138" "CONSUMER reset status=Not Found"
    rs_expect_report 1 after "30 size=2" fr-FR QUOR "<absent>" "<absent>" "<absent>"
    expect_console_order "CONSUMER reset calling\r\n" "POST message $RS_MSG_138\r\n" "CONSUMER reset status=Not Found\r\n"
    expect_console "ERROR:" 0
    ;;
  oem-id)
    expect_match "^OEMID " 0
    expect_order "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
      "SETTINGS write ApplyBootOrderDefaults size=1 status=Success" \
      "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137" "CONSUMER reset status=Not Found"
    rs_expect_report 1 after "5 size=2" en-US CUSTOM "1 size=1" "<absent>" "$RS_REQUESTER"
    # The error text's closing line feed reaches the console as one CR LF.
    expect_console_order "CONSUMER reset calling\r\n" "POST message $RS_MSG_137\r\n" \
      "ERROR: Failed to apply OEM ID default values: Not Found.\r\n" "CONSUMER reset status=Not Found\r\n"
    expect_console "ERROR:" 1
    ;;
esac
tb_done
