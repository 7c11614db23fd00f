#!/usr/bin/env bash
# The platform's BMC options end to end: the CMOS-init flag that the BMC keeps in its
# VEEPROM (FRU 0xFE: flag at 0x0FF7, 0xCC when set, behind the "COMMON" marker at
# 0x0FF8) and, on a BMC other than OpenBMC, the table clear and firmware-update reset
# before the reboot. The platform calls ResetToDefaults during boot (at most two
# boots); TestBedReport reads the settings before the call and after it. CASE:
#
#   cmos-init      driver with the BMC options; VEEPROM flag 0xCC, BMC flag 0: the read
#                  of 0 becomes a full reset through the CMOS-init flag, which the
#                  driver reads and writes back as 0x00; the firmware-update reset
#                  (not the table clear: the BMC itself asked for nothing) and its
#                  ten seconds precede the cold reset; the second boot reads 0 and
#                  the cleared flag, and does not reset again
#   fw-reset       driver with the BMC options; BMC flag 1, VGA console: the table
#                  clear and the firmware-update reset between the clear of the flag
#                  and the reboot; the notice of the firmware-update reset reaches
#                  the first serial terminal of ConOut (COM1) only, after the
#                  graphics console; ten seconds pass before "Rebooting ..."
#   default-image  the default driver: VEEPROM flag 0xCC, BMC flag 0: only the flag
#                  read, Success, no reset, VEEPROM untouched; then BMC flag 1: read,
#                  clear, cold reset without table clear, firmware-update reset or
#                  ten-second wait, and the read of the second boot
#
#   bmc-options.sh IMAGE_DIR PLUGIN CASE
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
case=${3:?usage: $0 IMAGE_DIR PLUGIN cmos-init|fw-reset|default-image}
TB_NAME=bmc-options-$case
tb_setup "$1" "${2:-}"
components=(PlatformSettingsDxe.efi PostMessageDxe.efi DefaultsLoadDxe.efi OemIdDefaultsDxe.efi)
tb_require_images KcsIpmiStackDxe.efi QuorIpmiTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi \
  TestBedReport.efi "${components[@]}"

readonly CMOS_FLAG_OFFSET=0x0FF7
readonly MSG_137="POSTMSG register number=137 type=5 id=Q0137 attribute=1 text=Q0137: Return to defaults: the BIOS settings step succeeded or was not needed."
readonly FW_RESET_NOTICE='\r\nIssuing BMC FW Update Reset \r\n\n'
# The simulator's log lines of the commands involved.
READ_0=$(flag_log read=00) READ_1=$(flag_log read=01) CLEAR=$(flag_log cleared)
readonly READ_0 READ_1 CLEAR
readonly MARKER_READ="netfn=0x0a cmd=0x11 req=fe f8 0f 08 rsp=00 08 43 4f 4d 4d 4f 4e 00 00"
readonly CMOS_READ_SET="netfn=0x0a cmd=0x11 req=fe f7 0f 01 rsp=00 01 cc"
readonly CMOS_READ_CLEAR="netfn=0x0a cmd=0x11 req=fe f7 0f 01 rsp=00 01 00"
readonly CMOS_WRITE="netfn=0x0a cmd=0x12 req=fe f7 0f 00 rsp=00 01"
readonly CLEAR_TABLES="netfn=0x30 cmd=0x52 req=52 53 54 00 rsp=00"
readonly FW_RESET="netfn=0x30 cmd=0xa0 req=04 00 rsp=00"

{
  echo "boot-limit 2"
  echo "int3-counter"
  printf 'load %s\n' "${components[@]}"
  echo "load KcsIpmiStackDxe.efi"
  echo "load QuorIpmiTransportDxe.efi"
  echo "run TestBedReport.efi device-path=ConOut"
  echo "load QuorIpmiResetToDefaultsDxe.efi"
  echo "run ResetToDefaultsConsumer.efi reset"
  echo "run TestBedReport.efi"
} | tb_plan

# The simulator's command log of the last boot, one '|' after each line.
bmc_commands() {
  tr '\n' '|' <"$TB_BMC_LOG"
}

# A full return to defaults across one cold reset, and a second boot without one.
expect_reset_and_quiet_second_boot() {
  expect_rc 0
  expect_order "TESTBED boot=1" "REPORT OemId=CUSTOM" "CONSUMER reset calling" "OEMID defaults applied status=Success" \
    "$MSG_137" "TESTBED boot=2" "CONSUMER reset calling" "CONSUMER reset status=Success" \
    "REPORT BootTimeout=5 size=2" "REPORT SetupLanguage=en-US" "REPORT OemId=QUOR" "TESTBED shutdown"
  expect_match "^DEFAULTS load requester=VenHw\(ACD3CEB9-6B76-4662-9409-9CF8D51886A7\) " 1
  expect_line "$MSG_137" 1
  expect_line "CONSUMER reset status=Success" 1
  expect_line "TESTBED boot=3" 0
  expect_line "TESTBED int3 count=0"
  expect_eq "flag on the BMC cleared" "$(cat "$TB_BMC_STATE/reset-flag")" "0x00"
}

# Host times of the firmware-update reset on the BMC, the reboot notice and the
# second boot, for the boot named NAME.
watch_reboot() { # name
  tb_watch_start fw-reset "$TB_BMC_STATE/commands.log" "netfn=0x30 cmd=0xa0 " \
    clear "$TB_BMC_STATE/commands.log" "$CLEAR" \
    rebooting "$TB_WORK/$1/com1.log" "Rebooting ..." \
    boot-2 "$TB_WORK/$1/debugcon.log" "TESTBED boot=2"
}

# The BMC's firmware-update reset is followed by ten seconds before the reboot notice.
expect_bmc_reset_wait() {
  local fw_reset rebooting boot2
  fw_reset=$(tb_watch_ms fw-reset) rebooting=$(tb_watch_ms rebooting) boot2=$(tb_watch_ms boot-2)
  if [[ -z $fw_reset || -z $rebooting || -z $boot2 ]]; then
    fail "firmware-update reset, reboot notice and second boot seen by the host" "$(cat "$TB_WORK/watch.log")"
    return
  fi
  echo "[$TB_NAME] firmware-update reset -> 'Rebooting ...' $((rebooting - fw_reset)) ms, -> second boot $((boot2 - fw_reset)) ms (host clock)"
  expect_ge "firmware-update reset to reboot notice" $((rebooting - fw_reset)) 9000 ms
}

case $case in
  cmos-init)
    tb_use_bmc_options_image
    tb_bmc_start --veeprom-flag 0xCC
    expect_eq "VEEPROM CMOS-init flag set before the boot" "$(tb_veeprom_byte $CMOS_FLAG_OFFSET)" cc
    expect_eq "BMC flag 0 before the boot" "$(tb_bmc_request status)" "BMC reset-to-defaults flag: 0 (no request)"
    TB_BOOT_TIMEOUT=${TB_BOOT_TIMEOUT:-150}
    watch_reboot boot
    tb_boot boot --bmc "$TB_BMC_STATE"
    tb_watch_stop

    expect_reset_and_quiet_second_boot
    expect_eq "BMC commands: read 0, marker, CMOS-init flag set and cleared, clear, read 0 back (the flag command alone), firmware-update reset (boot 1); read 0, marker, flag clear (boot 2)" \
      "$(bmc_commands)" \
      "$READ_0|$MARKER_READ|$CMOS_READ_SET|$CMOS_WRITE|$CLEAR|$READ_0|$FW_RESET|$READ_0|$MARKER_READ|$CMOS_READ_CLEAR|"
    expect_eq "VEEPROM CMOS-init flag cleared" "$(tb_veeprom_byte $CMOS_FLAG_OFFSET)" 00
    expect_bmc_reset_wait
    # Serial console only: ConOut holds the terminals on COM1 and COM2, COM1 first.
    expect_bytes "$TB_OUT/com1.log" "$FW_RESET_NOTICE" 1
    expect_bytes "$TB_OUT/com2.log" "Issuing BMC FW Update Reset" 0
    ;;

  fw-reset)
    tb_use_bmc_options_image
    tb_bmc_start
    tb_bmc_request full >/dev/null
    TB_BOOT_TIMEOUT=${TB_BOOT_TIMEOUT:-150}
    watch_reboot boot
    tb_boot boot --bmc "$TB_BMC_STATE" --vga
    tb_watch_stop

    expect_reset_and_quiet_second_boot
    expect_eq "BMC commands: read 1, marker, CMOS-init flag clear, clear, read 0 back (the flag command alone), table clear, firmware-update reset (boot 1); read 0, marker, flag clear (boot 2)" \
      "$(bmc_commands)" \
      "$READ_1|$MARKER_READ|$CMOS_READ_CLEAR|$CLEAR|$READ_0|$CLEAR_TABLES|$FW_RESET|$READ_0|$MARKER_READ|$CMOS_READ_CLEAR|"
    expect_eq "VEEPROM CMOS-init flag untouched" "$(tb_veeprom_byte $CMOS_FLAG_OFFSET)" 00
    expect_match "^KCS netfn=0x30 cmd=0x52 request=4 response=3 cc=0x00 status=Success " 1
    expect_match "^KCS netfn=0x30 cmd=0xA0 request=2 response=3 cc=0x00 status=Success " 1
    expect_bmc_reset_wait

    # What OVMF's ConOut holds with a VGA adapter: the graphics console first, then
    # the terminals on COM1 and COM2. The notice goes to the first UART instance.
    conout=$(awk '/^TESTBED boot=2$/ { exit } sub(/^REPORT ConOut=/, "")' "$TB_LOG" | tr '\n' '|')
    echo "[$TB_NAME] ConOut: $conout"
    if [[ $conout =~ ^PciRoot\([^|]*/AcpiAdr\([^|]*\)\|PciRoot\([^|]*/Serial\(0x0\)/Uart\([^|]*\|PciRoot\([^|]*/Serial\(0x1\)/Uart\([^|]*\|$ ]]; then
      ok "ConOut: graphics console, terminal on COM1, terminal on COM2"
    else
      fail "ConOut: graphics console, terminal on COM1, terminal on COM2" "actual: $conout"
    fi
    expect_bytes "$TB_OUT/com1.log" "$FW_RESET_NOTICE" 1
    expect_bytes "$TB_OUT/com2.log" "Issuing BMC FW Update Reset" 0
    expect_bytes "$TB_OUT/com1.log" "\r\nRebooting ..." 1
    expect_bytes "$TB_OUT/com2.log" "\r\nRebooting ..." 1
    ;;

  default-image)
    tb_bmc_start --veeprom-flag 0xCC
    tb_boot no-request --bmc "$TB_BMC_STATE"
    expect_rc 0
    expect_order "TESTBED boot=1" "CONSUMER reset calling" "CONSUMER reset status=Success" "REPORT OemId=CUSTOM" \
      "TESTBED shutdown"
    expect_line "TESTBED boot=2" 0
    expect_match "^POSTMSG register " 0
    expect_eq "BMC commands: the flag read only" "$(bmc_commands)" "$READ_0|"
    expect_eq "VEEPROM CMOS-init flag untouched" "$(tb_veeprom_byte $CMOS_FLAG_OFFSET)" cc
    expect_bytes "$TB_OUT/com1.log" "Issuing BMC FW Update Reset" 0

    tb_bmc_request full >/dev/null
    watch_reboot request
    tb_boot request --bmc "$TB_BMC_STATE"
    tb_watch_stop
    expect_reset_and_quiet_second_boot
    expect_eq "BMC commands: read 1, clear, read 0 back (boot 1), read 0 (boot 2)" "$(bmc_commands)" "$READ_1|$CLEAR|$READ_0|$READ_0|"
    expect_eq "VEEPROM CMOS-init flag untouched" "$(tb_veeprom_byte $CMOS_FLAG_OFFSET)" cc
    expect_bytes "$TB_OUT/com1.log" "Issuing BMC FW Update Reset" 0
    # No ten-second wait for the BMC before the reboot notice.
    clear_ms=$(tb_watch_ms clear) rebooting_ms=$(tb_watch_ms rebooting)
    if [[ -n $clear_ms && -n $rebooting_ms ]]; then
      echo "[$TB_NAME] clear of the flag -> 'Rebooting ...' $((rebooting_ms - clear_ms)) ms (host clock)"
      expect_le "clear of the flag to reboot notice" $((rebooting_ms - clear_ms)) 5000 ms
    else
      fail "clear of the flag and reboot notice seen by the host" "$(cat "$TB_WORK/watch.log")"
    fi
    ;;

  *) tb_die "unknown case $case" ;;
esac
tb_done
