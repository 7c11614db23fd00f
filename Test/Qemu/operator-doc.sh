#!/usr/bin/env bash
# docs/Operator.md's BMC that powers its host and its rack, run as they stand: every
# command of the sh blocks from its section "A BMC that powers its host" on, block by
# block from the repository's top, with /tmp/bmc and /tmp/rack moved into the test's
# own folder (the day on one BMC before them is operator-day.sh's). One server: ask by Redfish, power-cycle through the BMC, confirm 137, the
# power cycle by IPMI, stop. A rack of three: the playbook reports message 137 for
# each, status and stop.
#
#   operator-doc.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
TB_NAME=operator-doc
[[ $# -eq 2 ]] || tb_die "usage: $0 FLASH_DIR PLUGIN"
export QUOR_BMC_PLUGIN=$2
[[ $(cd "$1" && pwd) == "$TB_TOP/build/edk2/flash/DEBUG" ]] ||
  tb_die "the document's commands boot build/edk2/flash/DEBUG; $1 given"
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-operator-doc.XXXXXX")
cleanup() {
  (cd "$TB_TOP" && scripts/rack stop "$TB_WORK/rack" >/dev/null 2>&1; scripts/bmc-sim stop "$TB_WORK/bmc" >/dev/null 2>&1)
  tb_cleanup
}
trap cleanup EXIT

# The Nth sh block from the section on, its paths moved.
blocks=$(awk '/^## A BMC that powers its host$/ { part = 1 } part' "$TB_TOP/docs/Operator.md")
block() { # n
  awk -v n="$1" '/^```sh$/ { b++; on = (b == n); next } /^```$/ { on = 0 } on' <<<"$blocks" |
    sed -e "s|/tmp/bmc|$TB_WORK/bmc|g" -e "s|/tmp/rack|$TB_WORK/rack|g"
}

# Runs block N (its commands in one shell, stopping at the first failure); its
# output in TB_WORK/block-N.txt.
run_block() { # n timeout-s
  local rc=0
  block "$1" >"$TB_WORK/block-$1.sh"
  [[ -s $TB_WORK/block-$1.sh ]] || tb_die "docs/Operator.md has no sh block $1"
  (cd "$TB_TOP" && timeout "$2" bash -e "$TB_WORK/block-$1.sh") >"$TB_WORK/block-$1.txt" 2>&1 || rc=$?
  expect_eq "block $1 runs (exit status)" "$rc" 0
  ((rc == 0)) || sed 's/^/       | /' "$TB_WORK/block-$1.txt" | tail -n 20
}

expect_eq "docs/Operator.md: every sh block from its section on is run below" "$(grep -c '^```sh$' <<<"$blocks")" 5
run_block 1 60
expect_eq "block 1: the host powered on by its BMC" \
  "$([[ -s $TB_WORK/bmc/host/power.pid ]] && kill -0 "$(cat "$TB_WORK/bmc/host/power.pid")" && echo yes)" yes

# Blocks 2 and 3 share the shell of the document's reader: run as one.
cat <(block 2) <(block 3) >"$TB_WORK/block-23.sh"
rc=0
(cd "$TB_TOP" && timeout 200 bash -e "$TB_WORK/block-23.sh") >"$TB_WORK/block-23.txt" 2>&1 || rc=$?
expect_eq "blocks 2 and 3 run (exit status)" "$rc" 0
((rc == 0)) || sed 's/^/       | /' "$TB_WORK/block-23.txt" | tail -n 20
expect_eq "the request taken: Base.1.8.Success" "$(grep -c '"MessageId": "Base.1.8.Success"' "$TB_WORK/block-23.txt")" 1
expect_eq "confirmed from the SEL: message 137" "$(grep -c '^SEL 1 .* POST message 137 (type 5)' "$TB_WORK/block-23.txt")" 1
expect_eq "the host took the request: one clear over its KCS interface" \
  "$(grep -c "^$(flag_log clear) .* channel=system-interface\$" "$TB_WORK/bmc/commands.log")" 1
expect_eq "the IPMI power cycle and status" "$(grep -cE '^Chassis Power (Control: Cycle|is (on|off))$' "$TB_WORK/block-23.txt")" 2
expect_eq "the session ended" "$(grep -cE '"DELETE /redfish/v1/SessionService/Sessions/[^ ]+ HTTP/1.1" 204' "$TB_WORK/bmc/redfish.log")" 1
expect_eq "bmc-sim stop: no host left" "$(pgrep -fc "^qemu-system-x86_64 .*$TB_WORK/bmc/" || true)" 0

run_block 4 240
expect_eq "the rack's report: message 137 for each server" "$(grep -E '^server-0[1-3]: ' "$TB_WORK/block-4.txt")" \
  "$(printf '%s\n' "server-01: message 137" "server-02: message 137" "server-03: message 137")"
expect_eq "rack status: three servers on" "$(grep -cE '^server-0[1-3] +on ' "$TB_WORK/block-4.txt")" 3
expect_eq "rack stop: every server" "$(grep -c '^rack: 3 server(s) stopped' "$TB_WORK/block-4.txt")" 1
expect_eq "rack stop: no host left" "$(pgrep -fc "^qemu-system-x86_64 .*$TB_WORK/rack/" || true)" 0

# The bench with the sizes of the document's second line (its first line is the same
# run on racks of 1 to 16, too heavy for the suite).
bench=$(block 5 | grep -E '^bench/rack-playbook\.sh( [0-9]+)+ +#' | sed 's/ *#.*//')
[[ -n $bench ]] || tb_die "docs/Operator.md gives no bench line with sizes"
rc=0
(cd "$TB_TOP" && TMPDIR=$TB_WORK timeout 200 $bench) >"$TB_WORK/bench.txt" 2>&1 || rc=$?
expect_eq "$bench: exit status" "$rc" 0
expect_eq "$bench: a row for each rack, the first the ratio's base, every server 137" \
  "$(awk 'NR > 1 { print $1, ($1 == 1 ? $3 : "-"), $6 }' "$TB_WORK/bench.txt" | tr '\n' '|')" "1 1.00 1/1|2 - 2/2|"
((rc == 0)) || sed 's/^/       | /' "$TB_WORK/bench.txt"
tb_done
