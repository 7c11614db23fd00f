# shellcheck shell=bash
# Shared by the image checks (sourced, not run): the test kit, and the driver built
# elsewhere.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# The driver built again from a copy of the sources in DIR/src into DIR/out, driver
# only (scripts/build with QUOR_BUILD_DRIVER_ONLY=1), for the reproducibility checks.
# The copy keeps the files' times, so a DIR built before is built again only where
# the sources changed. Output in DIR/build.log.
build_elsewhere () {  # build_elsewhere SOURCE_DIR DIR
  local source_dir=$1 dir=$2
  mkdir -p "$dir"
  rm -rf "$dir/src"
  mkdir -p "$dir/src"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp -p --parents -t "$dir/src") 2>/dev/null
  QUOR_BUILD_DIR="$dir/out" QUOR_BUILD_DRIVER_ONLY=1 "$dir/src/scripts/build" DEBUG RELEASE >"$dir/build.log" 2>&1
}
