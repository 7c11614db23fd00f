# The service's start: its options, the TLS context, the server and its port file.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import argparse
import os
import signal
import ssl
import sys
import threading

from .app import create_app
from .documents import ROOT
from .ipmi import Bmc
from .server import Server, write_port_file

# TLS 1.2 suites: forward secret AEAD only (TLS 1.3 has no others).
TLS12_CIPHERS = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL"


def main(description):
    parser = argparse.ArgumentParser(description=description)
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
    server = Server(create_app(Bmc(options.statedir, user, password), user, password), context)
    write_port_file(os.path.join(options.statedir, "redfish.port"), server.server_port)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print(f"redfish-service: https://127.0.0.1:{server.server_port}{ROOT}/", flush=True)
    server.serve_forever()
