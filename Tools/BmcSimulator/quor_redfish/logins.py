# What failed logins may cost the service and teach a guesser.
#
# Every attempt is checked at once, so the right password is never queued behind
# wrong ones. A wrong one is answered 401 only after a pause: the account's failures
# are answered one per ACCOUNT_PACE_S across all addresses (a flood from many
# addresses guesses no faster than one), and no sooner than the address's own delay
# (FIRST_DELAY_S after its first failure, doubling per further failure up to
# MAX_DELAY_S; a success or FORGET_S without failures ends it). At most MAX_PENDING
# failures wait for their answer at once; beyond that an attempt is answered 503
# unchecked, so that no number of parallel connections speeds guessing up (a guess
# is learnt only when its answer comes, and answers come at the account's pace).
# At most MAX_ADDRESSES addresses are remembered; when full, the one with the fewest
# failures gives way, so failing once from many addresses erases nobody's delay.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import hmac
import threading
import time

ACCOUNT_PACE_S = 0.5
FIRST_DELAY_S = 0.25
MAX_DELAY_S = 5.0
FORGET_S = 900
MAX_PENDING = 32
MAX_ADDRESSES = 4096


class LoginBusy(Exception):
    """Too many failed logins are waiting for their answer."""


class Logins:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()
        self.lock = threading.Lock()
        self.failures = {}  # address -> [failures, time of the last]
        self.next_answer = 0.0  # when the account's next failure may be answered
        self.pending = 0

    @staticmethod
    def delay(failures):
        return 0.0 if failures <= 1 else min(FIRST_DELAY_S * 2 ** (failures - 2), MAX_DELAY_S)

    def _matches(self, name, secret):
        name_ok = hmac.compare_digest(name.encode("utf-8", "replace"), self.user)
        secret_ok = hmac.compare_digest(secret.encode("utf-8", "replace"), self.password)
        return name_ok and secret_ok

    def _remember(self, address, now):
        """Counts a failure of address; returns when its answer may go."""
        entry = self.failures.get(address)
        if entry and now - entry[1] > FORGET_S:
            entry = None
        if entry is None:
            if len(self.failures) >= MAX_ADDRESSES:
                stale = [a for a, (_, last) in self.failures.items() if now - last > FORGET_S]
                for known in stale:
                    del self.failures[known]
                if len(self.failures) >= MAX_ADDRESSES:
                    del self.failures[min(self.failures, key=lambda a: self.failures[a])]
            entry = self.failures[address] = [0, now]
        entry[0] += 1
        entry[1] = now
        answer = max(now + self.delay(entry[0]), self.next_answer)
        self.next_answer = answer + ACCOUNT_PACE_S
        return answer

    def attempt(self, address, name, secret):
        """True for the account's login; False, after the pause, for another one.
        Raises LoginBusy, without checking, when MAX_PENDING failures wait."""
        with self.lock:
            if self.pending >= MAX_PENDING:
                raise LoginBusy()
            if self._matches(name or "", secret or ""):
                self.failures.pop(address, None)
                return True
            answer = self._remember(address, time.monotonic())
            self.pending += 1
        try:
            time.sleep(max(0.0, answer - time.monotonic()))
        finally:
            with self.lock:
                self.pending -= 1
        return False
