#!/usr/bin/env bash
# No BMC on the flash image. MODE:
#   kcs-no-bmc  a KCS interface whose BMC link is not connected (QEMU answers every
#               request at once with completion code 0xD2): the transport is installed,
#               the flag read fails, the operator sees the "Could not read" text
#   no-kcs      no IPMI device at all: the transport is not installed, and
#               ResetToDefaults returns Not Found without a word on the console;
#               OVMF's debug log says that the driver has no IPMI stack
# Either way the boot goes on to the boot option and powers off, within bounds: the
# KCS transport's probe at dispatch and the whole run are measured. One QEMU run.
#
#   flash-no-bmc.sh FLASH_DIR MODE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/flash-lib.sh"
mode=${2:?usage: $0 FLASH_DIR kcs-no-bmc|no-kcs}
TB_NAME=flash-no-bmc-$mode
flash_setup "$1"

case $mode in
  kcs-no-bmc)
    flash_boot boot --kcs-no-bmc
    status="Not Ready"
    # The transport probes a silent BMC again once its back-off has passed, which a
    # boot may or may not reach by the time of the call.
    expect_line "KCS BMC does not answer Get Device ID: status=Not Ready cc=0xD2"
    expect_match "^KCS transport installed status=Success bmc=absent probe-us=[0-9]+$" 1
    expect_le "KCS probe gives up" "$(tb_field "KCS transport installed" probe-us)" 200000 us
    for uart in 1 2; do
      expect_serial "$uart" "ERROR: Could not read Varn 'Reset to Defaults' flag: Not Ready.\r\n" 1
    done
    ;;
  no-kcs)
    flash_boot boot --no-kcs
    status="Not Found"
    expect_match "^KCS no interface at I/O 0xCA2/0xCA3 \(status reads 0xFF\): transport not installed$" 1
    expect_match "^KCS transport installed" 0
    if [[ -s $TB_OUT/ovmf-debug.log ]]; then
      expect_match "^QuorIpmiTransportDxe: no IPMI stack by the end of DXE \(neither IPMI_PROTOCOL nor IPMI_TRANSPORT" 1 \
        "$TB_OUT/ovmf-debug.log"
    fi
    for uart in 1 2; do
      expect_serial "$uart" "ERROR:" 0
    done
    ;;
  *) tb_die "unknown mode $mode" ;;
esac

expect_rc 0
expect_eq "firmware boots in the run" "$(flash_boot_count)" 1
expect_order "$FLASH_BOOT_MARK" "PLATFORM ResetToDefaults calling" "PLATFORM ResetToDefaults status=$status" \
  "TESTBED boot=1" "TESTBED plan done" "TESTBED shutdown"
expect_match "^(DEFAULTS|OEMID|POSTMSG register|SETTINGS write) " 0
flash_expect_report "$TB_LOG" "30 size=2" fr-FR CUSTOM "<absent>" "<absent>"
for uart in 1 2; do
  expect_serial "$uart" "Rebooting" 0
  expect_serial_order "$uart" "PLATFORM ResetToDefaults calling\r\n" "PLATFORM ResetToDefaults status=$status\r\n" \
    "TESTBED shutdown\r\n"
done
expect_le "whole run (power-on to power-off)" "$TB_MS" 60000 ms
echo "[$TB_NAME] $mode: run ${TB_MS} ms"
tb_done
