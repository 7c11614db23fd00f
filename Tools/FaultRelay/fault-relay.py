#!/usr/bin/env python3
# A relay between QEMU's ipmi-bmc-extern and the BMC simulator that places faults
# at chosen IPMI messages: it speaks nothing itself, forwards every byte both ways,
# reads the VM codec's message frames to know which request or response passes, and
# acts on the simulator's process (SIGKILL, or SIGSTOP then SIGCONT) at the moment a
# rule names.
#
#   fault-relay.py --bmc STATEDIR --port-file FILE --log FILE [--lifetime S]
#                  [--on request|response HEX ACTION]...
#
#   --bmc STATEDIR   the simulator of scripts/bmc-sim: STATEDIR/vm.port is read at each
#                    new connection (a restarted simulator is found), STATEDIR/pid
#                    names the process the actions signal
#   --port-file F    the relay's loopback port, for scripts/run-qemu --bmc-port
#   --on WHEN HEX ACTION
#                    HEX: the leading bytes of a request (NetFn, command, data; e.g.
#                    30a918 is the reset flag's clear). WHEN request: act before
#                    the request is passed on; response: after the simulator's
#                    response to it was passed on. ACTION: kill (the request, when
#                    not yet passed on, is dropped and both connections close) or
#                    freeze=SECONDS (stopped, continued after SECONDS). Each rule
#                    fires once.
#   --lifetime S     the relay ends after S seconds (default 300)
#
# Listens on 127.0.0.1 only. Log lines: "<seconds> <event> ...".
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import argparse
import os
import select
import signal
import socket
import sys
import time

MSG_CHAR = 0xA0     # ends a message
CMD_CHAR = 0xA1     # ends a control command
ESCAPE_CHAR = 0xAA  # the next byte has bit 4 set


class Frames:
    """Splits one direction of the VM codec stream into unescaped frames."""

    def __init__(self):
        self.current = bytearray()
        self.escaped = False

    def feed(self, data):
        frames = []
        for byte in data:
            if self.escaped:
                self.current.append(byte & ~0x10)
                self.escaped = False
            elif byte == ESCAPE_CHAR:
                self.escaped = True
            elif byte in (MSG_CHAR, CMD_CHAR):
                frames.append((byte == MSG_CHAR, bytes(self.current)))
                self.current = bytearray()
            else:
                self.current.append(byte)
        return frames


def describe(frame):
    # seq, NetFn/LUN, command, data..., checksum
    if len(frame) < 4:
        return None
    return bytes([frame[1] >> 2, frame[2]]) + frame[3:-1]


class Rule:
    def __init__(self, when, pattern, action):
        self.when = when
        self.pattern = bytes.fromhex(pattern)
        self.action = action
        self.armed = True      # not fired yet
        self.waiting = None    # response (NetFn, command) awaited before acting


class Relay:
    def __init__(self, args):
        self.statedir = args.bmc
        self.log_file = open(args.log, "a", buffering=1)
        self.rules = [Rule(w, p, a) for w, p, a in args.on]
        self.start = time.monotonic()
        self.deadline = self.start + args.lifetime
        self.thaw_at = None
        self.frozen_pid = None
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % self.listener.getsockname()[1])
        os.replace(args.port_file + ".tmp", args.port_file)
        self.client = None
        self.bmc = None

    def log(self, text):
        self.log_file.write("%.3f %s\n" % (time.monotonic() - self.start, text))

    def bmc_pid(self):
        try:
            pid = int(open(os.path.join(self.statedir, "pid")).read().strip())
            cmdline = open("/proc/%d/cmdline" % pid, "rb").read().split(b"\0")
        except (OSError, ValueError):
            return None
        # Only the simulator of this state directory is ever signalled.
        if any(b"ipmi_sim" in word for word in cmdline[:1]) and self.statedir.encode() in cmdline:
            return pid
        return None

    def act(self, rule, text):
        pid = self.bmc_pid()
        if pid is None:
            self.log("action %s %s: no simulator" % (rule.action, text))
            return False
        if rule.action == "kill":
            os.kill(pid, signal.SIGKILL)
            self.log("action kill pid=%d at %s" % (pid, text))
            self.close_pair()
            return True
        seconds = float(rule.action.split("=", 1)[1])
        os.kill(pid, signal.SIGSTOP)
        self.frozen_pid = pid
        self.thaw_at = time.monotonic() + seconds
        self.log("action freeze pid=%d for %.1f s at %s" % (pid, seconds, text))
        return False

    def close_pair(self):
        for sock in (self.client, self.bmc):
            if sock is not None:
                sock.close()
        if self.client is not None:
            self.log("connections closed")
        self.client = self.bmc = None

    def accept(self):
        client, _ = self.listener.accept()
        if self.client is not None:
            self.close_pair()
        try:
            port = int(open(os.path.join(self.statedir, "vm.port")).read().strip())
            bmc = socket.create_connection(("127.0.0.1", port), timeout=2)
        except (OSError, ValueError) as error:
            self.log("QEMU connected; simulator unreachable (%s): closed" % error)
            client.close()
            return
        bmc.settimeout(None)
        self.client, self.bmc = client, bmc
        self.to_bmc, self.to_qemu = Frames(), Frames()
        self.log("QEMU connected; simulator at port %d" % port)

    def from_qemu(self, data):
        out = bytearray()
        for byte in data:
            for is_msg, frame in self.to_bmc.feed(bytes([byte])):
                request = describe(frame) if is_msg else None
                if request is None:
                    continue
                self.log("request %s" % request.hex(" "))
                for rule in self.rules:
                    if not rule.armed or not request.startswith(rule.pattern):
                        continue
                    rule.armed = False
                    if rule.when == "response":
                        rule.waiting = (request[0] | 1, request[1])
                    elif self.act(rule, "request " + request.hex(" ")):
                        return  # killed: the request goes nowhere
            out.append(byte)
        self.bmc.sendall(out)

    def from_bmc(self, data):
        self.client.sendall(data)
        for is_msg, frame in self.to_qemu.feed(data):
            response = describe(frame) if is_msg else None
            if response is None:
                continue
            self.log("response %s" % response.hex(" "))
            for rule in self.rules:
                if rule.waiting == (response[0], response[1]):
                    rule.waiting = None
                    if self.act(rule, "response " + response.hex(" ")):
                        return

    def run(self):
        while time.monotonic() < self.deadline:
            if self.thaw_at is not None and time.monotonic() >= self.thaw_at:
                try:
                    os.kill(self.frozen_pid, signal.SIGCONT)
                except OSError:
                    pass
                self.log("action continue pid=%d" % self.frozen_pid)
                self.thaw_at = None
            sockets = [self.listener] + [s for s in (self.client, self.bmc) if s is not None]
            readable, _, _ = select.select(sockets, [], [], 0.05)
            for sock in readable:
                if sock is self.listener:
                    self.accept()
                    continue
                if sock not in (self.client, self.bmc):
                    continue  # closed by an earlier action in this pass
                try:
                    data = sock.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    self.log("%s closed the connection" % ("QEMU" if sock is self.client else "simulator"))
                    self.close_pair()
                    continue
                try:
                    if sock is self.client:
                        self.from_qemu(data)
                    else:
                        self.from_bmc(data)
                except OSError as error:
                    self.log("forwarding failed (%s)" % error)
                    self.close_pair()
        if self.thaw_at is not None:
            os.kill(self.frozen_pid, signal.SIGCONT)
        self.log("lifetime over")


def main():
    parser = argparse.ArgumentParser(description="IPMI fault relay between QEMU and the BMC simulator")
    parser.add_argument("--bmc", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--on", nargs=3, action="append", default=[], metavar=("WHEN", "HEX", "ACTION"))
    args = parser.parse_args()
    args.bmc = os.path.abspath(args.bmc)
    for when, pattern, action in args.on:
        if when not in ("request", "response"):
            parser.error("WHEN is request or response")
        try:
            bytes.fromhex(pattern)
            if action != "kill" and not (action.startswith("freeze=") and float(action[7:]) > 0):
                raise ValueError
        except ValueError:
            parser.error("bad rule: %s %s %s" % (when, pattern, action))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    Relay(args).run()


if __name__ == "__main__":
    main()
