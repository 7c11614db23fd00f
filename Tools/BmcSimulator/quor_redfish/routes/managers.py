# The BMC as a manager: its identity, firmware and links (its log service is in
# logs.py).
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint

from ..documents import CHASSIS, MANAGER, MANAGERS, SERVICE_UUID, SYSTEM, collection, link, odata, reply
from . import service

routes = Blueprint("managers", __name__)


@routes.get(MANAGERS)
def managers():
    return reply(collection("ManagerCollection", MANAGERS, "Manager Collection", [MANAGER]))


@routes.get(MANAGER)
def manager():
    device = service().bmc.device_id()
    return reply(odata("Manager", MANAGER, Id="1", Name="Test-bed BMC", ManagerType="BMC",
                       Manufacturer="Quor Systems", Model="ipmi_sim with the Quor plugin",
                       FirmwareVersion=device.firmware_version, UUID=SERVICE_UUID,
                       Status={"State": "Enabled", "Health": "OK"}, PowerState="On",
                       LogServices=link(f"{MANAGER}/LogServices"),
                       Links={"ManagerForServers": [link(SYSTEM)], "ManagerForChassis": [link(CHASSIS)],
                              "ManagerInChassis": link(CHASSIS)}))
