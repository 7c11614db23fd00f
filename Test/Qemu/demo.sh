#!/usr/bin/env bash
# scripts/demo as README gives it (with --no-build: the suite has built everything),
# its report checked section by section, and the command lines of all processes
# sampled while it runs: neither the BMC's password nor a session token is on any.
#
#   demo.sh CASE
#
# CASE:
#  flash    the default: the BMC powers the host (flash image), the request by
#           Redfish, the power cycle through the BMC; the settings before and after
#  loader   --loader full: the test-bed loader's machine, the request with ipmitool;
#           the progress names boot 2
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$TB_TOP/scripts/cli.sh"
[[ $# -eq 1 && ( $1 == flash || $1 == loader ) ]] || quor_usage_error "CASE is flash or loader"
case=$1
TB_NAME=demo-$case
TB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quor-qemu-demo.XXXXXX")
trap tb_cleanup EXIT
# A login of the demo's run only, to look for on command lines.
export QUOR_BMC_USER=demo3 QUOR_BMC_PASSWORD=Demo-login-3

# The command, as README's list of demo runs has it.
case $case in
  flash) pattern='^scripts/demo --no-build +#' ;;
  loader) pattern='^scripts/demo --no-build --loader full +#' ;;
  *) tb_die "unknown case $case" ;;
esac
command=$(grep -E "$pattern" "$TB_TOP/README.md" | head -n 1 | sed 's/ *#.*//')
[[ -n $command ]] || tb_die "README gives no line matching /$pattern/"
read -ra words <<<"$command"

out=$TB_WORK/demo.out
(cd "$TB_TOP" && TMPDIR=$TB_WORK exec "${words[@]}") >"$out" 2>&1 &
demo=$!
# The command lines of every process, until the demo ends.
tb_command_lines_start "$TB_WORK/command-lines.txt"
while kill -0 "$demo" 2>/dev/null; do sleep 0.2; done
tb_command_lines_stop
rc=0
wait "$demo" || rc=$?
expect_eq "$command: exit status" "$rc" 0
[[ $rc == 0 ]] || sed 's/^/       | /' "$out" | tail -n 30
expect_eq "processes sampled during the demo include its Redfish or IPMI clients" \
  "$([[ $(grep -E 'redfishtool|ipmitool' "$TB_WORK/command-lines.txt" | grep -cF -- "$TB_WORK/") -ge 1 ]] && echo yes)" yes
tb_expect_no_secrets "the demo" "$TB_WORK/command-lines.txt" "$QUOR_BMC_PASSWORD"

# The report: the reboot notice a line of its own, each boot labelled by its own
# start, the outcome from the SEL both ways.
section() { # heading: the lines of that section of the report
  awk -v h="== $1" 'index($0, h) == 1 { on = 1; next } /^== / { on = 0 } on' "$out"
}
expect_eq "console: 'Rebooting ...' a line of its own" "$(section "What the console showed" | grep -c '^Rebooting \.\.\.$')" 1
expect_eq "console: no line runs into the notice" "$(section "What the console showed" | grep -c 'Rebooting \.\.\..')" 0
expect_eq "the SEL by IPMI: message 137" "$(section "6. The outcome" | grep -c '^SEL 1 .* POST message 137 ')" 1
expect_eq "the Redfish log service: message 137" "$(section "6. The outcome" | grep -c '^1 .* \[OK\] POST message 137:')" 1
expect_eq "the BMC's flag after the reboot" "$(section "5. After the reboot")" "BMC reset-to-defaults flag: 0 (no request)"

record=$(section "What the platform recorded")
boot2=$(awk '/^-- firmware boot 2$/ { on = 1; next } /^-- firmware boot/ { on = 0 } on' <<<"$record")
case $case in
  flash)
    # README's --help line: the usage, exit status 0, nothing started.
    help=$(grep -E '^scripts/demo --help +#' "$TB_TOP/README.md" | sed 's/ *#.*//')
    rc=0
    usage=$(cd "$TB_TOP" && TMPDIR=$TB_WORK/help $help 2>&1) || rc=$?
    expect_eq "$help: exit status 0 and the usage" "$rc $(grep -c '^  scripts/demo \[--loader\] \[--no-build\] \[redfish|full|oem-id\]' <<<"$usage")" \
      "0 1"
    rc=0
    usage=$(cd "$TB_TOP" && TMPDIR=$TB_WORK/help scripts/demo --bogus 2>&1) || rc=$?
    expect_like "scripts/demo --bogus: exit status 2 and the usage" "$rc $usage" \
      "2 demo: unknown argument: --bogus*usage:*scripts/demo [--loader]*"
    expect_eq "$help: no demo folder made" "$(ls -A "$TB_WORK/help" 2>/dev/null)" ""
    expect_eq "settings before" "$(section "2. Start the BMC simulator" | grep -A6 '^The settings before' | tail -n 6 | tr -d ' ' | tr '\n' '|')" \
      "BootTimeout=30size=2|SetupLanguage=fr-FR|OemId=CUSTOM|ApplyBootOrderDefaults=<absent>|BmcSupportLevel=<absent>|DefaultsRequester=<absent>|"
    expect_eq "settings after" "$(grep -A6 '^The settings after' <<<"$record" | tail -n 6 | sed 's/ size=24$//' | tr -d ' ' | tr '\n' '|')" \
      "BootTimeout=5size=2|SetupLanguage=en-US|OemId=QUOR|ApplyBootOrderDefaults=1size=1|BmcSupportLevel=<absent>|DefaultsRequester=VenHw(ACD3CEB9-6B76-4662-9409-9CF8D51886A7)|"
    expect_eq "the power cycle through the BMC" "$(section "4. The operator power-cycles" | grep -c '^PowerState=On, BootProgress OSBootStarted$')" 1
    expect_eq "boot 1: message 137 registered, no report" \
      "$(awk '/^-- firmware boot 1$/ { on = 1; next } /^-- firmware boot/ { on = 0 } on' <<<"$record" | grep -cE '^(POSTMSG register number=137|REPORT )')" 1
    expect_eq "boot 2: the report of the restored settings" "$(grep -c '^REPORT ' <<<"$boot2")" 6
    ;;
  loader)
    expect_eq "progress: boot 2 named at least once" "$([[ $(section "4. Boot the machine" | grep -c ' boot 2: ') -ge 1 ]] && echo yes)" yes
    expect_eq "boot 2: starts with the loader's own number" "$(head -n 1 <<<"$boot2")" "TESTBED boot=2"
    expect_eq "boot 2: the reports (before and after the call) show the restored timeout" \
      "$(grep -c '^REPORT BootTimeout=5 size=2$' <<<"$boot2")" 2
    expect_eq "no loader number under another boot" "$(grep -A1 '^-- firmware boot 1$' <<<"$record" | tail -n 1)" "TESTBED boot=1"
    ;;
esac
[[ $TEST_FAILED == 0 ]] || sed 's/^/       | /' "$out"
tb_done
