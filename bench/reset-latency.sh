#!/usr/bin/env bash
# Latency of ResetToDefaults with no request pending, against bare IPMI transactions,
# in the QEMU test bed (a measurement, not a test): the BMC simulator holds flag 0;
# in each boot the consumer's "bench" word times the first ResetToDefaults of the
# boot (the one that asks the BMC; later calls are answered from the driver's flag
# cache) and then COUNT bare Get Device ID requests through the same KCS transport,
# with the time-stamp counter calibrated against gBS->Stall. Both kinds of call write
# one KCS line on the debugcon port, so that cost is in both figures alike.
#
#   reset-latency.sh [IMAGE_DIR [PLUGIN [RUNS [COUNT]]]]
#
# Defaults: build/edk2/DEBUG/images, build/host/Tools/BmcSimulator/libQuorBmcPlugin.so,
# 5 runs, 15 transactions. Prints each run's figures and the median over the runs;
# the goal is a ratio (first call over the median transaction) of at most 1.10.
# Exit status 0 when every run delivered its figures, 1 otherwise.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
images=${1:-$top/build/edk2/DEBUG/images}
plugin=${2:-$top/build/host/Tools/BmcSimulator/libQuorBmcPlugin.so}
runs=${3:-5}
count=${4:-15}
[[ $runs =~ ^[1-9][0-9]?$ ]] || { echo "RUNS must be 1-99" >&2; exit 2; }
[[ $count =~ ^[1-9][0-9]?$ ]] && ((count <= 64)) || { echo "COUNT must be 1-64" >&2; exit 2; }

source "$top/Test/Qemu/qemu-lib.sh"
tb_setup "$images" "$plugin"
tb_require_images IpmiKcsTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi

tb_bmc_start
tb_bmc_request set 0 >/dev/null
tb_plan <<PLAN
load IpmiKcsTransportDxe.efi
load QuorIpmiResetToDefaultsDxe.efi
run ResetToDefaultsConsumer.efi bench=$count
PLAN

# The number after KEY= on the bench line that holds WHAT.
bench_field() { # what key
  grep -E "^CONSUMER bench $1" "$TB_LOG" | head -n 1 | grep -oE "(^| )$2=[0-9.]+" | head -n 1 | sed 's/.*=//'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The transport's own time for its exchanges (the us= of its KCS lines): the driver's
# flag read, and the median of the bench's Get Device ID requests (not the one the
# transport sends at load).
kcs_us() { # netfn
  awk -v netfn="$1" '/^CONSUMER version=/ { bench = 1 }
    bench && index($0, "KCS netfn=" netfn " ") == 1 { sub(/.* us=/, ""); print }' "$TB_LOG"
}

columns='%-4s %9s %10s %15s %12s %12s %7s %12s %12s\n'
# shellcheck disable=SC2059
printf "$columns" run first-us cached-us gdid-median-us gdid-min-us gdid-max-us ratio kcs-flag-us kcs-gdid-us
firsts=() medians=() permilles=() kcs_flags=() kcs_gdids=()
for ((run = 1; run <= runs; run++)); do
  tb_boot "run$run" --bmc "$TB_BMC_STATE" >/dev/null
  first=$(bench_field "reset status=Success" us)
  med=$(bench_field get-device-id median-us)
  permille=$(bench_field ratio ratio-permille)
  if ((TB_RC != 0)) || [[ -z $first || -z $med || -z $permille ]] || [[ $(bench_field get-device-id failed) != 0 ]]; then
    tb_fail "run $run delivered its figures" "run-qemu exit $TB_RC" "$(tb_show_log)"
    continue
  fi
  TB_PASSED=$((TB_PASSED + 1))
  kcs_flag=$(kcs_us 0x30 | head -n 1)
  kcs_gdid=$(kcs_us 0x06 | median)
  firsts+=("$first") medians+=("$med") permilles+=("$permille") kcs_flags+=("$kcs_flag") kcs_gdids+=("$kcs_gdid")
  # shellcheck disable=SC2059
  printf "$columns" "$run" "$first" "$(bench_field reset-cached us)" "$med" "$(bench_field get-device-id min-us)" \
    "$(bench_field get-device-id max-us)" "$(bench_field ratio ratio)" "$kcs_flag" "$kcs_gdid"
done
[[ $(cat "$TB_BMC_STATE/reset-flag") == 0x00 ]] || tb_fail "the BMC flag stayed 0" "it is $(cat "$TB_BMC_STATE/reset-flag")"

if ((${#permilles[@]} != 0)); then
  p=$(printf '%s\n' "${permilles[@]}" | median)
  printf 'median of %d runs: first ResetToDefaults %s us, Get Device ID (median of %d) %s us, ratio %d.%03d (goal <= 1.100: %s)\n' \
    "${#permilles[@]}" "$(printf '%s\n' "${firsts[@]}" | median)" "$count" "$(printf '%s\n' "${medians[@]}" | median)" \
    $((p / 1000)) $((p % 1000)) "$( ((p <= 1100)) && echo met || echo missed)"
  printf 'the transport'"'"'s own exchange time: the driver'"'"'s flag read %s us, a Get Device ID %s us\n' \
    "$(printf '%s\n' "${kcs_flags[@]}" | median)" "$(printf '%s\n' "${kcs_gdids[@]}" | median)"
fi
((TB_FAILED == 0))
