#!/usr/bin/env bash
# Power and storage faults while a full return to defaults is pending. A power cut is
# QEMU killed at a chosen point; the next run boots the same variable store (and
# the same BMC), as the machine does when power comes back. Each case checks that no
# boot repeats and none hangs, what the console shows and what becomes of the
# request. CASE:
#   cut-in-apply  power lost amid the setup-defaults writes (the first written, the
#                 second not): the flag was cleared before, so the next boots find no
#                 request and keep what was written; the request is lost with the
#                 defaults half applied (the clear-before-apply window "power lost
#                 between the clear and the end of the apply")
#   cut-in-stall  power lost during the two-second stall after "Rebooting ...": the
#                 defaults and message 137 are stored, the next boots find no
#                 request; carried out
#   cut-before-message  power lost after the defaults were applied, before message
#                 137 was stored (the BMC holding the message's SEL record): the next
#                 boots find no request, the settings at their defaults and no 137
#                 from the boot before; carried out, unrecorded on the host
#   store-full    the variable store full for settings writes before the reset (the
#                 test bed's settings service answers them Out of Resources for every
#                 caller): the defaults services report the failed writes on the
#                 console and to the driver, which takes no notice of their status,
#                 registers message 137 and reboots; the next boot finds no request
#                 and the settings as they were. The request is lost (the
#                 clear-before-apply window "apply failed"), with no reboot loop.
#
#   fault-power.sh IMAGE_DIR PLUGIN CASE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault-lib.sh"
case=${3:?usage: $0 IMAGE_DIR PLUGIN CASE}
TB_NAME=fault-power-$case
fault_setup "$1" "${2:-}"

vars=$TB_WORK/vars.fd

tb_bmc_start
tb_bmc_request full >/dev/null

# The run after the power cut: boot 2 on the same store finds no request and the
# settings as the cut left them; nothing is done again, no further boot.
expect_next_boot() { # report fields of boot 2
  expect_rc 0
  fault_expect_no_loop 3
  boot2=$(rs_boot_log 2)
  expect_line "CONSUMER reset status=Success" 1 "$boot2"
  expect_match "^(DEFAULTS|OEMID|POSTMSG register|SETTINGS (write|seeded)) " 0 "$boot2"
  rs_expect_report 2 before "$@"
  expect_eq "BMC commands: the read only" "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=00)"
  expect_console "ERROR:" 0
}

case $case in
  cut-in-apply | cut-in-stall)
    if [[ $case == cut-in-apply ]]; then
      rs_plan DefaultsLoadDxe="write-pause-ms=3000"
      fault_when "$TB_WORK/cut/debugcon.log" "DEFAULTS load wrote BootTimeout" fault_qemu_kill cut
    else
      rs_plan
      fault_when "$TB_WORK/cut/com1.log" "Rebooting ..." fault_qemu_kill cut
    fi
    tb_boot cut --bmc "$TB_BMC_STATE" --vars "$vars"
    expect_eq "power cut: QEMU killed" "$TB_RC" 137
    expect_line "TESTBED boot=2" 0
    expect_eq "BMC commands before the cut: read, clear, read back" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00)"
    fault_expect_flag "0 (no request)"

    fault_power_on_again next "$vars"
    if [[ $case == cut-in-apply ]]; then
      # BootTimeout restored, the rest as the customer had it; no requester recorded.
      expect_next_boot "5 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>"
      expect_match "^POSTMSG earlier " 0 "$boot2"
    else
      expect_next_boot "${DEFAULTS[@]}"
      expect_line "POSTMSG earlier 137 $RS_MSG_137" 1 "$boot2"
    fi
    ;;
  cut-before-message)
    # The POST message service forwards 137 to the BMC's SEL before it stores it: the
    # BMC frozen on that Add SEL Entry holds the boot there while the power goes.
    rs_plan
    fault_relay_start --on request 0a44 freeze=8
    fault_when "$TB_WORK/relay.log" "action freeze" fault_qemu_kill cut
    tb_boot cut --bmc "$FAULT_RELAY" --vars "$vars"
    expect_eq "power cut: QEMU killed" "$TB_RC" 137
    expect_line "TESTBED boot=2" 0
    expect_order "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
      "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
    expect_console "Rebooting ..." 0
    fault_relay_wait "action continue"
    fault_expect_flag "0 (no request)"

    fault_power_on_again next "$vars"
    expect_next_boot "${DEFAULTS[@]}"
    expect_match "^POSTMSG earlier " 0 "$boot2"
    ;;
  store-full)
    rs_plan PlatformSettingsDxe=SettingsStoreFull
    tb_boot full --bmc "$TB_BMC_STATE"
    expect_rc 0
    fault_expect_no_loop 2
    boot1=$(rs_boot_log 1)
    expect_line "SETTINGS variable store full for settings writes from now on" 1 "$boot1"
    TB_LOG=$boot1 expect_order "CONSUMER reset calling" "DEFAULTS load failed status=Out of Resources" \
      "SETTINGS write ApplyBootOrderDefaults size=1 status=Out of Resources" \
      "OEMID defaults applied status=Out of Resources" \
      "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
    expect_console_order "CONSUMER reset calling\r\n" "Platform: setup defaults not restored: Out of Resources.\r\n" \
      "Platform: OEM ID defaults not restored: Out of Resources.\r\n" "\r\nRebooting ..." "TESTBED boot=2\r\n"
    expect_console "restored.\r\n" 0
    expect_console "ERROR:" 0
    boot2=$(rs_boot_log 2)
    rs_expect_report 2 before "30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>"
    expect_line "CONSUMER reset status=Success" 1 "$boot2"
    expect_eq "BMC commands: read, clear, read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00 read=00)"
    fault_expect_flag "0 (no request)"
    ;;
  *) tb_die "unknown case $case" ;;
esac
tb_done
