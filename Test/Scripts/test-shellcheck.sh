#!/usr/bin/env bash
# ShellCheck at warning level over every shell file of the tree: each file with a
# shell's #! line, each *.sh (the sourced kits and helpers too), each file that names
# its shell to ShellCheck. Sourced files are followed (-x). A finding that is not a
# fault is disabled where it stands, with its reason.
#
#   test-shellcheck.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 1 && -d $1 ]] || quor_usage_error "a source folder is required"
cd "$1" || exit 2
command -v shellcheck >/dev/null || { fail "shellcheck installed" "missing: run scripts/install-deps"; test_summary; exit; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t candidates < <(git ls-files --cached --others --exclude-standard | sort)
else
  mapfile -t candidates < <(find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||' | sort)
fi
files=()
for file in "${candidates[@]}"; do
  [[ -f $file ]] || continue
  if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b|^# shellcheck shell='; then
    files+=("$file")
  fi
done
((${#files[@]} > 0)) || fail "shell files found"
for file in "${files[@]}"; do
  if findings=$(shellcheck -x -P SCRIPTDIR -S warning -f gcc "$file" 2>&1); then
    ok "$file"
  else
    mapfile -t lines <<<"$findings"
    fail "$file" "${lines[@]}"
  fi
done
test_summary shellcheck
