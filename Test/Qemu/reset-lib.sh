# shellcheck shell=bash
# Shared by the reset-to-defaults scenarios (sourced after qemu-lib.sh): the plan of
# a platform that calls ResetToDefaults during boot, the debugcon lines of one boot,
# the state TestBedReport reads back, and checks of the console text (com1.log).
#
#   rs_plan [COMPONENT=OPTIONS | -COMPONENT]...
#       the plan: at most two boots, the int3 counter, the platform components (one
#       left out with -NAME, one given load options with NAME=OPTIONS), the KCS
#       transport, the driver, TestBedReport, the consumer's words (RS_CONSUMER_WORDS,
#       default "reset"), TestBedReport
#   rs_boot_log N          the debugcon lines of boot N, as a file name
#   rs_expect_report N PHASE BOOTTIMEOUT LANGUAGE OEMID BOOTORDER LEVEL REQUESTER
#       the REPORT lines of boot N before or after (PHASE) the consumer's reset call
#   expect_console TEXT [COUNT]      literal text (\r, \n, \e understood) in com1.log
#   expect_console_order TEXT...     those texts appear in com1.log in this order
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# shellcheck disable=SC2034  # used by the scenarios that source this file
RS_COMPONENTS=(PlatformSettingsDxe PostMessageDxe DefaultsLoadDxe OemIdDefaultsDxe)
# The driver's file GUID: the requester the defaults-load service is told about.
RS_REQUESTER="VenHw(ACD3CEB9-6B76-4662-9409-9CF8D51886A7) size=24"
RS_MSG_137="Q0137: Return to defaults: the BIOS settings step succeeded or was not needed."
RS_MSG_138="Q0138: Restoring the BIOS setup defaults failed; setup settings unchanged."

rs_plan() {
  local component choice options skip
  tb_require_images KcsIpmiStackDxe.efi QuorIpmiTransportDxe.efi QuorIpmiResetToDefaultsDxe.efi ResetToDefaultsConsumer.efi \
    TestBedReport.efi "${RS_COMPONENTS[@]/%/.efi}"
  {
    echo "boot-limit 2"
    echo "int3-counter"
    for component in "${RS_COMPONENTS[@]}"; do
      options="" skip=0
      for choice in "$@"; do
        [[ $choice == "-$component" ]] && skip=1
        [[ $choice == "$component="* ]] && options=${choice#*=}
      done
      if ((skip)); then
        echo "# $component left out"
      elif [[ -n $options ]]; then
        echo "run $component.efi $options"
      else
        echo "load $component.efi"
      fi
    done
    echo "load KcsIpmiStackDxe.efi"
    echo "load QuorIpmiTransportDxe.efi"
    echo "load QuorIpmiResetToDefaultsDxe.efi"
    echo "run TestBedReport.efi"
    echo "run ResetToDefaultsConsumer.efi ${RS_CONSUMER_WORDS:-reset}"
    echo "run TestBedReport.efi"
  } | tb_plan
}

# The debugcon lines of boot N of the last run (from "TESTBED boot=N" to the next boot).
rs_boot_log() { # n
  local file=$TB_OUT/boot-$1.log
  awk -v n="$1" '/^TESTBED boot=[0-9]+$/ { inside = ($0 == "TESTBED boot=" n) } inside' "$TB_LOG" >"$file"
  echo "$file"
}

rs_expect_report() { # boot phase boot-timeout language oem-id boot-order level requester
  local boot=$1 phase=$2 actual expected
  actual=$(awk -v phase="$phase" '
    $0 == "CONSUMER reset calling" { after = 1 }
    /^REPORT / && ((phase == "before") != after) { print }' "$(rs_boot_log "$boot")")
  expected=$(printf 'REPORT %s\n' "BootTimeout=$3" "SetupLanguage=$4" "OemId=$5" "ApplyBootOrderDefaults=$6" \
    "BmcSupportLevel=$7" "DefaultsRequester=$8")
  expect_eq "boot $boot, $phase the reset call: BootTimeout=$3 SetupLanguage=$4 OemId=$5 ApplyBootOrderDefaults=$6" \
    "$actual" "$expected"
}

# Occurrences of a literal text in the console log.
rs_console_count() { # text
  tb_count_bytes "$TB_OUT/com1.log" "$1"
}

expect_console() { # text [count]
  local have want=${2:-}
  have=$(rs_console_count "$1")
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    ok "console: '$1' ${want:+x$want}"
  else
    fail "console: '$1' ${want:+x$want}" "found $have time(s) in $TB_OUT/com1.log"
  fi
}

expect_console_order() { # text...
  expect_bytes_order "$TB_OUT/com1.log" "console order" "$@"
}
