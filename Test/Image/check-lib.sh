# Shared by the image checks (sourced, not run): one line a check, a summary last.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

passed=0 failed=0

check () {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"
  else failed=$((failed + 1)); echo "FAIL $name"; fi
}

# The summary line; the exit status of the script.
check_summary () {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
