# The Flask application. Every request passes check_request first: its body was
# read within bounds by the server, POST takes JSON only, and everything but the
# open documents and the login itself needs a login (Basic or a session token).
# (Werkzeug closes every connection after its answer.) Routes live in routes/, one
# blueprint per resource family, all registered here.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Flask, g, request
from werkzeug.exceptions import HTTPException

from . import routes
from .bodies import MAX_BODY_BYTES
from .documents import OPEN_PATHS, SESSIONS, error
from .eventlog import SelLog
from .ipmi import BmcError
from .logins import LoginBusy, Logins
from .power import HostPower
from .server import BODY_REFUSED
from .sessions import Sessions
from .routes import chassis, logs, managers, registries, root, session_routes, systems

BLUEPRINTS = (root.routes, session_routes.routes, systems.routes, managers.routes, chassis.routes,
              logs.routes, registries.routes)


def create_app(bmc, user, password):
    app = Flask(__name__)
    app.json.sort_keys = False
    app.url_map.strict_slashes = False  # clients may add a trailing slash
    app.extensions[routes.SERVICE] = routes.Service(
        bmc=bmc, user=user, logins=Logins(user, password), sessions=Sessions(), power=HostPower(bmc),
        sel=SelLog(bmc))
    for blueprint in BLUEPRINTS:
        app.register_blueprint(blueprint)
    app.before_request(check_request)
    app.register_error_handler(LoginBusy, login_busy)
    app.register_error_handler(HTTPException, http_error)
    app.register_error_handler(BmcError, bmc_error)
    return app


def authorise(service):
    """Who is asking: ("basic", None), ("session", id), or None."""
    token = request.headers.get("X-Auth-Token")
    if token:
        session_id = service.sessions.check(token)
        return ("session", session_id) if session_id else None
    auth = request.authorization
    if auth is None or auth.type != "basic":
        return None
    return ("basic", None) if service.logins.attempt(request.remote_addr, auth.username, auth.password) else None


def check_request():
    refused = request.environ.get(BODY_REFUSED)
    if refused == 413:
        return error(413, "GeneralError",
                     f"The request body is larger than {MAX_BODY_BYTES} bytes, the most this service takes.",
                     resolution="Send a smaller request body.")
    if refused:
        return error(400, "GeneralError", "The request body's framing is not HTTP's.",
                     resolution="Send the body with a valid Content-Length or chunked framing.")
    g.body = request.get_data(cache=True)
    # POST takes JSON only: a browser cannot send that type to another site without
    # asking first, so a page cannot post with credentials it holds.
    if request.method == "POST" and request.mimetype != "application/json":
        return error(415, "GeneralError",
                     f"The request's Content-Type {request.mimetype or '(none)'} is not supported; "
                     "POST takes application/json.",
                     resolution="Send the request with Content-Type: application/json.")
    g.login = None
    path = request.path.rstrip("/")
    if path in OPEN_PATHS or (request.method == "POST" and path == SESSIONS):
        return None
    g.login = authorise(routes.service())
    if g.login is None:
        return error(401, "NoValidSession", "There is no valid session established with the implementation.",
                     resolution="Log in with the BMC's user name and password.",
                     headers={"WWW-Authenticate": 'Basic realm="Redfish"'})
    return None


def login_busy(_exception):
    return error(503, "ServiceTemporarilyUnavailable",
                 "Too many failed logins are waiting for their answer; try again later.",
                 args=["5"], headers={"Retry-After": "5"})


def http_error(exception):
    if exception.code == 404:
        return error(404, "ResourceMissingAtURI", f"The resource at the URI {request.path} was not found.",
                     args=[request.path])
    if exception.code == 405:
        return error(405, "OperationNotAllowed", f"The operation {request.method} is not allowed on {request.path}.",
                     headers={"Allow": ", ".join(exception.valid_methods or [])})
    return error(exception.code or 500, "GeneralError", exception.description or "Error.")


def bmc_error(exception):
    return error(503, "ServiceTemporarilyUnavailable", f"The BMC did not answer: {exception}", args=["5"],
                 headers={"Retry-After": "5"})

