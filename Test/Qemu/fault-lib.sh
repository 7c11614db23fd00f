# shellcheck shell=bash
# Shared by the fault scenarios (sourced after qemu-lib.sh and reset-lib.sh): faults
# placed at chosen points of a boot, and the checks every fault scenario makes.
#
#   fault_setup IMAGE_DIR PLUGIN       tb_setup, and the cleanup of what is started here
#   fault_relay_start [--on WHEN HEX ACTION]...
#       Tools/FaultRelay between QEMU and the simulator; boot with --bmc "$FAULT_RELAY"
#   fault_relay_wait TEXT              until the relay log has TEXT (at most 30 s)
#   fault_bmc_kill                     SIGKILL to the simulator (a BMC that dies)
#   fault_when FILE TEXT COMMAND...    runs COMMAND once TEXT appears in FILE (which
#                                      may not exist yet), in the background, for at
#                                      most 120 s
#   fault_qemu_kill BOOTNAME           SIGKILL to the QEMU of that boot (a power cut)
#   fault_boot_halting NAME TEXT [run-qemu options]
#                                      a boot whose machine halts after its console
#                                      shows TEXT: stopped there (TB_HALT_TEXT), then
#                                      checked halted with TEXT on the console once
#   fault_expect_no_loop               the run ended by itself, no boot beyond the limit
#   fault_expect_flag TEXT             the operator's view of the BMC flag
#   fault_expect_console_error TEXT    the driver's "ERROR: ..." console line
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# The settings after the defaults were applied, and the flag command's read and clear
# requests as the simulator logs them.
# shellcheck disable=SC2034  # used by the scenarios that source this file
readonly DEFAULTS=("5 size=2" en-US QUOR "1 size=1" "<absent>" "$RS_REQUESTER")

FAULT_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FAULT_RELAY_PID=""
FAULT_WATCHERS=()

fault_cleanup() {
  local pid
  for pid in "${FAULT_WATCHERS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  [[ -z $FAULT_RELAY_PID ]] || kill "$FAULT_RELAY_PID" 2>/dev/null || true
  # A simulator the relay left stopped must be able to take its stop signal.
  if [[ -n $TB_BMC_STATE && -f $TB_BMC_STATE/pid ]]; then
    kill -CONT "$(cat "$TB_BMC_STATE/pid")" 2>/dev/null || true
  fi
  # A killed simulator leaves its Redfish service behind; its stop ends that too.
  if [[ -n $TB_BMC_STATE && -d $TB_BMC_STATE ]] && ((TB_BMC_RUNNING == 0)); then
    "$TB_TOP/scripts/bmc-sim" stop "$TB_BMC_STATE" >/dev/null 2>&1 || true
  fi
  tb_cleanup
}

fault_setup() {
  tb_setup "$@"
  trap fault_cleanup EXIT
}

fault_relay_start() {
  FAULT_RELAY=$TB_WORK/relay
  mkdir -p "$FAULT_RELAY"
  python3 "$FAULT_TOP/Tools/FaultRelay/fault-relay.py" --bmc "$TB_BMC_STATE" --port-file "$FAULT_RELAY/vm.port" \
    --log "$TB_WORK/relay.log" --lifetime 280 "$@" >>"$TB_WORK/relay.out" 2>&1 &
  FAULT_RELAY_PID=$!
  local _
  for _ in {1..100}; do
    [[ -s $FAULT_RELAY/vm.port ]] && return
    sleep 0.05
  done
  tb_die "fault relay did not start: $(cat "$TB_WORK/relay.out")"
}

fault_relay_wait() { # text
  local _
  for _ in {1..300}; do
    grep -qF -- "$1" "$TB_WORK/relay.log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "relay log shows '$1'" "$(cat "$TB_WORK/relay.log" 2>/dev/null)"
  return 1
}

fault_bmc_kill() {
  local pid
  pid=$(cat "$TB_BMC_STATE/pid") || tb_die "no simulator pid"
  kill -KILL "$pid" || tb_die "cannot kill the simulator"
  TB_BMC_RUNNING=0
}

fault_when() { # file text command...
  local file=$1 text=$2
  shift 2
  (
    for _ in {1..2400}; do
      if grep -qaF -- "$text" "$file" 2>/dev/null; then
        "$@"
        exit 0
      fi
      sleep 0.05
    done
  ) &
  FAULT_WATCHERS+=($!)
}

fault_qemu_kill() { # boot name
  local pidfile=$TB_WORK/$1/qemu.pid
  [[ -s $pidfile ]] && kill -KILL "$(cat "$pidfile")"
  echo "$(date +%s%N) power cut" >>"$TB_WORK/faults.log"
}

# One more power-on of the same machine (its variable store), with room in the plan
# for the boot that carries out a pending request.
fault_power_on_again() { # boot-name vars-file
  sed -i 's/^boot-limit .*/boot-limit 3/' "$TB_WORK/plan.txt"
  tb_boot "$1" --bmc "$TB_BMC_STATE" --vars "$2"
}

fault_boot_halting() { # boot-name text run-qemu-options...
  local name=$1 text=$2
  shift 2
  # The time-out only bounds a machine that never shows TEXT; one that does is
  # stopped once its console has stayed still after it.
  TB_HALT_TEXT=$text TB_BOOT_TIMEOUT=180 tb_boot "$name" "$@"
  expect_eq "the machine halts: still running, its console still, after '$text'" "$TB_HALTED" 1
  expect_console "$text" 1
}

fault_expect_no_loop() { # boot limit of the run
  expect_match "^TESTBED boot=$(($1 + 1))$" 0
  if [[ $TB_RC != 124 ]]; then
    ok "no hang: the run ended by itself in ${TB_MS} ms"
  else
    fail "no hang" "run-qemu timed out"
  fi
}

fault_expect_flag() { # operator's text
  expect_eq "operator: $1" "$("$FAULT_TOP/scripts/bmc-request" "$TB_BMC_STATE" status 2>&1)" "BMC reset-to-defaults flag: $1"
}

fault_expect_console_error() { # text after "ERROR: "
  expect_console "ERROR: $1" 1
}
