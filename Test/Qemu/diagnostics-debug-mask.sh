#!/usr/bin/env bash
# The EFI Debug Mask protocol on the driver's image handle, and a second instance of
# the driver. With CMOS debug level 0x80000040 the loader reads the level through
# GetDebugMask, sets 0x40 with SetDebugMask and reads it back. Loading the driver a
# second time finds the Reset-to-Defaults protocol installed: the report
# "ASSERT [QuorIpmiResetToDefaultsDxe] QuorIpmiResetToDefaultsDxe.cpp(N):
# &gQuorIpmiResetToDefaultsProtocolGuid already installed in database" on both UARTs,
# one breakpoint, and the second instance loads all the same, with its own Debug
# Mask and level. The first load writes no debug text.
#
#   diagnostics-debug-mask.sh IMAGE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/diagnostics-lib.sh"
tb_setup "$@"
tb_require_images QuorIpmiResetToDefaultsDxe.efi

source_file=Feature/QuorIpmiResetToDefaultsDxe/QuorIpmiResetToDefaultsDxe.cpp
description="&gQuorIpmiResetToDefaultsProtocolGuid already installed in database"
# The report names the line of the call's DEBUG_LINE_NUMBER, after the protocol lookup.
line=$(tb_source_line "$source_file" "LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid" "DEBUG_LINE_NUMBER")
[[ -n $line ]] || tb_die "no protocol check in $source_file"
report="ASSERT [$TB_DRIVER] ${source_file##*/}($line): $description\r\n"

tb_plan <<PLAN
cmos 0x7A 0x40
cmos 0x7B 0x00
cmos 0x7C 0x00
cmos 0x7D 0x80
int3-counter
load $TB_DRIVER.efi
debugmask get $TB_DRIVER.efi
debugmask set $TB_DRIVER.efi 0x40
debugmask get $TB_DRIVER.efi
load $TB_DRIVER.efi
debugmask get $TB_DRIVER.efi
PLAN
tb_boot boot --no-kcs

expect_rc 0
expect_match "^TESTBED load $TB_DRIVER.efi status=Success us=[0-9]+$" 2
expect_order "TESTBED debugmask get $TB_DRIVER.efi status=Success mask=0x80000040" \
  "TESTBED debugmask set $TB_DRIVER.efi value=0x40 status=Success" \
  "TESTBED debugmask get $TB_DRIVER.efi status=Success mask=0x40" \
  "TESTBED debugmask get $TB_DRIVER.efi status=Success mask=0x80000040" \
  "TESTBED plan done" "TESTBED int3 count=1" "TESTBED shutdown"
for com in com1 com2; do
  expect_bytes "$TB_OUT/$com.log" "$report" 1
  # Only the second load reports it.
  expect_file_order "$TB_OUT/$com.log" "TESTBED debugmask get $TB_DRIVER.efi status=Success mask=0x40" \
    "ASSERT [$TB_DRIVER]" "TESTBED load $TB_DRIVER.efi status=Success"
done
expect_same_assert_lines 1
tb_done
