#!/usr/bin/env bash
# Platform faults around a full return to defaults: what the build settings and the
# platform's own firmware make of them. CASE:
#   catalogue-debug    the POST message catalogue lacks 137, with the DEBUG image and no
#                      breakpoint handler (as on a platform without a debugger): the
#                      registration's assertion report, then the breakpoint halts the
#                      machine after the defaults were applied; no reboot notice. The
#                      next power-on finds no request and the defaults in: carried out,
#                      unrecorded
#   catalogue-release  the same with the RELEASE image: no report, no halt; the
#                      machine reboots without the message: carried out, unrecorded
#   damaged-store      the variable store's header damaged before a boot: OVMF itself
#                      stops (a general-protection exception) before any driver of the
#                      test bed runs; the request stays pending on the BMC
#   clear-out-of-resources
#                      the platform's transport passes the clear to the BMC, which
#                      takes it, and returns Out of Resources (IpmiTransportFaultDxe):
#                      the read-back reports no request, the defaults are applied,
#                      one reset; the next boot finds no request
#
#   fault-platform.sh IMAGE_DIR PLUGIN CASE
#   (IMAGE_DIR: the DEBUG images; the RELEASE ones are found beside them)
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault-lib.sh"
case=${3:?usage: $0 IMAGE_DIR PLUGIN CASE}
TB_NAME=fault-platform-$case
images=$1
[[ $case != catalogue-release ]] || images=$(cd "$1/../../RELEASE/images" 2>/dev/null && pwd) ||
  { echo "[$TB_NAME] no RELEASE images beside $1 (run scripts/build RELEASE)" >&2; exit 1; }
fault_setup "$images" "${2:-}"

tb_bmc_start
tb_bmc_request full >/dev/null

case $case in
  catalogue-debug | catalogue-release)
    rs_plan PostMessageDxe="omit=137"
    if [[ $case == catalogue-debug ]]; then
      # No breakpoint handler of the test bed: OVMF's own exception handler takes it.
      sed -i '/^int3-counter$/d' "$TB_WORK/plan.txt"
      # The breakpoint's report is the machine's last word.
      fault_boot_halting first "!!!! X64 Exception Type - 03(#BP - Breakpoint)" \
        --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
      expect_console "ASSERT [QuorIpmiResetToDefaultsDxe] RegisterPostMessage.cpp(" 1
      expect_console "): IsMessageFound" 1
      expect_console "Rebooting ..." 0
      expect_line "TESTBED boot=2" 0
    else
      tb_boot first --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
      expect_rc 0
      fault_expect_no_loop 2
      expect_console "ASSERT" 0
      expect_console_order "CONSUMER reset calling\r\n" "\r\nRebooting ..." "TESTBED boot=2\r\n"
    fi
    expect_order "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0"
    expect_match "^POSTMSG register " 0
    expect_eq "BMC commands: read, clear, read back" "$(head -n 3 "$TB_BMC_LOG" | tr '\n' '|')" \
      "$(flag_logs read=01 cleared read=00)"
    fault_expect_flag "0 (no request)"
    # Power on again: no request, the defaults in, nothing recorded.
    next=$([[ $case == catalogue-debug ]] && echo 2 || echo 3)
    fault_power_on_again again "$TB_WORK/vars.fd"
    expect_rc 0
    expect_line "TESTBED boot=$next" 1
    expect_line "CONSUMER reset status=Success" 1
    rs_expect_report "$next" before "${DEFAULTS[@]}"
    expect_match "^POSTMSG earlier " 0
    ;;
  damaged-store)
    rs_plan
    # A store as OVMF leaves it, then its header damaged. OVMF halts: the machine is
    # stopped once its console has stayed still after the exception's report.
    cp /usr/share/OVMF/OVMF_VARS_4M.fd "$TB_WORK/vars.fd"
    # The store's firmware volume header: its signature "_FVH" at offset 40.
    expect_eq "the store starts with a firmware volume" "$(dd if="$TB_WORK/vars.fd" bs=1 skip=40 count=4 status=none)" "_FVH"
    printf 'XXXX' | dd of="$TB_WORK/vars.fd" bs=1 seek=40 conv=notrunc status=none
    before=$(tb_bmc_log_lines)
    fault_boot_halting damaged "!!!! X64 Exception Type - 0D(#GP - General Protection)" \
      --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
    expect_line "TESTBED boot=1" 0
    expect_match "^TESTBED " 0
    expect_eq "no BMC command from the host" "$(tb_bmc_log_lines)" "$before"
    fault_expect_flag "1 (full reset requested)"
    ;;
  clear-out-of-resources)
    tb_require_images IpmiTransportFaultDxe.efi
    rs_plan
    sed -i 's/^load QuorIpmiTransportDxe.efi$/&\nrun IpmiTransportFaultDxe.efi clear-status=out-of-resources/' \
      "$TB_WORK/plan.txt"
    tb_boot first --bmc "$TB_BMC_STATE" --vars "$TB_WORK/vars.fd"
    expect_rc 0
    fault_expect_no_loop 2
    expect_line "TRANSPORTFAULT clear-status=out-of-resources installed: Success" 2
    expect_line "TRANSPORTFAULT clear answered status=Success, returned Out of Resources" 1
    expect_order "TESTBED boot=1" "CONSUMER reset calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
      "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137" "TESTBED boot=2"
    expect_console_order "CONSUMER reset calling\r\n" "\r\nRebooting ..." "TESTBED boot=2\r\n"
    expect_console "ERROR:" 0
    rs_expect_report 2 before "${DEFAULTS[@]}"
    expect_line "CONSUMER reset status=Success" 1
    expect_eq "BMC commands: read, clear (taken), read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
      "$(flag_logs read=01 cleared read=00 read=00)"
    expect_eq "resets" "$(($(grep -c '^TESTBED boot=' "$TB_LOG") - 1))" 1
    fault_expect_flag "0 (no request)"
    ;;
  *) tb_die "unknown case $case" ;;
esac
tb_done
