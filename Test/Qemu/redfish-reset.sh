#!/usr/bin/env bash
# The operator's loop by Redfish, with a real client: the client sends
# Bios.ResetBios to the BMC's Redfish service, which sets the BMC's flag to a full
# reset; the host boots, the driver applies the defaults and cold-resets, the
# platform forwards POST message 137 to the BMC's SEL; the client then reads the
# outcome from the SEL log service and finds no request pending. CLIENT:
#   redfishtool  DMTF's redfishtool: raw POST of the action, Systems Logs for the SEL
#   sushy        OpenStack's sushy: Bios.reset_bios(), the log service through its
#                connector
#
#   redfish-reset.sh IMAGE_DIR PLUGIN CLIENT
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/redfish-lib.sh"
client=${3:-}
case $client in
  redfishtool | sushy) TB_NAME=redfish-reset-$client ;;
  *) tb_die "usage: $0 IMAGE_DIR PLUGIN redfishtool|sushy" ;;
esac
tb_setup "$1" "${2:-}"
tb_bmc_start
rf_setup

# The request.
case $client in
  redfishtool)
    answer=$(rf_redfishtool raw POST /redfish/v1/Systems/1/Bios/Actions/Bios.ResetBios -d '{}' 2>&1)
    expect_eq "redfishtool: the action answers Base Success" \
      "$(rf_json 'j["@Message.ExtendedInfo"][0]["MessageId"]' <<<"$answer" 2>&1)" "Base.1.8.Success"
    pending=$(rf_redfishtool raw GET /redfish/v1/Systems/1/Bios 2>&1 | rf_json 'j["Attributes"]["ResetToDefaultsRequest"]' 2>&1)
    ;;
  sushy)
    expect_eq "sushy: reset_bios() succeeds" "$(rf_sushy reset 2>&1)" "reset requested"
    pending=$(rf_sushy bios 2>&1 | rf_json 'j["ResetToDefaultsRequest"]' 2>&1)
    ;;
esac
expect_eq "the BMC's flag: a full reset" "$(rf_flag)" "0x01"
expect_eq "the client sees the request pending" "$pending" "Full"
expect_eq "the service set the flag once, over the LAN channel" "$(rf_lan_sets)" 1

# The host applies it.
rs_plan
tb_boot boot --bmc "$TB_BMC_STATE"
expect_rc 0
expect_order "TESTBED boot=1" "CONSUMER reset calling" "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137" \
  "POSTMSG sel number=137 record=1" "TESTBED boot=2" "CONSUMER reset status=Success" "TESTBED shutdown"
expect_eq "BMC commands of the host: read, clear, read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
  "$(flag_logs read=01 cleared read=00 read=00)"
expect_eq "the host's commands came over the system interface" \
  "$(tail -n 4 "$TB_BMC_STATE/commands.log" | grep -c ' channel=system-interface$')" 4
rs_expect_report 2 after "5 size=2" en-US QUOR "1 size=1" "<absent>" "$RS_REQUESTER"

# The outcome, read back by the same client from the SEL log service.
case $client in
  redfishtool) entries=$(rf_redfishtool Systems -I 1 Logs -i SEL -E 2>&1) ;;
  sushy) entries=$(rf_sushy sel 2>&1) ;;
esac
today=$(date -u +%Y-%m-%d)
expect_eq "$client: one SEL entry, POST message 137, severity OK, created today" \
  "$(rf_json '"|".join("%s %s %s %s" % (m["Id"], m["Oem"]["Quor"]["PostMessageNumber"], m["Severity"], m["Created"][:10]) for m in j["Members"])' <<<"$entries" 2>&1)" \
  "1 137 OK $today"
expect_eq "$client: the entry says what 137 means" "$(rf_json 'j["Members"][0]["Message"]' <<<"$entries" 2>&1)" \
  "POST message 137: the BIOS settings step of the return to defaults succeeded or was not needed"
case $client in
  redfishtool) pending=$(rf_redfishtool raw GET /redfish/v1/Systems/1/Bios 2>&1 | rf_json 'j["Attributes"]["ResetToDefaultsRequest"]' 2>&1) ;;
  sushy) pending=$(rf_sushy bios 2>&1 | rf_json 'j["ResetToDefaultsRequest"]' 2>&1) ;;
esac
expect_eq "$client: no request pending after the boot" "$pending" "None"
tb_done
