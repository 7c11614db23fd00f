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
# going on, the settings kept, no reset (and so no further boot within the run).
expect_nothing_done() { # boot console-text
  expect_rc 0
  expect_line "TESTBED boot=$1" 1
  fault_expect_no_loop "$1"
  expect_line "CONSUMER reset status=Device Error" 1
  expect_match "^(DEFAULTS|OEMID|POSTMSG register|SETTINGS write) " 0
  rs_expect_report "$1" after "${CUSTOM[@]}"
  fault_expect_console_error "$2"
  expect_console "Rebooting ..." 0
}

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
  *) tb_die "unknown case $case" ;;
esac
tb_done
