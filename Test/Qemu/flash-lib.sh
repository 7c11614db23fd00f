# shellcheck shell=bash
# Shared by the scenarios on the flash image (sourced after qemu-lib.sh and
# reset-lib.sh): OVMF built with the driver and the platform components in its
# firmware volume (scripts/build-flash), booted with scripts/run-flash. The DXE
# dispatcher starts the components and the driver; the platform's caller runs
# ResetToDefaults at ReadyToBoot; the boot option it then starts is the test-bed
# loader on the VM's drive, which runs TestBedReport (the platform's state after the
# call) and powers the VM off.
#
#   flash_setup FLASH_DIR [PLUGIN]   FLASH_DIR: scripts/build-flash's output
#                                    (build/edk2/flash/DEBUG), whose images/ holds the
#                                    loader and TestBedReport
#   flash_boot NAME [run-flash options]
#       one QEMU run; sets TB_RC, TB_MS, TB_OUT, TB_LOG (debugcon.log), TB_BMC_LOG
#   flash_boot_log N     the debugcon lines of the Nth firmware boot of the last run
#                        (from one dispatch of the platform's caller to the next), as a file
#   flash_boot_count     how many times the firmware booted in the last run
#   flash_expect_report FILE BOOTTIMEOUT LANGUAGE OEMID BOOTORDER REQUESTER
#       the REPORT lines in FILE (one boot's lines)
#   expect_serial UART TEXT [COUNT]   literal text (printf %b escapes) in comUART.log
#   expect_serial_order UART TEXT...  those texts in comUART.log in this order
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# The platform's caller announces itself once a boot, when the dispatcher starts it.
FLASH_BOOT_MARK="PLATFORM ready-to-boot call registered status=Success"

flash_setup() {
  [[ $# -ge 1 ]] || tb_die "usage: $0 FLASH_DIR [BMC_PLUGIN] [CASE]"
  FLASH_FIRMWARE=$(cd "$1" 2>/dev/null && pwd) || tb_die "flash image directory not found: $1 (run scripts/build-flash)"
  [[ -f $FLASH_FIRMWARE/OVMF_CODE.fd && -f $FLASH_FIRMWARE/OVMF_VARS.fd ]] ||
    tb_die "no OVMF_CODE.fd/OVMF_VARS.fd in $FLASH_FIRMWARE (run scripts/build-flash)"
  tb_setup "$FLASH_FIRMWARE/images" "${2:-}"
  tb_require_images TestBedReport.efi
  # The boot target: the loader reports the platform's state and powers off.
  FLASH_DRIVE=$TB_WORK/drive
  mkdir -p "$FLASH_DRIVE/EFI/BOOT" "$FLASH_DRIVE/testbed"
  cp "$TB_IMAGES/TestBedLoader.efi" "$FLASH_DRIVE/EFI/BOOT/BOOTX64.EFI"
  cp "$TB_IMAGES/TestBedReport.efi" "$FLASH_DRIVE/testbed/"
  printf '%s\n' "boot-limit 2" "int3-counter" "run TestBedReport.efi" >"$FLASH_DRIVE/testbed/plan.txt"
}

flash_boot() {
  local name=$1
  shift
  tb_run "$name" run-flash --firmware "$FLASH_FIRMWARE" --drive "$FLASH_DRIVE" "$@"
}

flash_boot_count() {
  grep -cFx -- "$FLASH_BOOT_MARK" "$TB_LOG" 2>/dev/null || true
}

flash_boot_log() { # n
  local file=$TB_OUT/boot-$1.log
  awk -v n="$1" -v mark="$FLASH_BOOT_MARK" '$0 == mark { boot++ } boot == n' "$TB_LOG" >"$file"
  echo "$file"
}

flash_expect_report() { # file boot-timeout language oem-id boot-order requester
  local actual expected
  actual=$(grep '^REPORT ' "$1")
  expected=$(printf 'REPORT %s\n' "BootTimeout=$2" "SetupLanguage=$3" "OemId=$4" "ApplyBootOrderDefaults=$5" \
    "BmcSupportLevel=<absent>" "DefaultsRequester=$6")
  expect_eq "${1##*/}: BootTimeout=$2 SetupLanguage=$3 OemId=$4 ApplyBootOrderDefaults=$5" "$actual" "$expected"
}

# OVMF's console is on both UARTs; the debug text of the driver too.
expect_serial() { # uart text [count]
  local file=$TB_OUT/com$1.log have want=${3:-}
  have=$(tb_count_bytes "$file" "$2")
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    ok "COM$1: '$2' ${want:+x$want}"
  else
    fail "COM$1: '$2' ${want:+x$want}" "found $have time(s) in $file"
  fi
}

# The texts (printf %b escapes) appear in comUART.log in this order.
expect_serial_order() { # uart text...
  local uart=$1
  shift
  expect_bytes_order "$TB_OUT/com$uart.log" "COM$uart order" "$@"
}
