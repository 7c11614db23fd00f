# shellcheck shell=bash
# The command-line manner of the project's scripts (sourced, not run). A script's
# header is its documentation: the comment lines after the first, up to the copyright
# line; its synopsis is the header's first block of lines indented by three spaces.
#
#   quor_help [FILE]            the header of FILE (default: the running script), on stdout
#   quor_usage_error TEXT...    "NAME: TEXT" and the synopsis on stderr; exits 2
#   quor_no_options "$@"        for a script that takes no options: --help prints the
#                               header and exits 0, any other argument exits 2 with the synopsis
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# The script that runs: the outermost file of the call stack.
quor_script_file() {
  echo "${BASH_SOURCE[${#BASH_SOURCE[@]} - 1]}"
}

# shellcheck disable=SC2120  # the file is optional
quor_help() { # [file]
  awk 'NR > 1 && /^# Copyright/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "${1:-$(quor_script_file)}"
}

quor_usage_error() { # text...
  local file
  file=$(quor_script_file)
  {
    echo "$(basename "$file"): $*"
    echo "usage:"
    awk 'NR > 1 && /^# Copyright/ { exit }
         NR > 1 && /^#   / { sub(/^# /, ""); print; seen = 1; next }
         seen { exit }' "$file"
  } >&2
  exit 2
}

quor_no_options() { # "$@"
  local arg
  for arg in "$@"; do
    case $arg in
      -h | --help) quor_help; exit 0 ;;
      *) quor_usage_error "unknown argument: $arg" ;;
    esac
  done
}
