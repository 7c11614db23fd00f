# The simulator's LAN channel, through ipmitool (the password in its environment):
# raw requests, the reset-to-defaults flag, the SEL and the chassis control.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import os
import subprocess
import tempfile
import threading

# The reset-to-defaults flag (OEM NetFn 0x30, command 0xA9). The service sets it
# with FLAG_COMPARE_AND_SET, the test-bed BMC's own sub-command: EXPECTED NEW, set
# only if the flag is EXPECTED, in one step of the BMC.
FLAG_READ, FLAG_COMPARE_AND_SET = "0x17", "0xf9"
SEL_RECORD_BYTES = 16
# Chassis control (IPMI NetFn 0x00): Get Chassis Status, Chassis Control and its
# actions. ipmi_sim carries them out on the host VM it runs (bmc-sim start --host).
CHASSIS_STATUS, CHASSIS_CONTROL = ("0x00", "0x01"), ("0x00", "0x02")
CONTROL_OFF, CONTROL_ON, CONTROL_CYCLE, CONTROL_RESET, CONTROL_SOFT = 0, 1, 2, 3, 5


class BmcError(Exception):
    """The simulator did not answer an IPMI request."""


class SelInfo:
    """Get SEL Info: how many entries, how much room, and when it last changed."""

    def __init__(self, answer):
        if len(answer) < 14 or answer[0] != 0x51:
            raise BmcError(f"short SEL info: {answer}")
        self.entries = answer[1] | answer[2] << 8
        self.free_bytes = answer[3] | answer[4] << 8
        self.added = int.from_bytes(bytes(answer[5:9]), "little")
        self.erased = int.from_bytes(bytes(answer[9:13]), "little")
        # What tells one state of the SEL from another.
        self.version = (self.entries, self.free_bytes, self.added, self.erased)

    @property
    def capacity(self):
        return self.entries + self.free_bytes // SEL_RECORD_BYTES


class Bmc:
    def __init__(self, statedir, user, password):
        self.statedir = statedir
        self.user = user
        self.password = password
        self.lock = threading.Lock()  # one flag change at a time

    def _ipmitool(self, *args):
        with open(os.path.join(self.statedir, "lan.port")) as f:
            port = f.read().strip()
        command = ["ipmitool", "-I", "lanplus", "-C", "3", "-H", "127.0.0.1", "-p", port,
                   "-U", self.user, "-E", "-R", "2", "-N", "2", *args]
        env = dict(os.environ, IPMI_PASSWORD=self.password)
        try:
            done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired as error:
            raise BmcError("ipmitool timed out") from error
        if done.returncode != 0:
            raise BmcError(done.stderr.strip().splitlines()[-1] if done.stderr.strip() else "ipmitool failed")
        return done.stdout

    def raw(self, *args):
        return [int(byte, 16) for byte in self._ipmitool("raw", *args).split()]

    def flag(self):
        answer = self.raw("0x30", "0xa9", FLAG_READ, "0", "0", "0")
        if len(answer) < 2 or answer[0] != 0:
            raise BmcError(f"flag not delivered: {answer}")
        return answer[1]

    def compare_and_set_flag(self, expected, value):
        """Sets the flag to value if it is expected; returns (done, flag seen)."""
        answer = self.raw("0x30", "0xa9", FLAG_COMPARE_AND_SET, f"0x{expected:02x}", f"0x{value:02x}", "0")
        if len(answer) < 2 or answer[0] not in (0, 1):
            raise BmcError(f"flag compare-and-set not answered: {answer}")
        return answer[0] == 0, answer[1]

    def sel_info(self):
        return SelInfo(self.raw("0x0a", "0x40"))

    def sel_records(self):
        """The whole SEL as 16-byte records, oldest first, in one ipmitool session."""
        with tempfile.TemporaryDirectory(prefix="quor-sel.") as folder:
            path = os.path.join(folder, "sel.raw")
            self._ipmitool("sel", "writeraw", path)
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except FileNotFoundError:  # an empty SEL: ipmitool writes nothing
                return []
        records = [list(data[i:i + SEL_RECORD_BYTES])
                   for i in range(0, len(data) - SEL_RECORD_BYTES + 1, SEL_RECORD_BYTES)]
        for record in records:
            # ipmitool writes an OEM timestamped record's manufacturer ID most
            # significant byte first; the BMC's order is least significant first.
            if 0xC0 <= record[2] <= 0xDF:
                record[7], record[9] = record[9], record[7]
        return records

    def sel_clear(self):
        """Clears the SEL (a reservation, then Clear SEL until the erase is done)."""
        self._ipmitool("sel", "clear")

    def device_id(self):
        return DeviceId(self.raw("0x06", "0x01"))

    def chassis_on(self):
        answer = self.raw(*CHASSIS_STATUS)  # current power state first (bit 0: on)
        if len(answer) < 3:
            raise BmcError(f"short chassis status: {answer}")
        return bool(answer[0] & 1)

    def chassis_control(self, action):
        self.raw(*CHASSIS_CONTROL, f"0x{action:02x}")


class DeviceId:
    """Get Device ID: the BMC's firmware revision."""

    def __init__(self, answer):
        if len(answer) < 6:
            raise BmcError(f"short device ID: {answer}")
        self.firmware_version = f"{answer[2] & 0x7F}.{answer[3]:02x}"
