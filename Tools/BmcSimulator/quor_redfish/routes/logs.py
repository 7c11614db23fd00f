# The SEL as a log service, under the system and under the manager as real BMCs
# offer it: the collection, the service (its real overwrite policy and capacity:
# the BMC refuses new entries when full), its entries, and ClearLog.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint

from .. import eventlog
from ..bodies import NotJson
from ..documents import MANAGER, SYSTEM, collection, error, link, malformed, not_found, odata, reply, success
from . import json_body, service

routes = Blueprint("logs", __name__)
PARENTS = (SYSTEM, MANAGER)


def sel_uri(parent):
    return f"{parent}/LogServices/SEL"


def under_parents(path, method="GET"):
    """The blueprint's route for path under every parent; the view gets the parent."""
    def register(view):
        for parent in PARENTS:
            routes.route(parent + path, methods=[method], defaults={"parent": parent})(view)
        return view
    return register


@under_parents("/LogServices")
def log_services(parent):
    return reply(collection("LogServiceCollection", f"{parent}/LogServices", "Log Service Collection",
                            [sel_uri(parent)]))


@under_parents("/LogServices/SEL")
def sel_service(parent):
    _, info = service().sel.read()
    sel = sel_uri(parent)
    return reply(odata("LogService", sel, Id="SEL", Name="System Event Log", Description="The BMC's SEL",
                       OverWritePolicy="NeverOverWrites", MaxNumberOfRecords=info.capacity,
                       ServiceEnabled=True, Status={"State": "Enabled", "Health": "OK"},
                       Entries=link(f"{sel}/Entries"),
                       Actions={"#LogService.ClearLog": {"target": f"{sel}/Actions/LogService.ClearLog"}}))


@under_parents("/LogServices/SEL/Entries")
def sel_entries(parent):
    records, _ = service().sel.read()
    uri = f"{sel_uri(parent)}/Entries"
    entries = [eventlog.entry(record, uri) for record in records]
    return reply(odata("LogEntryCollection", uri, Name="System Event Log Entries",
                       Description="The BMC's SEL entries, oldest first", Members=entries,
                       **{"Members@odata.count": len(entries)}))


@under_parents("/LogServices/SEL/Entries/<entry_id>")
def sel_entry(parent, entry_id):
    records, _ = service().sel.read()
    for record in records:
        if str(record[0] | record[1] << 8) == entry_id:
            return reply(eventlog.entry(record, f"{sel_uri(parent)}/Entries"))
    return not_found()


@under_parents("/LogServices/SEL/Actions/LogService.ClearLog", "POST")
def clear_log(parent):
    del parent
    try:
        body = json_body()
    except NotJson:
        return malformed("The request body submitted was malformed JSON and could not be parsed.",
                         "Send an empty body or an empty JSON object.")
    if body not in (None, {}):
        if not isinstance(body, dict):
            return malformed("The request body is not a JSON object.", "Send an empty body or an empty JSON object.")
        name = next(iter(body))
        return error(400, "ActionParameterUnknown",
                     f"The action LogService.ClearLog was submitted with the invalid parameter {name}.",
                     args=["LogService.ClearLog", name], resolution="Send the action without parameters.")
    service().sel.clear()
    return success("The SEL is cleared.")
