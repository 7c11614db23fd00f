#!/usr/bin/env bash
# The outcome of a return to defaults on the BMC, by IPMI: the operator asks with
# ipmitool, the host boots and applies it, and the platform forwards the POST message
# to the BMC's SEL as an OEM record (type 0xC0, manufacturer 0x005155, message
# number, type 5, attribute 1). ipmitool (sel list, sel get), FreeIPMI's ipmi-sel,
# bmc-request sel and the Redfish log service show it, also after a restart of the
# simulator. CASE:
#   137       flag 1 on a complete platform: message 137 (default)
#   138       flag 1 without the defaults-load service: message 138, no reset
#   sel-full  a BMC whose SEL is full refuses the record: the host's return to
#             defaults goes on exactly as with a working SEL
#
#   sel-outcome.sh IMAGE_DIR PLUGIN [CASE]
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/redfish-lib.sh"
case=${3:-137}
TB_NAME=sel-outcome-$case
tb_setup "$1" "${2:-}"

# ipmitool and ipmi-sel on the simulator's LAN channel; the password goes to ipmitool
# in its environment and to ipmi-sel in a private configuration file.
sel_ipmitool() {
  TZ=UTC IPMI_PASSWORD=$QUOR_BMC_PASSWORD ipmitool -I lanplus -C 3 -H 127.0.0.1 -p "$(cat "$TB_BMC_STATE/lan.port")" \
    -U "$QUOR_BMC_USER" -E "$@" 2>/dev/null
}
sel_freeipmi() {
  (umask 077 && printf 'password %s\n' "$QUOR_BMC_PASSWORD" >"$TB_WORK/freeipmi.conf")
  # ipmi_sim wants the session's privilege named when it is opened (opensesspriv),
  # and has no SDRs to cache.
  TZ=UTC timeout 60 ipmi-sel --config-file="$TB_WORK/freeipmi.conf" -D LAN_2_0 -I 3 -l ADMIN -W opensesspriv \
    --ignore-sdr-cache -h "127.0.0.1:$(cat "$TB_BMC_STATE/lan.port")" -u "$QUOR_BMC_USER" 2>&1
}
sel_list() { sel_ipmitool sel list | sed -E 's/ *\| */|/g; s/^ +//'; }

case $case in
  137 | sel-full) number=137 oem=890000000501 freeipmi="89h 00h 00h 00h 05h 01h" severity=OK ;;
  138) number=138 oem=8a0000000501 freeipmi="8Ah 00h 00h 00h 05h 01h" severity=Warning ;;
  *) tb_die "unknown case $case" ;;
esac

if [[ $case == sel-full ]]; then
  tb_bmc_start --sel-capacity 1
else
  tb_bmc_start
fi
rf_setup
if [[ $case == sel-full ]]; then
  sel_ipmitool raw 0x0a 0x44 0 0 0xe0 1 2 3 4 5 6 7 8 9 10 11 12 13 >/dev/null || tb_die "cannot fill the SEL"
fi
tb_bmc_request full >/dev/null

if [[ $case == 138 ]]; then rs_plan -DefaultsLoadDxe; else rs_plan; fi
tb_boot boot --bmc "$TB_BMC_STATE"
expect_rc 0
boot1=$(rs_boot_log 1)
expect_line "POSTMSG register number=$number type=5 id=Q0$number attribute=1 text=$([[ $number == 137 ]] && echo "$RS_MSG_137" || echo "$RS_MSG_138")" 1 "$boot1"
case $case in
  137)
    expect_order "POSTMSG sel number=137 record=1" "TESTBED boot=2" "CONSUMER reset status=Success" "TESTBED shutdown" ;;
  138)
    expect_line "POSTMSG sel number=138 record=1" 1
    expect_line "CONSUMER reset status=Not Found" 1
    expect_line "TESTBED boot=2" 0 ;;
  sel-full)
    # The refused record changes nothing: the same reset, the same second boot.
    expect_order "POSTMSG sel number=137 failed status=Success cc=0xC4" "TESTBED boot=2" \
      "POSTMSG earlier 137 $RS_MSG_137" "CONSUMER reset status=Success" "TESTBED shutdown"
    expect_console_order "POST message $RS_MSG_137\r\n" "\r\nRebooting ..." "TESTBED boot=2\r\n"
    rs_expect_report 2 after "5 size=2" en-US QUOR "1 size=1" "<absent>" "$RS_REQUESTER"
    expect_eq "the SEL holds only what was there" "$(sel_list)" "1|OEM record e0|0102030405060708090a0b0c0d"
    tb_done
    exit
    ;;
esac
expect_eq "flag cleared by the host" "$(rf_flag)" "0x00"

check_sel() { # when
  local when=$1
  expect_eq "ipmitool sel list ($when)" "$(sel_list | cut -d'|' -f1,2,4-)" \
    "1|$(date -u +%m/%d/%y)|OEM record c0|005155|$oem"
  expect_eq "ipmitool sel get 1 ($when)" \
    "$(sel_ipmitool sel get 1 | grep -E 'Record Type|Manufact|OEM Defined' | sed -E 's/ +: /: /; s/^ +//; s/ +$//' | tr '\n' '|')" \
    "Record Type: c0  (OEM timestamped)|Manufactacturer ID: 005155|OEM Defined: $oem [......]|"
  sel_freeipmi >"$TB_WORK/ipmi-sel.txt"
  expect_match "^1 \\| $(date -u +%b-%d-%Y) \\| .*OEM defined = $freeipmi\$" 1 "$TB_WORK/ipmi-sel.txt"
  "$TB_TOP/scripts/bmc-request" "$TB_BMC_STATE" sel >"$TB_WORK/bmc-request-sel.txt" 2>&1
  expect_match "^SEL 1 $(date -u +%Y-%m-%d)T[0-9:]+Z POST message $number \\(type 5\\): " 1 "$TB_WORK/bmc-request-sel.txt"
  expect_eq "Redfish log service ($when)" \
    "$(rf_sushy sel 2>&1 | rf_json '"|".join("%s %s %s" % (m["Id"], m["Oem"]["Quor"]["PostMessageNumber"], m["Severity"]) for m in j["Members"])' 2>&1)" \
    "1 $number $severity"
}
check_sel "after the boot"
tb_bmc_stop
tb_bmc_start
rf_setup
check_sel "after a restart of the simulator"
tb_done
