# shellcheck shell=bash
# Shared by the tests of the BMC's Redfish service without a VM (sourced after
# Test/test-lib.sh, with the script's arguments):
#
#   rt_setup NAME [BMC-SIM START OPTIONS...]
#       takes the plugin from the script's one argument, the login (exported
#       QUOR_BMC_USER / QUOR_BMC_PASSWORD), makes the work folder (work, state) that
#       is removed on success and kept after a failure, starts the simulator and
#       sets port, cert and url of its Redfish service
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

# shellcheck disable=SC2034  # PY, cert and url are for the test that sources this kit
RT_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PY=/usr/bin/python3

rt_finish() {
  local rc=$?
  jobs -p | xargs -r kill 2>/dev/null
  "$RT_TOP/scripts/bmc-sim" stop "$state" >/dev/null 2>&1
  if ((rc == 0 && TEST_FAILED == 0)) && [[ ${TB_KEEP:-0} != 1 ]]; then
    rm -rf "$work"
  else
    echo "logs kept in $work"
  fi
}

rt_setup() { # name [bmc-sim start options...]
  local name=$1 out
  shift
  [[ ${#RT_ARGS[@]} -eq 1 && -f ${RT_ARGS[0]} ]] || { echo "usage: $0 PATH/libQuorBmcPlugin.so" >&2; exit 2; }
  export QUOR_BMC_PLUGIN
  QUOR_BMC_PLUGIN=$(cd "$(dirname "${RT_ARGS[0]}")" && pwd)/$(basename "${RT_ARGS[0]}")
  local BMC_TOOL_DIR=$RT_TOP/Tools/BmcSimulator
  # shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
  source "$BMC_TOOL_DIR/bmc-common.sh"
  bmc_load_credentials
  export QUOR_BMC_USER QUOR_BMC_PASSWORD
  work=$(mktemp -d "${TMPDIR:-/tmp}/quor-$name.XXXXXX")
  state=$work/state
  trap rt_finish EXIT
  out=$("$RT_TOP/scripts/bmc-sim" start "$state" "$@" 2>&1) || { fail "bmc-sim start" "$out"; exit 1; }
  port=$(cat "$state/redfish.port")
  cert=$state/redfish-cert.pem
  url=https://127.0.0.1:$port
}
RT_ARGS=("$@")
