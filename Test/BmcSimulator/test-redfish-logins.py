#!/usr/bin/python3
# The Redfish service's failed-login limits on a simulated clock: the account's
# pace across addresses, the address's own growing delay, a memory of addresses
# that no spray of new ones can empty of an offender, and attempts beyond the
# waiting bound refused unchecked.
#
#   test-redfish-logins.py
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import os
import sys
import unittest
from unittest import mock

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "BmcSimulator"))

from quor_redfish import logins  # noqa: E402


class Clock:
    def __init__(self):
        self.now = 1000.0

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += max(0.0, seconds)


class LoginLimits(unittest.TestCase):
    def setUp(self):
        self.clock = Clock()
        patcher = mock.patch.object(logins, "time", self.clock)
        patcher.start()
        self.addCleanup(patcher.stop)
        self.logins = logins.Logins("admin", "right")

    def fail_from(self, address):
        """Seconds until a wrong attempt from address is answered."""
        start = self.clock.now
        self.assertFalse(self.logins.attempt(address, "admin", "wrong"))
        return self.clock.now - start

    def test_failures_from_many_addresses_are_answered_at_the_account_pace(self):
        answered = []
        for n in range(200):
            self.fail_from(f"10.0.{n // 256}.{n % 256}")
            answered.append(self.clock.now)
        gaps = [b - a for a, b in zip(answered, answered[1:])]
        self.assertGreaterEqual(min(gaps), logins.ACCOUNT_PACE_S - 1e-9)

    def test_one_address_waits_longer_per_failure_up_to_the_most(self):
        waits = [self.fail_from("10.0.0.1") for _ in range(8)]
        self.assertEqual([round(w, 2) for w in waits], [0.0, 0.5, 0.5, 1.0, 2.0, 4.0, 5.0, 5.0])

    def test_the_right_password_is_taken_at_once_and_ends_the_delay(self):
        for _ in range(6):
            self.fail_from("10.0.0.1")
        start = self.clock.now
        self.assertTrue(self.logins.attempt("10.0.0.1", "admin", "right"))
        self.assertEqual(self.clock.now, start)
        self.clock.sleep(logins.ACCOUNT_PACE_S)
        self.assertEqual(self.fail_from("10.0.0.1"), 0.0)

    def test_failing_once_from_many_addresses_erases_no_offender(self):
        with mock.patch.object(logins, "MAX_ADDRESSES", 8):
            for _ in range(7):
                self.fail_from("10.0.0.1")
            for n in range(50):
                self.fail_from(f"10.1.0.{n}")
            self.clock.sleep(30)  # the account's pace is past; the address's delay is not
            self.assertEqual(self.fail_from("10.0.0.1"), logins.MAX_DELAY_S)
            self.assertLessEqual(len(self.logins.failures), 8)

    def test_a_wrong_user_name_fails_like_a_wrong_password(self):
        self.assertFalse(self.logins.attempt("10.0.0.1", "root", "right"))

    def test_beyond_the_waiting_bound_even_the_right_password_is_not_checked(self):
        self.logins.pending = logins.MAX_PENDING
        with self.assertRaises(logins.LoginBusy):
            self.logins.attempt("10.0.0.1", "admin", "right")
        self.logins.pending = logins.MAX_PENDING - 1
        self.assertTrue(self.logins.attempt("10.0.0.1", "admin", "right"))


if __name__ == "__main__":
    if sys.argv[1:] in (["-h"], ["--help"]):
        header = open(__file__).read().split("\n# Copyright")[0].splitlines()[1:]
        print("\n".join(line[2:] for line in header))
        sys.exit(0)
    unittest.main()
