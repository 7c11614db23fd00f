# The host: the system, its BIOS resource and Bios.ResetBios (the reset-to-defaults
# flag), and ComputerSystem.Reset (the BMC's chassis control, with --host).
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint, json

from ..bodies import NotJson
from ..ipmi import BmcError
from ..documents import (BIOS, CHASSIS, MANAGER, RESET_BIOS, SYSTEM, SYSTEM_RESET, SYSTEMS, collection, error, link,
                         malformed, odata, reply, success)
from ..power import RESET_TYPES
from . import json_body, service

routes = Blueprint("systems", __name__)

FLAG_FULL = 1
PENDING = {1: "Full", 2: "OemIdOnly"}


@routes.get(SYSTEMS)
def systems():
    return reply(collection("ComputerSystemCollection", SYSTEMS, "Computer System Collection", [SYSTEM]))


@routes.get(SYSTEM)
def system():
    power = service().power
    return reply(odata("ComputerSystem", SYSTEM, Id="1", Name="Test-bed host", SystemType="Physical",
                       Manufacturer="Quor Systems", Model="QEMU q35 with OVMF",
                       Boot={"BootSourceOverrideEnabled": "Disabled", "BootSourceOverrideTarget": "None"},
                       Bios=link(BIOS), Actions=power.actions(), LogServices=link(f"{SYSTEM}/LogServices"),
                       Links={"ManagedBy": [link(MANAGER)], "Chassis": [link(CHASSIS)]},
                       **power.properties()))


@routes.get(BIOS)
def bios():
    flag = service().bmc.flag()
    return reply(odata("Bios", BIOS, Id="Bios", Name="BIOS Configuration",
                       AttributeRegistry="QuorBiosAttributeRegistry.1.0.0",
                       Attributes={"ResetToDefaultsRequest": PENDING.get(flag, "None")},
                       Actions={"#Bios.ResetBios": {"target": RESET_BIOS}}))


@routes.post(RESET_BIOS)
def reset_bios():
    # No parameters: an empty body or an empty JSON object.
    try:
        body = json_body()
    except NotJson:
        return malformed("The request body submitted was malformed JSON and could not be parsed.",
                         "Send an empty body or an empty JSON object.")
    if body is not None and not isinstance(body, dict):
        return malformed("The request body is not a JSON object.", "Send an empty body or an empty JSON object.")
    if body:
        name = next(iter(body))
        return error(400, "ActionParameterUnknown",
                     f"The action Bios.ResetBios was submitted with the invalid parameter {name}.",
                     args=["Bios.ResetBios", name], resolution="Send the action without parameters.")
    bmc = service().bmc
    # "Nothing pending" and the set are one step on the BMC, so a request set over
    # IPMI in between is never widened; a flag that changed between the read and the
    # set is read again.
    with bmc.lock:
        flag = bmc.flag()
        for _ in range(8):
            if flag in PENDING:
                # The host has not booted to apply the earlier request yet; it stays as it is.
                return error(409, "ResourceInUse",
                             f"A BIOS reset ({PENDING[flag]}) is already pending; it is applied at the "
                             "host's next boot.",
                             resolution="Boot the host, then read the outcome from the SEL log service.")
            done, flag = bmc.compare_and_set_flag(flag, FLAG_FULL)
            if done:
                break
        else:
            raise BmcError("the flag kept changing")
    return success("The BIOS reset is pending; it is applied at the host's next boot.")


@routes.post(f"{BIOS}/Actions/<path:action>")
def unknown_action(action):
    return error(400, "ActionNotSupported", f"The action {action} is not supported by the resource.",
                 args=[action], resolution="The resource supports #Bios.ResetBios.")


@routes.post(SYSTEM_RESET)
def system_reset():
    power = service().power
    if not power.present():
        return error(400, "ActionNotSupported", "The action ComputerSystem.Reset is not supported by the "
                     "resource: this BMC powers no host.", args=["ComputerSystem.Reset"])
    try:
        body = json_body()
    except NotJson:
        body = None
    if not isinstance(body, dict):
        return malformed("The request body is not a JSON object with ResetType.", "Send {\"ResetType\": ...}.")
    reset_type = body.get("ResetType")
    allowed = "Send one of " + ", ".join(RESET_TYPES) + "."
    if reset_type is None:
        return error(400, "ActionParameterMissing", "The action ComputerSystem.Reset requires the parameter "
                     "ResetType to be present in the request body.", args=["ComputerSystem.Reset", "ResetType"],
                     resolution=allowed)
    if reset_type not in RESET_TYPES:
        return error(400, "ActionParameterValueNotInList", f"The value {json.dumps(reset_type)} for the "
                     "parameter ResetType in the action ComputerSystem.Reset is not in the list of acceptable "
                     "values.", args=[json.dumps(reset_type), "ResetType", "ComputerSystem.Reset"],
                     resolution=allowed)
    extra = sorted(set(body) - {"ResetType"})
    if extra:
        return error(400, "ActionParameterUnknown", f"The action ComputerSystem.Reset was submitted with the "
                     f"invalid parameter {extra[0]}.", args=["ComputerSystem.Reset", extra[0]])
    refused = power.reset(reset_type)
    if refused:
        return error(409, "OperationNotAllowed", refused, resolution="Power the host on first.")
    return success(f"{reset_type} carried out.")
