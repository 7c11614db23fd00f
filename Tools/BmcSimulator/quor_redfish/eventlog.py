# The BMC's SEL as Redfish log entries, and the message registry of the POST
# messages the host writes there. Reading the log asks the BMC one question (Get
# SEL Info); the records themselves are read again, all in one ipmitool session,
# only when that answer says the SEL changed.
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent

import datetime
import threading

from .documents import REGISTRIES, odata, odata_type

# SEL records the platform writes for its POST messages: OEM timestamped type 0xC0,
# the platform's manufacturer ID, the message number (4 bytes) and type (1 byte).
SEL_OEM_TYPE = 0xC0
POST_MESSAGE_MANUFACTURER = 0x005155

# The service's own registry: one message per POST message it knows, one for
# others, one for SEL records that are not POST messages.
REGISTRY_PREFIX = "QuorBmc"
REGISTRY_VERSION = "1.0.0"
REGISTRY_ID = f"{REGISTRY_PREFIX}.{REGISTRY_VERSION}"
REGISTRY_FILE = f"{REGISTRIES}/{REGISTRY_PREFIX}"
REGISTRY_DOCUMENT = f"{REGISTRY_FILE}/{REGISTRY_ID}.json"
MESSAGES = {
    "PostMessage137": ("OK", "POST message %1: the BIOS settings step of the return to defaults succeeded "
                       "or was not needed", ["number"], "None."),
    "PostMessage138": ("Warning", "POST message %1: restoring the BIOS setup defaults failed; setup settings "
                       "unchanged", ["number"], "Check the platform's defaults service, then ask again."),
    "PostMessage": ("OK", "POST message %1", ["number"], "None."),
    "SelRecord": ("OK", "SEL record type %1: %2", ["type", "data"], "None."),
}


def message_id(key):
    major_minor = REGISTRY_VERSION.rsplit(".", 1)[0]
    return f"{REGISTRY_PREFIX}.{major_minor}.{key}"


def message_text(key, args):
    text = MESSAGES[key][1]
    for n in range(len(args), 0, -1):  # %10 before %1
        text = text.replace(f"%{n}", args[n - 1])
    return text


def registry():
    """The registry document: every message with its severity, text and arguments."""
    return {"@odata.type": odata_type("MessageRegistry"), "Id": REGISTRY_ID,
            "Name": "Quor test-bed BMC message registry", "Language": "en",
            "RegistryPrefix": REGISTRY_PREFIX, "RegistryVersion": REGISTRY_VERSION,
            "OwningEntity": "Quor Systems",
            "Messages": {key: {"Description": text, "Message": text, "MessageSeverity": severity,
                               "Severity": severity, "NumberOfArgs": len(params),
                               "ParamTypes": ["string"] * len(params), "Resolution": resolution}
                         for key, (severity, text, params, resolution) in MESSAGES.items()}}


def entry(record, entries_uri):
    """One 16-byte SEL record as a LogEntry."""
    record_id = record[0] | record[1] << 8
    record_type = record[2]
    doc = odata("LogEntry", f"{entries_uri}/{record_id}", Id=str(record_id),
                Name=f"SEL entry {record_id}", EntryType="SEL")
    if record_type < 0xE0:  # system event and OEM timestamped records carry a time
        stamp = record[3] | record[4] << 8 | record[5] << 16 | record[6] << 24
        doc["Created"] = datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc).isoformat()
    manufacturer = record[7] | record[8] << 8 | record[9] << 16
    oem = None
    if record_type == SEL_OEM_TYPE and manufacturer == POST_MESSAGE_MANUFACTURER:
        number = record[10] | record[11] << 8 | record[12] << 16 | record[13] << 24
        key = f"PostMessage{number}" if f"PostMessage{number}" in MESSAGES else "PostMessage"
        args = [str(number)]
        oem = {"Quor": {"PostMessageNumber": number, "PostMessageType": record[14]}}
    else:
        key = "SelRecord"
        args = [f"0x{record_type:02x}", " ".join(f"{byte:02x}" for byte in record[3:])]
    doc.update(Severity=MESSAGES[key][0], Message=message_text(key, args), MessageId=message_id(key),
               MessageArgs=args)
    if oem:
        doc["Oem"] = oem
    return doc


class SelLog:
    """The SEL as last read, and the BMC's answer to Get SEL Info it was read at."""

    def __init__(self, bmc):
        self.bmc = bmc
        self.lock = threading.Lock()
        self.version = None
        self.records = []
        self.info = None

    def read(self):
        """(records oldest first, SelInfo), both current."""
        with self.lock:
            info = self.bmc.sel_info()
            if info.version != self.version:
                self.records = self.bmc.sel_records() if info.entries else []
                self.version = info.version
            self.info = info
            return self.records, info

    def clear(self):
        with self.lock:
            self.bmc.sel_clear()
            self.version = None
