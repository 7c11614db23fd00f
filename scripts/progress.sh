# shellcheck shell=bash
# Sourced by the scripts whose steps can take long (install-edk2, build,
# build-flash): progress while a step runs, and the one-line notice of a missing
# prerequisite.
#
#   quor_progress LABEL LOG COMMAND...
#       runs COMMAND (in this shell), its output (stdout and stderr) into the
#       file LOG, or where the caller's go when LOG is empty, its input from
#       /dev/null; every
#       ${QUOR_PROGRESS_SECONDS:-10} seconds while it runs, "LABEL ... N s" on
#       stderr; returns COMMAND's status
#   quor_require SCRIPT PATH:PACKAGE...
#       ends the calling script (status 1) with "SCRIPT: PATH missing (Debian
#       package PACKAGE): run scripts/install-deps" for the first PATH (a command
#       name, or an absolute file) that is missing
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

quor_progress() {
  local label=$1 log=$2 every=${QUOR_PROGRESS_SECONDS:-10} ticker rc=0
  shift 2
  # The ticker ends when it is told to or when the calling script has gone (an
  # interrupted run); its sleep holds none of the script's outputs.
  (
    elapsed=0
    while sleep "$every" >/dev/null 2>&1 && kill -0 $$ 2>/dev/null; do
      elapsed=$((elapsed + every))
      echo "$label ... $elapsed s" >&2
    done
  ) >/dev/null &
  ticker=$!
  if [[ -n $log ]]; then
    "$@" </dev/null >"$log" 2>&1 || rc=$?
  else
    "$@" </dev/null || rc=$?
  fi
  kill "$ticker" 2>/dev/null || true
  wait "$ticker" 2>/dev/null || true
  return "$rc"
}

quor_require() {
  local script=$1 need path
  shift
  for need in "$@"; do
    path=${need%%:*}
    if [[ $path == /* ]]; then
      [[ -e $path ]] && continue
    elif command -v "$path" >/dev/null; then
      continue
    fi
    echo "$script: $path missing (Debian package ${need#*:}): run scripts/install-deps" >&2
    exit 1
  done
}
