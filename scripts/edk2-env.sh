# shellcheck shell=bash
# Sourced by scripts/build and scripts/build-flash: the environment of an EDK2 build in
# a workspace of the project's own.
#   quor_edk2_env WORKSPACE EDK2 ROOT PACKAGE
# links the package (ROOT) under its name into WORKSPACE/packages, exports EDK2's
# build variables and makes the workspace's Conf from the EDK2 tree's templates.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

quor_edk2_env () {
  local workspace=$1 edk2=$2 root=$3 package=$4
  mkdir -p "$workspace/packages"
  ln -sfn "$root" "$workspace/packages/$package"

  export WORKSPACE=$workspace
  export PACKAGES_PATH=$edk2:$workspace/packages
  export EDK_TOOLS_PATH=$edk2/BaseTools
  export CONF_PATH=$workspace/Conf
  export PYTHON_COMMAND=${PYTHON_COMMAND:-/usr/bin/python3}
  export CLANG_BIN=${CLANG_BIN:-/usr/bin/}
  export NASM_PREFIX=${NASM_PREFIX:-/usr/bin/}
  export PATH=$edk2/BaseTools/BinWrappers/PosixLike:$PATH

  mkdir -p "$CONF_PATH"
  local conf
  for conf in target.txt tools_def.txt; do
    [ -f "$CONF_PATH/$conf" ] || cp "$edk2/BaseTools/Conf/${conf%.txt}.template" "$CONF_PATH/$conf"
  done
  # llvm-rc reads an argument that starts with "/" as an option when it begins with
  # one of its option letters, so the HII resource of a module in a workspace under,
  # say, /check/... is taken for "/C heck/..." and the build stops ("Exactly one input
  # file should be provided"). "--" ends its options before the input file. The file
  # is replaced only when it differs, so that an unchanged Conf rebuilds nothing.
  local rules=$CONF_PATH/build_rule.txt
  sed 's|^\( *"$(RC)" /Fo${dst}\) \($(OUTPUT_DIR)(+)$(MODULE_NAME)hii.rc\)|\1 -- \2|' \
    "$edk2/BaseTools/Conf/build_rule.template" >"$rules.new"
  if ! grep -qF '"$(RC)" /Fo${dst} -- $(OUTPUT_DIR)(+)$(MODULE_NAME)hii.rc' "$rules.new"; then
    rm -f "$rules.new"
    echo "edk2-env: $edk2/BaseTools/Conf/build_rule.template has no CLANGPDB HII resource rule to mend" >&2
    return 1
  fi
  if cmp -s "$rules.new" "$rules"; then rm -f "$rules.new"; else mv "$rules.new" "$rules"; fi
}
