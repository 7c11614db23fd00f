# The enclosure of the host and its BMC, linking both.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint

from ..documents import CHASSIS, CHASSIS_COLLECTION, MANAGER, SYSTEM, collection, link, odata, reply
from . import service

routes = Blueprint("chassis", __name__)


@routes.get(CHASSIS_COLLECTION)
def chassis_collection():
    return reply(collection("ChassisCollection", CHASSIS_COLLECTION, "Chassis Collection", [CHASSIS]))


@routes.get(CHASSIS)
def chassis():
    power = service().power.properties()
    return reply(odata("Chassis", CHASSIS, Id="1", Name="Test-bed server", ChassisType="RackMount",
                       Manufacturer="Quor Systems", Model="QEMU test bed",
                       Status={"State": "Enabled", "Health": "OK"},
                       **({"PowerState": power["PowerState"]} if power else {}),
                       Links={"ComputerSystems": [link(SYSTEM)], "ManagedBy": [link(MANAGER)]}))
