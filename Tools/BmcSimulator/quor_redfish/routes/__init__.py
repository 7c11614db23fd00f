# Route modules: one blueprint each, named `routes`, for one resource family
# (root documents, sessions, the system, the manager, the chassis, log services,
# registries). What they share: the service's parts and the request's JSON.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from dataclasses import dataclass

from flask import current_app, g

from ..bodies import parse_json

SERVICE = "quor"


@dataclass
class Service:
    bmc: object
    user: str
    logins: object
    sessions: object
    power: object
    sel: object


def service():
    return current_app.extensions[SERVICE]


def json_body():
    """The request's JSON document, None for an empty body; NotJson if refused
    (only blanks included)."""
    return parse_json(g.body) if g.body else None


def login_is_basic():
    return g.login is not None and g.login[0] == "basic"


def sees_session(session_id):
    # A session sees and ends only itself; the account's password sees all.
    return login_is_basic() or (g.login is not None and g.login[1] == session_id)
