# shellcheck shell=bash
# The test kit of the shell tests, image checks and QEMU scenarios (sourced, not run):
# one line a check, "ok   NAME" or "FAIL NAME" with what was found indented below it,
# and a summary line last.
#
#   ok NAME                              a check that passed
#   fail NAME [DETAIL...]                a check that failed; each DETAIL on a line of its own
#   check [--detail TEXT] NAME COMMAND...
#                                        passes when COMMAND succeeds; TEXT says what was
#                                        found when it does not
#   expect_eq NAME ACTUAL EXPECTED       the two texts are the same
#   expect_like NAME ACTUAL GLOB         ACTUAL matches the shell pattern GLOB
#   test_summary [LABEL]                 "N passed, N failed" (after "[LABEL] "); the exit
#                                        status of the test: 1 after any failure
#   terminal_job COMMAND... &            COMMAND as a terminal runs a job: in a process group
#                                        of its own (its id $!), SIGINT at its default, so
#                                        that kill -INT -- -$! is a Ctrl-C
#
# The BMC simulator's command log spells one command a line, its command fields
# "netfn=0x30 cmd=0xa9 req=BYTES rsp=BYTES" before its time and channel. The flag
# command's lines are spelled here only:
#
#   flag_log read|clear|BYTES [RSP]      the flag command's fields: the read (0x17) or
#                                        clear (0x18) sub-command or the request BYTES
#                                        ("19 02 00 00"), and the answer RSP if given
#   flag_log read=VV                     the read answered with the flag VV (two hex digits)
#   flag_log cleared                     the clear, answered
#   flag_logs WORD...                    several lines of the single-word forms, each
#                                        ended by "|" (as tr '\n' '|' gives a log)
#
# TEST_PASSED and TEST_FAILED count the checks so far. A script that sources this kit
# answers --help (its first argument) with its header, and another option there with
# exit status 2 and its synopsis.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

TEST_PASSED=0
TEST_FAILED=0

ok() { # name
  TEST_PASSED=$((TEST_PASSED + 1))
  echo "ok   $1"
}

fail() { # name [detail...]
  TEST_FAILED=$((TEST_FAILED + 1))
  echo "FAIL $1"
  shift
  (($# == 0)) || printf '       %s\n' "$@"
}

check() { # [--detail text] name command...
  local detail=()
  if [[ $1 == --detail ]]; then
    detail=("$2")
    shift 2
  fi
  local name=$1
  shift
  if "$@"; then ok "$name"; else fail "$name" "${detail[@]}"; fi
}

expect_eq() { # name actual expected
  if [[ $2 == "$3" ]]; then ok "$1"; else fail "$1" "expected: $3" "actual:   $2"; fi
}

expect_like() { # name actual glob
  # shellcheck disable=SC2053  # the pattern is matched as a pattern
  if [[ $2 == $3 ]]; then ok "$1"; else fail "$1" "expected like: $3" "actual:        $2"; fi
}

# shellcheck disable=SC2120  # the label is optional
test_summary() { # [label]
  echo "${1:+[$1] }$TEST_PASSED passed, $TEST_FAILED failed"
  ((TEST_FAILED == 0))
}

flag_log() { # read|clear|bytes [rsp] | read=VV | cleared
  local request
  case $1 in
    read=*) flag_log read "00 00 ${1#read=}"; return ;;
    cleared) flag_log clear "00 00 00"; return ;;
    read) request="17 00 00 00" ;;
    clear) request="18 00 00 00" ;;
    *) request=$1 ;;
  esac
  echo "netfn=0x30 cmd=0xa9 req=$request${2:+ rsp=$2}"
}

flag_logs() { # word...
  local word
  for word in "$@"; do printf '%s|' "$(flag_log "$word")"; done
}

# A script's background job ignores SIGINT; a terminal's foreground job does not.
terminal_job() { # command...
  exec /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setpgid(0, 0)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

# The command-line manner of the project's scripts (scripts/cli.sh): --help as a
# script's first argument prints its header (the comment lines after the first, up to
# the copyright) on stdout and nothing else; another option there (the scripts take
# paths first) is a usage error: exit status 2 with the synopsis.
# shellcheck source=../scripts/cli.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/cli.sh"
case ${1:-} in
  -h | --help) quor_help; exit 0 ;;
  -*) quor_usage_error "unknown option: $1" ;;
esac
