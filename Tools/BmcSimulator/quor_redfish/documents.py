# The service's URIs, the schema versions it answers with, and the Redfish
# documents built from them. $metadata names exactly the versions of SCHEMAS, so a
# resource type is added here before it is used.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Response, json, request

ROOT = "/redfish/v1"
SYSTEMS = f"{ROOT}/Systems"
SYSTEM = f"{SYSTEMS}/1"
BIOS = f"{SYSTEM}/Bios"
RESET_BIOS = f"{BIOS}/Actions/Bios.ResetBios"
SYSTEM_RESET = f"{SYSTEM}/Actions/ComputerSystem.Reset"
MANAGERS = f"{ROOT}/Managers"
MANAGER = f"{MANAGERS}/1"
CHASSIS_COLLECTION = f"{ROOT}/Chassis"
CHASSIS = f"{CHASSIS_COLLECTION}/1"
SESSION_SERVICE = f"{ROOT}/SessionService"
SESSIONS = f"{SESSION_SERVICE}/Sessions"
REGISTRIES = f"{ROOT}/Registries"
ODATA = f"{ROOT}/odata"
METADATA = f"{ROOT}/$metadata"
# Open without a login, as Redfish requires.
OPEN_PATHS = ("/redfish", ROOT, ODATA, METADATA)

SERVICE_UUID = "a1234567-89ab-cdef-a123-456789abcdef"
BASE_REGISTRY = "Base.1.8"

# Schema namespace -> the version this service answers with (None: a collection).
SCHEMAS = {
    "ServiceRoot": "v1_5_0",
    "SessionService": "v1_1_8",
    "Session": "v1_3_0",
    "SessionCollection": None,
    "ComputerSystem": "v1_10_0",
    "ComputerSystemCollection": None,
    "Bios": "v1_1_0",
    "Manager": "v1_5_0",
    "ManagerCollection": None,
    "Chassis": "v1_14_0",
    "ChassisCollection": None,
    "LogService": "v1_1_3",
    "LogServiceCollection": None,
    "LogEntry": "v1_9_0",
    "LogEntryCollection": None,
    "MessageRegistryFile": "v1_1_3",
    "MessageRegistryFileCollection": None,
    "MessageRegistry": "v1_4_0",
    "Message": "v1_1_1",
}


def odata_type(namespace):
    version = SCHEMAS[namespace]
    return f"#{namespace}.{namespace}" if version is None else f"#{namespace}.{version}.{namespace}"


def odata(namespace, id_, **body):
    return {"@odata.type": odata_type(namespace), "@odata.id": id_, **body}


def collection(namespace, id_, name, members):
    return odata(namespace, id_, Name=name, Members=[{"@odata.id": m} for m in members],
                 **{"Members@odata.count": len(members)})


def link(uri):
    return {"@odata.id": uri}


def message(key, text, severity="Critical", args=(), resolution="None.", registry=BASE_REGISTRY):
    return {"@odata.type": odata_type("Message"), "MessageId": f"{registry}.{key}",
            "Message": text, "MessageArgs": list(args), "Severity": severity,
            "MessageSeverity": severity, "Resolution": resolution}


def reply(body, status=200, headers=None):
    response = Response(json.dumps(body, indent=2, sort_keys=False) + "\n", status=status,
                        mimetype="application/json")
    response.headers["OData-Version"] = "4.0"
    for name, value in (headers or {}).items():
        response.headers[name] = value
    return response


def success(text):
    return reply({"@Message.ExtendedInfo": [message("Success", text, "OK")]})


def error(status, key, text, args=(), resolution="None.", headers=None):
    """A Redfish error response: the first message in error, the rest in extended info."""
    info = message(key, text, args=args, resolution=resolution)
    return reply({"error": {"code": info["MessageId"], "message": text,
                            "@Message.ExtendedInfo": [info]}}, status, headers)


def not_found():
    return error(404, "ResourceMissingAtURI", f"The resource at the URI {request.path} was not found.",
                 args=[request.path])


def malformed(text, resolution="Send a JSON object."):
    return error(400, "MalformedJSON", text, resolution=resolution)
