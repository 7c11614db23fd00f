# shellcheck shell=bash
# The simulator's state folder and the files bmc-sim writes into it (sourced, not
# run; after bmc-common.sh). Needs BMC_TOOL_DIR set to this folder.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

readonly BMC_VEEPROM_SIZE=4096 BMC_CMOS_FLAG_OFFSET=$((0x0FF7)) BMC_MARKER_OFFSET=$((0x0FF8))
# The file that marks a state directory bmc-sim made.
readonly BMC_STATE_MARK=.bmc-sim-state

# The state directory: made here (mode 700, with its mark), or one made here
# before that nobody else can have changed. Sets statedir to its physical path.
bmc_use_state_dir() { # path
  local path=$1 parent bad
  parent=$(dirname -- "$path")
  [[ -d $parent ]] || bmc_die "no folder $parent to make the state directory in"
  path=$(cd -- "$parent" && pwd -P)/$(basename -- "$path")
  if mkdir -m 700 -- "$path" 2>/dev/null; then
    echo "state directory of scripts/bmc-sim" | bmc_new_file "$path/$BMC_STATE_MARK"
    # shellcheck disable=SC2034  # the caller's
    statedir=$path
    return
  fi
  local hint="give a path that does not exist yet, e.g. \"\$(mktemp -d)/bmc\""
  [[ ! -L $path ]] || bmc_die "$path is a symbolic link; $hint"
  [[ -d $path ]] || bmc_die "$path is not a directory; $hint"
  [[ $(stat -c %u -- "$path") == "$(id -u)" ]] || bmc_die "$path belongs to another user; $hint"
  ((($(stat -c '0%a' -- "$path") & 8#022) == 0)) || bmc_die "$path is writable by others; $hint"
  [[ -f $path/$BMC_STATE_MARK && ! -L $path/$BMC_STATE_MARK ]] ||
    bmc_die "$path was not made by bmc-sim; $hint"
  bad=$(find "$path" -mindepth 1 \( -type l -o ! -user "$(id -u)" -o \( -type f -links +1 \) \
    -o \( -perm /022 ! -type l \) \) -print -quit)
  [[ -z $bad ]] || bmc_die "$path holds a link, or a file of another user or writable by others: $bad; $hint"
  # shellcheck disable=SC2034  # the caller's
  statedir=$path
}

# One start or stop at a time on a state directory: a start refuses a folder that
# another start or stop holds; a stop waits for it (at most WAIT s). The lock is on
# descriptor 9 until the script ends; what a start leaves running gets it closed
# (and 7, the start's saved stderr).
bmc_lock_state_dir() { # statedir wait-s(0: refuse at once)
  exec 9>>"$1/.lock"
  if (($2 == 0)); then
    flock -n 9 || bmc_die "another bmc-sim start or stop holds $1; wait for it, or stop it first"
  else
    flock -w "$2" 9 || bmc_die "another bmc-sim start or stop still holds $1 after $2 s"
  fi
}

# Writes stdin to a new file, never through a link (O_EXCL after removing the old).
bmc_new_file() { # path
  rm -f -- "$1"
  (set -C && cat >"$1")
}

# A path that lan.conf or emu.cmd carry inside double quotes.
bmc_check_quotable() {
  [[ $1 == /* && $1 != *[\"$'\n']* ]] || bmc_die "unusable path (must be absolute, without '\"'): $1"
}

bmc_write_byte() { # file offset byte
  printf '%b' "\\x$(printf %02x "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# The VEEPROM (FRU 0xFE): made with its "COMMON" marker if missing; the CMOS-init
# flag written and the marker removed as asked.
bmc_prepare_veeprom() { # file flag-byte-or-empty no-common(0/1)
  local file=$1 flag=$2 nocommon=$3
  if [[ ! -f $file ]]; then
    head -c "$BMC_VEEPROM_SIZE" /dev/zero | bmc_new_file "$file"
    printf 'COMMON\0\0' | dd of="$file" bs=1 seek="$BMC_MARKER_OFFSET" conv=notrunc status=none
  fi
  [[ $(stat -c %s "$file") -eq $BMC_VEEPROM_SIZE ]] || bmc_die "$file is not $BMC_VEEPROM_SIZE bytes"
  [[ -z $flag ]] || bmc_write_byte "$file" "$BMC_CMOS_FLAG_OFFSET" "$flag"
  if ((nocommon)); then
    head -c 8 /dev/zero | dd of="$file" bs=1 seek="$BMC_MARKER_OFFSET" conv=notrunc status=none
  fi
}

# A template of this folder with its @KEY@ values filled in, as a new file.
bmc_fill_template() { # template output KEY=VALUE...
  local template=$1 out=$2 text pair
  shift 2
  text=$(<"$template")
  for pair in "$@"; do
    text=${text//"@${pair%%=*}@"/"${pair#*=}"}
  done
  printf '%s\n' "$text" | bmc_new_file "$out"
}
