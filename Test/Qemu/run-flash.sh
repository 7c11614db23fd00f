#!/usr/bin/env bash
# scripts/run-flash as a user reads it: its --help describes every option of its
# synopsis; the boot-drive example of its --help, run as printed, boots the flash
# image through a requested reset to the drive's report and a power-off (exit 0);
# a boot with nothing to start ends at the shell prompt at once with a message
# that says so (exit 3), not at the time-out.
#
#   run-flash.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/flash-lib.sh"
flash_setup "$1" "${2:-}"
help=$("$TB_TOP/scripts/run-flash" --help)

# --- every option of the synopsis has its line in --help ----------------------
synopsis=$(sed -n '/^  run-flash /,/^$/p' <<<"$help")
mapfile -t options < <(grep -oE -- '--[a-z-]+' <<<"$synopsis" | sort -u)
expect_eq "the synopsis names the options" "${#options[@]}" 12
for option in "${options[@]}"; do
  if grep -qE -- "^  $option( |,|$)" <<<"$help"; then
    ok "--help describes $option"
  else
    fail "--help describes $option" "$help"
  fi
done

# --- the boot-drive example, as --help prints it --------------------------------
tb_bmc_start
tb_bmc_request full >/dev/null
example=$TB_WORK/example
mkdir -p "$example"
# The indented command lines after "Boot drive:", run from the repository's root
# as printed; only the simulator's folder and the flash image (the test's) differ.
script=$(awk '/^Boot drive:/ { on = 1 } on && /^$/ && seen { exit } on && /^  [a-z]/ { seen = 1; sub(/^  /, ""); print }' <<<"$help")
expect_match "^scripts/run-flash --out run --drive drive --bmc STATEDIR$" 1 <(echo "$script")
script=${script//STATEDIR/\"$TB_BMC_STATE\"}
script=${script//build\/edk2\/flash\/DEBUG/\"$FLASH_FIRMWARE\"}
script=${script//scripts\/run-flash/scripts/run-flash --firmware \"$FLASH_FIRMWARE\"}
ln -s "$TB_TOP/scripts" "$example/scripts"
rc=0
(cd "$example" && bash -e -c "$script") >"$TB_WORK/example.log" 2>&1 || rc=$?
expect_eq "the example ends with the VM's power-off (exit 0)" "$rc" 0
TB_LOG=$example/run/debugcon.log
expect_eq "firmware boots: the reset, then the drive's" "$(grep -cFx -- "$FLASH_BOOT_MARK" "$TB_LOG")" 2
flash_expect_report "$TB_LOG" "5 size=2" en-US QUOR "1 size=1" "$RS_REQUESTER"
expect_eq "the request taken" "$("$TB_TOP/scripts/bmc-request" "$TB_BMC_STATE" status)" \
  "BMC reset-to-defaults flag: 0 (no request)"

# --- nothing left to boot: the shell prompt ends the run ------------------------
mkdir -p "$TB_WORK/empty-drive"
while IFS='|' read -r name options message; do
  read -r -a args <<<"$options"
  tb_run "$name" run-flash --firmware "$FLASH_FIRMWARE" --bmc "$TB_BMC_STATE" "${args[@]}"
  expect_eq "$name: exit status 3" "$TB_RC" 3
  expect_match "^run-flash: the boot reached the UEFI shell prompt after [0-9]+s without a reset or power-off: nothing left to boot$message" \
    1 "$TB_WORK/$name.run-flash.log"
  expect_le "$name: ended at the prompt, long before the time-out" "$TB_MS" 60000 ms
done <<CASES
no-drive|| \(no
empty-drive|--drive $TB_WORK/empty-drive| on $TB_WORK/empty-drive \(no
CASES
tb_done
