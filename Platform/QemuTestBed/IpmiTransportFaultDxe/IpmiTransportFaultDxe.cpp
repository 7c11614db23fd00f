/** @file
  A fault of the platform's IPMI transport, for the fault scenarios: it stands in
  front of the installed transport protocol (reinstalled with its own interface),
  passes every command through to the BMC, and replaces the status of the
  Reset-to-Defaults flag command's clear (NetFn 0x30, command 0xA9, sub-command 0x18)
  with the one its load options name, after the BMC has answered it: a transport that
  fails a command the BMC took.

  Load options: clear-status=out-of-resources|invalid-parameter|device-error|time-out.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

struct STATUS_NAME {
  const char16_t *Name;
  EFI_STATUS      Status;
};

constexpr STATUS_NAME mStatusNames[] = { { u"out-of-resources", EFI_OUT_OF_RESOURCES },
                                         { u"invalid-parameter", EFI_INVALID_PARAMETER },
                                         { u"device-error", EFI_DEVICE_ERROR },
                                         { u"time-out", EFI_TIMEOUT } };

QUOR_IPMI_TRANSPORT_PROTOCOL *mTransport;
EFI_STATUS                    mClearStatus;

EFI_STATUS EFIAPI FaultySendIpmiCommand (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                         IN UINT8                         NetFn,
                                         IN UINT8                         Lun,
                                         IN UINT8                         Command,
                                         IN UINT8                        *RequestData,
                                         IN UINT8                         RequestSize,
                                         OUT UINT8                       *ResponseData,
                                         IN OUT UINT8                    *ResponseSize)
{
  EFI_STATUS Status =
    mTransport->SendIpmiCommand (mTransport, NetFn, Lun, Command, RequestData, RequestSize, ResponseData, ResponseSize);
  if (NetFn == 0x30 && Command == 0xA9 && RequestSize >= 1 && RequestData != nullptr && RequestData[0] == 0x18) {
    TestBedLog ("TRANSPORTFAULT clear answered status=%r, returned %r", Status, mClearStatus);
    return mClearStatus;
  }
  return Status;
}

QUOR_IPMI_TRANSPORT_PROTOCOL mFaultyTransport = { QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION, FaultySendIpmiCommand };

}

extern "C" EFI_STATUS EFIAPI IpmiTransportFaultEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  CHAR16 Name[24];
  if (!TestBedGetOption (ImageHandle, QUOR_TEXT ("clear-status"), Name, ARRAY_SIZE (Name))) {
    TestBedLog ("TRANSPORTFAULT no clear-status option");
    return EFI_INVALID_PARAMETER;
  }
  BOOLEAN Known = FALSE;
  for (const STATUS_NAME &Entry : mStatusNames) {
    if (StrCmp (Name, reinterpret_cast<const CHAR16 *> (Entry.Name)) == 0) {
      mClearStatus = Entry.Status;
      Known        = TRUE;
    }
  }
  if (!Known) {
    TestBedLog ("TRANSPORTFAULT unknown clear-status %s", Name);
    return EFI_INVALID_PARAMETER;
  }

  UINTN       Count   = 0;
  EFI_HANDLE *Handles = nullptr;
  EFI_STATUS  Status = gBS->LocateHandleBuffer (ByProtocol, &gQuorIpmiTransportProtocolGuid, nullptr, &Count, &Handles);
  if (EFI_ERROR (Status) || Count == 0) {
    TestBedLog ("TRANSPORTFAULT no transport: %r", Status);
    return EFI_NOT_FOUND;
  }
  EFI_HANDLE Handle = Handles[0];
  gBS->FreePool (Handles);
  Status = gBS->HandleProtocol (Handle, &gQuorIpmiTransportProtocolGuid, (VOID **)&mTransport);
  if (!EFI_ERROR (Status)) {
    Status = gBS->ReinstallProtocolInterface (Handle, &gQuorIpmiTransportProtocolGuid, mTransport, &mFaultyTransport);
  }
  TestBedLog ("TRANSPORTFAULT clear-status=%s installed: %r", Name, Status);
  return Status;
}
