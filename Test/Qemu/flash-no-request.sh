#!/usr/bin/env bash
# No request on the flash image: the BMC's flag is 0 (or VALUE, another value that is
# no request). The platform's caller runs ResetToDefaults at ReadyToBoot; one flag
# read is all the BMC sees, nothing is applied or registered, no notice, no reset;
# the boot goes on to the boot option, which finds the settings as they were.
# One QEMU run.
#
#   flash-no-request.sh FLASH_DIR PLUGIN [VALUE]
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/flash-lib.sh"
value=${3:-0}
TB_NAME=flash-no-request-$value
flash_setup "$1" "${2:-}"
tb_bmc_start
tb_bmc_request set "$value" >/dev/null
flash_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_eq "firmware boots in the run" "$(flash_boot_count)" 1
expect_order "$FLASH_BOOT_MARK" "SETTINGS seeded customised settings" "PLATFORM ResetToDefaults calling" \
  "PLATFORM ResetToDefaults status=Success" "TESTBED boot=1" "TESTBED plan done" "TESTBED int3 count=0" "TESTBED shutdown"
expect_eq "BMC commands: the one read" "$(cat "$TB_BMC_LOG")" \
  "$(flag_log "read=$(printf %02x "$value")")"
expect_eq "flag on the BMC unchanged" "$(cat "$TB_BMC_STATE/reset-flag")" "$(printf '0x%02x' "$value")"
expect_match "^KCS netfn=0x30 " 1
expect_match "^(DEFAULTS|OEMID|POSTMSG|SETTINGS write) " 0
flash_expect_report "$TB_LOG" "30 size=2" fr-FR CUSTOM "<absent>" "<absent>"
for uart in 1 2; do
  expect_serial_order "$uart" "PLATFORM ResetToDefaults calling\r\n" "PLATFORM ResetToDefaults status=Success\r\n" \
    "TESTBED shutdown\r\n"
  expect_serial "$uart" "POST message" 0
  expect_serial "$uart" "Rebooting" 0
  expect_serial "$uart" "Platform:" 0
  expect_serial "$uart" "ERROR:" 0
done
echo "[$TB_NAME] boot to power-off: ${TB_MS} ms"
tb_done
