#!/usr/bin/env bash
# The BMC's Redfish service as the standard clients see it, without a VM: Ansible's
# redfish_info (system, manager and chassis inventories, GetLogs) and redfish_command
# (ClearLogs, which empties the BMC's SEL); sushy's links between system, manager and
# chassis; curl for the OData service document and $metadata; the log service's
# policy and capacity as the BMC keeps them.
#
#   test-redfish-clients.sh PATH/libQuorBmcPlugin.so
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# shellcheck source=SCRIPTDIR/redfish-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/redfish-test-lib.sh"
top=$RT_TOP
# A SEL of 8 entries at most, so that filling it is quick.
rt_setup redfish-clients --sel-capacity 8
json() { "$PY" -c 'import json, sys; j = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
get() { # path: the body (the login on curl's stdin)
  printf 'user = "%s:%s"\n' "$QUOR_BMC_USER" "$QUOR_BMC_PASSWORD" |
    curl -sS -K - --cacert "$cert" --max-time 30 "$url$1"
}
ipmi() { IPMI_PASSWORD=$QUOR_BMC_PASSWORD ipmitool -I lanplus -C 3 -H 127.0.0.1 -p "$(cat "$state/lan.port")" -U "$QUOR_BMC_USER" -E "$@"; }
# The record the host's platform adds for POST message NUMBER (Add SEL Entry).
add_post_message() { ipmi raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0 "$1" 0 0 0 5 1 >/dev/null; }

# --- OData and $metadata, open to all ---------------------------------------
odata=$(curl -sS --cacert "$cert" "$url/redfish/v1/odata")
expect_eq "odata without a login: the service root's resources" \
  "$(json '" ".join(v["name"] + "=" + v["url"] for v in j["value"])' <<<"$odata" 2>&1)" \
  "Service=/redfish/v1/ Systems=/redfish/v1/Systems Chassis=/redfish/v1/Chassis Managers=/redfish/v1/Managers SessionService=/redfish/v1/SessionService Registries=/redfish/v1/Registries"
curl -sS --cacert "$cert" -D "$work/metadata.headers" -o "$work/metadata.xml" "$url/redfish/v1/\$metadata"
expect_eq "\$metadata without a login: XML, OData 4.0" \
  "$(tr -d '\r' <"$work/metadata.headers" | grep -iE '^(content-type|odata-version):' | sort | tr '\n' '|')" \
  "Content-Type: application/xml; charset=utf-8|OData-Version: 4.0|"
# Every @odata.type the service answers with is named in $metadata, version included.
types=()
for path in /redfish/v1/ /redfish/v1/Systems /redfish/v1/Systems/1 /redfish/v1/Systems/1/Bios /redfish/v1/Managers \
  /redfish/v1/Managers/1 /redfish/v1/Chassis /redfish/v1/Chassis/1 /redfish/v1/SessionService \
  /redfish/v1/SessionService/Sessions /redfish/v1/Managers/1/LogServices /redfish/v1/Managers/1/LogServices/SEL \
  /redfish/v1/Managers/1/LogServices/SEL/Entries /redfish/v1/Registries /redfish/v1/Registries/QuorBmc; do
  types+=("$(get "$path" | json 'j["@odata.type"]')")
done
missing=$("$PY" - "$work/metadata.xml" "${types[@]}" <<'CHECK'
import sys
import xml.etree.ElementTree as ET
edmx = "{http://docs.oasis-open.org/odata/ns/edmx}"
root = ET.parse(sys.argv[1]).getroot()
named = {i.get("Namespace") for i in root.iter(f"{edmx}Include")}
container = root.find(f"{edmx}DataServices/{{http://docs.oasis-open.org/odata/ns/edm}}Schema/"
                      "{http://docs.oasis-open.org/odata/ns/edm}EntityContainer")
if container is None or container.get("Extends") not in {f"{n}.ServiceContainer" for n in named}:
    print("no service container")
for odata_type in sys.argv[2:]:
    namespace = odata_type.lstrip("#").rsplit(".", 1)[0]
    if namespace not in named:
        print(odata_type)
CHECK
)
expect_eq "\$metadata: a CSDL document naming the schema version of every resource read (15)" \
  "$missing:${#types[@]}" ":15"

# --- the log service is the BMC's SEL as the BMC keeps it ----------------------
add_post_message 0x89
add_post_message 0x8a
add_post_message 0x07
expect_eq "the log service: never overwrites, the BMC's capacity" \
  "$(get /redfish/v1/Managers/1/LogServices/SEL | json '(j["OverWritePolicy"], j["MaxNumberOfRecords"], j["Actions"]["#LogService.ClearLog"]["target"])')" \
  "('NeverOverWrites', 8, '/redfish/v1/Managers/1/LogServices/SEL/Actions/LogService.ClearLog')"
for _ in 4 5 6 7 8 9; do add_post_message 0x89 2>/dev/null; done
expect_eq "full at its capacity, the BMC refuses a new entry (0xC4) and the log keeps what it had" \
  "$(ipmi raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0 0x89 0 0 0 5 1 2>&1 | grep -o 'rsp=0xc4'):$(get /redfish/v1/Systems/1/LogServices/SEL/Entries | json 'j["Members@odata.count"]')" \
  "rsp=0xc4:8"
ipmi sel clear >/dev/null
add_post_message 0x89
add_post_message 0x8a
add_post_message 0x07

# --- Ansible ------------------------------------------------------------------
ANSIBLE_NOCOLOR=1 ANSIBLE_HOST_KEY_CHECKING=0 timeout 300 ansible-playbook -i localhost, -c local \
  -e "baseuri=127.0.0.1:$port" -e "results_file=$work/ansible.json" "$top/Test/BmcSimulator/redfish-clients.yml" \
  >"$work/ansible.log" 2>&1
check --detail "$(tail -n 20 "$work/ansible.log")" "ansible-playbook with redfish_info and redfish_command: ok" \
  grep -q 'failed=0' "$work/ansible.log"
a() { json "$1" <"$work/ansible.json" 2>&1; }
expect_eq "GetSystemInventory: the system, its power and status" \
  "$(a '(lambda s: (s["Id"], s["SystemType"], s["Manufacturer"]))(j["system"]["entries"][0][1])')" \
  "('1', 'Physical', 'Quor Systems')"
expect_eq "GetManagerInventory: firmware version, UUID and status" \
  "$(a '(lambda m: (m["ManagerType"], m["FirmwareVersion"], m["UUID"], m["Status"]["State"]))(j["manager"]["entries"][0][1])')" \
  "('BMC', '9.08', 'a1234567-89ab-cdef-a123-456789abcdef', 'Enabled')"
expect_eq "GetChassisInventory: the chassis" \
  "$(a '(lambda c: (c["Id"], c["ChassisType"]))(j["chassis"]["entries"][0])')" "('1', 'RackMount')"
expect_eq "GetLogs: the three entries with their MessageId and MessageArgs beside the text" \
  "$(a '" | ".join("%s %s %s" % (e["MessageId"], e["MessageArgs"], e["Message"].split(":")[0]) for e in j["logs_before"]["log"]["entries"][0]["Entries"])')" \
  "QuorBmc.1.0.PostMessage137 ['137'] POST message 137 | QuorBmc.1.0.PostMessage138 ['138'] POST message 138 | QuorBmc.1.0.PostMessage ['7'] POST message 7"
expect_eq "ClearLogs: the logs afterwards are empty, and so is the BMC's SEL" \
  "$(a '(j["cleared_failed"], len(j["logs_after"]["log"]["entries"][0]["Entries"]))'):$(ipmi sel info | sed -n 's/^Entries *: //p')" \
  "(False, 0):0"
expect_eq "the messages' registry is the service's own: 137 and 138 with their severities" \
  "$(get /redfish/v1/Registries/QuorBmc/QuorBmc.1.0.0.json | json '(j["RegistryPrefix"], j["Messages"]["PostMessage137"]["MessageSeverity"], j["Messages"]["PostMessage138"]["MessageSeverity"], j["Messages"]["PostMessage138"]["NumberOfArgs"])')" \
  "('QuorBmc', 'OK', 'Warning', 1)"

# --- sushy's links ------------------------------------------------------------
links=$(REQUESTS_CA_BUNDLE=$cert timeout 120 "$PY" "$top/Test/Qemu/redfish-sushy-client.py" "$url" "$cert" links 2>&1)
expect_eq "sushy: system -> managers and chassis, manager -> systems and chassis, chassis -> both" \
  "$(json '(j["system"]["managers"], j["system"]["chassis"], j["manager"]["systems"], j["manager"]["chassis"], j["chassis"]["systems"], j["chassis"]["managers"])' <<<"$links" 2>&1)" \
  "(['/redfish/v1/Managers/1'], ['/redfish/v1/Chassis/1'], ['/redfish/v1/Systems/1'], ['/redfish/v1/Chassis/1'], ['/redfish/v1/Systems/1'], ['/redfish/v1/Managers/1'])"
expect_eq "sushy: the manager's firmware version, UUID and type" \
  "$(json '(j["manager"]["firmware_version"], j["manager"]["uuid"], j["manager"]["type"])' <<<"$links" 2>&1)" \
  "('9.08', 'a1234567-89ab-cdef-a123-456789abcdef', 'BMC')"

"$top/scripts/bmc-sim" stop "$state" >/dev/null 2>&1
test_summary
