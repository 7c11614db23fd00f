#!/usr/bin/python3
"""Redfish face of the test-bed BMC: a small HTTPS service beside ipmi_sim that
answers data-centre tooling (Ansible, redfishtool, sushy) the way a BMC's Redfish
service does. It keeps no state of its own: the BIOS reset request is the
simulator's reset-to-defaults flag, the log service's entries are the simulator's
SEL, and the host's power is the simulator's chassis control, all reached with
ipmitool over the simulator's LAN channel.

  redfish-service.py --statedir DIR --cert CERT --key KEY

Login: QUOR_BMC_USER / QUOR_BMC_PASSWORD from the environment, the LAN channel's,
by HTTP Basic or by a Redfish session. Listens on 127.0.0.1, on a free port it
writes to DIR/redfish.port. Its parts are in quor_redfish/ beside it."""
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import sys

sys.dont_write_bytecode = True  # the source folder stays as checked out

from quor_redfish.main import main  # noqa: E402

if __name__ == "__main__":
    main(__doc__)
