#!/usr/bin/env bash
# The README's operator section, run as it stands against the BMC simulator: its
# commands are taken from the document's code blocks, not copied here. The boot in
# between is the host's part (the QEMU scenarios boot it); here the host's read,
# clear and POST message record are done over the LAN channel in its stead.
#
#   test-readme-operator.sh PATH/libQuorBmcPlugin.so
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail

[[ $# -eq 1 && -f $1 ]] || { echo "usage: $0 PATH/libQuorBmcPlugin.so" >&2; exit 2; }
export QUOR_BMC_PLUGIN
QUOR_BMC_PLUGIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BMC_TOOL_DIR=$top/Tools/BmcSimulator
# shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
source "$BMC_TOOL_DIR/bmc-common.sh"
bmc_load_credentials
# The README's examples log in as admin with the password in the environment.
[[ $QUOR_BMC_USER == admin ]] || { echo "the README's examples need QUOR_BMC_USER=admin" >&2; exit 2; }
export QUOR_BMC_USER QUOR_BMC_PASSWORD
cd "$top" || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/quor-readme-test.XXXXXX")
bmc=""
passed=0 failed=0
finish() {
  local rc=$?
  [[ -z $bmc ]] || scripts/bmc-sim stop "$bmc" >/dev/null 2>&1
  if ((rc == 0 && failed == 0)) && [[ ${TB_KEEP:-0} != 1 ]]; then
    rm -rf "$work"
    [[ -z $bmc ]] || rm -rf "$(dirname "$bmc")"
  else
    echo "logs kept in $work${bmc:+ and $bmc}"
  fi
}
trap finish EXIT

ok() { passed=$((passed + 1)); echo "ok   $1"; }
bad() { failed=$((failed + 1)); echo "FAIL $1"; shift; printf '       %s\n' "$@"; }
expect_eq() { # name actual expected
  if [[ $2 == "$3" ]]; then ok "$1"; else bad "$1" "expected: $3" "actual:   $2"; fi
}

# The code blocks of the operator section, one file each: block.1, block.2, ...
awk -v dir="$work" '
  /^## / { in_section = ($0 ~ /^## The operator.s day/) }
  in_section && /^```/ { if (in_block) { in_block = 0 } else { in_block = 1; n++ }; next }
  in_section && in_block { print > (dir "/block." n) }
' README.md
blocks=$(find "$work" -name 'block.*' | wc -l)
expect_eq "the operator section has its five code blocks" "$blocks" 5
block() { cat "$work/block.$1"; }
# A block's commands without their trailing comments (a line that is only a
# comment is dropped; a '#' inside quotes is left alone, which these blocks do not
# need).
commands() { sed -E '/^#/d; s/[[:space:]]+# .*$//' "$work/block.$1"; }
# The comment after a command, as the output it stands for: "..." stands for any text.
comment_glob() { sed -E 's/^.*[[:space:]]# //; s/[0-9]{4}-\.\.\./*/; s/\.\.\./*/g' <<<"$1"; }
flag() { cat "$bmc/reset-flag" 2>/dev/null || echo 0x00; }
open_sessions() {
  printf 'user = "%s:%s"\n' "$QUOR_BMC_USER" "$QUOR_BMC_PASSWORD" |
    curl -sS -K - --cacert "$bmc/redfish-cert.pem" "https://127.0.0.1:$(cat "$bmc/redfish.port")/redfish/v1/SessionService/Sessions" |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["Members@odata.count"])'
}
logins() { grep -c '"POST /redfish/v1/SessionService/Sessions HTTP/1.1" 201' "$bmc/redfish.log"; }

# --- start: the state folder in a new private folder --------------------------
eval "$(commands 1)" >"$work/start.out" 2>&1
expect_eq "start: the simulator runs in a folder of its own" \
  "$(grep -c '^BMC simulator running' "$work/start.out"):$(stat -c %a "$bmc" 2>&1):$(stat -c %a "$(dirname "$bmc")" 2>&1)" "1:700:700"

# --- 1. ask by IPMI ---------------------------------------------------------------
while IFS= read -r line; do
  out=$(eval "$line" 2>&1)
  expect_eq "$line" "$? $(flag)" "0 $(case $line in *full*) echo 0x01 ;; *oem-id* | *status*) echo 0x02 ;; *) echo 0x00 ;; esac)"
  [[ $line != *status* ]] || expect_eq "$line: shows the request" "$out" "BMC reset-to-defaults flag: 2 (OEM-ID defaults requested)"
done < <(commands 2)

# --- 1. ask by Redfish: each client's example on its own, each ending its session ---
# The block's set-up lines come first; a comment line starts each client's example.
setup=$(awk '/^#/ { exit } { print }' "$work/block.3")
awk -v dir="$work" '/^#/ { n++; next } n { print > (dir "/client." n) }' "$work/block.3"
for example in "$work"/client.*; do
  name=$(basename "$(head -n 1 "$example" | awk '{ print $1 }')")
  scripts/bmc-request "$bmc" clear >/dev/null
  before=$(logins)
  bash -c "bmc='$bmc'; $setup
$(cat "$example")" >"$work/$name.out" 2>&1
  rc=$?
  expect_eq "$name example: Bios.ResetBios taken, in a session it ended" \
    "$rc $(flag) $(($(logins) - before)) $(open_sessions)" "0 0x01 1 0"
done
expect_eq "both clients' examples ran" "$(find "$work" -name 'client.*' | wc -l)" 2

# --- 3. confirm ---------------------------------------------------------------------
# What the host does at its boot: read and clear the flag, and record POST message 137.
scripts/bmc-request "$bmc" clear >/dev/null
bmc_ipmitool "$bmc" raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0x00 0x89 0 0 0 5 1 >/dev/null
while IFS= read -r line; do
  command=$(sed -E 's/[[:space:]]+# .*$//' <<<"$line")
  out=$(eval "$command" 2>&1)
  glob=$(comment_glob "$line")
  # shellcheck disable=SC2053
  if [[ $out == $glob || ${line#*# } == "$out"* ]]; then ok "$command"; else bad "$command" "expected like: $glob" "actual:        $out"; fi
done < <(grep -v '^#' "$work/block.4")
port=$(cat "$bmc/redfish.port")
# The SEL by ipmitool and by Redfish, as the last block shows them.
sel_list=$(grep '^IPMI_PASSWORD=.* sel list$' "$work/block.5")
expect_eq "ipmitool sel list as the README gives it" \
  "$(eval "$sel_list" 2>&1 | sed -E 's/ *\| */|/g; s/^ +//' | cut -d'|' -f1,4-)" "1|OEM record c0|005155|890000000501"
logs=$(grep '^redfishtool .* Logs -i SEL -E$' "$work/block.5")
expect_eq "redfishtool's SEL entries as the README gives it" \
  "$(export REQUESTS_CA_BUNDLE=$bmc/redfish-cert.pem && eval "$logs" 2>&1 |
    /usr/bin/python3 -c 'import json, sys; m = json.load(sys.stdin)["Members"][0]; print(m["Message"][:16], m["Severity"], m["Oem"]["Quor"]["PostMessageNumber"])' 2>&1)" \
  "POST message 137 OK 137"

# --- stop, as the section's last line says -------------------------------------------
# shellcheck disable=SC2016 # the command as the README writes it, unexpanded
stop=$(grep -o 'scripts/bmc-sim stop "$bmc"' README.md | head -n 1)
# shellcheck disable=SC2016
expect_eq "the section names the stop command" "$stop" 'scripts/bmc-sim stop "$bmc"'
eval "$stop" >/dev/null 2>&1
expect_eq "stop ends both services" "$([[ -e $bmc/pid || -e $bmc/redfish.pid ]] && echo running || echo stopped)" stopped

echo "$passed passed, $failed failed"
((failed == 0))
