# Redfish login sessions: a random id and token each, ended by DELETE or after
# SESSION_TIMEOUT_S without use. At most MAX_SESSIONS at once: a new login ends the
# session used longest ago, so no number of abandoned sessions locks the user out.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import hmac
import secrets
import threading
import time

SESSION_TIMEOUT_S = 1800
MAX_SESSIONS = 32


class Sessions:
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
                if hmac.compare_digest(entry[0].encode(), token.encode("utf-8", "replace")):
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
