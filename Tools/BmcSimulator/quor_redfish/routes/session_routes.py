# The session service: login (open, no credentials needed to reach it), the
# sessions a login may see, and their end.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint, Response, request

from ..bodies import NotJson
from ..documents import SESSION_SERVICE, SESSIONS, collection, error, link, malformed, not_found, odata, reply
from ..sessions import SESSION_TIMEOUT_S
from . import json_body, sees_session, service

routes = Blueprint("sessions", __name__)


def session_doc(session_id):
    return odata("Session", f"{SESSIONS}/{session_id}", Id=session_id, Name="User Session",
                 UserName=service().user)


@routes.get(SESSION_SERVICE)
def session_service():
    return reply(odata("SessionService", SESSION_SERVICE, Id="SessionService", Name="Session Service",
                       ServiceEnabled=True, SessionTimeout=SESSION_TIMEOUT_S, Sessions=link(SESSIONS)))


@routes.get(SESSIONS)
def session_list():
    members = [f"{SESSIONS}/{i}" for i in service().sessions.ids() if sees_session(i)]
    return reply(collection("SessionCollection", SESSIONS, "Session Collection", members))


@routes.post(SESSIONS)
def session_open():
    try:
        body = json_body()
    except NotJson:
        body = None
    if not isinstance(body, dict) or not isinstance(body.get("UserName"), str) \
            or not isinstance(body.get("Password"), str):
        return malformed("A session needs a JSON object with UserName and Password.",
                         "Send UserName and Password.")
    if not service().logins.attempt(request.remote_addr, body["UserName"], body["Password"]):
        return error(401, "NoValidSession", "There is no valid session established with the implementation.",
                     resolution="Log in with the BMC's user name and password.")
    session_id, token = service().sessions.open()
    return reply(session_doc(session_id), 201, {"X-Auth-Token": token, "Location": f"{SESSIONS}/{session_id}"})


@routes.get(f"{SESSIONS}/<session_id>")
def session_get(session_id):
    if session_id not in service().sessions.ids() or not sees_session(session_id):
        return not_found()
    return reply(session_doc(session_id))


@routes.delete(f"{SESSIONS}/<session_id>")
def session_close(session_id):
    if not sees_session(session_id) or not service().sessions.close(session_id):
        return not_found()
    return Response(status=204, headers={"OData-Version": "4.0"})
