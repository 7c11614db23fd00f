#!/usr/bin/env bash
# The test kit every shell test and QEMU scenario reports through (Test/test-lib.sh):
# each check gives its line, a failure its details, and the summary's exit status is 1
# after any failure, wherever it came, so that no failing test can end as a pass.
#
#   test-kit.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# --help: this checkout's kit prints the header.
case ${1:-} in -h | --help) source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh" ;; esac
[[ $# -eq 1 && -f $1/Test/test-lib.sh ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
kit=$(cd "$1" && pwd)/Test/test-lib.sh
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$kit"

# A test of its own: the checks of BODY in a shell that sources the kit; prints its
# output and, last, its exit status.
run_kit() { # body
  bash -c 'source "$1" && eval "$2"' _ "$kit" "$1" 2>&1
  echo "status=$?"
}

# name | body | expected output, lines separated by "/"
while IFS='|' read -r name body expected; do
  expect_eq "$name" "$(run_kit "$body")" "${expected//\//$'\n'}"
done <<'CASES'
every kind passing|ok a; check b true; expect_eq c x x; expect_like d abc "a*"; test_summary|ok   a/ok   b/ok   c/ok   d/4 passed, 0 failed/status=0
every kind failing, with details|fail a "found 1" "more"; check --detail why b false; expect_eq c x y; expect_like d abc "b*"; check e false; test_summary L|FAIL a/       found 1/       more/FAIL b/       why/FAIL c/       expected: y/       actual:   x/FAIL d/       expected like: b*/       actual:        abc/FAIL e/[L] 0 passed, 5 failed/status=1
a failure before passes still fails the test|check a false; ok b; ok c; test_summary|FAIL a/ok   b/ok   c/2 passed, 1 failed/status=1
the pattern of expect_like is a pattern, the text of expect_eq a text|expect_like a "x y" "x *"; expect_eq b "x*" "x*"; expect_eq c xy "x*"; test_summary|ok   a/ok   b/FAIL c/       expected: x*/       actual:   xy/2 passed, 1 failed/status=1
check passes the command its arguments as they are|check a test "a b" = "a b"; check b test "" = ""; test_summary|ok   a/ok   b/2 passed, 0 failed/status=0
CASES

# The flag command's log lines, as the BMC simulator writes them.
while IFS='|' read -r name words expected; do
  read -r -a args <<<"$words"
  expect_eq "flag_log: $name" "$(bash -c 'source "$1" && shift && flag_log "$@"' _ "$kit" "${args[@]}")" "$expected"
done <<'CASES'
the read, its request only|read|netfn=0x30 cmd=0xa9 req=17 00 00 00
the read answered with flag 01|read=01|netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 01
the clear, answered|cleared|netfn=0x30 cmd=0xa9 req=18 00 00 00 rsp=00 00 00
the clear, its request only|clear|netfn=0x30 cmd=0xa9 req=18 00 00 00
CASES
expect_eq "flag_log: request bytes and an answer as given" \
  "$(bash -c 'source "$1" && flag_log "19 02" cc' _ "$kit")" "netfn=0x30 cmd=0xa9 req=19 02 rsp=cc"
expect_eq "flag_logs: one line a word, each ended by |, as a log through tr '\n' '|'" \
  "$(bash -c 'source "$1" && flag_logs read=02 cleared read=00' _ "$kit")" \
  "$(printf '%s\n' "netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 02" "netfn=0x30 cmd=0xa9 req=18 00 00 00 rsp=00 00 00" \
    "netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 00" | tr '\n' '|')"

# A script that sources the kit answers --help with its header and runs nothing else.
script=$(mktemp "${TMPDIR:-/tmp}/quor-kit-help.XXXXXX")
trap 'rm -f "$script"' EXIT
printf '#!/usr/bin/env bash\n# What it does.\n#\n#   it.sh ARG\n#\n# Copyright (c) 2026, Quor Systems.\nsource "%s"\necho ran\n' \
  "$kit" >"$script"
expect_eq "--help: the header of the script that sources the kit, status 0, nothing run" \
  "$(bash "$script" --help 2>&1; echo "status=$?")" $'What it does.\n\n  it.sh ARG\n\nstatus=0'
expect_eq "without --help the script runs" "$(bash "$script" 2>&1)" ran

test_summary
