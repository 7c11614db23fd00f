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
# After tb_boot: TB_RC (run-qemu's exit status), TB_MS (wall time of the run),
# TB_OUT (its log directory), TB_LOG (its debugcon.log) and TB_BMC_LOG (the BMC
# simulator's command-log lines written during the run). The work directory is removed
# when every check passed, kept (and named) otherwise; TB_KEEP=1 always keeps it.

TB_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TB_NAME=$(basename "$0" .sh)
TB_PASSED=0
TB_FAILED=0
TB_BMC_STATE=""
TB_BMC_RUNNING=0
TB_BMC_FROZEN=0

tb_die() {
  echo "FATAL [$TB_NAME] $*" >&2
  TB_FAILED=$((TB_FAILED + 1))
  exit 1
}

tb_cleanup() {
  if ((TB_BMC_RUNNING)); then
    ((TB_BMC_FROZEN == 0)) || tb_bmc_thaw
    "$TB_TOP/scripts/bmc-sim" stop "$TB_BMC_STATE" >/dev/null 2>&1 || true
  fi
  if [[ -n ${TB_WORK:-} && -d $TB_WORK ]]; then
    if ((TB_FAILED == 0)) && [[ ${TB_KEEP:-0} != 1 ]]; then
      rm -rf "$TB_WORK"
    else
      echo "[$TB_NAME] logs kept in $TB_WORK"
    fi
  fi
}

# tb_setup IMAGE_DIR [PLUGIN]
tb_setup() {
  [[ $# -ge 1 ]] || tb_die "usage: $0 IMAGE_DIR [BMC_PLUGIN] [CASE]"
  TB_IMAGES=$(cd "$1" 2>/dev/null && pwd) || tb_die "image directory not found: $1 (build the uefi-debug preset)"
  TB_PLUGIN=${2:-}
  TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-$TB_NAME.XXXXXX")
  trap tb_cleanup EXIT
  tb_require_images TestBedLoader.efi
}

tb_require_images() {
  local image
  for image in "$@"; do
    [[ -f $TB_IMAGES/$image ]] || tb_die "$image missing in $TB_IMAGES (build the uefi-debug preset)"
  done
}

# --- BMC simulator ------------------------------------------------------------

tb_bmc_start() {
  [[ -n $TB_PLUGIN && -f $TB_PLUGIN ]] || tb_die "BMC plugin not found: '${TB_PLUGIN}' (build the host preset, target QuorBmcPlugin)"
  TB_BMC_STATE=$TB_WORK/bmc
  # Many simulators starting at once (parallel scenarios) can miss bmc-sim's start-up
  # deadline; one more try then.
  local try
  for try in 1 2; do
    if "$TB_TOP/scripts/bmc-sim" start "$TB_BMC_STATE" --plugin "$TB_PLUGIN" >>"$TB_WORK/bmc-start.log" 2>&1; then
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

# tb_boot NAME [run-qemu options]: one QEMU run, bounded by run-qemu's time-out.
tb_boot() {
  local name=$1 before=0 start
  shift
  TB_OUT=$TB_WORK/$name
  TB_LOG=$TB_OUT/debugcon.log
  TB_BMC_LOG=$TB_OUT/bmc-commands.log
  [[ -z $TB_BMC_STATE ]] || before=$(tb_bmc_log_lines)
  start=$(date +%s%N)
  TB_RC=0
  "$TB_TOP/scripts/run-qemu" --images "$TB_IMAGES" --plan "$TB_WORK/plan.txt" --out "$TB_OUT" \
    --timeout "${TB_BOOT_TIMEOUT:-90}" "$@" >"$TB_WORK/$name.run-qemu.log" 2>&1 || TB_RC=$?
  TB_MS=$((($(date +%s%N) - start) / 1000000))
  : >"$TB_BMC_LOG"
  if [[ -n $TB_BMC_STATE && -f $TB_BMC_STATE/commands.log ]]; then
    tail -n +"$((before + 1))" "$TB_BMC_STATE/commands.log" >"$TB_BMC_LOG"
  fi
  echo "[$TB_NAME] boot '$name': run-qemu exit $TB_RC in ${TB_MS} ms"
}

# --- checks -------------------------------------------------------------------

tb_ok() {
  TB_PASSED=$((TB_PASSED + 1))
  echo "ok   $1"
}

tb_fail() {
  TB_FAILED=$((TB_FAILED + 1))
  echo "FAIL $1"
  shift
  printf '       %s\n' "$@"
}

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
    tb_ok "run-qemu exit status $1"
  else
    tb_fail "run-qemu exit status $1" "actual: $TB_RC (124: time-out)" "$(tail -n 3 "$TB_WORK"/*.run-qemu.log)"
  fi
}

# An exact line in the debugcon log (or FILE), COUNT times (default: at least once).
expect_line() { # text [count] [file]
  local text=$1 want=${2:-} file=${3:-$TB_LOG} have
  have=$(grep -cFx -- "$text" "$file" 2>/dev/null) || true
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    tb_ok "'$text' ${want:+x$want }in ${file##*/}"
  else
    tb_fail "'$text' ${want:+x$want }in ${file##*/}" "found $have time(s)" "$(tb_show_log "$file")"
  fi
}

# A line matching an extended regular expression, COUNT times (default: at least once).
expect_match() { # regex [count] [file]
  local regex=$1 want=${2:-} file=${3:-$TB_LOG} have
  have=$(grep -cE -- "$regex" "$file" 2>/dev/null) || true
  if [[ -z $want && $have -ge 1 ]] || [[ -n $want && $have == "$want" ]]; then
    tb_ok "/$regex/ ${want:+x$want }in ${file##*/}"
  else
    tb_fail "/$regex/ ${want:+x$want }in ${file##*/}" "found $have time(s)" "$(tb_show_log "$file")"
  fi
}

# The lines appear in this order (not necessarily next to each other).
expect_order() { # text...
  local file=$TB_LOG line=0 text found
  for text in "$@"; do
    found=$(grep -nFx -- "$text" "$file" | awk -F: -v after="$line" '$1 > after { print $1; exit }')
    if [[ -z $found ]]; then
      tb_fail "lines in order: $*" "'$text' missing after line $line" "$(tb_show_log "$file")"
      return
    fi
    line=$found
  done
  tb_ok "lines in order: $*"
}

# The number after KEY= on the first debugcon line that starts with PREFIX.
tb_field() { # prefix key
  grep -F -- "$1" "$TB_LOG" | head -n 1 | grep -oE "(^| )$2=[0-9]+" | head -n 1 | sed 's/.*=//'
}

expect_le() { # what value bound unit
  if [[ $2 =~ ^[0-9]+$ ]] && (($2 <= $3)); then
    tb_ok "$1: $2 $4 (bound $3 $4)"
  else
    tb_fail "$1 within $3 $4" "measured: '${2}'" "$(tb_show_log)"
  fi
}

expect_eq() { # what actual expected
  if [[ $2 == "$3" ]]; then
    tb_ok "$1"
  else
    tb_fail "$1" "expected: $3" "actual:   $2"
  fi
}

tb_done() {
  echo "[$TB_NAME] $TB_PASSED passed, $TB_FAILED failed"
  ((TB_FAILED == 0))
}
