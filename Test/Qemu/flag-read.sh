#!/usr/bin/env bash
# The flag read through the real KCS path: the BMC simulator holds flag VALUE, the
# consumer reads it three times (the first timed). Only the first call reaches the
# BMC: the simulator's log shows exactly one read (0x17) and nothing else, and the
# flag on the BMC is left as it was.
#
#   flag-read.sh IMAGE_DIR PLUGIN VALUE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
tb_setup "$@"
value=${3:?usage: $0 IMAGE_DIR PLUGIN VALUE}
tb_require_images KcsIpmiStackDxe.efi QuorIpmiTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi

tb_bmc_start
tb_bmc_request set "$value" >/dev/null
tb_plan <<'PLAN'
int3-counter
load KcsIpmiStackDxe.efi
load QuorIpmiTransportDxe.efi
load QuorIpmiResetToDefaultsDxe.efi
run ResetToDefaultsConsumer.efi time flag flag
PLAN
tb_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_match "^KCS BMC device-id=0x00 .* manufacturer=0x001291 product=0x0F02$" 1
expect_match "^KCS transport installed status=Success bmc=present " 1
expect_match "^TESTBED load QuorIpmiResetToDefaultsDxe.efi status=Success " 1
expect_match "^CONSUMER time status=Success value=$value us=[0-9]+ " 1
expect_line "CONSUMER flag status=Success value=$value" 2
# The transport carried one flag command, and the BMC saw one: the later calls
# came from the driver's cache.
expect_match "^KCS netfn=0x30 cmd=0xA9 request=4 response=5 cc=0x00 status=Success " 1
expect_line "$(flag_log "read=$(printf %02x "$value")")" 1 "$TB_BMC_LOG"
expect_eq "the BMC saw nothing but the one read" "$(wc -l <"$TB_BMC_LOG")" 1
expect_line "TESTBED int3 count=0"
expect_line "TESTBED shutdown"
expect_eq "flag on the BMC unchanged" "$(cat "$TB_BMC_STATE/reset-flag")" "$(printf '0x%02x' "$value")"

us=$(tb_field "CONSUMER time" us)
echo "[$TB_NAME] one GetResetToDefaultsFlag through KCS: $us us (consumer, TSC)"
expect_le "flag read through KCS" "$us" 100000 us
tb_done
