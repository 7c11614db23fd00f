#!/usr/bin/env bash
# Times the reset-to-defaults playbook (ansible/reset-to-defaults.yml) on racks of
# N servers (scripts/rack), N = 1, 4, 8 and 16 by default, one rack after the other
# in one run. For each: the playbook's wall time once every host has booted, the
# ratio time(N)/time(1), the peak resident memory of the rack and Ansible together
# (sampled twice a second) and per server, and how many servers reported message 137.
# Not a test: the figures depend on the machine and its load.
#
#   bench/rack-playbook.sh [N...]
#
# Needs scripts/build-flash DEBUG and the BMC plugin of the host build (as for
# scripts/rack), and Debian's ansible.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/cli.sh
source "$top/scripts/cli.sh"
case ${1:-} in
  -h | --help) quor_help; exit 0 ;;
  -*) quor_usage_error "unknown option: $1" ;;
esac
sizes=("$@")
((${#sizes[@]})) || sizes=(1 4 8 16)
for n in "${sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]?$ ]] && ((n <= 32)) || { echo "rack-playbook: a rack size is 1 to 32, not '$n'" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-rack-bench.XXXXXX")
rack=""
cleanup() {
  [[ -z $rack || ! -d $rack ]] || "$top/scripts/rack" stop "$rack" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Resident memory (KiB) of the rack's processes and of Ansible's, summed.
resident() { # rackdir
  ps -eo rss=,args= | awk -v rack="$1/" 'index($0, rack) || /ansible/ { sum += $1 } END { print sum + 0 }'
}

# True once every host of the rack has handed over to its boot option.
all_booted() { # rackdir count
  local n
  for ((n = 1; n <= $2; n++)); do
    grep -aq 'BdsDxe: starting Boot' "$(printf '%s/server-%02d/host/com1.log' "$1" "$n")" 2>/dev/null || return 1
  done
}

printf '%8s %10s %8s %10s %12s %6s\n' servers "playbook s" ratio "peak MiB" "MiB/server" "137"
base=""
for n in "${sizes[@]}"; do
  rack=$work/rack-$n
  "$top/scripts/rack" start "$rack" --servers "$n" >"$work/start-$n.log" 2>&1 ||
    { cat "$work/start-$n.log" >&2; exit 1; }
  deadline=$((SECONDS + 300))
  until all_booted "$rack" "$n"; do
    ((SECONDS < deadline)) || { echo "rack-playbook: the hosts of the rack of $n did not boot" >&2; exit 1; }
    sleep 0.5
  done
  peak=0
  start=$(date +%s.%N)
  (cd "$top" && ansible-playbook -i "$rack/inventory.yml" -f "$n" ansible/reset-to-defaults.yml) \
    >"$work/playbook-$n.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    now=$(resident "$rack")
    ((now <= peak)) || peak=$now
    sleep 0.5
  done
  wait "$pid" || true
  end=$(date +%s.%N)
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  [[ -n $base ]] || base=$elapsed
  ok=$(grep -c ': message 137$' "$rack/reset-report.txt" 2>/dev/null || true)
  printf '%8d %10s %8s %10d %12d %6s\n' "$n" "$elapsed" "$(awk -v a="$elapsed" -v b="$base" 'BEGIN { printf "%.2f", a / b }')" \
    $((peak / 1024)) $((peak / 1024 / n)) "$ok/$n"
  "$top/scripts/rack" stop "$rack" >/dev/null
  rack=""
done
