# The service's own message registry (the SEL's POST messages), as a registry file
# and the registry document it locates.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint

from .. import eventlog
from ..documents import REGISTRIES, collection, odata, reply

routes = Blueprint("registries", __name__)


@routes.get(REGISTRIES)
def registry_files():
    return reply(collection("MessageRegistryFileCollection", REGISTRIES, "Message Registries",
                            [eventlog.REGISTRY_FILE]))


@routes.get(eventlog.REGISTRY_FILE)
def registry_file():
    return reply(odata("MessageRegistryFile", eventlog.REGISTRY_FILE, Id=eventlog.REGISTRY_PREFIX,
                       Name="Quor test-bed BMC message registry file", Registry=eventlog.REGISTRY_ID,
                       Languages=["en"],
                       Location=[{"Language": "en", "Uri": eventlog.REGISTRY_DOCUMENT}]))


@routes.get(eventlog.REGISTRY_DOCUMENT)
def registry_document():
    return reply(eventlog.registry())
