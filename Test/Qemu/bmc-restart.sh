#!/usr/bin/env bash
# The flag survives a restart of the BMC simulator between two boots: set to 1, read
# by the first boot; the simulator is stopped and started again (new ports, same
# state directory); the second boot reads 1 again through KCS.
#
#   bmc-restart.sh IMAGE_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
tb_setup "$@"
tb_require_images KcsIpmiStackDxe.efi QuorIpmiTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi

tb_bmc_start
tb_bmc_request full >/dev/null
tb_plan <<'PLAN'
load KcsIpmiStackDxe.efi
load QuorIpmiTransportDxe.efi
load QuorIpmiResetToDefaultsDxe.efi
run ResetToDefaultsConsumer.efi flag
PLAN

tb_boot first --bmc "$TB_BMC_STATE"
expect_rc 0
expect_line "CONSUMER flag status=Success value=1" 1
expect_line "$(flag_log read=01)" 1 "$TB_BMC_LOG"

old_port=$(cat "$TB_BMC_STATE/vm.port")
tb_bmc_stop
tb_bmc_start
expect_eq "flag after the restart (operator's view)" "$(tb_bmc_request status)" \
  "BMC reset-to-defaults flag: 1 (full reset requested)"
echo "[$TB_NAME] simulator VM port $old_port -> $(cat "$TB_BMC_STATE/vm.port")"

tb_boot second --bmc "$TB_BMC_STATE"
expect_rc 0
expect_match "^KCS transport installed status=Success bmc=present " 1
expect_line "CONSUMER flag status=Success value=1" 1
expect_line "$(flag_log read=01)" 1 "$TB_BMC_LOG"
expect_line "TESTBED shutdown"
tb_done
