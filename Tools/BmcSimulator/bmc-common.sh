# shellcheck shell=bash
# Shared by scripts/bmc-sim and scripts/bmc-request (sourced, not run).
# Needs BMC_TOOL_DIR set to this folder.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

bmc_die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# LAN login: QUOR_BMC_USER / QUOR_BMC_PASSWORD from the environment, else from
# bmc-credentials.env beside this file (read as KEY=VALUE, never executed).
bmc_load_credentials() {
  local file="$BMC_TOOL_DIR/bmc-credentials.env" key value
  if [[ -r $file ]]; then
    while IFS='=' read -r key value; do
      case $key in
        QUOR_BMC_USER) [[ -n ${QUOR_BMC_USER:-} ]] || QUOR_BMC_USER=$value ;;
        QUOR_BMC_PASSWORD) [[ -n ${QUOR_BMC_PASSWORD:-} ]] || QUOR_BMC_PASSWORD=$value ;;
      esac
    done < <(grep -E '^QUOR_BMC_(USER|PASSWORD)=' "$file")
  fi
  [[ -n ${QUOR_BMC_USER:-} && -n ${QUOR_BMC_PASSWORD:-} ]] ||
    bmc_die "no BMC login: set QUOR_BMC_USER and QUOR_BMC_PASSWORD or fill in $file"
  # lan.conf holds them as quoted words; IPMI limits them to 16 and 20 bytes.
  bmc_is_word "$QUOR_BMC_USER" 16 ||
    bmc_die "QUOR_BMC_USER must be 1-16 printable ASCII characters without blanks, '\"' or '\\'"
  bmc_is_word "$QUOR_BMC_PASSWORD" 20 ||
    bmc_die "QUOR_BMC_PASSWORD must be 1-20 printable ASCII characters without blanks, '\"' or '\\'"
}

# True if $1 is 1..$2 printable ASCII characters, none of them a blank, '"' or '\'.
bmc_is_word() {
  local LC_ALL=C
  [[ ${#1} -ge 1 && ${#1} -le $2 && $1 != *[^[:graph:]]* && $1 != *[\"\\]* ]]
}

# True if $1 is a byte value written as decimal 0-255 or hex 0xNN.
bmc_is_byte() {
  [[ $1 =~ ^(0[xX][0-9a-fA-F]{1,2}|0|[1-9][0-9]{0,2})$ ]] && (($1 <= 255))
}

# ipmitool on the simulator's LAN channel; the password travels in the
# environment (-E), never on the command line. Cipher suite 3 (HMAC-SHA1,
# AES-128) is named because ipmi_sim ignores ipmitool's cipher-suite query,
# which then costs some 10 s per call; the notice it prints is filtered.
bmc_ipmitool() {
  local statedir=$1 port
  shift
  port=$(cat "$statedir/lan.port" 2>/dev/null) || bmc_die "$statedir/lan.port missing: is the simulator started?"
  IPMI_PASSWORD=$QUOR_BMC_PASSWORD ipmitool -I lanplus -C 3 -H 127.0.0.1 -p "$port" \
    -U "$QUOR_BMC_USER" -E "$@" \
    2> >(grep -v 'Unable to Get Channel Cipher Suites' >&2)
}
