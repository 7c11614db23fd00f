# The host's power as the BMC's chassis control has it, and how far its boot has
# got, read from the host console the BMC captures (host/com1.log, made anew at each
# power-on by the power-on command, whose PID is in host/power.pid). A restart is
# visible from the moment it is accepted: the system is Starting, not Enabled, until
# the new boot has reached a boot option.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import os
import sys
import threading
import time

from .documents import SYSTEM_RESET
from .ipmi import CONTROL_CYCLE, CONTROL_OFF, CONTROL_ON, CONTROL_RESET, CONTROL_SOFT, BmcError

RESET_TYPES = ["On", "ForceOff", "ForceRestart", "GracefulRestart", "PowerCycle"]
# How long a graceful restart waits for the host to go off before it forces it.
GRACEFUL_WAIT_S = 10
# How long a forced power-off waits for the host to be off before it answers.
FORCE_OFF_WAIT_S = 15
# The console text that marks where a boot stands: the terminal mode the firmware's
# console sets as each boot starts it, the notice of the host's own cold reset, and
# the boot manager handing over to a boot option.
CONSOLE_STARTS = (b"\x1b[=3h", b"Rebooting ...")
CONSOLE_BOOT_STARTED = b"BdsDxe: starting Boot"


class HostPower:
    def __init__(self, bmc):
        self.bmc = bmc
        self.console = os.path.join(bmc.statedir, "host", "com1.log")
        self.power_pid = os.path.join(bmc.statedir, "host", "power.pid")
        self.lock = threading.Lock()
        # Console text up to a reset this service asked for is an earlier boot's:
        # (power-on PID, console size) at that moment.
        self.reset_mark = None
        # Counts the actions asked for, so that a graceful restart under way gives
        # way to a later action.
        self.generation = 0
        # The generation of a graceful restart whose host has not gone off yet.
        self.shutting_down = None

    def _power_on_id(self):
        """The current power-on: its command's PID and when it started (ns), or None."""
        try:
            info = os.stat(self.power_pid)
            with open(self.power_pid) as f:
                return f.read().strip(), info.st_mtime_ns
        except OSError:
            return None

    def present(self):
        return os.path.exists(os.path.join(self.bmc.statedir, "host-power-on"))

    def mark_reset(self):
        self.generation += 1
        power_on = self._power_on_id()
        try:
            size = os.stat(self.console).st_size
        except OSError:
            size = 0
        self.reset_mark = (power_on[0], size) if power_on else None

    def boot_started(self):
        """True once the current boot has reached a boot option."""
        power_on = self._power_on_id()
        try:
            with open(self.console, "rb") as f:
                changed = os.fstat(f.fileno()).st_ctime_ns
                text = f.read()
        except OSError:
            return False
        # A console older than the current power-on is the last one's, not yet replaced.
        if power_on is None or changed < power_on[1]:
            return False
        if self.reset_mark and self.reset_mark[0] == power_on[0]:
            text = text[self.reset_mark[1]:]
        boot = max(text.rfind(start) for start in CONSOLE_STARTS)
        return text.find(CONSOLE_BOOT_STARTED, boot + 1 if boot >= 0 else 0) >= 0

    def actions(self):
        if not self.present():
            return {}
        return {"#ComputerSystem.Reset": {"target": SYSTEM_RESET, "ResetType@Redfish.AllowableValues": RESET_TYPES}}

    def properties(self):
        if not self.present():
            return {}
        on = self.bmc.chassis_on()
        if on and self.shutting_down is not None and self.shutting_down == self.generation:
            power, state, status = "PoweringOff", "None", "Starting"
        elif not on:
            power, state, status = "Off", "None", "StandbyOffline"
        elif self.boot_started():
            power, state, status = "On", "OSBootStarted", "Enabled"
        else:
            power, state, status = "On", "PrimaryProcessorInitializationStarted", "Starting"
        return {"PowerState": power, "BootProgress": {"LastState": state},
                "Status": {"State": status, "Health": "OK"}}

    def graceful_restart(self, generation):
        """The power button (ACPI), then off by force if the host stays on, then on;
        a later action ends it."""
        try:
            deadline = time.monotonic() + GRACEFUL_WAIT_S
            while time.monotonic() < deadline:
                with self.lock:
                    if self.generation != generation or not self.bmc.chassis_on():
                        break
                time.sleep(0.5)
            with self.lock:
                if self.generation != generation:
                    return
                if self.bmc.chassis_on():
                    self.bmc.chassis_control(CONTROL_OFF)
                self.mark_reset()
                self.shutting_down = None
                self.bmc.chassis_control(CONTROL_ON)
        except BmcError as exception:
            print(f"redfish-service: graceful restart failed: {exception}", file=sys.stderr, flush=True)

    def reset(self, reset_type):
        """Carries out RESET_TYPE; returns an error text for a host state that does not allow it."""
        with self.lock:
            on = self.bmc.chassis_on()
            if reset_type == "On":
                self.generation += 1
                if not on:
                    self.mark_reset()
                    self.bmc.chassis_control(CONTROL_ON)
            elif reset_type == "ForceOff":
                self.generation += 1
                if on:
                    self.bmc.chassis_control(CONTROL_OFF)
                    # Answered once the host is off, so that an On right after it acts.
                    deadline = time.monotonic() + FORCE_OFF_WAIT_S
                    while self.bmc.chassis_on() and time.monotonic() < deadline:
                        time.sleep(0.2)
            elif reset_type == "PowerCycle":
                # From off, a power cycle is the power coming back.
                self.mark_reset()
                self.bmc.chassis_control(CONTROL_CYCLE if on else CONTROL_ON)
            elif not on:
                return f"The host is powered off; {reset_type} needs it on (use On or PowerCycle)."
            elif reset_type == "ForceRestart":
                self.mark_reset()
                self.bmc.chassis_control(CONTROL_RESET)
            else:
                self.generation += 1
                self.shutting_down = self.generation
                self.bmc.chassis_control(CONTROL_SOFT)
                threading.Thread(target=self.graceful_restart, args=(self.generation,), daemon=True).start()
        return None
