# shellcheck shell=bash
# Shared by the QEMU scenarios (sourced, not run). A scenario:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
#   tb_setup "$@"                     # IMAGE_DIR [PLUGIN]; a private work directory
#   tb_require_images QuorIpmiResetToDefaultsDxe.efi ...
#   tb_bmc_start; tb_bmc_request full # only scenarios with a BMC
#   tb_plan <<'PLAN'                  # the loader's plan for the next boots
#   load QuorIpmiResetToDefaultsDxe.efi
#   PLAN
#   tb_boot first --bmc               # one QEMU run; options go to scripts/run-qemu
#   expect_line "CONSUMER flag status=Success value=1"
#   tb_done                           # summary; exit status 1 after any failure
#
# The checks are the test kit's (Test/test-lib.sh: ok, fail, check, expect_eq, ...,
# and flag_log, the BMC command log's lines of the flag command) and the scenario
# checks below, on the logs of the last boot (expect_line, expect_match, ...;
# expect_bytes FILE TEXT COUNT and expect_bytes_order FILE WHAT TEXT... for byte
# strings with printf %b escapes, line feeds kept).
#
# After tb_boot: TB_RC (run-qemu's exit status), TB_MS (wall time of the run),
# TB_OUT (its log directory), TB_LOG (its debugcon.log) and TB_BMC_LOG (the BMC
# simulator's command-log lines written during the run). The work directory is removed
# when every check passed, kept (and named) otherwise; TB_KEEP=1 always keeps it.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

TB_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TB_NAME=$(basename "$0" .sh)
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$TB_TOP/Test/test-lib.sh"
TB_BMC_STATE=""
TB_BMC_RUNNING=0
TB_BMC_FROZEN=0

tb_die() {
  echo "FATAL [$TB_NAME] $*" >&2
  TEST_FAILED=$((TEST_FAILED + 1))
  exit 1
}

tb_cleanup() {
  [[ -z ${TB_WATCH_PID:-} ]] || tb_watch_stop
  [[ -z ${TB_CMDLINES_PID:-} ]] || tb_command_lines_stop
  if ((TB_BMC_RUNNING)); then
    ((TB_BMC_FROZEN == 0)) || tb_bmc_thaw
    "$TB_TOP/scripts/bmc-sim" stop "$TB_BMC_STATE" >/dev/null 2>&1 || true
  fi
  if [[ -n ${TB_WORK:-} && -d $TB_WORK ]]; then
    if ((TEST_FAILED == 0)) && [[ ${TB_KEEP:-0} != 1 ]]; then
      rm -rf "$TB_WORK"
    else
      echo "[$TB_NAME] logs kept in $TB_WORK"
    fi
  fi
}

# tb_setup IMAGE_DIR [PLUGIN]
tb_setup() {
  [[ $# -ge 1 ]] || tb_die "usage: $0 IMAGE_DIR [BMC_PLUGIN] [CASE]"
  TB_IMAGES=$(cd "$1" 2>/dev/null && pwd) || tb_die "image directory not found: $1 (run scripts/build DEBUG)"
  TB_PLUGIN=${2:-}
  TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-$TB_NAME.XXXXXX")
  trap tb_cleanup EXIT
  tb_require_images TestBedLoader.efi
}

tb_require_images() {
  local image
  for image in "$@"; do
    [[ -f $TB_IMAGES/$image ]] || tb_die "$image missing in $TB_IMAGES (run scripts/build DEBUG)"
  done
}

# --- BMC simulator ------------------------------------------------------------

# tb_bmc_start [bmc-sim start options, e.g. --veeprom-flag 0xCC]
tb_bmc_start() {
  [[ -n $TB_PLUGIN && -f $TB_PLUGIN ]] || tb_die "BMC plugin not found: '${TB_PLUGIN}' (build the host preset, target QuorBmcPlugin)"
  TB_BMC_STATE=$TB_WORK/bmc
  # Many simulators starting at once (parallel scenarios) can miss bmc-sim's start-up
  # deadline; one more try then.
  local try
  for try in 1 2; do
    if "$TB_TOP/scripts/bmc-sim" start "$TB_BMC_STATE" --plugin "$TB_PLUGIN" "$@" >>"$TB_WORK/bmc-start.log" 2>&1; then
      TB_BMC_RUNNING=1
      return
    fi
    echo "[$TB_NAME] bmc-sim start failed (try $try): $(tail -n 1 "$TB_WORK/bmc-start.log")"
  done
  tb_die "bmc-sim start failed: $(cat "$TB_WORK/bmc-start.log")"
}

tb_bmc_stop() {
  "$TB_TOP/scripts/bmc-sim" stop "$TB_BMC_STATE" >/dev/null || tb_die "bmc-sim stop failed"
  TB_BMC_RUNNING=0
}

# A BMC that takes requests and never answers: the simulator's process is stopped
# (its sockets still accept) until tb_bmc_thaw; cleanup thaws it too.
tb_bmc_freeze() {
  kill -STOP "$(cat "$TB_BMC_STATE/pid")" || tb_die "cannot stop the simulator"
  TB_BMC_FROZEN=1
}

tb_bmc_thaw() {
  kill -CONT "$(cat "$TB_BMC_STATE/pid")" 2>/dev/null || true
  TB_BMC_FROZEN=0
}

tb_bmc_request() {
  "$TB_TOP/scripts/bmc-request" "$TB_BMC_STATE" "$@" || tb_die "bmc-request $* failed"
}

tb_bmc_log_lines() {
  if [[ -f $TB_BMC_STATE/commands.log ]]; then wc -l <"$TB_BMC_STATE/commands.log"; else echo 0; fi
}

# --- the VM -------------------------------------------------------------------

# The plan for the following boots, from standard input.
tb_plan() {
  cat >"$TB_WORK/plan.txt"
}

# tb_run NAME RUNNER [options]: one QEMU run by RUNNER (scripts/run-qemu or
# scripts/run-flash), bounded by its time-out; sets TB_RC, TB_MS, TB_OUT, TB_LOG and
# TB_BMC_LOG (the simulator's command-log lines of the run, command fields only) and
# TB_BMC_LOG_FULL (the same lines whole, with their time stamp and channel).
# With TB_HALT_TEXT set, a machine that halts is stopped once it shows it: when that
# text is on the console (com1.log) and the console then stays unchanged for
# TB_HALT_QUIET_S seconds (default 5) while QEMU still runs, QEMU is ended and
# TB_HALTED is 1 (0 when the run ended otherwise).
tb_run() {
  local name=$1 runner=$2 before=0 start pid
  shift 2
  TB_OUT=$TB_WORK/$name
  TB_LOG=$TB_OUT/debugcon.log
  TB_BMC_LOG=$TB_OUT/bmc-commands.log
  TB_BMC_LOG_FULL=$TB_OUT/bmc-commands-full.log
  [[ -z $TB_BMC_STATE ]] || before=$(tb_bmc_log_lines)
  start=$(date +%s%N)
  TB_RC=0 TB_HALTED=0
  "$TB_TOP/scripts/$runner" --out "$TB_OUT" --timeout "${TB_BOOT_TIMEOUT:-90}" "$@" \
    >"$TB_WORK/$name.$runner.log" 2>&1 &
  pid=$!
  [[ -z ${TB_HALT_TEXT:-} ]] || tb_watch_halt "$pid" "$TB_OUT/com1.log"
  wait "$pid" || TB_RC=$?
  TB_MS=$((($(date +%s%N) - start) / 1000000))
  : >"$TB_BMC_LOG_FULL"
  if [[ -n $TB_BMC_STATE && -f $TB_BMC_STATE/commands.log ]]; then
    tail -n +"$((before + 1))" "$TB_BMC_STATE/commands.log" >"$TB_BMC_LOG_FULL"
  fi
  # The command fields only: the time stamp and channel at the end of each line go.
  sed -E 's/ time=[^ ]+ channel=[^ ]+$//' "$TB_BMC_LOG_FULL" >"$TB_BMC_LOG"
  echo "[$TB_NAME] boot '$name': $runner exit $TB_RC in ${TB_MS} ms"
}

# While the runner PID runs: once TB_HALT_TEXT is in CONSOLE and CONSOLE has not
# changed for TB_HALT_QUIET_S seconds, ends the runner's QEMU (the runner then ends
# too) and sets TB_HALTED=1.
tb_watch_halt() { # pid console
  local pid=$1 console=$2 quiet=${TB_HALT_QUIET_S:-5} size=-1 now still=0 qemu
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    grep -aqF -- "$TB_HALT_TEXT" "$console" 2>/dev/null || continue
    now=$(stat -c %s "$console")
    if [[ $now != "$size" ]]; then
      size=$now still=$SECONDS
    elif ((SECONDS - still >= quiet)); then
      qemu=$(pgrep -f "^qemu-system-x86_64 .*$TB_OUT/" || true)
      [[ -n $qemu ]] || continue
      # shellcheck disable=SC2034  # read by the scenario after tb_run
      TB_HALTED=1
      kill -TERM $qemu 2>/dev/null || true
      return
    fi
  done
}

# tb_boot NAME [run-qemu options]: one run of Debian's OVMF with the test-bed loader.
tb_boot() {
  local name=$1
  shift
  tb_run "$name" run-qemu --images "$TB_IMAGES" --plan "$TB_WORK/plan.txt" "$@"
}

# --- checks -------------------------------------------------------------------

# What the VM printed, for a failure message.
tb_show_log() {
  local file=${1:-$TB_LOG}
  if [[ -s $file ]]; then
    echo "--- $file:"
    sed 's/^/       | /' "$file" | tail -n 40
  else
    echo "--- $file is empty or missing; QEMU said: $(tail -n 5 "$TB_OUT/qemu.log" 2>/dev/null)"
  fi
}

expect_rc() { # expected
  if [[ $TB_RC == "$1" ]]; then
    ok "run-qemu exit status $1"
  else
    fail "run-qemu exit status $1" "actual: $TB_RC (124: time-out)" "$(tail -n 3 "$TB_WORK"/*.run-qemu.log)"
  fi
}

# An exact line in the debugcon log (or FILE), COUNT times (default: at least once).
expect_line() { # text [count] [file]
  local text=$1 want=${2:-} file=${3:-$TB_LOG} have
  have=$(grep -cFx -- "$text" "$file" 2>/dev/null) || true
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    ok "'$text' ${want:+x$want }in ${file##*/}"
  else
    fail "'$text' ${want:+x$want }in ${file##*/}" "found $have time(s)" "$(tb_show_log "$file")"
  fi
}

# A line matching an extended regular expression, COUNT times (default: at least once).
expect_match() { # regex [count] [file]
  local regex=$1 want=${2:-} file=${3:-$TB_LOG} have
  have=$(grep -cE -- "$regex" "$file" 2>/dev/null) || true
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    ok "/$regex/ ${want:+x$want }in ${file##*/}"
  else
    fail "/$regex/ ${want:+x$want }in ${file##*/}" "found $have time(s)" "$(tb_show_log "$file")"
  fi
}

# The lines matching the texts (grep -F with GREP_FLAGS) appear in this order in
# FILE, not necessarily next to each other.
tb_expect_order_in() { # file grep-flags what text...
  local file=$1 flags=$2 what=$3 line=0 text found
  shift 3
  for text in "$@"; do
    found=$(grep "$flags" -- "$text" "$file" | awk -F: -v after="$line" '$1 > after { print $1; exit }')
    if [[ -z $found ]]; then
      fail "$what: $*" "'$text' missing after line $line" "$(tb_show_log "$file")"
      return
    fi
    line=$found
  done
  ok "$what: $*"
}

# Whole debugcon lines in this order.
expect_order() { # text...
  tb_expect_order_in "$TB_LOG" -nFx "lines in order" "$@"
}

# The number after KEY= on the first debugcon line that starts with PREFIX.
tb_field() { # prefix key
  grep -F -- "$1" "$TB_LOG" | head -n 1 | grep -oE "(^| )$2=[0-9]+" | head -n 1 | sed 's/.*=//'
}

expect_le() { # what value bound unit
  if [[ $2 =~ ^[0-9]+$ ]] && (($2 <= $3)); then
    ok "$1: $2 $4 (bound $3 $4)"
  else
    fail "$1 within $3 $4" "measured: '${2}'" "$(tb_show_log)"
  fi
}

tb_done() {
  test_summary "$TB_NAME"
}

# --- platform options, byte-exact output, timing ----------------------------

# Boots the driver built with the platform's BMC options (IMAGE_DIR/bmc-options)
# from now on: a private image directory with every image of IMAGE_DIR and that
# driver in place of the default one.
tb_use_bmc_options_image() {
  local driver=QuorIpmiResetToDefaultsDxe.efi dir=$TB_WORK/images-bmc-options
  [[ -f $TB_IMAGES/bmc-options/$driver ]] || tb_die "bmc-options/$driver missing in $TB_IMAGES (run scripts/build DEBUG)"
  mkdir -p "$dir"
  cp "$TB_IMAGES"/*.efi "$dir/"
  cp "$TB_IMAGES/bmc-options/$driver" "$dir/$driver"
  ! cmp -s "$TB_IMAGES/$driver" "$dir/$driver" || tb_die "the bmc-options driver is the default image"
  TB_IMAGES=$dir
}

# One byte of the simulator's VEEPROM file as two lower-case hex digits.
tb_veeprom_byte() { # offset
  od -An -v -tx1 -j "$(($1))" -N 1 "$TB_BMC_STATE/veeprom.bin" | tr -d ' \n'
}

# How often the exact byte string TEXT (printf %b escapes, e.g. \r\n) occurs in FILE.
tb_count_bytes() { # file text
  local needle
  printf -v needle '%b' "$2"
  NEEDLE=$needle perl -0777 -ne 'my $n = () = /\Q$ENV{NEEDLE}\E/g; print $n' "$1" 2>/dev/null || echo 0
}

expect_bytes() { # file text count
  local have
  have=$(tb_count_bytes "$1" "$2")
  if [[ $have == "$3" ]]; then
    ok "bytes '$2' x$3 in ${1##*/}"
  else
    fail "bytes '$2' x$3 in ${1##*/}" "found $have time(s)" "$(tb_show_log "$1")"
  fi
}

# The byte strings TEXT (printf %b escapes; a trailing line feed is part of the text)
# occur in FILE in this order, each after the end of the one before.
expect_bytes_order() { # file what text...
  local file=$1 what=$2 texts=() text bytes
  shift 2
  # printf -v keeps a text's trailing line feed, which a command substitution drops.
  for text in "$@"; do
    printf -v bytes '%b' "$text"
    texts+=("$bytes")
  done
  if perl -0777 -e '
      local $/; open my $f, "<", shift @ARGV or exit 2; my $log = <$f>; my $at = 0;
      for my $t (@ARGV) { my $i = index($log, $t, $at); exit 1 if $i < 0; $at = $i + length $t }' \
      "$file" "${texts[@]}"; then
    ok "$what: $*"
  else
    fail "$what: $*" "not in this order in $file"
  fi
}

expect_ge() { # what value bound unit
  if [[ $2 =~ ^[0-9]+$ ]] && (($2 >= $3)); then
    ok "$1: $2 $4 (at least $3 $4)"
  else
    fail "$1 at least $3 $4" "measured: '${2}'"
  fi
}

# Host wall-clock times of events in a boot. tb_watch_start LABEL FILE TEXT ...
# polls every 50 ms and notes, for each LABEL, the time in ms at which TEXT first
# appears in FILE (which may not exist yet); it ends when all were seen, on
# tb_watch_stop, or after 300 s. tb_watch_ms LABEL prints the noted time.
tb_watch_start() {
  local -a events=("$@")
  : >"$TB_WORK/watch.log"
  (
    local deadline=$((SECONDS + 300)) index pending
    local -a seen=()
    while ((SECONDS < deadline)); do
      pending=0
      for ((index = 0; index < ${#events[@]}; index += 3)); do
        [[ -z ${seen[index]:-} ]] || continue
        if grep -qaF -- "${events[index + 2]}" "${events[index + 1]}" 2>/dev/null; then
          seen[index]=1
          echo "${events[index]} $(($(date +%s%N) / 1000000))" >>"$TB_WORK/watch.log"
        else
          pending=1
        fi
      done
      ((pending)) || exit 0
      sleep 0.05
    done
  ) &
  TB_WATCH_PID=$!
}

tb_watch_stop() {
  kill "$TB_WATCH_PID" 2>/dev/null || true
  wait "$TB_WATCH_PID" 2>/dev/null || true
  TB_WATCH_PID=""
}

tb_watch_ms() { # label
  awk -v label="$1" '$1 == label { print $2; exit }' "$TB_WORK/watch.log"
}

# --- what every local user sees ---------------------------------------------------

# tb_command_lines_start FILE: the command lines of this test's processes, five times
# a second, appended to FILE until tb_command_lines_stop (or the clean-up). Its
# processes: the test's own and every one that names its work directory (a BMC, a
# Redfish service, a host, which outlive the command that started them), with all
# their descendants; other tests on the machine are not looked at.
tb_command_lines_start() { # file
  local root=$$
  while :; do
    ps -eo pid=,ppid=,args= | awk -v root="$root" -v work="$TB_WORK" '
      { pid[NR] = $1; parent[NR] = $2; line = $0; sub(/^ *[0-9]+ +[0-9]+ /, "", line); args[NR] = line
        if ($1 == root || index(line, work)) ours[$1] = 1 }
      END { do { grown = 0
                 for (i = 1; i <= NR; i++) if (!(pid[i] in ours) && (parent[i] in ours)) { ours[pid[i]] = 1; grown = 1 }
               } while (grown)
            for (i = 1; i <= NR; i++) if (pid[i] in ours) print args[i] }' >>"$1"
    sleep 0.2
  done &
  TB_CMDLINES_PID=$!
}

tb_command_lines_stop() {
  kill "$TB_CMDLINES_PID" 2>/dev/null
  wait "$TB_CMDLINES_PID" 2>/dev/null
  TB_CMDLINES_PID=""
}

# The sampled command lines carry neither PASSWORD (one of the test's own) nor a
# Redfish session token (redfishtool's -t, an X-Auth-Token header).
tb_expect_no_secrets() { # label file password
  expect_eq "$1: no command line carries the password" "$(grep -cF -- "$3" "$2")" 0
  expect_eq "$1: no command line carries a session token" \
    "$(grep -cE -- 'redfishtool .*( -t ?[^ ]| --token)|X-Auth-Token' "$2")" 0
}
