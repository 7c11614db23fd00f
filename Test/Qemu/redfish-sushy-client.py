#!/usr/bin/python3
# The operator's side through OpenStack's sushy, as the bare-metal service uses it:
#
#   redfish-sushy-client.py URL CERT reset   Bios.ResetBios on the first system
#   redfish-sushy-client.py URL CERT bios    the system's BIOS attributes (JSON)
#   redfish-sushy-client.py URL CERT sel     the SEL log service's entries (JSON),
#                                            found through the system's links
#   redfish-sushy-client.py URL CERT links   the system's, manager's and chassis'
#                                            links to one another and the manager's
#                                            identity (JSON)
#
# Login from QUOR_BMC_USER / QUOR_BMC_PASSWORD, in a Redfish session that is ended
# before it exits. A refused request prints
# "refused HTTP <status> <MessageId>" and exits 3.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import json
import os
import sys

import sushy
from sushy import connector as sushy_connector


def main():
    url, cert, what = sys.argv[1], sys.argv[2], sys.argv[3]
    user, password = os.environ["QUOR_BMC_USER"], os.environ["QUOR_BMC_PASSWORD"]
    root = f"{url}/redfish/v1"
    try:
        if what == "links":
            with sushy.auth.SessionOrBasicAuth(username=user, password=password) as auth:
                service = sushy.Sushy(root, auth=auth, verify=cert)
                system = service.get_system(service.get_system_collection().members_identities[0])
                manager = service.get_manager(service.get_manager_collection().members_identities[0])
                chassis = service.get_chassis(service.get_chassis_collection().members_identities[0])
                ids = lambda resources: [r.path for r in resources]  # noqa: E731
                print(json.dumps({
                    "system": {"managers": ids(system.managers), "chassis": ids(system.chassis)},
                    "manager": {"systems": ids(manager.systems), "chassis": ids(manager.chassis),
                                "firmware_version": manager.firmware_version, "uuid": manager.uuid,
                                "type": getattr(manager.manager_type, "value", manager.manager_type)},
                    "chassis": {"systems": ids(chassis.systems), "managers": ids(chassis.managers)},
                }, sort_keys=True))
        elif what in ("reset", "bios"):
            # The session sushy opens is ended when the block is left.
            with sushy.auth.SessionOrBasicAuth(username=user, password=password) as auth:
                service = sushy.Sushy(root, auth=auth, verify=cert)
                system = service.get_system(service.get_system_collection().members_identities[0])
                if what == "reset":
                    system.bios.reset_bios()
                    print("reset requested")
                else:
                    print(json.dumps(system.bios.attributes, sort_keys=True))
        elif what == "sel":
            # sushy has no log-service resource; its connector follows the links.
            conn = sushy_connector.Connector(url, verify=cert)
            conn.set_http_basic_auth(user, password)
            system_path = conn.get("/redfish/v1/Systems").json()["Members"][0]["@odata.id"]
            services_path = conn.get(system_path).json()["LogServices"]["@odata.id"]
            for member in conn.get(services_path).json()["Members"]:
                service_doc = conn.get(member["@odata.id"]).json()
                if service_doc["Id"] == "SEL":
                    print(json.dumps(conn.get(service_doc["Entries"]["@odata.id"]).json(), sort_keys=True))
                    return 0
            print("no SEL log service", file=sys.stderr)
            return 1
        else:
            print(f"unknown request {what}", file=sys.stderr)
            return 2
    except sushy.exceptions.HTTPError as error:
        print(f"refused HTTP {error.status_code} {error.code}")
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main())
