#!/usr/bin/env bash
# The operator's return to defaults on the flash image, as on a server whose firmware
# carries the driver. ipmitool sets the BMC's flag; the VM boots; the DXE dispatcher
# starts the KCS transport, the platform components and the driver; at ReadyToBoot
# the platform's caller runs ResetToDefaults, which reads and clears the flag,
# applies the defaults, registers POST message 137, prints "Rebooting ..." and
# cold-resets. The second boot is quiet: one flag read answers 0, the call returns
# Success, the boot option (the test-bed loader) reports the restored settings and
# powers off. One QEMU run. CASE:
#   full     flag 1: setup defaults, the boot-order mark and the OEM-ID defaults (default)
#   oem-id   flag 2: the OEM-ID defaults only
#
#   flash-reset.sh FLASH_DIR PLUGIN [CASE]
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/flash-lib.sh"
case=${3:-full}
TB_NAME=flash-reset-$case
flash_setup "$1" "${2:-}"
case $case in
  full) request=full flag=01 ;;
  oem-id) request=oem-id flag=02 ;;
  *) tb_die "unknown case $case" ;;
esac

tb_bmc_start
tb_bmc_request "$request" >/dev/null
flash_boot boot --bmc "$TB_BMC_STATE"

expect_rc 0
expect_eq "firmware boots in the run" "$(flash_boot_count)" 2
expect_line "PLATFORM ResetToDefaults calling" 2
expect_line "PLATFORM ResetToDefaults status=Success" 1
expect_line "TESTBED shutdown" 1
# The BMC: read and clear in boot 1, one read in boot 2, all through the KCS interface.
expect_eq "BMC commands: read, clear, read back (boot 1), read (boot 2)" "$(tr '\n' '|' <"$TB_BMC_LOG")" \
  "$(flag_logs "read=$flag" cleared read=00 read=00)"
expect_eq "every BMC command came over the system interface" "$(grep -vc ' channel=system-interface$' "$TB_BMC_LOG_FULL")" 0
expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"

# The reset is a cold one, and the only reset before the boot option's power-off
# (OVMF's own debug log, which DEBUG images write).
if [[ -s $TB_OUT/ovmf-debug.log ]]; then
  tb_expect_order_in "$TB_OUT/ovmf-debug.log" -naF "OVMF: a cold reset, then the power-off" \
    "DXE ResetSystem2: ResetType Cold," "DXE ResetSystem2: ResetType Shutdown,"
  expect_match "^DXE ResetSystem2: ResetType " 2 "$TB_OUT/ovmf-debug.log"
else
  echo "[$TB_NAME] no OVMF debug log (a RELEASE image): the reset type is not checked"
fi

# Boot 1: the components up before the call, the appliers in order, message 137,
# and the reset before the call returns.
boot1=$(flash_boot_log 1)
tb_expect_order_in "$boot1" -nF "boot 1: the components before the call" "KCS transport installed status=Success bmc=present " \
  "SETTINGS seeded customised settings" "PLATFORM ResetToDefaults calling"
expect_match "^KCS transport installed status=Success bmc=present " 1 "$boot1"
if [[ $case == oem-id ]]; then
  expect_match "^(DEFAULTS|SETTINGS write) " 0 "$boot1"
  TB_LOG=$boot1 expect_order "PLATFORM ResetToDefaults calling" "OEMID defaults applied status=Success" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
  restored=("30 size=2" fr-FR QUOR "<absent>" "<absent>")
else
  TB_LOG=$boot1 expect_order "PLATFORM ResetToDefaults calling" "DEFAULTS load requester=${RS_REQUESTER} flags=0" \
    "SETTINGS write ApplyBootOrderDefaults size=1 status=Success" "OEMID defaults applied status=Success" \
    "POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=$RS_MSG_137"
  expect_match "^DEFAULTS " 1 "$boot1"
  restored=("5 size=2" en-US QUOR "1 size=1" "$RS_REQUESTER")
fi
expect_match "^OEMID " 1 "$boot1"
expect_match "^POSTMSG register " 1 "$boot1"
expect_match "^(PLATFORM ResetToDefaults status|TESTBED|REPORT)" 0 "$boot1"

# Boot 2: quiet. The message of boot 1 listed, nothing applied again, the restored
# settings reported by the boot option.
boot2=$(flash_boot_log 2)
expect_line "POSTMSG earlier 137 $RS_MSG_137" 1 "$boot2"
expect_match "^(POSTMSG register|DEFAULTS|OEMID|SETTINGS (write|seeded)) " 0 "$boot2"
TB_LOG=$boot2 expect_order "PLATFORM ResetToDefaults calling" "PLATFORM ResetToDefaults status=Success" "TESTBED boot=1" \
  "REPORT BootTimeout=${restored[0]}" "TESTBED shutdown"
flash_expect_report "$boot2" "${restored[@]}"

# Both UARTs: the platform's notices, the message, the reboot notice (a line feed
# first, no line end after it), then the second boot's quiet call.
for uart in 1 2; do
  expect_serial_order "$uart" "PLATFORM ResetToDefaults calling\r\n" "Platform: OEM ID defaults restored.\r\n" \
    "POST message $RS_MSG_137\r\n" "\r\nRebooting ..." "PLATFORM ResetToDefaults calling\r\n" \
    "PLATFORM ResetToDefaults status=Success\r\n" "TESTBED shutdown\r\n"
  expect_serial "$uart" "\r\nRebooting ..." 1
  expect_serial "$uart" "Rebooting ...\r\n" 0
  expect_serial "$uart" "ERROR:" 0
  if [[ $case == oem-id ]]; then
    expect_serial "$uart" "Platform: setup defaults restored." 0
  else
    expect_serial "$uart" "Platform: setup defaults restored.\r\n" 1
  fi
done
echo "[$TB_NAME] run with the reset: ${TB_MS} ms"
tb_done
