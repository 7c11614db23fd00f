#!/usr/bin/python3
# Redfish face of the test-bed BMC: a small HTTPS service beside ipmi_sim that
# answers data-centre tooling (redfishtool, sushy) the way a BMC's Redfish service
# does. It keeps no state of its own: the BIOS reset request is the simulator's
# reset-to-defaults flag, and the log service's entries are the simulator's SEL,
# both reached with ipmitool over the simulator's LAN channel.
#
#   redfish-service.py --statedir DIR --cert CERT --key KEY
#
# Login: QUOR_BMC_USER / QUOR_BMC_PASSWORD from the environment, the LAN channel's,
# by HTTP Basic or by a Redfish session (POST .../SessionService/Sessions, then the
# X-Auth-Token header). Listens on 127.0.0.1, on a free port it writes to
# DIR/redfish.port.
#
# It holds up against clients that misbehave: every connection has its own thread,
# its TLS handshake and each read a time-out, so an idle or slow client costs the
# others nothing; a request body is bounded before any login is checked (413); POST
# takes application/json only (415); failed logins from one client address slow
# down that client's next attempts; the session table is bounded, the session used
# longest ago giving way to a new login.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import argparse
import datetime
import hmac
import io
import json as stdjson
import os
import signal
import secrets
import ssl
import subprocess
import sys
import threading
import time

from flask import Flask, Response, g, json, request
from werkzeug.exceptions import HTTPException
from werkzeug.serving import ThreadedWSGIServer, WSGIRequestHandler

SYSTEM_ID = "1"
ROOT = "/redfish/v1"
SYSTEM = f"{ROOT}/Systems/{SYSTEM_ID}"
BIOS = f"{SYSTEM}/Bios"
RESET_BIOS = f"{BIOS}/Actions/Bios.ResetBios"
SEL = f"{SYSTEM}/LogServices/SEL"
SYSTEM_RESET = f"{SYSTEM}/Actions/ComputerSystem.Reset"
MANAGERS = f"{ROOT}/Managers"
MANAGER = f"{MANAGERS}/1"
SESSION_SERVICE = f"{ROOT}/SessionService"
SESSIONS = f"{SESSION_SERVICE}/Sessions"
SESSION_TIMEOUT_S = 1800
MAX_SESSIONS = 32
BASE_REGISTRY = "Base.1.8"

# What one client may cost the service.
MAX_BODY_BYTES = 64 * 1024  # a request body; larger ones get 413 unread
HANDSHAKE_TIMEOUT_S = 5  # from accept to the end of the TLS handshake
IDLE_TIMEOUT_S = 30  # each read of a request, and between requests on one connection
DRAIN_S = 2  # after a refused body: read and drop what the client still sends
# Failed logins from one client address: the attempt after a failure waits
# LOGIN_FIRST_DELAY_S, doubled per further failure up to LOGIN_MAX_DELAY_S; a
# success, or LOGIN_FORGET_S without failures, starts afresh. Attempts of one client
# are checked one at a time; one that cannot get its turn within LOGIN_QUEUE_S is
# answered 503. At most LOGIN_MAX_CLIENTS addresses are remembered.
LOGIN_FIRST_DELAY_S = 0.25
LOGIN_MAX_DELAY_S = 5.0
LOGIN_FORGET_S = 900
LOGIN_QUEUE_S = 30
LOGIN_MAX_CLIENTS = 4096
# TLS 1.2 suites: forward secret AEAD only (TLS 1.3 has no others).
TLS12_CIPHERS = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL"

# The reset-to-defaults flag (OEM NetFn 0x30, command 0xA9) and what it means.
# The service sets it with FLAG_COMPARE_AND_SET, the test-bed BMC's own
# sub-command: EXPECTED NEW, set only if the flag is EXPECTED, in one step of the BMC.
FLAG_READ, FLAG_COMPARE_AND_SET = "0x17", "0xf9"
FLAG_FULL = 1
PENDING = {1: "Full", 2: "OemIdOnly"}

# SEL records the platform writes for its POST messages: OEM timestamped type 0xC0,
# the platform's manufacturer ID, the message number (4 bytes) and type (1 byte).
SEL_OEM_TYPE = 0xC0
POST_MESSAGE_MANUFACTURER = 0x005155
POST_MESSAGES = {
    137: ("OK", "POST message 137: the BIOS settings step of the return to defaults succeeded or was not needed"),
    138: ("Warning", "POST message 138: restoring the BIOS setup defaults failed; setup settings unchanged"),
}
MAX_SEL_ENTRIES = 1024


class BmcError(Exception):
    """The simulator did not answer an IPMI request."""


class Bmc:
    """The simulator's LAN channel, through ipmitool (password in its environment)."""

    def __init__(self, statedir, user, password):
        self.statedir = statedir
        self.user = user
        self.password = password
        self.lock = threading.Lock()  # one flag change at a time

    def raw(self, *args):
        with open(os.path.join(self.statedir, "lan.port")) as f:
            port = f.read().strip()
        command = ["ipmitool", "-I", "lanplus", "-C", "3", "-H", "127.0.0.1", "-p", port,
                   "-U", self.user, "-E", "-R", "2", "-N", "2", "raw", *args]
        env = dict(os.environ, IPMI_PASSWORD=self.password)
        try:
            done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired as error:
            raise BmcError("ipmitool timed out") from error
        if done.returncode != 0:
            raise BmcError(done.stderr.strip().splitlines()[-1] if done.stderr.strip() else "ipmitool failed")
        return [int(byte, 16) for byte in done.stdout.split()]

    def flag(self):
        answer = self.raw("0x30", "0xa9", FLAG_READ, "0", "0", "0")
        if len(answer) < 2 or answer[0] != 0:
            raise BmcError(f"flag not delivered: {answer}")
        return answer[1]

    def compare_and_set_flag(self, expected, value):
        """Sets the flag to value if it is expected; returns (done, flag seen)."""
        answer = self.raw("0x30", "0xa9", FLAG_COMPARE_AND_SET, f"0x{expected:02x}", f"0x{value:02x}", "0")
        if len(answer) < 2 or answer[0] not in (0, 1):
            raise BmcError(f"flag compare-and-set not answered: {answer}")
        return answer[0] == 0, answer[1]

    def sel_records(self):
        """The SEL as a list of 16-byte records, oldest first."""
        info = self.raw("0x0a", "0x40")
        if len(info) < 3 or info[1] | info[2] << 8 == 0:
            return []
        records, record_id = [], 0
        for _ in range(MAX_SEL_ENTRIES):
            answer = self.raw("0x0a", "0x43", "0", "0", f"0x{record_id & 0xff:02x}",
                              f"0x{record_id >> 8:02x}", "0", "0xff")
            if len(answer) < 18:
                raise BmcError(f"short SEL entry: {answer}")
            records.append(answer[2:18])
            record_id = answer[0] | answer[1] << 8
            if record_id == 0xFFFF:
                break
        return records


def odata(type_, id_, **body):
    return {"@odata.type": type_, "@odata.id": id_, **body}


def message(key, text, severity="Critical", args=(), resolution="None."):
    return {"@odata.type": "#Message.v1_1_1.Message", "MessageId": f"{BASE_REGISTRY}.{key}",
            "Message": text, "MessageArgs": list(args), "Severity": severity,
            "MessageSeverity": severity, "Resolution": resolution}


def reply(body, status=200, headers=None):
    response = Response(json.dumps(body, indent=2, sort_keys=False) + "\n", status=status,
                        mimetype="application/json")
    response.headers["OData-Version"] = "4.0"
    for name, value in (headers or {}).items():
        response.headers[name] = value
    return response


def error(status, key, text, args=(), resolution="None.", headers=None):
    """A Redfish error response: the first message in error, the rest in extended info."""
    info = message(key, text, args=args, resolution=resolution)
    return reply({"error": {"code": info["MessageId"], "message": text,
                            "@Message.ExtendedInfo": [info]}}, status, headers)


class Sessions:
    """Redfish login sessions: a random id and token each, ended by DELETE or after
    SESSION_TIMEOUT_S without use. At most MAX_SESSIONS at once: a new login ends
    the session used longest ago, so no number of abandoned sessions locks the
    user out."""

    def __init__(self):
        self.lock = threading.Lock()
        self.by_id = {}  # id -> [token, last use]

    def _expire(self, now):
        for session_id in [k for k, (_, used) in self.by_id.items() if now - used > SESSION_TIMEOUT_S]:
            del self.by_id[session_id]

    def open(self):
        with self.lock:
            now = time.monotonic()
            self._expire(now)
            while len(self.by_id) >= MAX_SESSIONS:
                del self.by_id[min(self.by_id, key=lambda k: self.by_id[k][1])]
            session_id = secrets.token_hex(8)
            while session_id in self.by_id:
                session_id = secrets.token_hex(8)
            token = secrets.token_urlsafe(32)
            self.by_id[session_id] = [token, now]
            return session_id, token

    def check(self, token):
        """The id of the session the token belongs to, or None."""
        with self.lock:
            now = time.monotonic()
            self._expire(now)
            found = None
            for session_id, entry in self.by_id.items():
                if hmac.compare_digest(entry[0].encode(), token.encode()):
                    entry[1] = now
                    found = session_id
            return found

    def ids(self):
        with self.lock:
            self._expire(time.monotonic())
            return list(self.by_id)

    def close(self, session_id):
        with self.lock:
            return self.by_id.pop(session_id, None) is not None


class FailedLogins:
    """A growing delay for password attempts from a client address that has failed
    before. The delay comes before the check and one client's attempts are checked
    one at a time, so parallel connections do not multiply its guesses."""

    class Client:
        def __init__(self):
            self.turn = threading.Lock()
            self.failures = 0
            self.last_failure = 0.0

    def __init__(self):
        self.lock = threading.Lock()
        self.clients = {}  # address -> Client

    @staticmethod
    def delay(failures):
        return 0.0 if failures == 0 else min(LOGIN_FIRST_DELAY_S * 2 ** (failures - 1), LOGIN_MAX_DELAY_S)

    def _client(self, address, now):
        with self.lock:
            for known in [a for a, c in self.clients.items()
                          if c.failures and now - c.last_failure > LOGIN_FORGET_S and not c.turn.locked()]:
                del self.clients[known]
            if address not in self.clients and len(self.clients) >= LOGIN_MAX_CLIENTS:
                oldest = min(self.clients, key=lambda a: self.clients[a].last_failure)
                del self.clients[oldest]
            return self.clients.setdefault(address, self.Client())

    def attempt(self, address, check):
        """check() after this client's delay: True or False; None if its turn did
        not come within LOGIN_QUEUE_S."""
        client = self._client(address, time.monotonic())
        if not client.turn.acquire(timeout=LOGIN_QUEUE_S):
            return None
        try:
            if client.failures and time.monotonic() - client.last_failure > LOGIN_FORGET_S:
                client.failures = 0
            wait = client.last_failure + self.delay(client.failures) - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            ok = check()
            if ok:
                client.failures = 0
            else:
                client.failures += 1
                client.last_failure = time.monotonic()
            return ok
        finally:
            client.turn.release()


class BodyTooLarge(Exception):
    """A request body over MAX_BODY_BYTES."""


def read_body():
    """The request body, read only up to MAX_BODY_BYTES (by Content-Length or
    chunked). What was read is put back as the request's input, so that
    request.get_data() and get_json() see it as usual."""
    environ = request.environ
    length = request.content_length
    if length is not None and length > MAX_BODY_BYTES:
        raise BodyTooLarge()
    chunked = bool(environ.get("wsgi.input_terminated"))
    remaining = MAX_BODY_BYTES + 1 if chunked else (length or 0)
    stream, chunks, total = environ["wsgi.input"], [], 0
    while remaining > 0:
        chunk = stream.read(min(65536, remaining))
        if not chunk:
            break
        chunks.append(chunk)
        total += len(chunk)
        remaining -= len(chunk)
        if total > MAX_BODY_BYTES:
            raise BodyTooLarge()
    body = b"".join(chunks)
    environ["wsgi.input"] = io.BytesIO(body)
    environ["CONTENT_LENGTH"] = str(len(body))
    environ.pop("wsgi.input_terminated", None)
    return body


class LoginBusy(Exception):
    """A login check that did not get its turn."""


class NotJson(Exception):
    """A body the JSON parser refuses."""


def parse_json(raw):
    """The JSON document of a body; any body the parser refuses (bad UTF-8, bad
    syntax, nesting deeper than it can follow) raises NotJson."""
    try:
        return stdjson.loads(raw.decode("utf-8"))
    except (ValueError, RecursionError) as error:
        raise NotJson() from error


def session_doc(session_id, user):
    return odata("#Session.v1_3_0.Session", f"{SESSIONS}/{session_id}", Id=session_id,
                 Name="User Session", UserName=user)


def sel_entry(record, service=SEL):
    record_id = record[0] | record[1] << 8
    record_type = record[2]
    entry = odata("#LogEntry.v1_9_0.LogEntry", f"{service}/Entries/{record_id}", Id=str(record_id),
                  Name=f"SEL entry {record_id}", EntryType="SEL", Severity="OK")
    if record_type < 0xE0:  # system event and OEM timestamped records carry a time
        stamp = record[3] | record[4] << 8 | record[5] << 16 | record[6] << 24
        entry["Created"] = datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc).isoformat()
    data = " ".join(f"{byte:02x}" for byte in record[3:])
    manufacturer = record[7] | record[8] << 8 | record[9] << 16
    if record_type == SEL_OEM_TYPE and manufacturer == POST_MESSAGE_MANUFACTURER:
        number = record[10] | record[11] << 8 | record[12] << 16 | record[13] << 24
        severity, text = POST_MESSAGES.get(number, ("OK", f"POST message {number}"))
        entry.update(Severity=severity, Message=text,
                     Oem={"Quor": {"PostMessageNumber": number, "PostMessageType": record[14]}})
    else:
        entry["Message"] = f"SEL record type 0x{record_type:02x}: {data}"
    return entry


def create_app(bmc, user, password):
    app = Flask(__name__)
    app.json.sort_keys = False
    app.url_map.strict_slashes = False  # clients may add a trailing slash

    sessions = Sessions()
    failed_logins = FailedLogins()
    power = HostPower(bmc)

    def login_matches(name, secret):
        """The password check, after this client's delay for earlier failures."""
        def check():
            user_ok = hmac.compare_digest((name or "").encode(), user.encode())
            password_ok = hmac.compare_digest((secret or "").encode(), password.encode())
            return user_ok and password_ok
        return failed_logins.attempt(request.remote_addr, check)

    def authorise():
        """Who is asking: ("basic", None), ("session", id), or None; a login check
        that could not get its turn raises LoginBusy."""
        token = request.headers.get("X-Auth-Token")
        if token:
            session_id = sessions.check(token)
            return ("session", session_id) if session_id else None
        auth = request.authorization
        if auth is None or auth.type != "basic":
            return None
        matched = login_matches(auth.username, auth.password)
        if matched is None:
            raise LoginBusy()
        return ("basic", None) if matched else None

    def sees_session(session_id):
        # A session sees and ends only itself; the account's password sees all.
        return g.login[0] == "basic" or g.login[1] == session_id

    @app.before_request
    def check_request():
        # The body first, bounded, before anything else is looked at.
        g.body = read_body()
        # POST takes JSON only: a browser cannot send that type to another site
        # without asking first, so a page cannot post with credentials it holds.
        if request.method == "POST" and request.mimetype != "application/json":
            return error(415, "GeneralError",
                         f"The request's Content-Type {request.mimetype or '(none)'} is not supported; "
                         "POST takes application/json.",
                         resolution="Send the request with Content-Type: application/json.")
        g.login = None
        # The service root, its version document and the login itself are open, as
        # Redfish requires.
        if request.path.rstrip("/") in ("/redfish", ROOT):
            return None
        if request.method == "POST" and request.path.rstrip("/") == SESSIONS:
            return None
        g.login = authorise()
        if g.login is None:
            return error(401, "NoValidSession",
                         "There is no valid session established with the implementation.",
                         resolution="Log in with the BMC's user name and password.",
                         headers={"WWW-Authenticate": 'Basic realm="Redfish"'})
        return None

    @app.errorhandler(BodyTooLarge)
    def body_too_large(_exception):
        # The rest of the body is not read: the connection ends with the answer.
        request.environ["quor.drain"] = True
        return error(413, "GeneralError",
                     f"The request body is larger than {MAX_BODY_BYTES} bytes, the most this service takes.",
                     resolution="Send a smaller request body.", headers={"Connection": "close"})

    @app.errorhandler(LoginBusy)
    def login_busy(_exception):
        return error(503, "ServiceTemporarilyUnavailable",
                     "Too many login attempts from this client are waiting; try again later.",
                     args=["5"], headers={"Retry-After": "5"})

    @app.errorhandler(HTTPException)
    def http_error(exception):
        if exception.code == 404:
            return error(404, "ResourceMissingAtURI",
                         f"The resource at the URI {request.path} was not found.", args=[request.path])
        if exception.code == 405:
            allowed = ", ".join(exception.valid_methods or [])
            return error(405, "OperationNotAllowed",
                         f"The operation {request.method} is not allowed on {request.path}.",
                         headers={"Allow": allowed})
        return error(exception.code or 500, "GeneralError", exception.description or "Error.")

    @app.errorhandler(BmcError)
    def bmc_error(exception):
        return error(503, "ServiceTemporarilyUnavailable",
                     f"The BMC did not answer: {exception}", args=["5"],
                     headers={"Retry-After": "5"})

    @app.get("/redfish")
    def versions():
        return reply({"v1": f"{ROOT}/"})

    @app.get(ROOT)
    @app.get(f"{ROOT}/")
    def service_root():
        return reply(odata("#ServiceRoot.v1_5_0.ServiceRoot", f"{ROOT}/", Id="RootService",
                           Name="Quor test-bed BMC", RedfishVersion="1.8.0",
                           UUID="a1234567-89ab-cdef-a123-456789abcdef",
                           Systems={"@odata.id": f"{ROOT}/Systems"},
                           SessionService={"@odata.id": SESSION_SERVICE},
                           Managers={"@odata.id": MANAGERS},
                           Links={"Sessions": {"@odata.id": SESSIONS}}))

    @app.get(SESSION_SERVICE)
    def session_service():
        return reply(odata("#SessionService.v1_1_8.SessionService", SESSION_SERVICE, Id="SessionService",
                           Name="Session Service", ServiceEnabled=True, SessionTimeout=SESSION_TIMEOUT_S,
                           Sessions={"@odata.id": SESSIONS}))

    @app.get(SESSIONS)
    def session_list():
        members = [{"@odata.id": f"{SESSIONS}/{session_id}"} for session_id in sessions.ids()
                   if sees_session(session_id)]
        return reply(odata("#SessionCollection.SessionCollection", SESSIONS, Name="Session Collection",
                           Members=members, **{"Members@odata.count": len(members)}))

    @app.post(SESSIONS)
    @app.post(f"{SESSIONS}/")
    def session_open():
        try:
            body = parse_json(g.body)
        except NotJson:
            body = None
        if not isinstance(body, dict) or not isinstance(body.get("UserName"), str) \
                or not isinstance(body.get("Password"), str):
            return error(400, "MalformedJSON", "A session needs a JSON object with UserName and Password.",
                         resolution="Send UserName and Password.")
        matched = login_matches(body["UserName"], body["Password"])
        if matched is None:
            raise LoginBusy()
        if not matched:
            return error(401, "NoValidSession",
                         "There is no valid session established with the implementation.",
                         resolution="Log in with the BMC's user name and password.")
        session_id, token = sessions.open()
        location = f"{SESSIONS}/{session_id}"
        return reply(session_doc(session_id, user), 201, {"X-Auth-Token": token, "Location": location})

    @app.get(f"{SESSIONS}/<session_id>")
    def session_get(session_id):
        if session_id not in sessions.ids() or not sees_session(session_id):
            return error(404, "ResourceMissingAtURI", f"The resource at the URI {request.path} was not found.",
                         args=[request.path])
        return reply(session_doc(session_id, user))

    @app.delete(f"{SESSIONS}/<session_id>")
    def session_close(session_id):
        if not sees_session(session_id) or not sessions.close(session_id):
            return error(404, "ResourceMissingAtURI", f"The resource at the URI {request.path} was not found.",
                         args=[request.path])
        return Response(status=204, headers={"OData-Version": "4.0"})

    @app.get(f"{ROOT}/Systems")
    def systems():
        return reply(odata("#ComputerSystemCollection.ComputerSystemCollection", f"{ROOT}/Systems",
                           Name="Computer System Collection", Members=[{"@odata.id": SYSTEM}],
                           **{"Members@odata.count": 1}))

    @app.get(SYSTEM)
    def system():
        return reply(odata("#ComputerSystem.v1_10_0.ComputerSystem", SYSTEM, Id=SYSTEM_ID,
                           Name="Test-bed host", SystemType="Physical",
                           Boot={"BootSourceOverrideEnabled": "Disabled",
                                 "BootSourceOverrideTarget": "None"},
                           Bios={"@odata.id": BIOS}, Actions=power.actions(),
                           LogServices={"@odata.id": f"{SYSTEM}/LogServices"}, **power.properties()))

    @app.get(BIOS)
    def bios():
        flag = bmc.flag()
        return reply(odata("#Bios.v1_1_0.Bios", BIOS, Id="Bios", Name="BIOS Configuration",
                           AttributeRegistry="QuorBiosAttributeRegistry.1.0.0",
                           Attributes={"ResetToDefaultsRequest": PENDING.get(flag, "None")},
                           Actions={"#Bios.ResetBios": {"target": RESET_BIOS}}))

    @app.post(RESET_BIOS)
    def reset_bios():
        # No parameters: an empty body or an empty JSON object.
        if g.body:
            try:
                body = parse_json(g.body)
            except NotJson:
                return error(400, "MalformedJSON",
                             "The request body submitted was malformed JSON and could not be parsed.",
                             resolution="Send an empty body or an empty JSON object.")
            if not isinstance(body, dict):
                return error(400, "MalformedJSON", "The request body is not a JSON object.",
                             resolution="Send an empty body or an empty JSON object.")
            if body:
                name = next(iter(body))
                return error(400, "ActionParameterUnknown",
                             f"The action Bios.ResetBios was submitted with the invalid parameter {name}.",
                             args=["Bios.ResetBios", name], resolution="Send the action without parameters.")
        # "Nothing pending" and the set are one step on the BMC, so a request set over
        # IPMI in between is never widened; a flag that changed between the read and
        # the set is read again.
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
        return reply({"@Message.ExtendedInfo": [
            message("Success", "The BIOS reset is pending; it is applied at the host's next boot.", "OK")]})

    @app.post(f"{BIOS}/Actions/<path:action>")
    def unknown_action(action):
        return error(400, "ActionNotSupported", f"The action {action} is not supported by the resource.",
                     args=[action], resolution="The resource supports #Bios.ResetBios.")

    add_sel_routes(app, bmc, SYSTEM, "system")
    add_power_routes(app, power)
    add_manager_routes(app, bmc)
    return app


class RequestHandler(WSGIRequestHandler):
    """One connection, in its own thread: the TLS handshake and every read are
    bounded in time."""

    timeout = IDLE_TIMEOUT_S

    def handle(self):
        try:
            self.connection.settimeout(HANDSHAKE_TIMEOUT_S)
            self.connection.do_handshake()
            self.connection.settimeout(self.timeout)
        except (OSError, ValueError):
            self.close_connection = True
            return
        super().handle()

    def handle_expect_100(self):
        # A body that will be refused is not asked for: no "100 Continue" (neither
        # here nor in werkzeug's run_wsgi, which sends one for the header too).
        try:
            too_large = int(self.headers.get("Content-Length", "0")) > MAX_BODY_BYTES
        except ValueError:
            too_large = False
        if too_large:
            del self.headers["Expect"]
            return True
        return super().handle_expect_100()

    def finish(self):
        # After a refused body, what the client still sends is read and dropped for
        # a moment, so that closing does not reset the connection before the client
        # has read the answer.
        if getattr(self, "environ", {}).get("quor.drain"):
            deadline = time.monotonic() + DRAIN_S
            try:
                while time.monotonic() < deadline:
                    self.connection.settimeout(max(0.05, deadline - time.monotonic()))
                    if not self.connection.recv(65536):
                        break
            except (OSError, ValueError):
                pass
        super().finish()


class Server(ThreadedWSGIServer):
    """HTTPS on 127.0.0.1: the accept loop only accepts; the handshake runs in the
    connection's thread."""

    def __init__(self, app, context):
        super().__init__("127.0.0.1", 0, app, handler=RequestHandler)
        self.tls = context
        self.ssl_context = context

    def get_request(self):
        sock, address = self.socket.accept()
        return self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address


def write_port_file(path, port):
    """path holds the port, replaced in one step; no link is followed."""
    tmp = path + ".tmp"
    try:
        os.unlink(tmp)
    except FileNotFoundError:
        pass
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(f"{port}\n")
    os.replace(tmp, path)


# Chassis control (IPMI NetFn 0x00): Get Chassis Status, Chassis Control and its
# actions. ipmi_sim carries them out on the host VM it runs (bmc-sim start --host).
CHASSIS_STATUS, CHASSIS_CONTROL = ("0x00", "0x01"), ("0x00", "0x02")
CONTROL_OFF, CONTROL_ON, CONTROL_CYCLE, CONTROL_RESET, CONTROL_SOFT = 0, 1, 2, 3, 5
RESET_TYPES = ["On", "ForceOff", "ForceRestart", "GracefulRestart", "PowerCycle"]
# How long a graceful restart waits for the host to go off before it forces it.
GRACEFUL_WAIT_S = 10
# How long a forced power-off waits for the host to be off before it answers.
FORCE_OFF_WAIT_S = 15
# The console text that marks where a boot stands: the terminal mode the firmware's
# console sets as each boot starts it, the notice of the host's own cold reset, and
# the boot manager handing over to a boot option.
CONSOLE_STARTS = (b"\x1b[=3h", b"Rebooting ...")
CONSOLE_BOOT_STARTED = b"BdsDxe: starting Boot"


class HostPower:
    """The host's power as the BMC's chassis control has it, and how far its boot
    has got, read from the host console the BMC captures (host/com1.log, made anew
    at each power-on by the power-on command, whose PID is in host/power.pid)."""

    def __init__(self, bmc):
        self.bmc = bmc
        self.console = os.path.join(bmc.statedir, "host", "com1.log")
        self.power_pid = os.path.join(bmc.statedir, "host", "power.pid")
        self.lock = threading.Lock()
        # Console text up to a reset this service asked for is an earlier boot's:
        # (power-on PID, console size) at that moment.
        self.reset_mark = None
        # Counts the actions asked for, so that a graceful restart under way gives
        # way to a later action.
        self.generation = 0

    def _power_on_id(self):
        """The current power-on: its command's PID and when it started (ns), or None."""
        try:
            info = os.stat(self.power_pid)
            with open(self.power_pid) as f:
                return f.read().strip(), info.st_mtime_ns
        except OSError:
            return None

    def present(self):
        return os.path.exists(os.path.join(self.bmc.statedir, "host-power-on"))

    def is_on(self):
        answer = self.bmc.raw(*CHASSIS_STATUS)  # current power state first (bit 0: on)
        if len(answer) < 3:
            raise BmcError(f"short chassis status: {answer}")
        return bool(answer[0] & 1)

    def control(self, action):
        self.bmc.raw(*CHASSIS_CONTROL, f"0x{action:02x}")

    def mark_reset(self):
        self.generation += 1
        power_on = self._power_on_id()
        try:
            size = os.stat(self.console).st_size
        except OSError:
            size = 0
        self.reset_mark = (power_on[0], size) if power_on else None

    def boot_started(self):
        """True once the current boot has reached a boot option."""
        power_on = self._power_on_id()
        try:
            with open(self.console, "rb") as f:
                changed = os.fstat(f.fileno()).st_ctime_ns
                text = f.read()
        except OSError:
            return False
        # A console older than the current power-on is the last one's, not yet replaced.
        if power_on is None or changed < power_on[1]:
            return False
        if self.reset_mark and self.reset_mark[0] == power_on[0]:
            text = text[self.reset_mark[1]:]
        boot = max(text.rfind(start) for start in CONSOLE_STARTS)
        return text.find(CONSOLE_BOOT_STARTED, boot + 1 if boot >= 0 else 0) >= 0

    def actions(self):
        if not self.present():
            return {}
        return {"#ComputerSystem.Reset": {"target": SYSTEM_RESET, "ResetType@Redfish.AllowableValues": RESET_TYPES}}

    def properties(self):
        if not self.present():
            return {}
        on = self.is_on()
        if not on:
            state, status = "None", "StandbyOffline"
        elif self.boot_started():
            state, status = "OSBootStarted", "Enabled"
        else:
            state, status = "PrimaryProcessorInitializationStarted", "Starting"
        return {"PowerState": "On" if on else "Off", "BootProgress": {"LastState": state},
                "Status": {"State": status, "Health": "OK"}}

    def graceful_restart(self, generation):
        """The power button (ACPI), then off by force if the host stays on, then on;
        a later action ends it."""
        try:
            deadline = time.monotonic() + GRACEFUL_WAIT_S
            while time.monotonic() < deadline:
                with self.lock:
                    if self.generation != generation or not self.is_on():
                        break
                time.sleep(0.5)
            with self.lock:
                if self.generation != generation:
                    return
                if self.is_on():
                    self.control(CONTROL_OFF)
                self.mark_reset()
                self.control(CONTROL_ON)
        except BmcError as exception:
            print(f"redfish-service: graceful restart failed: {exception}", file=sys.stderr, flush=True)

    def reset(self, reset_type):
        """Carries out RESET_TYPE; returns an error text for a host state that does not allow it."""
        with self.lock:
            on = self.is_on()
            if reset_type == "On":
                self.generation += 1
                if not on:
                    self.mark_reset()
                    self.control(CONTROL_ON)
            elif reset_type == "ForceOff":
                self.generation += 1
                if on:
                    self.control(CONTROL_OFF)
                    # Answered once the host is off, so that an On right after it acts.
                    deadline = time.monotonic() + FORCE_OFF_WAIT_S
                    while self.is_on() and time.monotonic() < deadline:
                        time.sleep(0.2)
            elif reset_type == "PowerCycle":
                # From off, a power cycle is the power coming back.
                self.mark_reset()
                self.control(CONTROL_CYCLE if on else CONTROL_ON)
            elif not on:
                return f"The host is powered off; {reset_type} needs it on (use On or PowerCycle)."
            elif reset_type == "ForceRestart":
                self.mark_reset()
                self.control(CONTROL_RESET)
            else:
                self.generation += 1
                self.control(CONTROL_SOFT)
                threading.Thread(target=self.graceful_restart, args=(self.generation,), daemon=True).start()
        return None


def add_power_routes(app, power):
    @app.post(SYSTEM_RESET)
    def system_reset():
        if not power.present():
            return error(400, "ActionNotSupported", "The action ComputerSystem.Reset is not supported by the "
                         "resource: this BMC powers no host.", args=["ComputerSystem.Reset"])
        raw = request.get_data(cache=False)
        try:
            body = json.loads(raw) if raw.strip() else None
        except ValueError:
            body = None
        if not isinstance(body, dict):
            return error(400, "MalformedJSON", "The request body is not a JSON object with ResetType.",
                         resolution="Send {\"ResetType\": ...}.")
        reset_type = body.get("ResetType")
        if reset_type is None:
            return error(400, "ActionParameterMissing", "The action ComputerSystem.Reset requires the parameter "
                         "ResetType to be present in the request body.", args=["ComputerSystem.Reset", "ResetType"],
                         resolution="Send one of " + ", ".join(RESET_TYPES) + ".")
        if reset_type not in RESET_TYPES:
            return error(400, "ActionParameterValueNotInList", f"The value {json.dumps(reset_type)} for the "
                         "parameter ResetType in the action ComputerSystem.Reset is not in the list of acceptable "
                         "values.", args=[json.dumps(reset_type), "ResetType", "ComputerSystem.Reset"],
                         resolution="Send one of " + ", ".join(RESET_TYPES) + ".")
        extra = sorted(set(body) - {"ResetType"})
        if extra:
            return error(400, "ActionParameterUnknown", f"The action ComputerSystem.Reset was submitted with the "
                         f"invalid parameter {extra[0]}.", args=["ComputerSystem.Reset", extra[0]])
        refused = power.reset(reset_type)
        if refused:
            return error(409, "OperationNotAllowed", refused, resolution="Power the host on first.")
        return reply({"@Message.ExtendedInfo": [message("Success", f"{reset_type} carried out.", "OK")]})


# The BMC's own resource: a manager whose log service is the SEL, as real BMCs offer it.
def add_sel_routes(app, bmc, parent, name):
    """The SEL as a log service under parent (the system, or the manager as real BMCs
    offer it too): the collection, the service, its entries and each entry."""
    services = f"{parent}/LogServices"
    sel = f"{services}/SEL"

    def log_services():
        return reply(odata("#LogServiceCollection.LogServiceCollection", services,
                           Name="Log Service Collection", Members=[{"@odata.id": sel}],
                           **{"Members@odata.count": 1}))

    def sel_service():
        return reply(odata("#LogService.v1_1_3.LogService", sel, Id="SEL", Name="System Event Log",
                           OverWritePolicy="WrapsWhenFull", MaxNumberOfRecords=MAX_SEL_ENTRIES,
                           ServiceEnabled=True, Entries={"@odata.id": f"{sel}/Entries"}))

    def sel_entries():
        entries = [sel_entry(record, sel) for record in bmc.sel_records()]
        return reply(odata("#LogEntryCollection.LogEntryCollection", f"{sel}/Entries",
                           Name="System Event Log Entries", Members=entries,
                           **{"Members@odata.count": len(entries)}))

    def sel_entry_one(entry_id):
        for record in bmc.sel_records():
            if str(record[0] | record[1] << 8) == entry_id:
                return reply(sel_entry(record, sel))
        return error(404, "ResourceMissingAtURI", f"The resource at the URI {request.path} was not found.",
                     args=[request.path])

    app.add_url_rule(services, f"{name}_log_services", log_services, methods=["GET"])
    app.add_url_rule(sel, f"{name}_sel_service", sel_service, methods=["GET"])
    app.add_url_rule(f"{sel}/Entries", f"{name}_sel_entries", sel_entries, methods=["GET"])
    app.add_url_rule(f"{sel}/Entries/<entry_id>", f"{name}_sel_entry", sel_entry_one, methods=["GET"])


def add_manager_routes(app, bmc):
    @app.get(MANAGERS)
    def managers():
        return reply(odata("#ManagerCollection.ManagerCollection", MANAGERS, Name="Manager Collection",
                           Members=[{"@odata.id": MANAGER}], **{"Members@odata.count": 1}))

    @app.get(MANAGER)
    def manager():
        return reply(odata("#Manager.v1_5_0.Manager", MANAGER, Id="1", Name="Test-bed BMC", ManagerType="BMC",
                           LogServices={"@odata.id": f"{MANAGER}/LogServices"},
                           Links={"ManagerForServers": [{"@odata.id": SYSTEM}]}))

    add_sel_routes(app, bmc, MANAGER, "manager")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--statedir", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    options = parser.parse_args()
    user = os.environ.get("QUOR_BMC_USER", "")
    password = os.environ.get("QUOR_BMC_PASSWORD", "")
    if not user or not password:
        sys.exit("redfish-service: QUOR_BMC_USER and QUOR_BMC_PASSWORD must be set")

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.set_ciphers(TLS12_CIPHERS)
    context.load_cert_chain(options.cert, options.key)
    app = create_app(Bmc(options.statedir, user, password), user, password)
    server = Server(app, context)
    write_port_file(os.path.join(options.statedir, "redfish.port"), server.server_port)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print(f"redfish-service: https://127.0.0.1:{server.server_port}{ROOT}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
