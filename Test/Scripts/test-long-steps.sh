#!/usr/bin/env bash
# Long steps and missing prerequisites as a user on a fresh machine meets them:
# install-edk2 reports its progress while BaseTools builds and says when they
# fail; build and build-flash name a missing tool and the command that installs
# it in one line, before anything runs. A fake EDK2 tree (EDK2_PATH) whose
# BaseTools "build" takes a few seconds stands in for the real one; the progress
# interval is set to 1 s.
#
#   test-long-steps.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 1 && -d $1/scripts ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
top=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-long-steps.XXXXXX")
trap 'rm -rf "$work"' EXIT

fake_tree() { # dir make-recipe
  mkdir -p "$1/MdePkg" "$1/BaseTools/Source/C"
  touch "$1/edksetup.sh"
  printf 'all:\n\t%s\n' "$2" >"$1/BaseTools/Source/C/GNUmakefile"
}
run() { # name command...: sets rc, out (stdout), err (stderr)
  local name=$1
  shift
  rc=0
  "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || rc=$?
  out=$(<"$work/$name.out") err=$(<"$work/$name.err")
}

# --- BaseTools: progress while they build, nothing the second time --------------
tree=$work/edk2
fake_tree "$tree" 'sleep 3.5 && mkdir -p bin && touch bin/GenFw && chmod +x bin/GenFw'
run install env EDK2_PATH="$tree" QUOR_PROGRESS_SECONDS=1 "$top/scripts/install-edk2"
expect_eq "install-edk2 with a BaseTools build: exit 0, the tree on stdout" "$rc:$out" "0:$tree"
expect_eq "install-edk2 says what it builds" "$(head -n 1 <<<"$err")" "install-edk2: building BaseTools in $tree"
ticks=$(grep -cE '^install-edk2: building BaseTools \.\.\. [0-9]+ s$' <<<"$err")
if ((ticks >= 2 && ticks <= 4)); then
  ok "progress every second while BaseTools build ($ticks lines)"
else
  fail "progress every second while BaseTools build" "$err"
fi
run again env EDK2_PATH="$tree" QUOR_PROGRESS_SECONDS=1 "$top/scripts/install-edk2"
expect_eq "install-edk2 again: nothing built, nothing said" "$rc:$out:$err" "0:$tree:"

broken=$work/broken
fake_tree "$broken" 'echo "cc: error: something broke" >&2; false'
run broken env EDK2_PATH="$broken" QUOR_PROGRESS_SECONDS=1 "$top/scripts/install-edk2"
expect_eq "a failed BaseTools build: exit 1, nothing on stdout" "$rc:$out" "1:"
if grep -q 'cc: error: something broke' <<<"$err" && [[ $(tail -n 1 <<<"$err") == "install-edk2: BaseTools failed to build" ]]; then
  ok "a failed BaseTools build shows the log's end and says so"
else
  fail "a failed BaseTools build shows the log's end and says so" "$err"
fi

# --- a missing tool: one line naming it and the command to run -----------------
while IFS='|' read -r name script settings expected; do
  read -r -a assignments <<<"$settings"
  run "$name" env EDK2_PATH="$broken" "${assignments[@]}" "$top/scripts/$script"
  expect_eq "$name: exit 1, one line, before anything runs" "$rc:$out:$err" "1::$expected"
done <<'CASES'
build-nasm|build|NASM_PREFIX=/nonexistent/|build: /nonexistent/nasm missing (Debian package nasm): run scripts/install-deps
build-clang|build|CLANG_BIN=/nonexistent/|build: /nonexistent/clang missing (Debian package clang): run scripts/install-deps
build-flash-nasm|build-flash|NASM_PREFIX=/nonexistent/|build-flash: /nonexistent/nasm missing (Debian package nasm): run scripts/install-deps
CASES

test_summary
