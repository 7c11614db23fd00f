#!/usr/bin/env bash
# Boot time of the flash image with and without the driver on a boot with no request
# pending (a measurement, not a test): the BMC simulator holds flag 0; the two
# images (scripts/build-flash DEBUG and scripts/build-flash DEBUG --without-driver)
# boot alternately in one run of this script, RUNS times each, from power-on to the
# boot option's power-off (the test-bed loader reporting the settings). Prints each
# boot's wall time and the medians.
#
#   flash-boot-time.sh [FLASH_DIR [PLUGIN [RUNS]]]
#
# Defaults: build/edk2/flash/DEBUG (and FLASH_DIR-without-driver beside it),
# build/host/Tools/BmcSimulator/libQuorBmcPlugin.so, 7 runs.
# Exit status 0 when every boot went as expected, 1 otherwise.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
with=${1:-$top/build/edk2/flash/DEBUG}
without=${with%/}-without-driver
plugin=${2:-$top/build/host/Tools/BmcSimulator/libQuorBmcPlugin.so}
runs=${3:-7}
source "$top/Test/Qemu/qemu-lib.sh"
source "$top/Test/Qemu/flash-lib.sh"
TB_NAME=flash-boot-time
[[ -f $without/OVMF_CODE.fd ]] || tb_die "no image without the driver in $without (scripts/build-flash DEBUG --without-driver)"
fl_setup "$with" "$plugin"
without=$(cd "$without" && pwd)
tb_bmc_start
tb_bmc_request set 0 >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
declare -a ms_with=() ms_without=()
for ((run = 1; run <= runs; run++)); do
  for variant in with without; do
    if [[ $variant == with ]]; then FL_FIRMWARE=$(cd "$with" && pwd); else FL_FIRMWARE=$without; fi
    fl_boot "$variant-$run" --bmc "$TB_BMC_STATE" >/dev/null
    if [[ $variant == with ]]; then
      expect_line "PLATFORM ResetToDefaults status=Success" 1 >/dev/null
      ms_with+=("$TB_MS")
    else
      expect_line "PLATFORM reset-to-defaults protocol status=Not Found" 1 >/dev/null
      ms_without+=("$TB_MS")
    fi
    expect_line "TESTBED shutdown" 1 >/dev/null
    expect_rc 0 >/dev/null
    echo "run $run $variant the driver: $TB_MS ms"
  done
done
med_with=$(printf '%s\n' "${ms_with[@]}" | median)
med_without=$(printf '%s\n' "${ms_without[@]}" | median)
echo "median of $runs boots: with the driver $med_with ms, without $med_without ms, difference $((med_with - med_without)) ms"
tb_done
