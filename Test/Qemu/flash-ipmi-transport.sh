#!/usr/bin/env bash
# The operator's return to defaults on the flash image whose platform has only
# IpmiFeaturePkg's IPMI stack: the test bed's KCS stack produces IPMI_TRANSPORT as
# GenericIpmi does (run-flash --ipmi-transport), starting with the BMC's self test;
# the package's transport module finds it and installs the driver's transport over
# it. ipmitool sets flag 1; the first boot applies the defaults, registers POST
# message 137 (which reaches the BMC's SEL over the same stack) and cold-resets; the
# second boot reads flag 0 and goes on. One QEMU run.
#
#   flash-ipmi-transport.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/flash-lib.sh"
TB_NAME=flash-ipmi-transport
flash_setup "$1" "${2:-}"

tb_bmc_start
tb_bmc_request full >/dev/null
flash_boot boot --bmc "$TB_BMC_STATE" --ipmi-transport

expect_rc 0
expect_eq "firmware boots in the run" "$(flash_boot_count)" 2
expect_line "PLATFORM ResetToDefaults calling" 2
expect_line "PLATFORM ResetToDefaults status=Success" 1
expect_line "TESTBED shutdown" 1
# Each boot the stack starts as GenericIpmi does: the self test, then Get Device ID,
# and installs IPMI_TRANSPORT only.
expect_line "KCS stack produces IPMI_TRANSPORT (fw_cfg opt/com.quor.testbed/ipmi-transport)" 2
expect_line "KCS BMC self test result=0x55 0x00" 2
expect_match "^KCS transport installed status=Success bmc=present " 2
# The BMC: the self test and the flag commands of both boots, all over the system
# interface; the flag back to 0.
selftest="netfn=0x06 cmd=0x04 req= rsp=00 55 00"
expect_eq "BMC commands: self test, read, clear, read back (boot 1), self test, read (boot 2)" \
  "$(tr '\n' '|' <"$TB_BMC_LOG")" "$selftest|$(flag_logs read=01 cleared read=00)$selftest|$(flag_logs read=00)"
expect_eq "every BMC command came over the system interface" "$(grep -vc ' channel=system-interface$' "$TB_BMC_LOG_FULL")" 0
expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"
expect_like "the BMC's SEL holds POST message 137" "$(tb_bmc_request sel)" "SEL * POST message 137 (type 5): *"

# OVMF's debug log: the driver's transport over IPMI_TRANSPORT in both boots, and one
# cold reset before the power-off.
if [[ -s $TB_OUT/ovmf-debug.log ]]; then
  expect_match "^QuorIpmiTransportDxe: the driver's IPMI transport over IPMI_TRANSPORT: Success" 2 "$TB_OUT/ovmf-debug.log"
  tb_expect_order_in "$TB_OUT/ovmf-debug.log" -naF "OVMF: a cold reset, then the power-off" \
    "DXE ResetSystem2: ResetType Cold," "DXE ResetSystem2: ResetType Shutdown,"
else
  echo "[$TB_NAME] no OVMF debug log (a RELEASE image): the transport's stack is not checked"
fi

boot1=$(flash_boot_log 1)
TB_LOG=$boot1 expect_order "PLATFORM ResetToDefaults calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
  "SETTINGS write ApplyBootOrderDefaults size=1 status=Success" "OEMID defaults applied status=Success" \
  "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
expect_match "^POSTMSG sel number=137 record=[0-9]+$" 1 "$boot1"
boot2=$(flash_boot_log 2)
expect_match "^(POSTMSG register|DEFAULTS|OEMID|SETTINGS (write|seeded)) " 0 "$boot2"
flash_expect_report "$boot2" "5 size=2" en-US QUOR "1 size=1" "$RS_REQUESTER"
for uart in 1 2; do
  expect_serial "$uart" "\r\nRebooting ..." 1
  expect_serial "$uart" "ERROR:" 0
done
echo "[$TB_NAME] run with the reset: ${TB_MS} ms"
tb_done
