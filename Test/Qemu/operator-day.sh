#!/usr/bin/env bash
# docs/Operator.md's day on one BMC, run as a reader pastes it: every command of the
# code blocks of its section "One BMC, step by step" in order, in one shell, with only
# the image folder (build/edk2/DEBUG/images) replaced by the test's; the BMC's folder
# is made as the section makes it, in the test's own temporary folder, and the BMC is
# started with a login other than the test values. The command lines of every
# process while it runs carry neither the password nor a session token.
# Each command must meet the next expectation of the table below whose pattern
# matches it; a command without one fails the test, so that a new command in the
# section needs its expectation here. The asks are alternatives: the flag is
# withdrawn before each one that a row marks "clear".
#
#   operator-day.sh IMAGE_DIR PLUGIN
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/qemu-lib.sh"
source "$TB_TOP/scripts/cli.sh"
[[ $# -eq 2 && $1 != -* && $2 != -* ]] || quor_usage_error "IMAGE_DIR and PLUGIN are needed"
tb_setup "$@"
[[ -n $TB_PLUGIN && -f $TB_PLUGIN ]] || tb_die "BMC plugin not found: '$TB_PLUGIN'"
export QUOR_BMC_PLUGIN=$TB_PLUGIN TMPDIR=$TB_WORK/tmp
mkdir -p "$TMPDIR"
unset REQUESTS_CA_BUNDLE
# A login other than the test values, for the simulator's start only: the section's
# eval must bring it into the shell, and its clients must log in with it.
export QUOR_BMC_USER=operator7 QUOR_BMC_PASSWORD=Day-login-7
bmc=$TB_WORK/bmc
# bmc-sim stop in the clean-up, if the section's own stop was not reached; the
# section names the folder itself.
TB_BMC_STATE=$bmc TB_BMC_RUNNING=1

# The commands of the section's code blocks, NUL-separated: lines joined while a
# line ends in "\", a quote is open or a here-document runs; comment lines between
# commands (sample output) dropped.
commands() {
  /usr/bin/python3 - "$TB_TOP/docs/Operator.md" <<'PY'
import re, shlex, sys
text = open(sys.argv[1]).read()
section = re.search(r"^## One BMC, step by step\n.*?(?=^## )", text, re.S | re.M).group(0)
for block in re.findall(r"^```sh\n(.*?)^```", section, re.S | re.M):
    pending, heredoc = [], None
    for line in block.splitlines():
        if not pending and (not line.strip() or line.lstrip().startswith("#")):
            continue
        pending.append(line)
        if heredoc:
            if line == heredoc:
                heredoc = None
            else:
                continue
        else:
            m = re.search(r"<<-?'?(\w+)'?", line)
            if m:
                heredoc = m.group(1)
                continue
        joined = "\n".join(pending)
        if joined.endswith("\\"):
            continue
        try:
            shlex.split(joined, comments=True)
        except ValueError:
            continue
        sys.stdout.write(joined + "\0")
        pending = []
    if pending:
        sys.exit("unfinished command in docs/Operator.md: " + "\n".join(pending))
PY
}

# pattern (extended regex on the command as the document gives it) | before (clear or -)
#   | stdin (a variable's value, or -) | stdout (glob) | stderr (glob, empty: none)
#   | after (the flag N afterwards, or -); no "|" inside a field. Every command must
# exit 0.
readarray -t rows <<'ROWS'
^bmc=\$\(mktemp -d\)/bmc |-|-|||-
^scripts/bmc-sim start "\$bmc" |-|-|BMC simulator running: pid *||-
^eval "\$\(scripts/bmc-sim env "\$bmc"\)"|-|-|||-
^scripts/bmc-request "\$bmc" full |clear|-|BMC reset-to-defaults flag set to 1 (full reset requested)||1
^scripts/bmc-request "\$bmc" oem-id |-|-|BMC reset-to-defaults flag set to 2 (OEM-ID defaults requested)||2
^scripts/bmc-request "\$bmc" status |-|-|BMC reset-to-defaults flag: 2 (OEM-ID defaults requested)||-
^scripts/bmc-request "\$bmc" clear |-|-|BMC reset-to-defaults flag cleared (no request)||0
^IPMI_PASSWORD=.* ipmitool .* -E raw 0x30 0xa9 0x19 0x01 0x00 0x00$|-|-|*00 00*||1
^ipmi-raw .* -W opensesspriv .* -P 0x00 0x30 0xa9 0x17 0x00 0x00 0x00$|-|QUOR_BMC_PASSWORD|rcvd: A9 00 00 01*|Password: |1
^port=\$\(cat "\$bmc/redfish.port"\)$|-|-|||-
^export REQUESTS_CA_BUNDLE=\$bmc/redfish-cert.pem |-|-|||-
^login=\$\(mktemp\) |-|-|||-
^printf '\{"user": "%s", "password": "%s"\}\\n' "\$QUOR_BMC_USER" "\$QUOR_BMC_PASSWORD" >"\$login"$|-|-|||-
^redfishtool .* raw POST /redfish/v1/Systems/1/Bios/Actions/Bios.ResetBios |clear|-|*Base.1.8.Success*||1
^/usr/bin/python3 -c 'import os, sushy|clear|-|||1
^vm=\$\(mktemp -d\)$|-|-|||-
^cat >"\$vm/plan.txt" <<'PLAN'|-|-|||-
^scripts/run-qemu --images build/edk2/DEBUG/images --plan "\$vm/plan.txt" --out "\$vm/out" --bmc "\$bmc"$|-|-|run-qemu: exit 0 after *||0
^grep -E |-|-|TESTBED boot=1*POSTMSG register number=137 *TESTBED boot=2*REPORT OemId=QUOR*||-
^scripts/bmc-request "\$bmc" status |-|-|BMC reset-to-defaults flag: 0 (no request)||-
^scripts/bmc-request "\$bmc" sel |-|-|SEL 1 20*Z POST message 137 (type 5): *||-
^IPMI_PASSWORD=.* ipmitool .* sel list$|-|-|*OEM record c0*005155*890000000501*||-
^IPMI_PASSWORD=.* ipmitool .* sel get 1$|-|-|*Record Type*c0*OEM Defined*890000000501*||-
^ipmi-sel .* -P$|-|QUOR_BMC_PASSWORD|*OEM defined = 89h 00h 00h 00h 05h 01h*|Password: |-
^redfishtool .* Systems -I 1 Logs -i SEL -E$|-|-|*"Message": "POST message 137: *"PostMessageNumber": 137*||-
^scripts/bmc-sim stop "\$bmc"$|-|-|BMC simulator stopped (pid *)||-
^rm -f "\$login"$|-|-|||-
ROWS
used=()

flag() { "$TB_TOP/scripts/bmc-request" "$bmc" status 2>&1 | sed -E 's/^BMC reset-to-defaults flag: ([0-9]+) .*/\1/'; }
# Redfish sessions open on the BMC (the examples must end the ones they open).
open_sessions() {
  printf 'user = "%s:%s"\n' "$QUOR_BMC_USER" "$QUOR_BMC_PASSWORD" |
    curl -sS -K - --cacert "$bmc/redfish-cert.pem" "https://127.0.0.1:$(cat "$bmc/redfish.port")/redfish/v1/SessionService/Sessions" |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["Members@odata.count"])'
}

cd "$TB_TOP" || tb_die "no repository"
tb_command_lines_start "$TB_WORK/command-lines.txt"
n=0
while IFS= read -r -d '' command; do
  n=$((n + 1))
  row="" index=0
  for index in "${!rows[@]}"; do
    [[ -z ${used[$index]:-} ]] || continue
    if [[ $command =~ ${rows[$index]%%|*} ]]; then
      row=${rows[$index]}
      used[index]=1
      break
    fi
  done
  name="docs/Operator.md command $n: ${command%%$'\n'*}"
  if [[ -z $row ]]; then
    fail "$name" "no expectation for this command in $0"
    continue
  fi
  IFS='|' read -r _ before input want_out want_err after <<<"$row"
  [[ $before != clear ]] || "$TB_TOP/scripts/bmc-request" "$bmc" clear >/dev/null 2>&1
  text=${command//build\/edk2\/DEBUG\/images/$TB_IMAGES}
  stdin=/dev/null
  if [[ $input != - ]]; then
    printf '%s\n' "${!input}" >"$TB_WORK/stdin"
    stdin=$TB_WORK/stdin
  fi
  rc=0
  eval "$text"$'\n' <"$stdin" >"$TB_WORK/out.$n" 2>"$TB_WORK/err.$n" || rc=$?
  [[ $command != "scripts/bmc-sim start "* ]] || unset QUOR_BMC_USER QUOR_BMC_PASSWORD
  # shellcheck disable=SC2154  # login: set by the section's own commands
  [[ $command != "printf "*'>"$login"' ]] || stat -c %a "$login" >"$TB_WORK/login-mode"
  TB_BMC_STATE=$bmc
  out=$(<"$TB_WORK/out.$n") err=$(<"$TB_WORK/err.$n")
  problems=()
  ((rc == 0)) || problems+=("exit status $rc")
  # shellcheck disable=SC2053
  [[ $out == $want_out ]] || problems+=("stdout: $(head -c 600 <<<"$out")" "wanted: $want_out")
  # shellcheck disable=SC2053
  [[ $err == $want_err ]] || problems+=("stderr: $(head -c 600 <<<"$err")" "wanted: ${want_err:-nothing}")
  [[ $after == - || $(flag) == "$after" ]] || problems+=("flag afterwards: $(flag), wanted $after")
  if [[ $command =~ ^(redfishtool|/usr/bin/python3\ -c\ \'import\ os,\ sushy) ]]; then
    sessions=$(open_sessions 2>&1)
    [[ $sessions == 0 ]] || problems+=("Redfish sessions left open: $sessions")
  fi
  if ((${#problems[@]} == 0)); then
    ok "$name"
  else
    fail "$name" "${problems[@]}"
  fi
done < <(commands)
expect_eq "the document's section gave commands" "$((n > 0))" 1
for index in "${!rows[@]}"; do
  [[ -n ${used[$index]:-} ]] || fail "docs/Operator.md has no command for the row: ${rows[$index]%%|*}"
done
expect_eq "redfishtool's login file was the user's alone" "$(cat "$TB_WORK/login-mode" 2>/dev/null)" 600
tb_command_lines_stop
tb_expect_no_secrets "the section's commands" "$TB_WORK/command-lines.txt" Day-login-7
[[ ${QUOR_BMC_USER:-}:${QUOR_BMC_PASSWORD:-} == operator7:Day-login-7 ]] && ok "the section's eval set the login" ||
  fail "the section's eval set the login"
tb_done
