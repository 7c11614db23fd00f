#!/usr/bin/env bash
# Requests the BMC's Redfish service refuses, each with a Redfish error and with
# nothing changed on the BMC: a wrong password, an unknown action, a malformed or
# unexpected body, and a BIOS reset while one is pending. The pending request (OEM-ID
# defaults, set with ipmitool) is kept as it was: the host then applies OEM-ID
# defaults only, and afterwards a new Bios.ResetBios is accepted.
#
#   redfish-errors.sh IMAGE_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/reset-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/redfish-lib.sh"
tb_setup "$1" "${2:-}"
tb_bmc_start
rf_setup
readonly ACTIONS=/redfish/v1/Systems/1/Bios/Actions

# status and MessageId of a curl answer (rf_curl's two parts)
status_and_id() {
  local answer=$1
  printf '%s %s' "${answer%%$'\n'*}" "$(rf_json 'j["error"]["@Message.ExtendedInfo"][0]["MessageId"]' <<<"${answer#*$'\n'}" 2>&1)"
}

# --- with no request pending: refused requests set nothing -------------------
while IFS='|' read -r name method path body password expected; do
  expect_eq "$name: $expected" "$(status_and_id "$(rf_curl "$method" "$path" "$body" "$password")")" "$expected"
done <<CASES
wrong password|GET|/redfish/v1/Systems/1||wrong|401 Base.1.8.NoValidSession
wrong password on the action|POST|$ACTIONS/Bios.ResetBios|{}|not-$QUOR_BMC_PASSWORD|401 Base.1.8.NoValidSession
unknown action|POST|$ACTIONS/Bios.ChangeEverything|{}||400 Base.1.8.ActionNotSupported
malformed body|POST|$ACTIONS/Bios.ResetBios|{"ResetType": ||400 Base.1.8.MalformedJSON
body not an object|POST|$ACTIONS/Bios.ResetBios|[1]||400 Base.1.8.MalformedJSON
unexpected parameter|POST|$ACTIONS/Bios.ResetBios|{"ResetType": "Full"}||400 Base.1.8.ActionParameterUnknown
unknown resource|GET|/redfish/v1/Systems/2|||404 Base.1.8.ResourceMissingAtURI
GET on the action|GET|$ACTIONS/Bios.ResetBios|||405 Base.1.8.OperationNotAllowed
CASES
expect_eq "the 401 names the Basic scheme" \
  "$(printf 'user = "%s:wrong"\n' "$QUOR_BMC_USER" | curl -sS -K - --cacert "$RF_CERT" -o /dev/null -D - "$RF_URL/redfish/v1/Systems" | tr -d '\r' | grep -i '^WWW-Authenticate:')" \
  'WWW-Authenticate: Basic realm="Redfish"'
expect_eq "redfishtool with a wrong password: 401" \
  "$(RF_PASSWORD=wrong rf_redfishtool raw POST "$ACTIONS/Bios.ResetBios" -d '{}' 2>&1 | grep -o 'status_code: [0-9]*')" "status_code: 401"
expect_eq "sushy with a wrong password: refused" "$(QUOR_BMC_PASSWORD=wrong rf_sushy reset 2>/dev/null)" "refused HTTP 401 Base.1.8.NoValidSession"
# A Redfish session: refused with a wrong password; its token works until it is ended.
login='{"UserName": "'$QUOR_BMC_USER'", "Password": "wrong"}'
expect_eq "session with a wrong password" "$(status_and_id "$(rf_curl POST /redfish/v1/SessionService/Sessions "$login")")" \
  "401 Base.1.8.NoValidSession"
login='{"UserName": "'$QUOR_BMC_USER'", "Password": "'$QUOR_BMC_PASSWORD'"}'
headers=$(curl -sS --cacert "$RF_CERT" -o /dev/null -D - -H "Content-Type: application/json" --data-binary @- \
  "$RF_URL/redfish/v1/SessionService/Sessions" <<<"$login" | tr -d '\r')
token=$(sed -n 's/^X-Auth-Token: //Ip' <<<"$headers")
location=$(sed -n 's/^Location: //Ip' <<<"$headers")
with_token() { # method path
  curl -sS --cacert "$RF_CERT" -o /dev/null -w '%{http_code}' -X "$1" -K - "$RF_URL$2" <<<"header = \"X-Auth-Token: $token\""
}
# The session's id is random, not a count.
[[ $location =~ ^/redfish/v1/SessionService/Sessions/[0-9a-f]{16}$ ]] && where=random-id || where=$location
expect_eq "session: 201, a token and its location" "$(head -n 1 <<<"$headers" | cut -d' ' -f2):${#token}:$where" \
  "201:43:random-id"
expect_eq "session: the token opens the system, DELETE ends it, then it is refused" \
  "$(with_token GET /redfish/v1/Systems/1) $(with_token DELETE "$location") $(with_token GET /redfish/v1/Systems/1)" "200 204 401"
expect_eq "nothing set on the BMC" "$(rf_flag):$(rf_lan_sets)" "0x00:0"

# --- a second request while one is pending ------------------------------------
tb_bmc_request oem-id >/dev/null
expect_eq "Bios.ResetBios while OEM-ID defaults are pending" \
  "$(status_and_id "$(rf_curl POST "$ACTIONS/Bios.ResetBios" '{}')")" "409 Base.1.8.ResourceInUse"
expect_eq "sushy: the same refusal" "$(rf_sushy reset 2>/dev/null)" "refused HTTP 409 Base.1.8.ResourceInUse"
expect_eq "redfishtool: the same refusal" \
  "$(rf_redfishtool raw POST "$ACTIONS/Bios.ResetBios" -d '{}' 2>&1 | grep -o 'status_code: [0-9]*')" "status_code: 409"
expect_eq "the pending request is kept as it was" "$(rf_flag):$(rf_lan_sets)" "0x02:1"
expect_eq "the BIOS resource shows it" "$(rf_sushy bios 2>&1 | rf_json 'j["ResetToDefaultsRequest"]' 2>&1)" "OemIdOnly"

rs_plan
tb_boot boot --bmc "$TB_BMC_STATE"
expect_rc 0
boot1=$(rs_boot_log 1)
expect_match "^DEFAULTS " 0 "$boot1"
expect_line "OEMID defaults applied status=Success" 1 "$boot1"
expect_line "POSTMSG sel number=137 record=1" 1 "$boot1"
expect_eq "flag cleared by the host" "$(rf_flag)" "0x00"

# --- with nothing pending again, the request is taken ------------------------
expect_eq "Bios.ResetBios after the boot" "$(rf_sushy reset 2>&1)" "reset requested"
expect_eq "the BMC's flag: a full reset" "$(rf_flag)" "0x01"
tb_done
