#!/usr/bin/env bash
# The driver with no IPMI transport on the platform (no KCS driver, no IPMI device):
# the protocol is published, GetVersion answers 0x01000000 and the flag query returns
# the transport lookup's Not Found, also the second time (nothing was cached). The
# loader's own breakpoint shows that the int3 counter works; the driver adds none.
# Lines the loader cannot run (a word too many or too few, a bad number, an unknown
# step) are reported and skipped.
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
shutdown now
cmos 0x80 1
load QuorIpmiResetToDefaultsDxe.efi debugmask-clash
debugmask get
reboot
echo plan goes on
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
expect_order "TESTBED boot=1" "TESTBED plan-error line=3 unknown or malformed: shutdown" \
  "TESTBED plan-error line=4 unknown or malformed: cmos" "TESTBED plan-error line=5 unknown or malformed: load" \
  "TESTBED plan-error line=6 unknown or malformed: debugmask" "TESTBED plan-error line=7 unknown or malformed: reboot" \
  "TESTBED echo plan goes on" "CONSUMER version=0x01000000" "TESTBED int3 count=1" "TESTBED shutdown"
expect_match "^TESTBED plan-error " 5
tb_done
