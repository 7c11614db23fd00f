#!/usr/bin/python3
# The Redfish service's parts that need no BMC: the failed-login limits on a
# simulated clock (the account's pace across addresses, the address's own growing
# delay, a memory of addresses that no spray of new ones can empty of an offender,
# attempts beyond the waiting bound refused unchecked); request bodies however
# framed, and the JSON the service takes.
#
#   test-redfish-parts.py
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import io
import os
import sys
import unittest
from unittest import mock

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "BmcSimulator"))

from quor_redfish import bodies, logins  # noqa: E402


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


class BodyReading(unittest.TestCase):
    def read(self, raw, **headers):
        return bodies.read_body(io.BytesIO(raw), headers)

    def test_chunked_bodies(self):
        cap = bodies.MAX_BODY_BYTES
        cases = [
            ("two chunks", b"3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", b"abcde"),
            ("a chunk extension and a trailer", b"3;x=y\r\nabc\r\n0\r\nT: v\r\n\r\n", b"abc"),
            ("upper-case hex, bare LF", b"A\n0123456789\r\n0\n\n", b"0123456789"),
            ("no chunks", b"0\r\n\r\n", b""),
            ("size not hex", b"zz\r\nabc\r\n0\r\n\r\n", bodies.BadFraming),
            ("negative size", b"-1\r\n\r\n", bodies.BadFraming),
            ("data without its CRLF", b"3\r\nabcX\r\n0\r\n\r\n", bodies.BadFraming),
            ("cut short", b"5\r\nab", bodies.BadFraming),
            ("no last chunk", b"3\r\nabc\r\n", bodies.BadFraming),
            ("one chunk at the bound", b"%x\r\n" % (cap - 16) + b"a" * (cap - 16) + b"\r\n0\r\n\r\n", b"a" * (cap - 16)),
            ("one chunk over it", b"%x\r\n" % (cap + 1) + b"a" * (cap + 1) + b"\r\n0\r\n\r\n", bodies.BodyTooLarge),
            ("small chunks over it", b"1\r\na\r\n" * (cap // 6 + 1) + b"0\r\n\r\n", bodies.BodyTooLarge),
            ("a size line without end", b"f" * (cap + 10), bodies.BodyTooLarge),
            ("trailers without end", b"0\r\n" + b"T: v\r\n" * (cap // 6 + 1), bodies.BodyTooLarge),
        ]
        for name, raw, expected in cases:
            with self.subTest(name):
                if isinstance(expected, type):
                    with self.assertRaises(expected):
                        self.read(raw, **{"Transfer-Encoding": "chunked"})
                else:
                    self.assertEqual(self.read(raw, **{"Transfer-Encoding": "chunked"}), expected)

    def test_sized_bodies(self):
        self.assertEqual(self.read(b"abcdef", **{"Content-Length": "3"}), b"abc")
        self.assertEqual(self.read(b""), b"")
        for name, headers, error in [("over the bound", {"Content-Length": str(bodies.MAX_BODY_BYTES + 1)}, bodies.BodyTooLarge),
                                     ("not a number", {"Content-Length": "-1"}, bodies.BadFraming),
                                     ("shorter than said", {"Content-Length": "10"}, bodies.BadFraming),
                                     ("another coding", {"Transfer-Encoding": "gzip"}, bodies.BadFraming)]:
            with self.subTest(name), self.assertRaises(error):
                self.read(b"abc", **headers)


class JsonTaken(unittest.TestCase):
    def test_documents(self):
        deep = lambda n: b"[" * n + b"]" * n  # noqa: E731
        cases = [
            ("an object", b'{"ResetType": "On"}', {"ResetType": "On"}),
            ("a surrogate pair is a character", b'{"a": "\\ud83d\\ude00"}', {"a": "\U0001F600"}),
            ("nesting at the bound", deep(bodies.MAX_JSON_DEPTH), None),
            ("nesting past it", deep(bodies.MAX_JSON_DEPTH + 1), bodies.NotJson),
            ("nesting past the parser's", deep(30000), bodies.NotJson),
            ("a member twice", b'{"ResetType": "On", "ResetType": "ForceOff"}', bodies.NotJson),
            ("a member twice, nested", b'{"a": {"b": 1, "b": 1}}', bodies.NotJson),
            ("a lone surrogate", b'{"Password": "\\ud800"}', bodies.NotJson),
            ("a lone surrogate as a name", b'{"\\udfff": 1}', bodies.NotJson),
            ("NaN", b'{"a": NaN}', bodies.NotJson),
            ("not UTF-8", b'{"a": "\xff"}', bodies.NotJson),
            ("only blanks", b"   ", bodies.NotJson),
        ]
        for name, raw, expected in cases:
            with self.subTest(name):
                if isinstance(expected, type):
                    with self.assertRaises(expected):
                        bodies.parse_json(raw)
                elif expected is not None:
                    self.assertEqual(bodies.parse_json(raw), expected)
                else:
                    bodies.parse_json(raw)


if __name__ == "__main__":
    if sys.argv[1:] in (["-h"], ["--help"]):
        header = open(__file__).read().split("\n# Copyright")[0].splitlines()[1:]
        print("\n".join(line[2:] for line in header))
        sys.exit(0)
    unittest.main()
