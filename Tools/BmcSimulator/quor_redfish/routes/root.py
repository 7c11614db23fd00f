# The documents open without a login: the version document, the service root, the
# OData service document and $metadata, which names the schema versions of
# documents.SCHEMAS.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

from flask import Blueprint, Response

from ..documents import (CHASSIS_COLLECTION, MANAGERS, METADATA, ODATA, REGISTRIES, ROOT, SCHEMAS,
                         SERVICE_UUID, SESSION_SERVICE, SESSIONS, SYSTEMS, link, odata, reply)

routes = Blueprint("root", __name__)

# The service root's resources, by the name they have there.
TOP_LEVEL = {"Systems": SYSTEMS, "Chassis": CHASSIS_COLLECTION, "Managers": MANAGERS,
             "SessionService": SESSION_SERVICE, "Registries": REGISTRIES}


@routes.get("/redfish")
def versions():
    return reply({"v1": f"{ROOT}/"})


@routes.get(ROOT)
@routes.get(f"{ROOT}/")
def service_root():
    return reply(odata("ServiceRoot", f"{ROOT}/", Id="RootService", Name="Quor test-bed BMC",
                       RedfishVersion="1.8.0", UUID=SERVICE_UUID, Vendor="Quor Systems", Product="Quor test-bed BMC",
                       **{name: link(uri) for name, uri in TOP_LEVEL.items()},
                       Links={"Sessions": link(SESSIONS)}))


@routes.get(ODATA)
def odata_service():
    value = [{"name": "Service", "kind": "Singleton", "url": f"{ROOT}/"}]
    value += [{"name": name, "kind": "Singleton", "url": uri} for name, uri in TOP_LEVEL.items()]
    return reply({"@odata.context": METADATA, "value": value})


def metadata_document():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<edmx:Edmx xmlns:edmx="http://docs.oasis-open.org/odata/ns/edmx" Version="4.0">',
             # The annotations the documents carry (@Redfish.AllowableValues).
             '  <edmx:Reference Uri="http://redfish.dmtf.org/schemas/v1/RedfishExtensions_v1.xml">',
             '    <edmx:Include Namespace="RedfishExtensions.v1_0_0" Alias="Redfish"/>',
             '  </edmx:Reference>']
    for namespace, version in SCHEMAS.items():
        lines.append(f'  <edmx:Reference Uri="http://redfish.dmtf.org/schemas/v1/{namespace}_v1.xml">')
        lines.append(f'    <edmx:Include Namespace="{namespace}"/>')
        if version:
            lines.append(f'    <edmx:Include Namespace="{namespace}.{version}"/>')
        lines.append('  </edmx:Reference>')
    lines += ['  <edmx:DataServices>',
              '    <Schema xmlns="http://docs.oasis-open.org/odata/ns/edm" Namespace="Service">',
              f'      <EntityContainer Name="Service" Extends="ServiceRoot.{SCHEMAS["ServiceRoot"]}.ServiceContainer"/>',
              '    </Schema>',
              '  </edmx:DataServices>',
              '</edmx:Edmx>']
    return "\n".join(lines) + "\n"


@routes.get(METADATA)
def metadata():
    return Response(metadata_document(), mimetype="application/xml", headers={"OData-Version": "4.0"})
