# shellcheck shell=bash
# Shared by the scenarios that drive the simulated BMC's Redfish service and read
# its SEL (sourced after qemu-lib.sh, once tb_bmc_start has run):
#
#   rf_setup                 RF_URL, RF_CERT (the certificate the BMC made at start)
#                            and the BMC login (QUOR_BMC_USER / QUOR_BMC_PASSWORD)
#   rf_curl METHOD PATH [BODY] [PASSWORD]
#                            one request with curl; prints the status code, a line
#                            feed and the body; the login goes to curl on stdin
#   rf_redfishtool ARGS...   DMTF's redfishtool against the service, in a Redfish session
#   rf_sushy ARGS...         Test/Qemu/redfish-sushy-client.py (OpenStack's sushy)
#   rf_json EXPRESSION       a Python expression over the JSON document on stdin (j)
#   rf_flag                  the BMC's reset-to-defaults flag file
#   rf_lan_sets              how many flag changes the LAN channel made
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

RF_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Debian's python3 carries the clients' libraries; an earlier python3 on PATH may not.
RF_PYTHON=/usr/bin/python3

rf_setup() {
  local BMC_TOOL_DIR=$RF_TOP/Tools/BmcSimulator
  # shellcheck source-path=SCRIPTDIR/../../Tools/BmcSimulator
  source "$BMC_TOOL_DIR/bmc-common.sh"
  bmc_load_credentials
  export QUOR_BMC_USER QUOR_BMC_PASSWORD
  [[ -s $TB_BMC_STATE/redfish.port ]] || tb_die "the BMC's Redfish service is not running"
  RF_URL=https://127.0.0.1:$(cat "$TB_BMC_STATE/redfish.port")
  RF_CERT=$TB_BMC_STATE/redfish-cert.pem
  command -v redfishtool >/dev/null || tb_die "redfishtool missing (scripts/install-deps)"
  "$RF_PYTHON" -c 'import sushy' 2>/dev/null || tb_die "python3-sushy missing (scripts/install-deps)"
}

rf_curl() { # method path [body] [password]
  local method=$1 path=$2 body=${3-} password=${4:-$QUOR_BMC_PASSWORD} out
  local -a data=()
  [[ -z $body ]] || data=(-H "Content-Type: application/json" --data-binary "$body")
  out=$(printf 'user = "%s:%s"\n' "$QUOR_BMC_USER" "$password" |
    curl -sS -K - --cacert "$RF_CERT" --max-time 60 -X "$method" "${data[@]}" \
      -w '\n%{http_code}' "$RF_URL$path") || tb_die "curl $method $path failed"
  printf '%s\n%s\n' "${out##*$'\n'}" "${out%$'\n'*}"
}

# redfishtool reads the login from a file of the test's own (-c), not from its
# command line. The BMC's certificate is the one trusted.
rf_redfishtool() {
  local login=$TB_WORK/redfishtool-login.json
  (umask 077 && printf '{"user": "%s", "password": "%s"}\n' "$QUOR_BMC_USER" "${RF_PASSWORD:-$QUOR_BMC_PASSWORD}" >"$login")
  REQUESTS_CA_BUNDLE=$RF_CERT timeout 120 redfishtool -r "${RF_URL#https://}" -S Always -A Session -c "$login" "$@"
}

rf_sushy() {
  REQUESTS_CA_BUNDLE=$RF_CERT timeout 120 "$RF_PYTHON" "$RF_TOP/Test/Qemu/redfish-sushy-client.py" \
    "$RF_URL" "$RF_CERT" "$@"
}

rf_json() { # expression
  "$RF_PYTHON" -c 'import json, sys; j = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"
}

rf_flag() {
  cat "$TB_BMC_STATE/reset-flag" 2>/dev/null || echo "0x00"
}

# Clears and sets, and the compare-and-sets of the Redfish service that set the flag.
rf_lan_sets() {
  grep -cE "^($(flag_log clear) .*|$(flag_log "19 .*")|$(flag_log "f9 .*" "00 00 .*")) channel=lan\$" "$TB_BMC_STATE/commands.log" || true
}
