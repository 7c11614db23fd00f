#!/usr/bin/env bash
# Every script of the tree (each file with a shell's #! line: scripts/, the tests,
# the bench) answers --help with its usage on stdout and exit status 0, and an
# unknown option (--bogus) with its usage on stderr and exit status 2, and does
# nothing else: run in a copy of the sources as a fresh clone has them (nothing
# built), with the tools a script would run replaced by stubs that record any call,
# and with empty home, cache and temporary folders. CI's entry (.ci/run) takes no
# arguments and is left out.
#
#   test-help.sh SOURCE_DIR
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"
[[ $# -eq 1 && -d $1/scripts ]] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
source=$(cd "$1" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/quor-script-help.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The clone: the tracked and new files of the sources, without build output.
clone=$work/clone
mkdir -p "$clone"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$clone" 2>/dev/null)
else
  (cd "$source" && find . -path ./build -prune -o -path ./.git -prune -o -type f -print0 | xargs -0 cp --parents -t "$clone")
fi

# Stubs for every tool that installs, builds, boots or talks to a BMC.
stubs=$work/stubs calls=$work/calls.log
mkdir -p "$stubs"
for tool in apt-get sudo dpkg dpkg-source make cmake ctest ninja build clang-format git nasm iasl \
  qemu-system-x86_64 ipmi_sim ipmitool openssl redfishtool curl ipmi-sel timeout flock ss; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$calls" >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
mkdir -p "$work/home" "$work/tmp" "$work/cwd"
touch "$work/stamp"

# Every script of the clone, found by its #! line.
mapfile -t scripts < <(cd "$clone" && find . -path ./.ci -prune -o -type f -print | sort |
  while read -r file; do head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' && echo "${file#./}"; done)
((${#scripts[@]} > 0)) || fail "scripts found in the tree"
for script in "${scripts[@]}"; do
  name=${script##*/}
  for option in --help --bogus; do
    : >"$calls"
    rc=0
    (cd "$work/cwd" && env -u EDK2_PATH -u QUOR_BMC_PLUGIN -u QUOR_BUILD_DIR PATH="$stubs:$PATH" HOME="$work/home" \
      XDG_CACHE_HOME="$work/home/.cache" QUOR_CACHE="$work/home/cache" TMPDIR="$work/tmp" \
      bash "$clone/$script" "$option") >"$work/out" 2>"$work/err" </dev/null || rc=$?
    changed=$(find "$clone" "$work/home" "$work/tmp" "$work/cwd" -newer "$work/stamp" -mindepth 1 | sed "s|^$work/||")
    problems=()
    if [[ $option == --help ]]; then
      ((rc == 0)) || problems+=("exit status $rc")
      grep -q -- "$name" "$work/out" || problems+=("no usage naming $name on stdout: $(head -c 300 "$work/out")")
      [[ ! -s $work/err ]] || problems+=("stderr: $(head -c 300 "$work/err")")
      what="usage on stdout, exit 0"
    else
      ((rc == 2)) || problems+=("exit status $rc")
      grep -q -- "$name" "$work/err" || problems+=("no usage naming $name on stderr: $(head -c 300 "$work/err")")
      [[ ! -s $work/out ]] || problems+=("stdout: $(head -c 300 "$work/out")")
      what="usage on stderr, exit 2"
    fi
    [[ ! -s $calls ]] || problems+=("ran: $(head -n 3 "$calls" | tr '\n' ';')")
    [[ -z $changed ]] || problems+=("wrote: $(head -n 3 <<<"$changed" | tr '\n' ' ')")
    if ((${#problems[@]} == 0)); then
      ok "$script $option: $what, nothing run or written"
    else
      fail "$script $option" "${problems[@]}"
    fi
    touch "$work/stamp"
  done
done

test_summary
