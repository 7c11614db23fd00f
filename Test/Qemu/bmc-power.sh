#!/usr/bin/env bash
# The BMC powers its host (bmc-sim start --host; the flash image under QEMU): each
# Redfish ComputerSystem.Reset type and each IPMI chassis command, from the power
# state it needs, checked by what the host's VM does (a new QEMU, the same one reset
# in place, none) and by what the system resource then says (PowerState,
# Status.State). Refused resets: a type not offered, a restart of a host that is
# off, a body without ResetType. The manager's SEL log service lists the system's
# SEL. One BMC, one host, powered on and off in turn.
#
#   bmc-power.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
TB_NAME="bmc-power"
source "$TB_TOP/scripts/cli.sh"
[[ $# -eq 2 && $1 != -* && $2 != -* ]] || quor_usage_error "FLASH_DIR and PLUGIN are needed"
flash=$(cd "$1" 2>/dev/null && pwd) || tb_die "flash image directory not found: $1 (run scripts/build-flash DEBUG)"
TB_PLUGIN=$2
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-bmc-power.XXXXXX")
trap tb_cleanup EXIT
tb_bmc_start --host --host-firmware "$flash"
bmc=$TB_BMC_STATE
# shellcheck source=redfish-lib.sh
source "$TB_TOP/Test/Qemu/redfish-lib.sh"
rf_setup
reset() { rf_curl POST /redfish/v1/Systems/1/Actions/ComputerSystem.Reset "{\"ResetType\": \"$1\"}" | head -n 1; }
# PowerState and Status.State of the system, as one word pair.
system_state() {
  rf_curl GET /redfish/v1/Systems/1 | tail -n +2 |
    /usr/bin/python3 -c 'import json, sys; j = json.load(sys.stdin); print(j["PowerState"], j["Status"]["State"])'
}
# The host's QEMU process (none: empty).
qemu_pid() { pgrep -f "^qemu-system-x86_64 .*file=$bmc/host/vars.fd" || true; }
# Firmware boots in the current power-on's logs.
boots() { grep -cFx "PLATFORM ready-to-boot call registered status=Success" "$bmc/host/debugcon.log" 2>/dev/null || true; }
# Waits until the system says STATE (e.g. "On Enabled"), at most 120 s.
wait_state() { # state
  local deadline=$((SECONDS + 120)) now
  while now=$(system_state) && [[ $now != "$1" ]] && ((SECONDS < deadline)); do sleep 0.5; done
  expect_eq "system: $1" "$now" "$1"
}
chassis() { bmc_ipmitool "$bmc" chassis power "$1"; }

# The action as offered.
expect_eq "ComputerSystem.Reset offered with its reset types" \
  "$(rf_curl GET /redfish/v1/Systems/1 | tail -n +2 | /usr/bin/python3 -c 'import json, sys
a = json.load(sys.stdin)["Actions"]["#ComputerSystem.Reset"]
print(a["target"], ",".join(a["ResetType@Redfish.AllowableValues"]))')" \
  "/redfish/v1/Systems/1/Actions/ComputerSystem.Reset On,ForceOff,ForceRestart,GracefulRestart,PowerCycle"

# Off at the start (no --power-on); restarts of a host that is off are refused.
expect_eq "starts off" "$(system_state) $(qemu_pid)" "Off StandbyOffline "
expect_eq "ForceRestart while off: 409" "$(reset ForceRestart)" 409
expect_eq "GracefulRestart while off: 409" "$(reset GracefulRestart)" 409
for body in '{"ResetType": "Nmi"}' '{"ResetType": 1}' '{}' '{"ResetType": "On", "Extra": 1}' '[]' 'not json'; do
  expect_eq "refused body $body: 400" "$(rf_curl POST /redfish/v1/Systems/1/Actions/ComputerSystem.Reset "$body" | head -n 1)" 400
done
expect_eq "still off after the refusals" "$(qemu_pid)" ""

# On, then each change from on; the VM's PID tells a new power-on from a reset in place.
expect_eq "On: 200" "$(reset On)" 200
wait_state "On Enabled"
first=$(qemu_pid)
expect_eq "On while on: 200, the same VM" "$(reset On) $(qemu_pid)" "200 $first"
expect_eq "ForceRestart: 200" "$(reset ForceRestart)" 200
expect_eq "ForceRestart: the system starting again" "$(system_state)" "On Starting"
wait_state "On Enabled"
expect_eq "ForceRestart: the same VM, booted twice" "$(qemu_pid) $(boots)" "$first 2"
expect_eq "PowerCycle: 200" "$(reset PowerCycle)" 200
wait_state "On Enabled"
second=$(qemu_pid)
expect_eq "PowerCycle: a new VM, booted once" "$([[ -n $second && $second != "$first" ]] && echo new) $(boots)" "new 1"
expect_eq "GracefulRestart: 200" "$(reset GracefulRestart)" 200
wait_state "On Starting"
wait_state "On Enabled"
third=$(qemu_pid)
expect_eq "GracefulRestart: a new VM" "$([[ -n $third && $third != "$second" ]] && echo new)" new
expect_eq "ForceOff: 200, answered when off" "$(reset ForceOff) $(system_state) $(qemu_pid)" "200 Off StandbyOffline "
expect_eq "PowerCycle from off: 200" "$(reset PowerCycle)" 200
wait_state "On Enabled"

# IPMI chassis control on the same host.
fourth=$(qemu_pid)
expect_eq "ipmitool chassis power status" "$(chassis status)" "Chassis Power is on"
# A reset by IPMI bypasses the Redfish service, which sees the new boot start on the
# host's console. How long the service reports it starting depends on the machine's
# load, so the test waits for the second boot itself and then for the service.
chassis reset >/dev/null
deadline=$((SECONDS + 120))
while [[ $(boots) != 2 ]] && ((SECONDS < deadline)); do sleep 0.5; done
wait_state "On Enabled"
expect_eq "chassis power reset: the same VM, booted twice" "$(qemu_pid) $(boots)" "$fourth 2"
chassis off >/dev/null
wait_state "Off StandbyOffline"
expect_eq "chassis power off: no VM" "$(qemu_pid) $(chassis status)" " Chassis Power is off"
chassis on >/dev/null
wait_state "On Enabled"
fifth=$(qemu_pid)
chassis cycle >/dev/null
wait_state "On Enabled"
expect_eq "chassis power cycle: a new VM" "$(q=$(qemu_pid); [[ -n $q && $q != "$fifth" ]] && echo new)" new

# The host's variable store is kept across power cycles: seeded on the first boot only.
expect_eq "the variable store kept: settings seeded in the first power-on only" \
  "$(grep -c '^SETTINGS seeded' "$bmc/host/debugcon.log")" 0

# The manager offers the SEL as a log service, as the system does.
"$TB_TOP/scripts/bmc-request" "$bmc" set 0 >/dev/null
bmc_ipmitool "$bmc" raw 0x0a 0x44 0 0 0xc0 0 0 0 0 0x55 0x51 0 0x89 0 0 0 5 1 >/dev/null
entries() { rf_curl GET "$1" | tail -n +2 | /usr/bin/python3 -c 'import json, sys
print(" | ".join("%s %s" % (m["Id"], m["Message"]) for m in json.load(sys.stdin)["Members"]))'; }
expect_eq "manager's SEL log service: the system's entries" "$(entries /redfish/v1/Managers/1/LogServices/SEL/Entries)" \
  "$(entries /redfish/v1/Systems/1/LogServices/SEL/Entries)"
expect_eq "manager's SEL log service: the POST message" \
  "$(entries /redfish/v1/Managers/1/LogServices/SEL/Entries | grep -c 'POST message 137:')" 1

# bmc-sim stop powers the host off.
tb_bmc_stop
expect_eq "bmc-sim stop: the host off" "$(qemu_pid)" ""
tb_done
