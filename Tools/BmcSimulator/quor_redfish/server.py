# HTTPS on 127.0.0.1, bounded in what clients can hold: at most MAX_CONNECTIONS
# connections at once (more wait in the listen queue, costing nothing), each with
# REQUEST_DEADLINE_S from its accept to the end of its request's body, however
# slowly it trickles in (the TLS handshake within HANDSHAKE_TIMEOUT_S of it); a body read within its bound before the
# application sees the request. Answers carry no Server header.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import io
import os
import socket
import threading
import time

from werkzeug.serving import ThreadedWSGIServer, WSGIRequestHandler

from .bodies import MAX_BODY_BYTES, BadFraming, BodyTooLarge, declared_length, read_body

MAX_CONNECTIONS = 64
REQUEST_DEADLINE_S = 10
HANDSHAKE_TIMEOUT_S = 5  # within the deadline
WRITE_TIMEOUT_S = 30  # each write of an answer
DRAIN_S = 2  # after a refused body: read and drop what the client still sends
# Set on the request for the application: the body was refused by its size or framing.
BODY_REFUSED = "quor.body_refused"


class DeadlineReader(io.RawIOBase):
    """The connection's bytes, each read given only the time left to the deadline."""

    def __init__(self, connection, deadline):
        self.connection = connection
        self.deadline = deadline

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise socket.timeout("request deadline passed")
        self.connection.settimeout(left)
        return self.connection.recv_into(buffer)


class RequestHandler(WSGIRequestHandler):
    """One connection, in its own thread; one request (werkzeug closes after each)."""

    def setup(self):
        self.deadline = time.monotonic() + REQUEST_DEADLINE_S
        super().setup()
        self.rfile.close()  # the plain reader setup made; this one keeps the deadline
        self.rfile = io.BufferedReader(DeadlineReader(self.connection, self.deadline))

    def handle(self):
        try:
            self.connection.settimeout(max(0.01, min(HANDSHAKE_TIMEOUT_S, self.deadline - time.monotonic())))
            self.connection.do_handshake()
        except (OSError, ValueError):
            self.close_connection = True
            return
        super().handle()

    def version_string(self):
        return ""

    def send_header(self, keyword, value):
        if keyword.lower() != "server":
            super().send_header(keyword, value)

    def handle_expect_100(self):
        # A body that will be refused is not asked for: no "100 Continue" (neither
        # here nor in werkzeug's run_wsgi, which sends one for the header too).
        try:
            too_large = (declared_length(self.headers) or 0) > MAX_BODY_BYTES
        except BadFraming:
            too_large = True
        if too_large:
            del self.headers["Expect"]
            return True
        return super().handle_expect_100()

    def make_environ(self):
        environ = super().make_environ()
        try:
            body = read_body(self.rfile, self.headers)
            refused = None
        except BodyTooLarge:
            body, refused = b"", 413
        except BadFraming:
            body, refused = b"", 400
        if refused:
            environ[BODY_REFUSED] = refused
        environ["wsgi.input"] = io.BytesIO(body)
        environ["CONTENT_LENGTH"] = str(len(body))
        environ.pop("wsgi.input_terminated", None)
        environ.pop("HTTP_TRANSFER_ENCODING", None)
        self.connection.settimeout(WRITE_TIMEOUT_S)
        return environ

    def finish(self):
        # After a refused body, what the client still sends is read and dropped for
        # a moment, so that closing does not reset the connection before the client
        # has read the answer.
        if getattr(self, "environ", {}).get(BODY_REFUSED):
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
    """The accept loop only accepts, and only while a connection slot is free; the
    handshake runs in the connection's thread."""

    request_queue_size = 128

    def __init__(self, app, context):
        super().__init__("127.0.0.1", 0, app, handler=RequestHandler)
        self.tls = context
        self.ssl_context = context
        self.slots = threading.BoundedSemaphore(MAX_CONNECTIONS)

    def get_request(self):
        # Without a free slot the connection stays queued; the loop looks again soon.
        if not self.slots.acquire(timeout=0.2):
            raise OSError("all connection slots in use")
        try:
            sock, address = self.socket.accept()
            return self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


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
