#!/usr/bin/env bash
# The driver with no IPMI transport on the platform (no KCS driver, no IPMI device):
# the protocol is published, GetVersion answers 0x01000000 and the flag query returns
# the transport lookup's Not Found, also the second time (nothing was cached). The
# loader's own breakpoint shows that the int3 counter works; the driver adds none.
#
#   no-transport.sh IMAGE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
tb_setup "$@"
tb_require_images QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi

tb_plan <<'PLAN'
int3-counter
breakpoint
load QuorIpmiResetToDefaultsDxe.efi
run ResetToDefaultsConsumer.efi flag flag
PLAN
tb_boot boot --no-kcs

expect_rc 0
expect_line "TESTBED boot=1"
expect_match "^TESTBED load QuorIpmiResetToDefaultsDxe.efi status=Success us=[0-9]+$" 1
expect_line "CONSUMER version=0x01000000" 1
expect_line "CONSUMER flag status=Not Found" 2
expect_match "^TESTBED run ResetToDefaultsConsumer.efi status=Success us=[0-9]+$" 1
expect_order "TESTBED boot=1" "CONSUMER version=0x01000000" "TESTBED int3 count=1" "TESTBED shutdown"
tb_done
