#!/usr/bin/env bash
# The test-bed BMC on its own: ipmi_sim with our plugin, driven with ipmitool
# through scripts/bmc-sim and scripts/bmc-request.
#
#   test-bmc-sim.sh PATH/libQuorBmcPlugin.so
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# shellcheck source=SCRIPTDIR/../../scripts/cli.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/cli.sh"
[[ $# -eq 1 && -f $1 ]] || quor_usage_error "the plugin PATH/libQuorBmcPlugin.so is needed"
export QUOR_BMC_PLUGIN
QUOR_BMC_PLUGIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BMC_TOOL_DIR=$top/Tools/BmcSimulator
# shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
source "$BMC_TOOL_DIR/bmc-common.sh"
# shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
source "$BMC_TOOL_DIR/bmc-state.sh"
# shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
source "$BMC_TOOL_DIR/bmc-services.sh"
bmc_load_credentials

work=$(mktemp -d "${TMPDIR:-/tmp}/quor-bmc-sim-test.XXXXXX")
state=$work/state
# The simulator's logs (ipmi_sim.log, commands.log, redfish.log) stay after a failure.
finish() {
  local rc=$?
  "$top/scripts/bmc-sim" stop "$state" >/dev/null 2>&1
  if ((rc == 0 && TEST_FAILED == 0)) && [[ ${TB_KEEP:-0} != 1 ]]; then
    rm -rf "$work"
  else
    echo "logs kept in $work"
  fi
}
trap finish EXIT

sim() { "$top/scripts/bmc-sim" "$@"; }
req() { "$top/scripts/bmc-request" "$state" "$@" 2>&1; }
# ipmitool raw: the response bytes on success, ipmitool's error text otherwise.
raw() { bmc_ipmitool "$state" raw "$@" 2>&1 | sed 's/^ *//'; }
# The last command-log line without its time stamp and channel.
last_log() { tail -n 1 "$state/commands.log" | sed -E 's/ time=[^ ]+ channel=[^ ]+$//'; }
log_lines() { wc -l <"$state/commands.log"; }
veeprom_byte() { od -An -tx1 -j "$1" -N 1 "$state/veeprom.bin" | tr -d ' '; }
# Alive and not a zombie waiting to be reaped.
alive() { [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]; }
sim_alive() { alive "$(cat "$state/pid" 2>/dev/null)"; }

# --- start ----------------------------------------------------------------
out=$(sim start "$state" --veeprom-flag 0xCC 2>&1)
expect_like "start reports the running simulator" "$out" "BMC simulator running: pid *"
if ! sim_alive; then
  fail "simulator process alive after start" "$(tail -n 20 "$state/ipmi_sim.log" 2>/dev/null)"
  test_summary
  exit 1
fi
ok "simulator process alive after start"
for f in lan.port vm.port pid lan.conf emu.cmd veeprom.bin; do
  [[ -s $state/$f ]] || fail "start wrote $f"
done
expect_eq "lan.conf (holds the password) is private" "$(stat -c %a "$state/lan.conf")" "600"
expect_eq "start made the state folder, private" "$(stat -c %a "$state")" "700"

# --- the reset-to-defaults flag through the operator's script ---------------
expect_eq "fresh flag is 0" "$(req status)" "BMC reset-to-defaults flag: 0 (no request)"
while IFS='|' read -r action expected_set expected_status; do
  read -r -a args <<<"$action"
  expect_eq "bmc-request $action" "$(req "${args[@]}")" "$expected_set"
  expect_eq "status after $action" "$(req status)" "$expected_status"
done <<'CASES'
full|BMC reset-to-defaults flag set to 1 (full reset requested)|BMC reset-to-defaults flag: 1 (full reset requested)
oem-id|BMC reset-to-defaults flag set to 2 (OEM-ID defaults requested)|BMC reset-to-defaults flag: 2 (OEM-ID defaults requested)
set 0xA5|BMC reset-to-defaults flag set to 165 (no request)|BMC reset-to-defaults flag: 165 (no request)
clear|BMC reset-to-defaults flag cleared (no request)|BMC reset-to-defaults flag: 0 (no request)
CASES

raw 0x30 0xa9 0x19 0x02 0x00 0x00 >/dev/null
expect_eq "0x19 answers 00 00 00 and is logged" "$(last_log)" "$(flag_log "19 02 00 00" "00 00 00")"
expect_eq "0x17 answers 00, 00, the flag" "$(raw 0x30 0xa9 0x17 0x00 0x00 0x00)" "00 02"
expect_eq "0x17 is logged" "$(last_log)" "$(flag_log read=02)"
raw 0x30 0xa9 0x18 0x00 0x00 0x00 >/dev/null
expect_eq "0x18 answers 00 00 00 and is logged" "$(last_log)" "$(flag_log cleared)"
expect_eq "reset-flag file holds the cleared flag" "$(cat "$state/reset-flag")" "0x00"
# The compare-and-set of the Redfish service: the flag is set only if it holds the
# expected value; the answer says whether it was set and what the flag was.
while IFS='|' read -r name before bytes answer after; do
  req set "$before" >/dev/null
  read -r -a args <<<"$bytes"
  expect_eq "compare-and-set, $name" "$(raw "${args[@]}"):$(cat "$state/reset-flag")" "$answer:$after"
done <<'CASES'
0 expected, flag 0: set|0|0x30 0xa9 0xf9 0x00 0x01 0x00|00 00|0x01
0 expected, flag 1: kept|1|0x30 0xa9 0xf9 0x00 0x01 0x00|01 01|0x01
0 expected, flag 2: kept|2|0x30 0xa9 0xf9 0x00 0x01 0x00|01 02|0x02
0xA5 expected, flag 0xA5: set|0xA5|0x30 0xa9 0xf9 0xa5 0x01 0x00|00 a5|0x01
CASES
expect_eq "compare-and-set is logged" "$(last_log)" "$(flag_log "f9 a5 01 00" "00 00 a5")"
raw 0x30 0xa9 0x18 0x00 0x00 0x00 >/dev/null
expect_like "a log line ends with its UTC time stamp and the LAN channel" "$(tail -n 1 "$state/commands.log")" \
  "$(flag_log cleared) time=$(date -u +%Y-%m-%d)T[0-2][0-9]:[0-5][0-9]:[0-6][0-9].[0-9][0-9][0-9]Z channel=lan"

# --- refused requests: completion code 0xCC, flag unchanged -----------------
req set 1 >/dev/null
while IFS='|' read -r name bytes logged; do
  read -r -a args <<<"$bytes"
  before=$(log_lines)
  expect_like "$name answers 0xCC" "$(raw "${args[@]}")" "*rsp=0xcc*"
  # The flag command's lines are the kit's ("flag ..." below), the others as logged.
  [[ $logged != flag\ * ]] || logged=$(flag_log "${logged#flag }")
  expect_eq "$name logged once" "$(($(log_lines) - before)):$(last_log)" "1:$logged"
done <<'CASES'
sub-command 0x16|0x30 0xa9 0x16 0x00 0x00 0x00|flag 16 00 00 00 rsp=cc
sub-command 0x1a|0x30 0xa9 0x1a 0x01 0x00 0x00|flag 1a 01 00 00 rsp=cc
short flag request|0x30 0xa9 0x19 0x02|flag 19 02 rsp=cc
clear tables without "RST"|0x30 0x52 0x41 0x42 0x43 0x00|netfn=0x30 cmd=0x52 req=41 42 43 00 rsp=cc
firmware reset with other bytes|0x30 0xa0 0x05 0x00|netfn=0x30 cmd=0xa0 req=05 00 rsp=cc
CASES
expect_eq "refused requests leave the flag" "$(req status)" "BMC reset-to-defaults flag: 1 (full reset requested)"

# A flag that cannot be stored is reported, not acknowledged.
mkdir "$state/reset-flag.tmp"
expect_like "unstorable flag answers 0xFF" "$(raw 0x30 0xa9 0x19 0x02 0x00 0x00)" "*rsp=0xff*"
rmdir "$state/reset-flag.tmp"
expect_eq "unstorable flag leaves the old one" "$(req status)" "BMC reset-to-defaults flag: 1 (full reset requested)"

# --- maintenance commands ---------------------------------------------------
expect_eq "clear tables accepted" "$(raw 0x30 0x52 0x52 0x53 0x54 0x00)" ""
expect_eq "clear tables logged" "$(last_log)" "netfn=0x30 cmd=0x52 req=52 53 54 00 rsp=00"
expect_eq "firmware-update reset accepted" "$(raw 0x30 0xa0 0x04 0x00)" ""
expect_eq "firmware-update reset logged" "$(last_log)" "netfn=0x30 cmd=0xa0 req=04 00 rsp=00"

# --- what a host IPMI stack asks at start ------------------------------------
expect_eq "Get Self Test Results: 55h 00h, all passed" "$(raw 0x06 0x04)" "55 00"
expect_eq "Get Self Test Results logged" "$(last_log)" "netfn=0x06 cmd=0x04 req= rsp=00 55 00"
expect_like "Get Self Test Results with data refused" "$(raw 0x06 0x04 0x01)" "*rsp=0xcc*"
expect_eq "ipmitool mc selftest" "$(bmc_ipmitool "$state" mc selftest 2>&1)" "Selftest: passed"
expect_like "Get Device ID still ipmi_sim's own" "$(raw 0x06 0x01)" "00 03 09 08 02 9f 91 12 00 02 0f*"

# --- VEEPROM (FRU 0xFE) -----------------------------------------------------
expect_eq "CMOS-init flag reads 0xCC" "$(raw 0x0a 0x11 0xfe 0xf7 0x0f 1)" "01 cc"
expect_eq "FRU read logged" "$(last_log)" "netfn=0x0a cmd=0x11 req=fe f7 0f 01 rsp=00 01 cc"
expect_eq "COMMON marker at 0x0FF8" "$(raw 0x0a 0x11 0xfe 0xf8 0x0f 8)" "08 43 4f 4d 4d 4f 4e 00 00"
expect_eq "FRU write of 0x00 at 0x0FF7" "$(raw 0x0a 0x12 0xfe 0xf7 0x0f 0x00)" "01"
expect_eq "FRU write logged" "$(last_log)" "netfn=0x0a cmd=0x12 req=fe f7 0f 00 rsp=00 01"
expect_eq "FRU write reaches veeprom.bin" "$(veeprom_byte $((0x0FF7)))" "00"
expect_eq "CMOS-init flag reads 0x00 after the write" "$(raw 0x0a 0x11 0xfe 0xf7 0x0f 1)" "01 00"

# --- login and VM port ------------------------------------------------------
out=$(QUOR_BMC_PASSWORD=wrong-password req status)
expect_like "a wrong password is refused" "rc=$? $out" "rc=1 *Unable to establish*"
vmport=$(cat "$state/vm.port")
if (exec 3<>"/dev/tcp/127.0.0.1/$vmport") 2>/dev/null; then
  ok "VM port $vmport accepts a connection"
else
  fail "VM port $vmport accepts a connection"
fi
# A VM client that is gone before the simulator writes to it (a QEMU killed at
# once, a busy machine that schedules the simulator late): the simulator stays.
sim_pid=$(cat "$state/pid")
kill -STOP "$sim_pid"
(exec 3<>"/dev/tcp/127.0.0.1/$vmport") 2>/dev/null
sleep 0.3
kill -CONT "$sim_pid"
sleep 0.5
if alive "$sim_pid" && [[ $(req status) == "BMC reset-to-defaults flag: "* ]]; then
  ok "a VM client gone before the simulator wrote to it leaves the simulator running"
else
  fail "a VM client gone before the simulator wrote to it leaves the simulator running" \
    "simulator state: $(ps -o stat= -p "$sim_pid" 2>/dev/null || echo gone)"
fi

# --- SEL: the host's POST message records, decoded by bmc-request -----------
expect_eq "a fresh SEL is empty" "$(req sel)" "SEL: no entries"
# Add SEL Entry of OEM records as the host writes them: type 0xC0, manufacturer
# 0x005155, message number 137 (then 138), type 5, attribute 1; and another record.
raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0x00 0x89 0 0 0 5 1 >/dev/null
raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0x00 0x8a 0 0 0 5 1 >/dev/null
raw 0x0a 0x44 0 0 0xe0 1 2 3 4 5 6 7 8 9 10 11 12 13 >/dev/null
today=$(date -u +%Y-%m-%d)
sel_expected="SEL 1 ${today}T*Z POST message 137 (type 5): the BIOS settings step of the return to defaults succeeded or was not needed
SEL 2 ${today}T*Z POST message 138 (type 5): restoring the BIOS setup defaults failed; setup settings unchanged
SEL 3 - record type 0xe0: 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d"
expect_like "bmc-request sel: the records in order, time stamps in real time" "$(req sel)" "$sel_expected"

# --- Redfish service beside the simulator -----------------------------------
redfish_pid=$(cat "$state/redfish.pid" 2>/dev/null)
if [[ -s $state/redfish.port ]] && alive "$redfish_pid"; then ok "Redfish service running"; else fail "Redfish service running"; fi
expect_like "Redfish service listens on loopback only" \
  "$(ss -Hltn "sport = :$(cat "$state/redfish.port")" | awk '{ print $4 }')" "127.0.0.1:*"

# --- restart keeps the flag; VEEPROM options on an existing VEEPROM ---------
old_pid=$(cat "$state/pid")
expect_like "stop" "$(sim stop "$state" 2>&1)" "BMC simulator stopped (pid $old_pid)"
if alive "$old_pid" || [[ -e $state/pid ]]; then
  fail "stopped simulator is gone and its pid file removed"
else
  ok "stopped simulator is gone and its pid file removed"
fi
if alive "$redfish_pid" || [[ -e $state/redfish.pid || -e $state/redfish.port ]]; then
  fail "stop ends the Redfish service too"
else
  ok "stop ends the Redfish service too"
fi
sim start "$state" --no-common >/dev/null 2>&1
expect_eq "flag kept across a restart" "$(req status)" "BMC reset-to-defaults flag: 1 (full reset requested)"
expect_like "SEL kept across a restart" "$(req sel)" "$sel_expected"
expect_eq "VEEPROM kept across a restart" "$(raw 0x0a 0x11 0xfe 0xf7 0x0f 1)" "01 00"
expect_eq "--no-common removes the marker" "$(raw 0x0a 0x11 0xfe 0xf8 0x0f 8)" "08 00 00 00 00 00 00 00 00"
sim stop "$state" >/dev/null 2>&1

# --- the state folder: only one that bmc-sim made and nobody else can change ------
: >"$work/leak.txt"
chmod 644 "$work/leak.txt"
mkdir -m 777 "$work/planted"
ln -s ../leak.txt "$work/planted/lan.conf"
mkdir "$work/plain"
ln -s "$state" "$work/link-to-state"
while IFS='|' read -r name setup dir undo expected; do
  eval "$setup"
  out=$(sim start "$dir" 2>&1)
  rc=$?
  eval "$undo"
  expect_like "refused: $name" "rc=$rc $out" "rc=1 bmc-sim: *$expected*"
done <<CASES
a folder writable by all, holding a link lan.conf -> ../leak.txt|:|$work/planted|:|is writable by others; give a path that does not exist yet, e.g. "\$(mktemp -d)/bmc"
a folder bmc-sim did not make|:|$work/plain|:|was not made by bmc-sim
a link to bmc-sim's folder|:|$work/link-to-state|:|is a symbolic link
bmc-sim's folder, made writable by others|chmod o+w $state|$state|chmod o-w $state|is writable by others
bmc-sim's folder holding a planted link|mv $state/emu.cmd $work/emu.cmd; ln -s ../leak.txt $state/emu.cmd|$state|rm $state/emu.cmd|holds a link
bmc-sim's folder holding a hard link|ln $work/leak.txt $state/hard|$state|rm $state/hard|holds a link
a folder in a folder that does not exist|:|$work/none/bmc|:|no folder $work/none
$( ((EUID == 0)) && echo "bmc-sim's folder, given to another user|chown nobody $state|$state|chown 0 $state|belongs to another user")
CASES
expect_eq "nothing was written through the links" "$(stat -c %s "$work/leak.txt"):$(find "$work/planted" "$work/plain" -mindepth 1 | wc -l)" \
  "0:1"
if sim start "$state" 2>&1 | grep -q "BMC simulator running" && sim stop "$state" >/dev/null 2>&1; then
  ok "its own folder, as it left it, is taken again"
else
  fail "its own folder, as it left it, is taken again"
fi

# --- one start or stop at a time on a folder; an interrupted start; what stop leaves ---
# ipmi_sim and Redfish services serving the folder.
services() { echo "$(pgrep -fc "ipmi_sim .* -s $state " || true) $(pgrep -fc -- "$BMC_REDFISH_SERVICE --statedir $state " || true)"; }
# PID and port files in the folder.
leftovers() { (cd "$state" && find . -name '*.pid' -o -name '*.port' -o -name pid | sort | tr '\n' ' '); }
sim start "$state" >"$work/start-1.log" 2>&1 &
first=$!
sim start "$state" >"$work/start-2.log" 2>&1 &
second=$!
rc1=0 rc2=0
wait "$first" || rc1=$?
wait "$second" || rc2=$?
expect_eq "two starts at once on one folder: one runs, one is refused" "$(printf '%s\n' "$rc1" "$rc2" | sort | tr '\n' ' ')" "0 1 "
expect_like "the refused start says why" "$(cat "$work/start-1.log" "$work/start-2.log")" \
  "*bmc-sim: @(another bmc-sim start or stop holds $state|already running in $state)*"
expect_eq "one ipmi_sim and one Redfish service on the folder" "$(services)" "1 1"
expect_like "stop" "$(sim stop "$state" 2>&1)" "*BMC simulator stopped (pid *)"
expect_eq "stop: no service left" "$(services)" "0 0"
expect_eq "stop: no PID or port file left" "$(leftovers)" ""
expect_like "stop again: not running" "$(sim stop "$state" 2>&1)" "BMC simulator not running in $state"
# Ctrl-C once ipmi_sim runs, before the start is done: the start stops what it began.
terminal_job "$top/scripts/bmc-sim" start "$state" >"$work/start-int.log" 2>&1 &
job=$!
for _ in {1..100}; do [[ -s $state/pid ]] && break; sleep 0.05; done
kill -INT -- "-$job"
rc=0
wait "$job" || rc=$?
expect_eq "Ctrl-C during start: exit status 130" "$rc" 130
expect_like "Ctrl-C during start: says so" "$(cat "$work/start-int.log")" "*bmc-sim: start interrupted; what it started is stopped*"
sleep 0.3
expect_eq "Ctrl-C during start: no service left" "$(services)" "0 0"
expect_eq "Ctrl-C during start: no PID or port file left" "$(leftovers)" ""
# Usage errors: exit status 2 with the synopsis.
while IFS='|' read -r name command; do
  read -r -a words <<<"$command"
  out=$("${words[@]}" 2>&1)
  expect_like "$name: exit status 2 with the usage" "rc=$? $out" "rc=2 *usage:*bmc-*"
done <<CASES
bmc-sim --bogus|$top/scripts/bmc-sim --bogus
bmc-sim start with an unknown option|$top/scripts/bmc-sim start $state --bogus
bmc-sim with no command|$top/scripts/bmc-sim
bmc-request with an unknown action|$top/scripts/bmc-request $state bogus
bmc-request status with an argument|$top/scripts/bmc-request $state status 1
CASES

# --- test options: faults toward the host only; the LAN channel is served as ever ---
expect_like "an unknown test option is refused" "$(sim start "$state" --plugin-option keep-flag 2>&1)" \
  "*--plugin-option needs clear-keeps-flag, clear-forgotten or read-answer-bytes=1|2*"
sim start "$state" --plugin-option clear-keeps-flag --plugin-option read-answer-bytes=1 >/dev/null 2>&1
expect_like "the options reach the plugin" "$(grep 'QuorBmcPlugin: loaded' "$state/ipmi_sim.log" | tail -n 1)" \
  "*host's clear kept, host's read answered short*"
expect_eq "LAN read answered whole" "$(raw 0x30 0xa9 0x17 0 0 0)" "00 01"
expect_eq "LAN clear withdraws the flag" "$(req clear >/dev/null; req status)" "BMC reset-to-defaults flag: 0 (no request)"
sim stop "$state" >/dev/null 2>&1

test_summary
