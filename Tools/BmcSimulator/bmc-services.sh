# shellcheck shell=bash
# The processes of a simulated BMC: ipmi_sim with the plugin, the Redfish service
# and the host its chassis control powers; how each is told apart from any other
# process, started and stopped (sourced, not run; after bmc-common.sh and
# bmc-state.sh). Needs BMC_TOOL_DIR set to this folder.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

BMC_TOP=$(cd "$BMC_TOOL_DIR/../.." && pwd)
# The BMC's Redfish service, as it is started and recognised.
BMC_REDFISH_SERVICE=$BMC_TOOL_DIR/redfish-service.py

# Seconds the BMC gives a powered host between its ACPI power-button request and
# SIGTERM, and between SIGTERM and SIGKILL. The test bed's firmware has no OS that
# would act on the button, so the first is short.
readonly BMC_HOST_POWEROFF_WAIT=3 BMC_HOST_KILL_WAIT=10
# run-flash bounds every run; a powered host runs until the BMC powers it off.
readonly BMC_HOST_RUN_LIMIT=604800

# --- which process is which ----------------------------------------------------

# The command line of PID, its words joined by blanks; fails for no such process.
bmc_cmdline() { # pid
  [[ $1 =~ ^[0-9]+$ ]] || return 1
  { tr '\0' ' ' <"/proc/$1/cmdline"; } 2>/dev/null
}

# True while PID is an ipmi_sim serving this state directory.
bmc_is_our_sim() { # pid statedir
  local cmdline
  cmdline=$(bmc_cmdline "$1") || return 1
  [[ $cmdline == *ipmi_sim*" -s $2 "* ]]
}

# True while PID is the Redfish service of this state directory.
bmc_is_our_redfish() { # pid statedir
  local cmdline
  cmdline=$(bmc_cmdline "$1") || return 1
  [[ $cmdline == *"$BMC_REDFISH_SERVICE --statedir $2 "* ]]
}

# True while PID is the host power-on command of this state directory (run-flash).
bmc_is_our_host() { # pid statedir
  local cmdline
  cmdline=$(bmc_cmdline "$1") || return 1
  [[ $cmdline == *run-flash" --out $2/host "* ]]
}

# The host's QEMU, if one runs on this state directory's variable store.
bmc_host_qemu() { # statedir
  pgrep -f "^qemu-system-x86_64 .*file=$1/host/vars.fd" || true
}

# True while the process exists and is not a zombie (a child that has not exec'd
# ipmi_sim yet counts as alive).
bmc_is_alive() { # pid
  local state
  state=$({ awk '{ print $3 }' "/proc/$1/stat"; } 2>/dev/null) || return 1
  [[ -n $state && $state != Z && $state != X ]]
}

# Ends PID while CHECK (a command given PID and the state directory) says it is
# that directory's: SIGTERM, up to five seconds, then SIGKILL.
bmc_end_process() { # pid statedir check
  local pid=$1 statedir=$2 check=$3 _
  "$check" "$pid" "$statedir" || return 1
  kill "$pid" 2>/dev/null || true
  for _ in {1..50}; do
    "$check" "$pid" "$statedir" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  sleep 0.2
}

# --- ipmi_sim --------------------------------------------------------------------

# A loopback port nothing listens on, for the given ss protocol flag (-t or -u).
bmc_free_port() {
  local proto=$1 port _
  for _ in {1..100}; do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    [[ -z $(ss -Hln "$proto" "sport = :$port") ]] && { echo "$port"; return; }
  done
  bmc_die "no free $proto port found"
}

bmc_lan_answers() { # statedir
  bmc_ipmitool "$1" -R 1 -N 1 mc info >/dev/null 2>&1
}

# ipmi_sim on free loopback ports, its lan.conf written for them; returns once its
# LAN channel answers. A port taken between the check and ipmi_sim's bind makes it
# exit: then new ports, three times. Sets BMC_SIM_PID. The settings of lan.conf
# other than the ports come as the template's KEY=VALUE pairs.
bmc_start_sim() { # statedir KEY=VALUE...
  local statedir=$1 _ lanport vmport pid deadline logstart output
  shift
  for _ in 1 2 3; do
    lanport=$(bmc_free_port -u)
    vmport=$(bmc_free_port -t)
    [[ $vmport != "$lanport" ]] || continue
    bmc_fill_template "$BMC_TOOL_DIR/lan.conf.in" "$statedir/lan.conf" LAN_PORT="$lanport" VM_PORT="$vmport" "$@"
    echo "$lanport" | bmc_new_file "$statedir/lan.port"
    echo "$vmport" | bmc_new_file "$statedir/vm.port"
    logstart=$(stat -c %s "$statedir/ipmi_sim.log" 2>/dev/null || echo 0)
    # SIGPIPE ignored: ipmi_sim leaves it at its default, so a VM-port client that
    # goes away before ipmi_sim has written to it (QEMU killed, a probe that
    # connects and closes) would end the simulator; ignored, the write fails and
    # ipmi_sim drops that connection.
    (cd "$statedir" && trap '' PIPE && exec ipmi_sim -c lan.conf -f emu.cmd -s "$statedir" -n \
      </dev/null >>ipmi_sim.log 2>&1 7>&- 9>&-) &
    pid=$!
    # shellcheck disable=SC2034  # the caller's
    BMC_SIM_PID=$pid
    echo "$pid" | bmc_new_file "$statedir/pid"
    deadline=$((SECONDS + 10))
    while bmc_is_alive "$pid" && ((SECONDS < deadline)); do
      if bmc_is_our_sim "$pid" "$statedir" && bmc_lan_answers "$statedir"; then
        return 0
      fi
      sleep 0.2
    done
    if bmc_is_alive "$pid"; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      rm -f "$statedir/pid"
      bmc_die "ipmi_sim does not answer on LAN port $lanport; see $statedir/ipmi_sim.log"
    fi
    wait "$pid" 2>/dev/null || true
    rm -f "$statedir/pid"
    output=$(tail -c +$((logstart + 1)) "$statedir/ipmi_sim.log")
    if [[ $output != *"Address already in use"* ]]; then
      printf '%s\n' "$output" >&2
      bmc_die "ipmi_sim exited; see $statedir/ipmi_sim.log"
    fi
  done
  bmc_die "ipmi_sim found no free ports; see $statedir/ipmi_sim.log"
}

# Ends the state directory's ipmi_sim; its PID and port files go. Prints what it did.
bmc_stop_sim() { # statedir
  local statedir=$1 pid
  if ! pid=$(cat "$statedir/pid" 2>/dev/null); then
    echo "BMC simulator not running in $statedir"
  elif bmc_end_process "$pid" "$statedir" bmc_is_our_sim; then
    echo "BMC simulator stopped (pid $pid)"
  else
    echo "BMC simulator not running in $statedir (stale pid $pid)"
  fi
  rm -f "$statedir/pid" "$statedir/lan.port" "$statedir/vm.port"
}

# The plugin built on its own (this folder's CMake project) when the host tree has
# none; prints its path. One build at a time: a lock in the build folder.
bmc_build_plugin() {
  local dir=$BMC_TOP/build/bmc-sim tool
  for tool in cmake ninja g++; do
    command -v "$tool" >/dev/null ||
      bmc_die "the simulator plugin is not built and $tool is missing: run scripts/install-deps"
  done
  [[ -f /usr/include/OpenIPMI/mcserv.h ]] ||
    bmc_die "the simulator plugin is not built and libopenipmi-dev is missing: run scripts/install-deps"
  mkdir -p "$dir"
  [[ -f $dir/libQuorBmcPlugin.so ]] || echo "bmc-sim: building the simulator plugin in $dir" >&2
  if ! (
    flock 8
    { [[ -f $dir/build.ninja ]] || cmake -S "$BMC_TOOL_DIR" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release; } &&
      cmake --build "$dir"
  ) 8>"$dir/.lock" >"$dir/build.log" 2>&1; then
    tail -n 20 "$dir/build.log" >&2
    bmc_die "the simulator plugin did not build (log: $dir/build.log)"
  fi
  echo "$dir/libQuorBmcPlugin.so"
}

# --- the Redfish service -----------------------------------------------------------

# A self-signed certificate for 127.0.0.1 made now, then the service, which picks a
# free loopback port and writes it to redfish.port. The login reaches it through its
# environment only.
bmc_start_redfish() { # statedir
  local statedir=$1 pid deadline
  /usr/bin/python3 -c 'import flask' 2>/dev/null ||
    bmc_die "the Redfish service needs python3-flask for /usr/bin/python3 (scripts/install-deps)"
  rm -f "$statedir/redfish.port" "$statedir/redfish.pid" "$statedir/redfish-key.pem" "$statedir/redfish-cert.pem"
  # A server's leaf certificate: no CA, for TLS server use, for 127.0.0.1.
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -addext "basicConstraints=critical,CA:FALSE" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=serverAuth" \
    -keyout "$statedir/redfish-key.pem" -out "$statedir/redfish-cert.pem" >>"$statedir/redfish.log" 2>&1 ||
    bmc_die "cannot make the Redfish certificate; see $statedir/redfish.log"
  (
    export QUOR_BMC_USER QUOR_BMC_PASSWORD
    exec /usr/bin/python3 "$BMC_REDFISH_SERVICE" --statedir "$statedir" \
      --cert "$statedir/redfish-cert.pem" --key "$statedir/redfish-key.pem" </dev/null >>"$statedir/redfish.log" 2>&1 7>&- 9>&-
  ) &
  pid=$!
  echo "$pid" | bmc_new_file "$statedir/redfish.pid"
  deadline=$((SECONDS + 10))
  while bmc_is_alive "$pid" && ((SECONDS < deadline)); do
    if [[ -s $statedir/redfish.port ]]; then
      return 0
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  rm -f "$statedir/redfish.pid"
  return 1
}

bmc_stop_redfish() { # statedir
  local statedir=$1 pid
  pid=$(cat "$statedir/redfish.pid" 2>/dev/null) || return 0
  bmc_end_process "$pid" "$statedir" bmc_is_our_redfish || true
  rm -f "$statedir/redfish.pid" "$statedir/redfish.port"
}

# --- the host ------------------------------------------------------------------------

# The chassis-control lines of lan.conf: the command that powers the host on (a
# script in the state directory, since ipmi_sim runs the command line as words) and
# whether it runs at the simulator's start; none without a host.
bmc_host_power_lines() { # statedir host(0/1) firmware drive power-on(0/1) without-defaults-load(0/1)
  local statedir=$1 host=$2 firmware=$3 drive=$4 poweron=$5 nodefaults=$6 command
  if ((host == 0)); then
    echo "# No host: chassis control has no VM to act on."
    return
  fi
  mkdir -p "$statedir/host"
  command=(exec "$BMC_TOP/scripts/run-flash" --out "$statedir/host" --firmware "$firmware" --bmc "$statedir"
    --keep-vars --stay-on --timeout "$BMC_HOST_RUN_LIMIT")
  [[ -z $drive ]] || command+=(--drive "$drive")
  ((nodefaults == 0)) || command+=(--without-defaults-load)
  {
    echo '#!/usr/bin/env bash'
    echo "# Host power-on, run by ipmi_sim (chassis control); written by bmc-sim."
    printf 'echo $$ >%q\n' "$statedir/host/power.pid"
    printf '%q ' "${command[@]}"
    printf '>>%q 2>&1\n' "$statedir/host/power.log"
  } | bmc_new_file "$statedir/host-power-on"
  chmod 700 "$statedir/host-power-on"
  echo "  startcmd \"$statedir/host-power-on\""
  echo "  startnow $( ((poweron)) && echo true || echo false)"
  echo "  poweroff_wait $BMC_HOST_POWEROFF_WAIT"
  echo "  kill_wait $BMC_HOST_KILL_WAIT"
}

# Powers the host off: by chassis control while the BMC runs (unless "term" is
# given), then by SIGTERM to its power-on command (run-flash ends QEMU on it), so
# that no VM outlives its BMC.
bmc_stop_host() { # statedir [term]
  local statedir=$1 how=${2:-} pid _
  pid=$(cat "$statedir/host/power.pid" 2>/dev/null) || return 0
  if bmc_is_our_host "$pid" "$statedir"; then
    if [[ $how != term ]]; then
      bmc_load_credentials
      bmc_ipmitool "$statedir" -R 1 -N 2 chassis power off >/dev/null 2>&1 || true
      for _ in {1..50}; do
        bmc_is_our_host "$pid" "$statedir" || break
        sleep 0.1
      done
    fi
    if bmc_is_our_host "$pid" "$statedir"; then
      kill "$pid" 2>/dev/null || true
      for _ in {1..100}; do
        bmc_is_our_host "$pid" "$statedir" || break
        sleep 0.1
      done
    fi
    echo "host powered off (pid $pid)"
  fi
  rm -f "$statedir/host/power.pid"
}

# Everything of the state directory stopped: the host, the Redfish service, ipmi_sim,
# and a host that ipmi_sim powered on while it was being stopped (a power cycle).
bmc_stop_all() { # statedir
  bmc_stop_host "$1"
  bmc_stop_redfish "$1"
  bmc_stop_sim "$1"
  bmc_stop_host "$1" term
}
