# Request bodies, read within MAX_BODY_BYTES however they are framed, before any
# login is looked at; and the JSON the service takes.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import json

MAX_BODY_BYTES = 64 * 1024  # larger bodies get 413, read no further
MAX_JSON_DEPTH = 64


class BodyTooLarge(Exception):
    """A body over MAX_BODY_BYTES, counted as sent (chunk framing included)."""


class BadFraming(Exception):
    """A chunked body whose framing is not HTTP's."""


class NotJson(ValueError):
    """A body the JSON parser refuses."""


def declared_length(headers):
    """The Content-Length as a number, None without one; BadFraming if unusable."""
    value = headers.get("Content-Length")
    if value is None:
        return None
    if not value.strip().isdigit():
        raise BadFraming()
    return int(value)


def read_body(stream, headers):
    """The body of a request whose header has been read from stream."""
    if headers.get("Transfer-Encoding", "").strip().lower() == "chunked":
        return read_chunked(stream)
    if headers.get("Transfer-Encoding"):
        raise BadFraming()
    length = declared_length(headers) or 0
    if length > MAX_BODY_BYTES:
        raise BodyTooLarge()
    body = stream.read(length)
    if len(body) < length:
        raise BadFraming()
    return body


def read_chunked(stream):
    """A chunked body: every byte the client sends counts toward the bound, so a
    size line that never ends, or endless trailers, end at MAX_BODY_BYTES too."""
    budget = MAX_BODY_BYTES + 1
    parts = []

    def line():
        nonlocal budget
        text = stream.readline(budget)
        budget -= len(text)
        if budget <= 0:
            raise BodyTooLarge()
        if not text.endswith(b"\n"):
            raise BadFraming()
        return text.rstrip(b"\r\n")

    while True:
        size_text = line().split(b";", 1)[0].strip()
        try:
            size = int(size_text, 16)
        except ValueError as error:
            raise BadFraming() from error
        if size < 0:
            raise BadFraming()
        if size == 0:
            break
        if size + 2 >= budget:
            raise BodyTooLarge()
        data = stream.read(size + 2)
        budget -= len(data)
        if len(data) < size + 2 or data[size:] != b"\r\n":
            raise BadFraming()
        parts.append(data[:size])
    while line():  # trailers, up to the empty line
        pass
    return b"".join(parts)


def _refuse_duplicates(pairs):
    names = [name for name, _ in pairs]
    if len(set(names)) != len(names):
        raise NotJson("duplicate member name")
    return dict(pairs)


def _check_values(document):
    """Refuses nesting beyond MAX_JSON_DEPTH and strings that are not Unicode text
    (lone surrogates, as \\ud800 escapes can make)."""
    stack = [(document, 1)]
    while stack:
        value, depth = stack.pop()
        if depth > MAX_JSON_DEPTH:
            raise NotJson("nested too deep")
        if isinstance(value, dict):
            for name, member in value.items():
                name.encode("utf-8")
                stack.append((member, depth + 1))
        elif isinstance(value, list):
            stack.extend((member, depth + 1) for member in value)
        elif isinstance(value, str):
            value.encode("utf-8")


def parse_json(raw):
    """The JSON document of a body; NotJson for anything the parser refuses: bad
    UTF-8 or syntax, a member name twice in one object, nesting too deep, a lone
    surrogate, NaN or Infinity."""
    try:
        document = json.loads(raw.decode("utf-8"), object_pairs_hook=_refuse_duplicates,
                              parse_constant=_refuse_constant)
        _check_values(document)
        return document
    except (ValueError, RecursionError, UnicodeError) as error:
        raise NotJson() from error


def _refuse_constant(name):
    raise NotJson(f"{name} is not JSON")
