#!/usr/bin/env bash
# A BMC that misanswers the host while a full return to defaults is pending (the
# simulator's test options, toward the system interface only; the operator's LAN
# channel sees the flag as it is). Each case checks what the console shows, that no
# boot repeats and none hangs, and what becomes of the request. CASE:
#   clear-keeps-flag     the clear acknowledged with completion code 0, the flag kept:
#                        the read-back still reports the request, "Could not clear
#                        ... Device Error", no defaults, no reset; a second power-on
#                        on the same variable store does the same: never a reset,
#                        the request kept on the BMC
#   read-answer-bytes-1  the flag read answered with the completion code only, and
#   read-answer-bytes-2  with the completion code and the first result: a failed
#                        read, "Could not read ... Device Error", nothing done, the
#                        request kept
#   clear-forgotten      the clear acknowledged and the read-back told no request,
#                        but the flag kept (the clear held for the read-back only):
#                        the request carried out with one reset; the boot after it
#                        and two more power-ons on the same variable store find the
#                        request again and get no reset ("Could not clear ...
#                        Already started"); withdrawn on the BMC, a boot that finds
#                        no request lifts the guard, and a new request is carried
#                        out
#
#   fault-answer.sh IMAGE_DIR PLUGIN CASE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault-lib.sh"
case=${3:?usage: $0 IMAGE_DIR PLUGIN CASE}
TB_NAME=fault-answer-$case
fault_setup "$1" "${2:-}"

readonly CUSTOM=("30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>")

# One run, boot N of the variable store, that did nothing: the error, the consumer
# going on with the status, the settings as they were (by default the customised
# ones), no reset (and so no further boot within the run).
expect_nothing_done() { # boot console-text [status [settings...]]
  local boot=$1 text=$2 status=${3:-Device Error}
  shift $(($# < 3 ? $# : 3))
  (($#)) || set -- "${CUSTOM[@]}"
  expect_rc 0
  expect_line "TESTBED boot=$boot" 1
  fault_expect_no_loop "$boot"
  expect_line "CONSUMER reset status=$status" 1
  expect_match "^(DEFAULTS|OEMID|POSTMSG register|SETTINGS write) " 0
  rs_expect_report "$boot" after "$@"
  fault_expect_console_error "$text"
  expect_console "Rebooting ..." 0
}

# The run's boot N carried the request out (defaults, 137, the notice) and reset.
expect_applied_and_reset() { # boot
  expect_order "TESTBED boot=$1" "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137" "TESTBED boot=$(($1 + 1))"
  expect_console_order "CONSUMER reset calling\r\n" "\r\nRebooting ..." "TESTBED boot=$(($1 + 1))\r\n"
}

# Power-on of the store's boot N: the plan stops the run at boot N+1.
power_on() { # run-name boot
  sed -i "s/^boot-limit .*/boot-limit $2/" "$TB_WORK/plan.txt"
  tb_boot "$1" --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
}

readonly GUARDED="Could not clear Varn 'Reset to Defaults' flag: Already started."

case $case in
  clear-keeps-flag)
    tb_bmc_start --plugin-option clear-keeps-flag
    tb_bmc_request full >/dev/null
    rs_plan
    # Power-on N boots the store's boot N; a reset would add a boot to its run.
    resets=0 boot=0
    for run in first second; do
      boot=$((boot + 1))
      sed -i "s/^boot-limit .*/boot-limit $((boot + 1))/" "$TB_WORK/plan.txt"
      tb_boot "$run" --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
      expect_nothing_done "$boot" "Could not clear Varn 'Reset to Defaults' flag: Device Error."
      expect_eq "BMC commands of the $run power-on: read, clear (acknowledged), read back (still set)" \
        "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01 cleared read=01)"
      resets=$((resets + $(grep -c '^TESTBED boot=' "$TB_LOG") - 1))
      fault_expect_flag "1 (full reset requested)"
    done
    expect_eq "resets over two power-ons on one variable store" "$resets" 0
    ;;
  read-answer-bytes-1 | read-answer-bytes-2)
    bytes=${case##*-}
    tb_bmc_start --plugin-option "read-answer-bytes=$bytes"
    tb_bmc_request full >/dev/null
    rs_plan
    tb_boot first --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
    expect_nothing_done 1 "Could not read Varn 'Reset to Defaults' flag: Device Error."
    answer=$([[ $bytes == 1 ]] && echo "00" || echo "00 00")
    expect_eq "BMC commands: the short read only" "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_log read "$answer")|"
    fault_expect_flag "1 (full reset requested)"
    ;;
  clear-forgotten)
    tb_bmc_start --plugin-option clear-forgotten
    tb_bmc_request full >/dev/null
    rs_plan
    # Power-on 1: boot 1 carries the request out and resets; boot 2, the boot after
    # that reset, finds the request again and gets no second reset.
    power_on first 2
    expect_rc 0
    fault_expect_no_loop 2
    expect_applied_and_reset 1
    expect_eq "BMC commands: read, clear, read-back told no request (boot 1); read, still set (boot 2)" \
      "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01 cleared read=00 read=01)"
    expect_line "CONSUMER reset status=Already started" 1
    expect_match "^POSTMSG register " 1
    rs_expect_report 2 after "${DEFAULTS[@]}"
    fault_expect_console_error "$GUARDED"
    resets=$(($(grep -c '^TESTBED boot=' "$TB_LOG") - 1))
    # Power-ons 2 and 3 on the same store: the same, and still no reset.
    for boot in 3 4; do
      power_on "boot-$boot" "$boot"
      expect_nothing_done "$boot" "$GUARDED" "Already started" "${DEFAULTS[@]}"
      expect_eq "BMC commands of boot $boot: the read only" "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01)"
      resets=$((resets + $(grep -c '^TESTBED boot=' "$TB_LOG") - 1))
    done
    expect_eq "resets over three power-ons on one variable store" "$resets" 1
    fault_expect_flag "1 (full reset requested)"
    # The operator withdraws the request on the BMC: boot 5 finds none and boots on;
    # a new request is then carried out by boot 6 (the run stops at boot 7).
    tb_bmc_request clear >/dev/null
    power_on quiet 5
    expect_rc 0
    fault_expect_no_loop 5
    expect_line "CONSUMER reset status=Success" 1
    expect_console "ERROR:" 0
    tb_bmc_request full >/dev/null
    power_on new-request 6
    expect_rc 0
    expect_applied_and_reset 6
    expect_eq "BMC commands of boot 6: read, clear, read back" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00)"
    ;;
  *) tb_die "unknown case $case" ;;
esac
tb_done
