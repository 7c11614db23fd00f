# shellcheck shell=bash
# Checks of the driver's debug text on the two UARTs (sourced after qemu-lib.sh).
#
# OVMF mirrors its console on COM1 and COM2; the driver writes its own text straight
# to both UARTs. Both end their lines with CR LF (PrintLib writes a line feed of a
# format as CR LF), and the checks look at the exact bytes of com1.log and com2.log.
#
# An assertion report names the source file as the build records it: clang's
# __FILE_NAME__ (MdePkg's DebugLib.h), the file's base name.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

TB_DRIVER=QuorIpmiResetToDefaultsDxe

# The line of the first CHECK after the first line holding ANCHOR in SOURCE (a path
# below the source root, or an absolute path): the line an assertion report of that
# check names.
tb_source_line() { # source anchor check
  local file=$1
  [[ $file == /* ]] || file=$TB_TOP/$file
  awk -v anchor="$2" -v check="$3" \
    'index($0, anchor) { found = 1 } found && index($0, check) { print NR; exit }' "$file"
}

# The AutoGen.c that EDK2's build generated for the driver of IMAGE_DIR: it calls the
# library constructors and checks their statuses. scripts/build gathers the images of
# a target in OUT/TARGET/images and builds in the workspace OUT/workspace;
# QUOR_DRIVER_AUTOGEN names the file for images built elsewhere.
tb_driver_autogen() {
  local target out
  if [[ -n ${QUOR_DRIVER_AUTOGEN:-} ]]; then
    echo "$QUOR_DRIVER_AUTOGEN"
    return
  fi
  target=$(basename "$(dirname "$TB_IMAGES")")
  out=$(dirname "$(dirname "$TB_IMAGES")")
  echo "$out/workspace/Build/QuorIpmiResetToDefaultsPkg/${target}_CLANGPDB/X64/QuorIpmiResetToDefaultsPkg/Feature/$TB_DRIVER/$TB_DRIVER/DEBUG/AutoGen.c"
}


# The serial lines holding "ASSERT", byte for byte, with a line number prefix.
tb_assert_lines() { # file
  grep -an 'ASSERT' "$1" 2>/dev/null
}

# The driver's lines are the same, in the same places, on COM1 and COM2, and there are
# COUNT of them.
expect_same_assert_lines() { # count
  local com1 com2 lines
  com1=$(tb_assert_lines "$TB_OUT/com1.log")
  com2=$(tb_assert_lines "$TB_OUT/com2.log")
  lines=$(grep -c . <<<"$com1")
  [[ -n $com1 ]] || lines=0
  if [[ $com1 == "$com2" && $lines == "$1" ]]; then
    ok "$1 ASSERT line(s), identical on COM1 and COM2"
  else
    fail "$1 ASSERT line(s), identical on COM1 and COM2" "COM1 ($lines):" "$com1" "COM2:" "$com2"
  fi
}

# Lines holding the fixed strings follow each other in FILE (a console line there
# ends with CR, so lines are matched by substring).
expect_file_order() { # file text...
  local file=$1
  shift
  tb_expect_order_in "$file" -anF "serial lines in order in ${file##*/}" "$@"
}
