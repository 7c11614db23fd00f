#!/usr/bin/env bash
# A library constructor of the driver fails for real: the loader puts a dummy EFI
# Debug Mask protocol on the new image handle before it starts the image, so the
# debug print level constructor cannot install its own there (Invalid Parameter).
# The CMOS bytes 0x7A..0x7D give the debug print level LEVEL, byte 0x6F the baud
# rate of the debug UARTs.
#
# Expected on both UARTs, byte for byte the same: with DEBUG_ERROR (0x80000000) in
# LEVEL the status line "\r\nASSERT_EFI_ERROR (Status = Invalid Parameter)\r\n" and
# then the report "ASSERT [QuorIpmiResetToDefaultsDxe] AutoGen.c(N):
# !EFI_ERROR (Status)\r\n" of the check after the debug level constructor in the
# driver's generated AutoGen.c; without DEBUG_ERROR only the report. One breakpoint,
# the image starts all the same and the boot goes on to the shutdown; the dummy stays
# on the handle. Both UARTs' divisor latches move from OVMF's 1 (115200 bit/s) to
# DIVISOR. A control boot with a plain load shows that none of this text is OVMF's.
#
#   diagnostics-assert.sh IMAGE_DIR LEVEL BAUD_BYTE DIVISOR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/diagnostics-lib.sh"
[[ $# -eq 4 ]] || tb_die "usage: $0 IMAGE_DIR LEVEL BAUD_BYTE DIVISOR"
level=$(($2)) baud=$3 divisor=$4
TB_NAME=diagnostics-assert-$2-$3
tb_setup "$1"
tb_require_images QuorIpmiResetToDefaultsDxe.efi

autogen=$(tb_driver_autogen)
[[ -f $autogen ]] || tb_die "the driver's AutoGen.c not found: $autogen (set QUOR_DRIVER_AUTOGEN)"
line=$(tb_source_line "$autogen" "= DebugLevelConstructor (" "ASSERT_EFI_ERROR (Status);")
[[ -n $line ]] || tb_die "no status check after the debug level constructor in $autogen"
report="ASSERT [$TB_DRIVER] AutoGen.c($line): !EFI_ERROR (Status)\r\n"
status_line="\r\nASSERT_EFI_ERROR (Status = Invalid Parameter)\r\n"

# plan LOAD_OPTIONS
plan() {
  tb_plan <<PLAN
cmos 0x7A $((level & 0xFF))
cmos 0x7B $((level >> 8 & 0xFF))
cmos 0x7C $((level >> 16 & 0xFF))
cmos 0x7D $((level >> 24 & 0xFF))
cmos 0x6F $baud
int3-counter
uart-divisors
load $TB_DRIVER.efi $1
uart-divisors
debugmask get $TB_DRIVER.efi
PLAN
}

# Both UARTs at OVMF's divisor before the load, at DIVISOR after it.
expect_divisors() {
  expect_order "TESTBED uart 0x3F8 divisor=1 lcr=0x03" "TESTBED uart 0x2F8 divisor=1 lcr=0x03" \
    "TESTBED uart 0x3F8 divisor=$divisor lcr=0x03" "TESTBED uart 0x2F8 divisor=$divisor lcr=0x03" "TESTBED plan done"
}

plan ""
tb_boot plain --no-kcs
expect_rc 0
expect_match "^TESTBED load $TB_DRIVER.efi status=Success us=[0-9]+$" 1
expect_line "TESTBED debugmask get $TB_DRIVER.efi status=Success mask=0x$(printf '%X' "$level")" 1
expect_divisors
expect_same_assert_lines 0
expect_order "TESTBED plan done" "TESTBED int3 count=0" "TESTBED shutdown"

plan debugmask-conflict
tb_boot conflict --no-kcs
expect_rc 0
expect_match "^TESTBED load $TB_DRIVER.efi debugmask-conflict status=Success us=[0-9]+$" 1
# The dummy answers; the driver's own interface never went on the handle.
expect_line "TESTBED debugmask get $TB_DRIVER.efi status=Unsupported" 1
expect_divisors
for com in com1 com2; do
  if ((level & 0x80000000)); then
    expect_bytes "$TB_OUT/$com.log" "$status_line$report" 1
  else
    expect_bytes "$TB_OUT/$com.log" "ASSERT_EFI_ERROR" 0
  fi
  expect_bytes "$TB_OUT/$com.log" "$report" 1
  # Written while the image loads: after the step before, before its result line.
  expect_file_order "$TB_OUT/$com.log" "TESTBED uart 0x2F8 divisor=1 lcr=0x03" "ASSERT [$TB_DRIVER]" \
    "TESTBED load $TB_DRIVER.efi debugmask-conflict status=Success"
done
expect_same_assert_lines $(((level & 0x80000000) ? 2 : 1))
expect_order "TESTBED plan done" "TESTBED int3 count=1" "TESTBED shutdown"
tb_done
