#!/usr/bin/env bash
# Ansible's graceful restart against the BMC that powers its host (the flash image):
# with the host booted, the playbook Test/Qemu/redfish-restart.yml clears the logs,
# asks for the BIOS defaults, sends PowerGracefulRestart and waits for Status.State
# Enabled. The wait must see the restart (the system leaves Enabled as soon as the
# restart is accepted), so that the logs it reads afterwards hold the POST message
# the restart's boot wrote, with its MessageId. Two power-ons: the first boot, and
# the restart's (the defaults applied, then the host's own cold reset).
#
#   redfish-ansible.sh FLASH_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
TB_NAME=redfish-ansible
[[ $# -eq 2 ]] || tb_die "usage: $0 FLASH_DIR PLUGIN"
flash=$(cd "$1" 2>/dev/null && pwd) || tb_die "flash image directory not found: $1 (run scripts/build-flash DEBUG)"
TB_PLUGIN=$2
[[ -x /usr/bin/ansible-playbook ]] || tb_die "ansible-playbook missing (Debian package ansible; scripts/install-deps)"
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-redfish-ansible.XXXXXX")
trap tb_cleanup EXIT
BMC_TOOL_DIR=$TB_TOP/Tools/BmcSimulator
source "$BMC_TOOL_DIR/bmc-common.sh"
bmc_load_credentials
export QUOR_BMC_USER QUOR_BMC_PASSWORD
tb_bmc_start --host --host-firmware "$flash" --power-on
bmc=$TB_BMC_STATE

# The first boot reaches its boot option.
deadline=$((SECONDS + 180))
until grep -aq 'BdsDxe: starting Boot' "$bmc/host/com1.log" 2>/dev/null || ((SECONDS > deadline)); do sleep 0.5; done
check "the host booted to its boot option" grep -aq 'BdsDxe: starting Boot' "$bmc/host/com1.log"
first=$(cat "$bmc/host/power.pid" 2>/dev/null)

ANSIBLE_NOCOLOR=1 timeout 400 ansible-playbook -i localhost, -c local -e "baseuri=127.0.0.1:$(cat "$bmc/redfish.port")" \
  -e "results_file=$TB_WORK/ansible.json" "$TB_TOP/Test/Qemu/redfish-restart.yml" >"$TB_WORK/ansible.log" 2>&1
check --detail "$(tail -n 20 "$TB_WORK/ansible.log")" "the playbook ran without failures" grep -q 'failed=0' "$TB_WORK/ansible.log"
a() { /usr/bin/python3 -c 'import json, sys; j = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$TB_WORK/ansible.json" "$1" 2>&1; }
expect_eq "PowerGracefulRestart accepted; right after it the system is no longer On and Enabled" \
  "$(a '(j["restart_changed"], j["after_restart"]["PowerState"], j["after_restart"]["Status"]["State"])')" \
  "(True, 'PoweringOff', 'Starting')"
check --detail "$(a 'j["waits"]') attempts" "the wait for Enabled saw the restart: it took more than one look" \
  test "$(a 'j["waits"]')" -gt 1
expect_eq "the logs read after the wait: the restart's boot wrote POST message 137, by MessageId" \
  "$(a '[(e["MessageId"], e["MessageArgs"]) for e in j["logs"]]')" "[('QuorBmc.1.0.PostMessage137', ['137'])]"
expect_eq "the restart was a new power-on" "$([[ -n $first && $(cat "$bmc/host/power.pid") != "$first" ]] && echo new)" new
check "the host applied the defaults in that power-on" grep -q 'POSTMSG sel number=137' "$bmc/host/debugcon.log"
tb_done
