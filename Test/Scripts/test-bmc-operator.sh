#!/usr/bin/env bash
# The BMC simulator's scripts as an operator meets them, in a copy of the sources
# as a fresh clone has them: bmc-sim start builds its plugin; bmc-sim env sets the
# login by eval, quoted whatever it holds; a link to a running simulator's folder
# names that simulator; bmc-request names an unknown action, tells a simulator that
# is not running or is suspended at once and a refused login as such; SEL clients
# find an SDR repository and stay quiet.
#
#   test-bmc-operator.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 1 && -d $1/scripts ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
source=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-bmc-operator.XXXXXX")
clone=$work/clone state=$work/state
finish() {
  [[ ! -f $state/pid ]] || kill -CONT "$(cat "$state/pid")" 2>/dev/null
  "$clone/scripts/bmc-sim" stop "$state" >/dev/null 2>&1
  if ((TEST_FAILED == 0)); then rm -rf "$work"; else echo "logs kept in $work"; fi
}
trap finish EXIT

mkdir -p "$clone"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$clone" 2>/dev/null)
else
  (cd "$source" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print0 | xargs -0 cp --parents -t "$clone")
fi
unset QUOR_BMC_PLUGIN QUOR_BUILD_DIR QUOR_BMC_USER QUOR_BMC_PASSWORD
sim() { "$clone/scripts/bmc-sim" "$@"; }
req() { "$clone/scripts/bmc-request" "$@"; }
sim_pid() { cat "$state/pid" 2>/dev/null; }
running() { [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]; }

# --- a fresh clone: start builds the plugin; a password full of shell syntax -----
password='p;touch`P`&(q)|<r>'
out=$(cd "$work" && QUOR_BMC_PASSWORD=$password sim start "$state" 2>&1)
expect_like "start on a fresh clone builds the plugin, then runs" "$out" \
  "bmc-sim: building the simulator plugin in $clone/build/bmc-sim*BMC simulator running: pid *"
[[ -n $(sim_pid) ]] && running "$(sim_pid)" || { fail "simulator running" "$out"; exit 1; }

# --- env: the login by eval, quoted -------------------------------------------
login=$(cd "$work" && eval "$(sim env "$state")" && printf '%s|%s' "$QUOR_BMC_USER" "$QUOR_BMC_PASSWORD")
expect_eq "eval of bmc-sim env sets the simulator's login as it is" "$login" "admin|$password"
[[ ! -e $work/P ]] && ok "eval of bmc-sim env runs nothing the password holds" || fail "eval of bmc-sim env runs nothing the password holds"
expect_eq "bmc-request with the login from bmc-sim env" \
  "$(eval "$(sim env "$state")" && req "$state" status 2>&1)" "BMC reset-to-defaults flag: 0 (no request)"
expect_eq "bmc-sim env on a folder without a simulator" "$(mkdir -p "$work/none" && sim env "$work/none" 2>&1; echo "rc=$?")" \
  "bmc-sim: no simulator was started in $work/none: scripts/bmc-sim start $work/none
rc=1"
out=$(script -qec "$clone/scripts/bmc-sim env $state" /dev/null 2>&1; echo "rc=$?")
expect_like "bmc-sim env onto a terminal refuses, the password not shown" "$out" \
  "bmc-sim: env prints the login for eval, not for the screen: eval \"\$(scripts/bmc-sim env $state)\"*rc=1"
[[ $out != *"$password"* ]] || fail "bmc-sim env onto a terminal: the password shown" "$out"
eval "$(sim env "$state")"

# --- the folder by its real path ----------------------------------------------
ln -s "$state" "$work/link"
first=$(sim_pid)
expect_eq "start through a link to the running simulator's folder is refused" "$(sim start "$work/link" 2>&1; echo "rc=$?")" \
  "bmc-sim: $work/link is a symbolic link; give a path that does not exist yet, e.g. \"\$(mktemp -d)/bmc\"
rc=1"
expect_eq "the first simulator's pid file is kept" "$(sim_pid)" "$first"
expect_eq "stop through the link stops it" "$(sim stop "$work/link" 2>&1)" "BMC simulator stopped (pid $first)"
if running "$first" || pgrep -f "ipmi_sim .* -s $state " >/dev/null; then
  fail "no simulator left on the folder" "$(pgrep -af "ipmi_sim .* -s $state ")"
else
  ok "no simulator left on the folder"
fi

# --- bmc-request: what went wrong, at once ------------------------------------
start=$SECONDS
expect_eq "bmc-request on a stopped simulator" "$(req "$state" status 2>&1; echo "rc=$?")" \
  "bmc-request: no BMC simulator running in $state: start it with scripts/bmc-sim start $state
rc=1"
((SECONDS - start <= 2)) && ok "told at once ($((SECONDS - start)) s)" || fail "told at once" "took $((SECONDS - start)) s"
sim start "$state" >/dev/null 2>&1 || { fail "restart"; exit 1; }
while IFS='|' read -r name settings args expected; do
  read -r -a assignments <<<"$settings"
  read -r -a words <<<"$args"
  start=$SECONDS
  out=$(env "${assignments[@]}" "$clone/scripts/bmc-request" "$state" "${words[@]}" 2>&1; echo "rc=$?")
  expect_like "bmc-request $name" "$out" "$expected"
  ((SECONDS - start <= 3)) || fail "bmc-request $name at once" "took $((SECONDS - start)) s"
done <<'CASES'
an unknown action|X=1|bogus|bmc-request: unknown action 'bogus'*rc=2
a wrong password|QUOR_BMC_PASSWORD=wrong|status|*bmc-request: the BMC refused the login of user 'admin' (wrong QUOR_BMC_USER or QUOR_BMC_PASSWORD; *rc=1
a wrong password, sel|QUOR_BMC_PASSWORD=wrong|sel|*bmc-request: the BMC refused the login of user 'admin' *rc=1
a wrong user|QUOR_BMC_USER=nobody|clear|*bmc-request: the BMC refused the login of user 'nobody' *rc=1
CASES
kill -STOP "$(sim_pid)"
start=$SECONDS
expect_eq "bmc-request on a suspended simulator" "$(req "$state" status 2>&1; echo "rc=$?")" \
  "bmc-request: the BMC simulator in $state (pid $(sim_pid)) is suspended and does not answer
rc=1"
((SECONDS - start <= 2)) && ok "told at once ($((SECONDS - start)) s)" || fail "told at once" "took $((SECONDS - start)) s"
kill -CONT "$(sim_pid)"

# --- SEL clients and the SDR repository ---------------------------------------
source "$clone/Tools/BmcSimulator/bmc-common.sh"
bmc_ipmitool "$state" raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0x00 0x89 0 0 0 5 1 >/dev/null
for command in "sel get 1" "sel elist" "sdr elist all"; do
  read -r -a words <<<"$command"
  err=$(bmc_ipmitool "$state" "${words[@]}" 2>&1 >/dev/null)
  expect_eq "ipmitool $command: nothing on stderr" "$err" ""
done
expect_like "the repository holds the BMC's own record" "$(bmc_ipmitool "$state" sdr elist all 2>&1)" "Quor BMC *Dynamic MC @ 20h*"
sim stop "$state" >/dev/null
sim start "$state" >/dev/null 2>&1
expect_like "one record after a restart" "$(bmc_ipmitool "$state" sdr info 2>&1)" "*Record Count*: 1*"

test_summary
