#!/usr/bin/env bash
# A flag value that is no request (VALUE: 0, 3, 0xFF, ...): the consumer calls
# ResetToDefaults twice; both return Success, and the one read (0x17) of the first
# call is all the BMC sees: no clear, the flag on the BMC stays, nothing is applied,
# no POST message is registered, no reboot notice, and the boot goes on with the
# settings as they were (TestBedReport after the calls).
#
#   no-request.sh IMAGE_DIR PLUGIN VALUE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
value=${3:?usage: $0 IMAGE_DIR PLUGIN VALUE}
TB_NAME=no-request-$value
tb_setup "$1" "${2:-}"
tb_bmc_start
tb_bmc_request set "$value" >/dev/null
# The second call is answered from the driver's flag cache.
RS_CONSUMER_WORDS="reset reset" rs_plan
tb_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_line "CONSUMER reset status=Success" 2
expect_order "TESTBED boot=1" "CONSUMER reset calling" "CONSUMER reset status=Success" "CONSUMER reset calling" \
  "CONSUMER reset status=Success" "TESTBED plan done" "TESTBED int3 count=0" "TESTBED shutdown"
expect_line "TESTBED boot=2" 0
expect_eq "BMC commands: the one read" "$(cat "$TB_BMC_LOG")" \
  "$(flag_log "read=$(printf %02x "$value")")"
expect_eq "flag on the BMC unchanged" "$(cat "$TB_BMC_STATE/reset-flag")" "$(printf '0x%02x' "$value")"
expect_match "^KCS netfn=0x30 " 1
expect_match "^(DEFAULTS|OEMID|POSTMSG|SETTINGS write) " 0
rs_expect_report 1 before "30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>"
rs_expect_report 1 after "30 size=2" fr-FR CUSTOM "<absent>" "<absent>" "<absent>"
expect_console_order "CONSUMER reset calling\r\n" "CONSUMER reset status=Success\r\n" "TESTBED shutdown\r\n"
expect_console "POST message" 0
expect_console "Rebooting" 0
expect_console "Platform:" 0
expect_console "ERROR:" 0
tb_done
