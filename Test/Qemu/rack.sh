#!/usr/bin/env bash
# The fleet's return to defaults: a rack of three servers on loopback (scripts/rack)
# on one firmware, server 2 booted without the platform's defaults-load service
# (rack start --without-defaults-load 2), and the Ansible playbook
# run with Debian's ansible-playbook. The playbook asks every BMC by Redfish,
# power-cycles every host through it, waits for the hosts and reads the outcome from
# each BMC's SEL log service: message 137 for servers 1 and 3, 138 for server 2
# alone. No password is on any command line while it runs. A second run then meets
# a request already pending (409, refused) and a host that is not back in time;
# each is reported as such. rack status gives memory and CPU per server and names a
# BMC that died (exit status 1), and rack stop leaves no process and no PID or port
# file behind.
# The rack's folder: its first start, made with a login of its own, is interrupted
# (Ctrl-C while its servers start: nothing of it is left running); it starts again
# in its folder with that login, while a second start at once is refused; the
# inventory's hosts are in a named group.
#
#   rack.sh FLASH_DIR PLUGIN
#
# FLASH_DIR: scripts/build-flash DEBUG's output.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
TB_NAME=rack
source "$TB_TOP/scripts/cli.sh"
[[ $# -eq 2 && $1 != -* && $2 != -* ]] || quor_usage_error "FLASH_DIR and PLUGIN are needed"
flash=$(cd "$1" 2>/dev/null && pwd) || tb_die "flash image directory not found: $1 (run scripts/build-flash DEBUG)"
[[ -f $2 ]] || tb_die "BMC plugin not found: $2"
[[ -x /usr/bin/ansible-playbook ]] || tb_die "ansible-playbook missing (Debian package ansible; scripts/install-deps)"
export QUOR_BMC_PLUGIN=$2 QUOR_RACK_FIRMWARE=$flash
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-rack.XXXXXX")
rack=$TB_WORK/rack
cleanup() {
  [[ ! -d $rack ]] || "$TB_TOP/scripts/rack" stop "$rack" >/dev/null 2>&1 || true
  tb_cleanup
}
trap cleanup EXIT

# The rack's own login, given to its first start only; looked for on command lines.
rack_user=rack5 rack_password=Rack-login-5

playbook() { # log [ansible-playbook options]
  local log=$1 rc=0
  shift
  (cd "$TB_TOP" && ansible-playbook -i "$rack/inventory.yml" ansible/reset-to-defaults.yml "$@") >"$log" 2>&1 || rc=$?
  echo "$rc"
}

# Processes of the rack, and its PID and port files.
rack_processes() { pgrep -fc -- "$rack/" || true; }
rack_leftovers() { (cd "$rack" && find . \( -name '*.pid' -o -name '*.port' -o -name pid \) -print | sort | tr '\n' ' '); }

out=$("$TB_TOP/scripts/rack" start "$rack" --bogus 2>&1)
expect_like "rack start --bogus: exit status 2 with the usage" "rc=$? $out" "rc=2 rack: unknown option: --bogus*usage:*rack start RACKDIR*"
[[ ! -e $rack ]] && ok "rack start --bogus: no folder made" || fail "rack start --bogus: no folder made"

# The first start, with the rack's own login, interrupted while its servers start.
QUOR_BMC_USER=$rack_user QUOR_BMC_PASSWORD=$rack_password terminal_job "$TB_TOP/scripts/rack" start "$rack" \
  --servers 3 --without-defaults-load 2 >"$TB_WORK/rack-start-0.log" 2>&1 &
job=$!
for _ in {1..200}; do [[ -s $rack/server-03/pid ]] && break; sleep 0.05; done
kill -INT -- "-$job"
rc=0
wait "$job" || rc=$?
expect_eq "Ctrl-C during rack start: exit status 130" "$rc" 130
expect_like "Ctrl-C during rack start: says so" "$(cat "$TB_WORK/rack-start-0.log")" "*rack: start interrupted; its servers are stopped*"
sleep 0.5
expect_eq "Ctrl-C during rack start: no process of the rack left" "$(rack_processes)" 0
expect_eq "Ctrl-C during rack start: no PID or port file left" "$(rack_leftovers)" ""

# Started again in its folder, without the login: the rack's is kept. A second
# start while it runs is refused.
unset QUOR_BMC_USER QUOR_BMC_PASSWORD
"$TB_TOP/scripts/rack" start "$rack" --without-defaults-load 2 >"$TB_WORK/rack-start.log" 2>&1 &
job=$!
for _ in {1..200}; do flock -n "$rack/.lock" true 2>/dev/null || break; sleep 0.05; done
out=$("$TB_TOP/scripts/rack" start "$rack" 2>&1)
expect_like "a second rack start at once is refused" "rc=$? $out" "rc=1 rack: another rack start or stop holds $rack *"
wait "$job" || tb_die "rack start failed: $(cat "$TB_WORK/rack-start.log")"
ok "rack of 3 started again in its folder"
expect_eq "the rack's login kept" "$(eval "$("$TB_TOP/scripts/bmc-sim" env "$rack/server-01")"; echo "$QUOR_BMC_USER $QUOR_BMC_PASSWORD")" \
  "$rack_user $rack_password"
expect_eq "the inventory's hosts in the group servers" \
  "$(ansible-inventory -i "$rack/inventory.yml" --list 2>/dev/null |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["servers"]["hosts"])')" \
  "['server-01', 'server-02', 'server-03']"
expect_eq "inventory: three servers with their Redfish addresses" \
  "$(grep -cE '^ +baseuri: "127\.0\.0\.1:[0-9]+"$' "$rack/inventory.yml")" 3
expect_eq "variables file: the login, readable by its owner only" "$(stat -c %a "$rack/group_vars/all.yml")" 600

# Run 1: every server asked, cycled and confirmed.
tb_command_lines_start "$TB_WORK/command-lines.txt"
start=$SECONDS
rc=$(playbook "$TB_WORK/playbook-1.log")
elapsed=$((SECONDS - start))
tb_command_lines_stop
expect_eq "run 1: ansible-playbook fails for one server (exit 2)" "$rc" 2
expect_eq "run 1: report" "$(cat "$rack/reset-report.txt" 2>/dev/null)" \
  "$(printf '%s\n' "server-01: message 137" "server-02: message 138" "server-03: message 137")"
expect_eq "run 1: the playbook prints each server's outcome" \
  "$(grep -oE '"msg": "server-0[1-3]: [a-z0-9 ]+"' "$TB_WORK/playbook-1.log" | sort | tr '\n' '|')" \
  '"msg": "server-01: message 137"|"msg": "server-02: message 138"|"msg": "server-03: message 137"|'
echo "[rack] run 1: ${elapsed} s for the playbook on 3 servers"

# The ps samples: ansible-playbook and the modules seen, the password never.
expect_eq "command lines sampled during run 1 include the playbook" \
  "$([[ $(grep -c 'ansible-playbook' "$TB_WORK/command-lines.txt") -ge 1 ]] && echo yes)" yes
tb_expect_no_secrets "run 1" "$TB_WORK/command-lines.txt" "$rack_password"

# Each BMC: the request cleared by the host; the hosts' boots since the power cycle:
# two where the defaults were restored (the cold reset), one where they failed.
for n in 1 2 3; do
  dir=$rack/server-0$n
  expect_eq "server $n: flag cleared by its host" "$(cat "$dir/reset-flag")" 0x00
  boots=$(grep -cFx "PLATFORM ready-to-boot call registered status=Success" "$dir/host/debugcon.log")
  expect_eq "server $n: firmware boots since the power cycle" "$boots" "$([[ $n == 2 ]] && echo 1 || echo 2)"
  expect_eq "server $n: the host's KCS requests reached its own BMC" \
    "$(grep -c "^$(flag_log clear) .* channel=system-interface\$" "$dir/commands.log")" 1
done
expect_line "PLATFORM ResetToDefaults status=Not Found" 1 "$rack/server-02/host/debugcon.log"
# One firmware for all three: the service stays out of server 2 alone, told by fw_cfg.
for n in 1 2 3; do
  expect_eq "server $n: defaults-load service left out on each boot" \
    "$(grep -cFx "DEFAULTS service left out (fw_cfg opt/com.quor.testbed/without-defaults-load)" \
      "$rack/server-0$n/host/debugcon.log")" "$([[ $n == 2 ]] && echo 1 || echo 0)"
done

# Run 2: server 3 with a request already pending (refused: 409, its host left alone),
# server 1 given two seconds to come back, less than its boots take.
QUOR_BMC_USER=$rack_user QUOR_BMC_PASSWORD=$rack_password "$TB_TOP/scripts/bmc-request" "$rack/server-03" full >/dev/null ||
  tb_die "bmc-request full failed"
cycles_3=$(grep -c 'ComputerSystem.Reset' "$rack/server-03/redfish.log")
rc=$(playbook "$TB_WORK/playbook-2.log" --limit server-01,server-03 -e host_wait_s=2)
expect_eq "run 2: ansible-playbook fails for both servers (exit 2)" "$rc" 2
expect_eq "run 2: report" "$(cat "$rack/reset-report.txt" 2>/dev/null)" \
  "$(printf '%s\n' "server-01: host did not come back within 2 s" \
    "server-03: request refused: a BIOS reset is already pending (409)")"
expect_eq "run 2: server 3 not power-cycled" "$(grep -c 'ComputerSystem.Reset' "$rack/server-03/redfish.log")" "$cycles_3"
expect_eq "run 2: server 3's pending request kept" "$(cat "$rack/server-03/reset-flag")" 0x01

# Memory and CPU per server; then a BMC that died, named; then no process left after stop.
rc=0
"$TB_TOP/scripts/rack" status "$rack" >"$TB_WORK/rack-status.txt" || rc=$?
sed 's/^/[rack] /' "$TB_WORK/rack-status.txt"
expect_eq "rack status: three servers powered on, ok (exit status 0)" \
  "$(grep -cE '^server-0[1-3] +on .* ok$' "$TB_WORK/rack-status.txt") $rc" "3 0"
pids=$(cat "$rack"/server-0?/pid "$rack"/server-0?/redfish.pid "$rack"/server-0?/host/power.pid | tr '\n' ' ')
kill "$(cat "$rack/server-02/pid")"
sleep 0.5
rc=0
"$TB_TOP/scripts/rack" status "$rack" >"$TB_WORK/rack-status-dead.txt" || rc=$?
expect_eq "rack status with a dead ipmi_sim: exit status 1" "$rc" 1
expect_eq "rack status names it, and only it" "$(grep -E ' dead ' "$TB_WORK/rack-status-dead.txt" | sed -E 's/^([^ ]+) .*  ([^ ]+ dead \().*/\1 \2/')" \
  "server-02 BMC dead ("
expect_eq "rack status: the others ok" "$(grep -cE '^server-0[13] .* ok$' "$TB_WORK/rack-status-dead.txt")" 2
"$TB_TOP/scripts/rack" stop "$rack" >/dev/null || fail "rack stop" "exit status $?"
expect_eq "rack stop: no PID or port file left" "$(rack_leftovers)" ""
left=""
for pid in $pids; do
  # A zombie is ended; init reaps it in its own time.
  state=$({ awk '{ print $3 }' "/proc/$pid/stat"; } 2>/dev/null) || continue
  [[ $state == Z ]] || left+=" $pid"
done
expect_eq "rack stop: no BMC, Redfish service or host left" "$left" ""
expect_eq "rack stop: no QEMU of the rack left" "$(pgrep -fc "^qemu-system-x86_64 .*$rack/" || true)" 0
tb_done
