#!/usr/bin/env bash
# The BMC fails while a full return to defaults is pending: killed or frozen at one
# step of the reset operation. Each case checks what the console shows, that no boot
# repeats and none hangs, and what becomes of the request: carried out, still
# pending on the BMC, or lost in a window the clear-before-apply order accepts.
# CASE:
#   killed-before-boot  no BMC on the first boot: "Could not read", nothing done, the
#                       request pending; the simulator back, the next boots carry it
#                       out on the same variable store
#   killed-before-clear killed after answering the read, before the clear reaches it:
#                       "Could not clear", no defaults, the request pending
#   killed-after-clear  killed right after answering the clear: the read-back that
#                       must confirm it fails, "Could not clear ... Not Ready", no
#                       defaults; the BMC had withdrawn the request: lost (the
#                       window "clear done, not confirmed")
#   killed-in-stall     killed during the two-second stall and restarted at once: the
#                       next boot reaches it again (QEMU reconnects) and finds no
#                       request; carried out
#   frozen-probe        frozen for 5 s from the transport's probe at its load: the
#                       transport counts the BMC silent, the flag read fails at once,
#                       "Could not read ... Not Ready", nothing done, the request
#                       pending; the next power-on carries it out
#   frozen-read         frozen for 6 s from the read: QEMU gives up after 4 s (0xC3),
#                       "Could not read ... Time out", nothing done, the request pending
#   frozen-clear        frozen for 6 s from the clear: QEMU gives up on the clear after
#                       4 s (0xC3, Time out); the read-back sent then is answered when
#                       the BMC resumes, after it carried the clear out, and reports no
#                       request: the defaults applied, the reset; carried out
#   slow-clear          frozen for 2 s from the clear: within the 5 s response wait,
#                       the request is carried out
#
#   fault-bmc.sh IMAGE_DIR PLUGIN CASE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault-lib.sh"
case=${3:?usage: $0 IMAGE_DIR PLUGIN CASE}
TB_NAME=fault-bmc-$case
fault_setup "$1" "${2:-}"

readonly CUSTOM=("30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>")

tb_bmc_start
tb_bmc_request full >/dev/null
rs_plan

# A first boot that did nothing: the error, the consumer going on, the settings kept.
expect_nothing_done() { # status console-text
  expect_rc 0
  fault_expect_no_loop 1
  expect_line "CONSUMER reset status=$1" 1
  expect_match "^(DEFAULTS|OEMID|POSTMSG register|SETTINGS write) " 0
  rs_expect_report 1 after "${CUSTOM[@]}"
  fault_expect_console_error "$2"
  expect_console "Rebooting ..." 0
}

# A run that carried the request out: boot N applied it and reset; boot N+1 found
# the settings at their defaults.
expect_carried_out() { # boot
  local next=$(($1 + 1))
  expect_order "TESTBED boot=$1" "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137" "TESTBED boot=$next"
  rs_expect_report "$next" before "${DEFAULTS[@]}"
  expect_console_order "CONSUMER reset calling\r\n" "\r\nRebooting ..." "TESTBED boot=$next\r\n"
}

case $case in
  killed-before-boot)
    fault_bmc_kill
    tb_boot first --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
    expect_nothing_done "Not Ready" "Could not read Varn 'Reset to Defaults' flag: Not Ready."
    expect_line "KCS BMC does not answer Get Device ID: status=Not Ready cc=0xD2" 1
    load_us=$(tb_field "TESTBED load KcsIpmiStackDxe.efi" us)
    expect_le "KCS driver load with no BMC" "$load_us" 500000 us
    tb_bmc_start
    fault_expect_flag "1 (full reset requested)"
    fault_power_on_again again "$TB_WORK/vars.fd"
    expect_rc 0
    fault_expect_no_loop 3
    expect_carried_out 2
    expect_line "CONSUMER reset status=Success" 1
    expect_eq "BMC commands: read, clear, read back (boot 2), read (boot 3)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00 read=00)"
    fault_expect_flag "0 (no request)"
    echo "[$TB_NAME] time a boot loses with no BMC: KCS driver load ${load_us} us"
    ;;
  killed-before-clear)
    fault_relay_start --on request 30a918 kill
    tb_boot first --bmc "$FAULT_RELAY"
    expect_nothing_done "Not Ready" "Could not clear Varn 'Reset to Defaults' flag: Not Ready."
    expect_eq "BMC commands: the read only" "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01)"
    tb_bmc_start
    fault_expect_flag "1 (full reset requested)"
    ;;
  killed-after-clear)
    fault_relay_start --on response 30a918 kill
    tb_boot first --bmc "$FAULT_RELAY"
    expect_nothing_done "Not Ready" "Could not clear Varn 'Reset to Defaults' flag: Not Ready."
    expect_eq "BMC commands: read, clear" "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01 cleared)"
    tb_bmc_start
    fault_expect_flag "0 (no request)"
    ;;
  killed-in-stall)
    fault_relay_start
    restart() {
      fault_bmc_kill
      "$TB_TOP/scripts/bmc-sim" start "$TB_BMC_STATE" --plugin "$TB_PLUGIN" >>"$TB_WORK/bmc-start.log" 2>&1
      echo "$(date +%s%N) BMC back" >>"$TB_WORK/faults.log"
    }
    fault_when "$TB_WORK/first/com1.log" "Rebooting ..." restart
    tb_boot first --bmc "$FAULT_RELAY"
    TB_BMC_RUNNING=1
    expect_rc 0
    fault_expect_no_loop 2
    expect_carried_out 1
    boot2=$(rs_boot_log 2)
    expect_match "^KCS transport installed status=Success bmc=present " 1 "$boot2"
    expect_line "CONSUMER reset status=Success" 1 "$boot2"
    expect_console "ERROR:" 0
    expect_eq "BMC commands: read, clear, read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00 read=00)"
    fault_expect_flag "0 (no request)"
    ;;
  frozen-probe)
    # Frozen for 5 s from the transport's probe (Get Device ID): QEMU gives up after
    # 4 s; the transport then counts the BMC silent and fails the flag read at once.
    fault_relay_start --on request 0601 freeze=5
    tb_boot first --bmc "$FAULT_RELAY" --vars "$TB_WORK/vars.fd"
    expect_nothing_done "Not Ready" "Could not read Varn 'Reset to Defaults' flag: Not Ready."
    expect_match "^KCS netfn=0x30 cmd=0xA9 status=Not Ready \(BMC not answering, next probe in [0-9]+ us\)$" 1
    expect_eq "BMC commands: none of the flag command" "$(grep -cF "$(flag_log "")" "$TB_BMC_LOG")" 0
    fault_relay_wait "action continue"
    fault_expect_flag "1 (full reset requested)"
    # The next power-on reaches the BMC and carries the request out.
    fault_power_on_again again "$TB_WORK/vars.fd"
    expect_rc 0
    fault_expect_no_loop 3
    expect_carried_out 2
    fault_expect_flag "0 (no request)"
    ;;
  frozen-read | frozen-clear | slow-clear)
    case $case in
      frozen-read) fault_relay_start --on request 30a917 freeze=6 ;;
      frozen-clear) fault_relay_start --on request 30a918 freeze=6 ;;
      slow-clear) fault_relay_start --on request 30a918 freeze=2 ;;
    esac
    before=$(tb_bmc_log_lines)
    tb_boot first --bmc "$FAULT_RELAY"
    fault_relay_wait "action continue"
    sleep 0.5
    # The BMC log of the run and what the simulator did after it.
    tail -n +"$((before + 1))" "$TB_BMC_STATE/commands.log" | sed -E 's/ time=[^ ]+ channel=[^ ]+$//' >"$TB_BMC_LOG"
    case $case in
      frozen-read)
        expect_nothing_done "Time out" "Could not read Varn 'Reset to Defaults' flag: Time out."
        expect_match "^KCS netfn=0x30 cmd=0xA9 request=4 response=3 cc=0xC3 status=Success us=[0-9]+$" 1
        fault_expect_flag "1 (full reset requested)"
        ;;
      frozen-clear)
        expect_rc 0
        fault_expect_no_loop 2
        expect_carried_out 1
        expect_console "ERROR:" 0
        expect_match "^KCS netfn=0x30 cmd=0xA9 request=4 response=3 cc=0xC3 status=Success us=[0-9]+$" 1
        expect_eq "BMC commands: read, the clear it took while frozen, the read-back that confirmed it (boot 1), read (boot 2)" \
          "$(tr '\n' '|' <"$TB_BMC_LOG")" "$(flag_logs read=01 cleared read=00 read=00)"
        fault_expect_flag "0 (no request)"
        ;;
      slow-clear)
        expect_rc 0
        fault_expect_no_loop 2
        expect_carried_out 1
        expect_console "ERROR:" 0
        fault_expect_flag "0 (no request)"
        ;;
    esac
    wait_us=$(grep -F "KCS netfn=0x30 cmd=0xA9 request=4" "$(rs_boot_log 1)" | sed -n "$([[ $case == frozen-read ]] && echo 1 || echo 2)p" |
      grep -oE 'us=[0-9]+' | sed 's/us=//')
    echo "[$TB_NAME] the frozen request took ${wait_us} us"
    ;;
  *) tb_die "unknown case $case" ;;
esac
tb_done
