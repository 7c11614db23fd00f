#!/usr/bin/env bash
# No BMC answers. MODE:
#   kcs-no-bmc  a KCS interface whose BMC link is not connected (QEMU answers every
#               request at once with completion code 0xD2)
#   no-kcs      no IPMI device at all (the status port reads 0xFF)
#   hung-bmc    the BMC simulator is connected but frozen (SIGSTOP): requests are
#               taken and never answered; QEMU answers completion code 0xC3 after
#               its own 4 s, within the KCS driver's 5 s response wait
# The consumer gets an error status from the flag query and from the reset, the boot
# goes on to the shutdown, and giving up is bounded: the KCS driver's load, one timed
# flag query and the whole run are measured against bounds.
#
#   no-bmc.sh IMAGE_DIR MODE [PLUGIN]
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
mode=${2:?usage: $0 IMAGE_DIR kcs-no-bmc|no-kcs|hung-bmc [PLUGIN]}
TB_NAME=no-bmc-$mode
tb_setup "$1" "${3:-}"
tb_require_images KcsIpmiStackDxe.efi QuorIpmiTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi

tb_plan <<'PLAN'
int3-counter
load KcsIpmiStackDxe.efi
load QuorIpmiTransportDxe.efi
load QuorIpmiResetToDefaultsDxe.efi
run ResetToDefaultsConsumer.efi time flag reset
PLAN

case $mode in
  kcs-no-bmc)
    tb_boot boot --kcs-no-bmc
    status="Not Ready"
    expect_line "KCS BMC does not answer Get Device ID: status=Not Ready cc=0xD2" 1
    expect_match "^KCS transport installed status=Success bmc=absent probe-us=[0-9]+$" 1
    expect_match "^TESTBED load KcsIpmiStackDxe.efi status=Success us=[0-9]+$" 1
    probe_us=$(tb_field "KCS transport installed" probe-us)
    expect_le "KCS probe gives up" "$probe_us" 200000 us
    ;;
  hung-bmc)
    tb_bmc_start
    tb_bmc_freeze
    tb_boot boot --bmc "$TB_BMC_STATE"
    tb_bmc_thaw
    status="Not Ready"
    expect_line "KCS BMC does not answer Get Device ID: status=Time out cc=0xC3" 1
    expect_match "^KCS transport installed status=Success bmc=absent probe-us=[0-9]+$" 1
    # Later calls do not wait for the silent BMC again within the back-off.
    expect_match "^KCS netfn=0x30 cmd=0xA9 status=Not Ready \(BMC not answering, next probe in [0-9]+ us\)$"
    probe_us=$(tb_field "KCS transport installed" probe-us)
    # The transport's response wait is 5 s.
    expect_le "KCS probe gives up" "$probe_us" 5000000 us
    load_bound=5500000
    ;;
  no-kcs)
    tb_boot boot --no-kcs
    status="Not Found"
    expect_match "^KCS no interface at I/O 0xCA2/0xCA3 \(status reads 0xFF\): transport not installed$" 1
    expect_match "^TESTBED load KcsIpmiStackDxe.efi status=Unsupported us=[0-9]+$" 1
    ;;
  *) tb_die "unknown mode $mode" ;;
esac

expect_rc 0
load_us=$(tb_field "TESTBED load KcsIpmiStackDxe.efi" us)
expect_le "KCS driver load (probe included)" "$load_us" "${load_bound:-500000}" us
expect_line "CONSUMER version=0x01000000"
expect_match "^CONSUMER time status=$status us=[0-9]+ " 1
expect_line "CONSUMER flag status=$status" 1
expect_order "CONSUMER reset calling" "CONSUMER reset status=$status" "TESTBED plan done" "TESTBED int3 count=0" "TESTBED shutdown"
time_us=$(tb_field "CONSUMER time" us)
expect_le "flag query gives up" "$time_us" 50000 us
expect_le "whole run (boot to power-off)" "$TB_MS" 60000 ms
echo "[$TB_NAME] $mode: KCS driver load ${load_us} us, flag query ${time_us} us, run ${TB_MS} ms"
tb_done
