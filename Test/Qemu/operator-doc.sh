#!/usr/bin/env bash
# docs/Operator.md's BMC that powers its host and its rack, run as they stand: every
# command of the sh blocks from its section "A BMC that powers its host" on, from the
# repository's top, the folders they make with mktemp inside the test's own (the day
# on one BMC before them is operator-day.sh's). One server, its three blocks in one
# shell as a reader pastes them: ask by Redfish, power-cycle through the BMC, confirm
# 137, the power cycle by IPMI (ipmitool and FreeIPMI), stop. A rack of three: the
# playbook reports message 137 for each, status and stop. While they run, no
# process's command line carries the password or a session token.
#
#   operator-doc.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
TB_NAME=operator-doc
source "$TB_TOP/scripts/cli.sh"
[[ $# -eq 2 && $1 != -* && $2 != -* ]] || quor_usage_error "FLASH_DIR and PLUGIN are needed"
export QUOR_BMC_PLUGIN=$2
[[ $(cd "$1" && pwd) == "$TB_TOP/build/edk2/flash/DEBUG" ]] ||
  tb_die "the document's commands boot build/edk2/flash/DEBUG; $1 given"
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-operator-doc.XXXXXX")
# The blocks' mktemp folders: inside the test's.
export TMPDIR=$TB_WORK/tmp
mkdir -p "$TMPDIR"
# A login of this test's own, for the BMCs it starts.
export QUOR_BMC_USER=doc4 QUOR_BMC_PASSWORD=Doc-login-4
cleanup() {
  local dir
  for dir in "$TMPDIR"/*/rack; do [[ ! -d $dir ]] || "$TB_TOP/scripts/rack" stop "$dir" >/dev/null 2>&1; done
  for dir in "$TMPDIR"/*/bmc; do [[ ! -d $dir ]] || "$TB_TOP/scripts/bmc-sim" stop "$dir" >/dev/null 2>&1; done
  tb_cleanup
}
trap cleanup EXIT

# The Nth sh block from the section on.
blocks=$(awk '/^## A BMC that powers its host$/ { part = 1 } part' "$TB_TOP/docs/Operator.md")
block() { # n
  awk -v n="$1" '/^```sh$/ { b++; on = (b == n); next } /^```$/ { on = 0 } on' <<<"$blocks"
}

# Runs the script FILE in one shell from the repository's top, stopping at the first
# failure, the password on its stdin (for FreeIPMI's prompt); its output in FILE.txt.
run_script() { # label file timeout-s
  local rc=0
  (cd "$TB_TOP" && for _ in {1..20}; do printf '%s\n' "$QUOR_BMC_PASSWORD"; done | timeout "$3" bash -e "$2") >"$2.txt" 2>&1 || rc=$?
  expect_eq "$1 runs (exit status)" "$rc" 0
  ((rc == 0)) || sed 's/^/       | /' "$2.txt" | tail -n 20
}

expect_eq "docs/Operator.md: every sh block from its section on is run below" "$(grep -c '^```sh$' <<<"$blocks")" 5
tb_command_lines_start "$TB_WORK/command-lines.txt"

# Blocks 1 to 3 share the shell of the document's reader; between the first and the
# second, a note of the folder and whether the BMC powered its host on.
{
  block 1
  echo 'echo "PROBE bmc=$bmc host-on=$([[ -s $bmc/host/power.pid ]] && kill -0 "$(cat "$bmc/host/power.pid")" && echo yes)"'
  block 2
  block 3
} >"$TB_WORK/server.sh"
run_script "blocks 1 to 3" "$TB_WORK/server.sh" 260
out=$TB_WORK/server.sh.txt
bmc=$(sed -n 's/^PROBE bmc=\([^ ]*\) .*/\1/p' "$out")
expect_like "block 1: the BMC's folder made by mktemp, in the test's" "$bmc" "$TMPDIR/tmp.*/bmc"
expect_eq "block 1: the host powered on by its BMC" "$(sed -n 's/^PROBE .* host-on=//p' "$out")" yes
expect_eq "the request taken: Base.1.8.Success" "$(grep -c '"MessageId": "Base.1.8.Success"' "$out")" 1
expect_eq "confirmed from the SEL: message 137" "$(grep -c '^SEL 1 .* POST message 137 (type 5)' "$out")" 1
expect_eq "the host took the request: one clear over its KCS interface" \
  "$(grep -c "^$(flag_log clear) .* channel=system-interface\$" "$bmc/commands.log" 2>/dev/null)" 1
expect_eq "the IPMI power cycle and status" "$(grep -cE '^Chassis Power (Control: Cycle|is (on|off))$' "$out")" 2
expect_eq "FreeIPMI's chassis status" "$(grep -cE '^(Password: )?System Power +: (on|off)$' "$out")" 1
sessions=$(grep -cE '"POST /redfish/v1/SessionService/Sessions HTTP/1.1" 201' "$bmc/redfish.log" 2>/dev/null)
expect_eq "every Redfish session opened was ended" \
  "$((sessions >= 3)) $(grep -cE '"DELETE /redfish/v1/SessionService/Sessions/[^ ]+ HTTP/1.1" 204' "$bmc/redfish.log" 2>/dev/null)" \
  "1 $sessions"
expect_eq "bmc-sim stop: no host left" "$(pgrep -fc "^qemu-system-x86_64 .*$bmc/" || true)" 0
expect_eq "the login file removed" "$(find "$TMPDIR" -maxdepth 1 -type f | wc -l)" 0

block 4 >"$TB_WORK/rack.sh"
run_script "block 4" "$TB_WORK/rack.sh" 240
out=$TB_WORK/rack.sh.txt
expect_eq "the rack's report: message 137 for each server" "$(grep -E '^server-0[1-3]: ' "$out")" \
  "$(printf '%s\n' "server-01: message 137" "server-02: message 137" "server-03: message 137")"
expect_eq "rack status: three servers on, ok" "$(grep -cE '^server-0[1-3] +on .* ok$' "$out")" 3
expect_eq "rack stop: every server" "$(grep -c '^rack: 3 server(s) stopped' "$out")" 1
expect_eq "rack stop: no host left" "$(pgrep -fc "^qemu-system-x86_64 .*$TMPDIR/.*/rack/" || true)" 0

# The bench with the sizes of the document's second line (its first line is the same
# run on racks of 1 to 16, too heavy for the suite).
bench=$(block 5 | grep -E '^bench/rack-playbook\.sh( [0-9]+)+ +#' | sed 's/ *#.*//')
[[ -n $bench ]] || tb_die "docs/Operator.md gives no bench line with sizes"
rc=0
(cd "$TB_TOP" && timeout 200 $bench) >"$TB_WORK/bench.txt" 2>&1 || rc=$?
expect_eq "$bench: exit status" "$rc" 0
expect_eq "$bench: a row for each rack, the first the ratio's base, every server 137" \
  "$(awk 'NR > 1 { print $1, ($1 == 1 ? $3 : "-"), $6 }' "$TB_WORK/bench.txt" | tr '\n' '|')" "1 1.00 1/1|2 - 2/2|"
((rc == 0)) || sed 's/^/       | /' "$TB_WORK/bench.txt"
tb_command_lines_stop
tb_expect_no_secrets "every block" "$TB_WORK/command-lines.txt" "$QUOR_BMC_PASSWORD"
tb_done
