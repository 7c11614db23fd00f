/** @file
  The driver's IPMI transport over the platform's standard IPMI stack, whichever of
  the two it is: MdeModulePkg's IPMI_PROTOCOL or IpmiFeaturePkg's IPMI_TRANSPORT
  (GenericIpmi). Each SendIpmiCommand is one IpmiSubmitCommand of the stack.

  One transport a platform: the first stack found is used, IPMI_PROTOCOL when both
  are there at load, else whichever is installed first later. A stack that is not
  there by the end of DXE is reported on the debug output (DEBUG_ERROR), so that a
  platform with a BMC whose stack produced neither protocol can tell that from a
  platform without a BMC.

  What the caller sees is the same over both stacks: byte 0 the completion code,
  then the data, unchanged; *ResponseSize the size delivered, never more than the
  buffer (a longer answer is cut and fails with EFI_BUFFER_TOO_SMALL); a completion
  code other than 0 fails (EFI_NOT_READY for 0xD2, the BMC initialising; EFI_TIMEOUT
  for 0xC3; EFI_DEVICE_ERROR otherwise) with the code left in byte 0; a response
  without a completion code fails with EFI_DEVICE_ERROR; a stack's own error stands.

  IPMI_PROTOCOL answers EFI_SUCCESS for any response and addresses only LUN 0, so a
  request for another LUN is refused there. IPMI_TRANSPORT carries the LUN and
  reports a rejected command with an error status, no data and the completion code
  in its record; it gets a buffer of this module's, one byte larger than it is told,
  because it may write one byte past the size it is given.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Guid/EventGroup.h>
#include <Protocol/IpmiFeatureTransport.h>
#include <Protocol/IpmiProtocol.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

// The platform's IPMI stack, found at load or when it is installed.
IPMI_PROTOCOL  *mIpmiProtocol  = nullptr;
IPMI_TRANSPORT *mIpmiTransport = nullptr;

// Waiting for a stack: its installation and the end of DXE.
EFI_EVENT mProtocolEvent  = nullptr;
EFI_EVENT mTransportEvent = nullptr;
EFI_EVENT mEndOfDxeEvent  = nullptr;
VOID     *mProtocolRegistration;
VOID     *mTransportRegistration;

// A whole IPMI response: the completion code and up to 255 data bytes.
constexpr UINT32 kLargestResponse = 1 + 255;

BOOLEAN ArgumentsValid (UINT8        Lun,
                        CONST UINT8 *RequestData,
                        UINT8        RequestSize,
                        CONST UINT8 *ResponseData,
                        CONST UINT8 *ResponseSize)
{
  return ResponseData != nullptr && ResponseSize != nullptr && (RequestSize == 0 || RequestData != nullptr) && Lun <= 3;
}

// What the caller is told of a response of Size bytes whose first bytes, as many as
// fit, are in its buffer of Capacity bytes.
EFI_STATUS Conclude (EFI_STATUS Status, UINT32 Size, UINT8 Capacity, CONST UINT8 *ResponseData, UINT8 *ResponseSize)
{
  if (Size > Capacity) {
    // More than the buffer holds: what fitted is there, the rest is lost.
    Size = Capacity;
    if (!EFI_ERROR (Status)) {
      Status = EFI_BUFFER_TOO_SMALL;
    }
  }
  *ResponseSize = (UINT8)Size;
  if (EFI_ERROR (Status)) {
    return Status;
  }
  if (Size == 0) {
    return EFI_DEVICE_ERROR;
  }
  return ResponseData[0] == 0 ? Status : QuorIpmiCompletionCodeStatus (ResponseData[0]);
}

EFI_STATUS EFIAPI SendOverIpmiProtocol (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                        IN UINT8                         NetFn,
                                        IN UINT8                         Lun,
                                        IN UINT8                         Command,
                                        IN UINT8                        *RequestData,
                                        IN UINT8                         RequestSize,
                                        OUT UINT8                       *ResponseData,
                                        IN OUT UINT8                    *ResponseSize)
{
  if (!ArgumentsValid (Lun, RequestData, RequestSize, ResponseData, ResponseSize) || Lun != 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8      Capacity = *ResponseSize;
  UINT32     Size     = Capacity;
  EFI_STATUS Status =
    mIpmiProtocol->IpmiSubmitCommand (mIpmiProtocol, NetFn, Command, RequestData, RequestSize, ResponseData, &Size);
  return Conclude (Status, Size, Capacity, ResponseData, ResponseSize);
}

EFI_STATUS EFIAPI SendOverIpmiTransport (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                         IN UINT8                         NetFn,
                                         IN UINT8                         Lun,
                                         IN UINT8                         Command,
                                         IN UINT8                        *RequestData,
                                         IN UINT8                         RequestSize,
                                         OUT UINT8                       *ResponseData,
                                         IN OUT UINT8                    *ResponseSize)
{
  if (!ArgumentsValid (Lun, RequestData, RequestSize, ResponseData, ResponseSize)) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 Capacity = *ResponseSize;
  // Zero-filled: a stack that reports more than it wrote hands on zeros, not stale
  // bytes.
  UINT8 Response[kLargestResponse + 1];
  ZeroMem (Response, sizeof (Response));
  UINT32     Size = kLargestResponse;
  EFI_STATUS Status =
    mIpmiTransport->IpmiSubmitCommand (mIpmiTransport, NetFn, Lun, Command, RequestData, RequestSize, Response, &Size);
  if (EFI_ERROR (Status)) {
    // A command the BMC answered with a completion code other than 0: no data, the
    // code in the record.
    UINT8 Code = mIpmiTransport->CompletionCode;
    if ((Status == EFI_DEVICE_ERROR || Status == EFI_SECURITY_VIOLATION) && Code != 0) {
      if (Capacity == 0) {
        *ResponseSize = 0;
      } else {
        ResponseData[0] = Code;
        *ResponseSize   = 1;
      }
      return QuorIpmiCompletionCodeStatus (Code);
    }
    *ResponseSize = 0;
    return Status;
  }
  if (Size > sizeof (Response)) {
    Size = sizeof (Response);  // never more than the buffer it had
  }
  CopyMem (ResponseData, Response, Size < Capacity ? Size : Capacity);
  return Conclude (Status, Size, Capacity, ResponseData, ResponseSize);
}

QUOR_IPMI_TRANSPORT_PROTOCOL mTransport = { QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION, nullptr };

VOID CloseEvent (EFI_EVENT *Event)
{
  if (*Event != nullptr) {
    gBS->CloseEvent (*Event);
    *Event = nullptr;
  }
}

// Installs the transport over the first stack there is: EFI_NOT_FOUND while there is
// none, else the installation's status. After it has found a stack, it does nothing.
EFI_STATUS InstallOverStack (VOID)
{
  if (mTransport.SendIpmiCommand != nullptr) {
    return EFI_SUCCESS;
  }
  if (!EFI_ERROR (gBS->LocateProtocol (&gIpmiProtocolGuid, nullptr, (VOID **)&mIpmiProtocol)) &&
      mIpmiProtocol != nullptr) {
    mTransport.SendIpmiCommand = SendOverIpmiProtocol;
  } else if (!EFI_ERROR (gBS->LocateProtocol (&gIpmiTransportProtocolGuid, nullptr, (VOID **)&mIpmiTransport)) &&
             mIpmiTransport != nullptr) {
    mTransport.SendIpmiCommand = SendOverIpmiTransport;
  } else {
    return EFI_NOT_FOUND;
  }
  CloseEvent (&mProtocolEvent);
  CloseEvent (&mTransportEvent);
  CloseEvent (&mEndOfDxeEvent);
  EFI_HANDLE Handle = nullptr;
  EFI_STATUS Status =
    gBS->InstallMultipleProtocolInterfaces (&Handle, &gQuorIpmiTransportProtocolGuid, &mTransport, nullptr);
  DEBUG ((EFI_ERROR (Status) ? DEBUG_ERROR : DEBUG_INFO, "%a: the driver's IPMI transport over %a: %r\n",
          gEfiCallerBaseName, mIpmiProtocol != nullptr ? "IPMI_PROTOCOL" : "IPMI_TRANSPORT", Status));
  return Status;
}

VOID EFIAPI OnStackInstalled (IN EFI_EVENT Event, IN VOID *Context)
{
  InstallOverStack ();
}

VOID EFIAPI OnEndOfDxe (IN EFI_EVENT Event, IN VOID *Context)
{
  CloseEvent (&mEndOfDxeEvent);
  if (InstallOverStack () == EFI_NOT_FOUND) {
    DEBUG ((DEBUG_ERROR,
            "%a: no IPMI stack by the end of DXE (neither IPMI_PROTOCOL nor IPMI_TRANSPORT is installed): the "
            "reset-to-defaults driver has no IPMI transport, and a request the BMC holds stays pending\n",
            gEfiCallerBaseName));
  }
}

EFI_STATUS WaitForStack (IN CONST EFI_GUID *Protocol, OUT EFI_EVENT *Event, OUT VOID **Registration)
{
  EFI_STATUS Status = gBS->CreateEvent (EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnStackInstalled, nullptr, Event);
  if (!EFI_ERROR (Status)) {
    Status = gBS->RegisterProtocolNotify ((EFI_GUID *)Protocol, *Event, Registration);
  }
  return Status;
}

}  // namespace

extern "C" {

EFI_STATUS EFIAPI QuorIpmiTransportEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  // A load starts with no stack found and nothing to wait for.
  mTransport.SendIpmiCommand = nullptr;
  mIpmiProtocol              = nullptr;
  mIpmiTransport             = nullptr;
  mProtocolEvent             = nullptr;
  mTransportEvent            = nullptr;
  mEndOfDxeEvent             = nullptr;

  EFI_STATUS Status = InstallOverStack ();
  if (Status != EFI_NOT_FOUND) {
    return Status;
  }
  Status = WaitForStack (&gIpmiProtocolGuid, &mProtocolEvent, &mProtocolRegistration);
  if (!EFI_ERROR (Status)) {
    Status = WaitForStack (&gIpmiTransportProtocolGuid, &mTransportEvent, &mTransportRegistration);
  }
  if (!EFI_ERROR (Status)) {
    Status = gBS->CreateEventEx (EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnEndOfDxe, nullptr, &gEfiEndOfDxeEventGroupGuid,
                                 &mEndOfDxeEvent);
  }
  if (EFI_ERROR (Status)) {
    CloseEvent (&mProtocolEvent);
    CloseEvent (&mTransportEvent);
    CloseEvent (&mEndOfDxeEvent);
    DEBUG ((DEBUG_ERROR, "%a: cannot wait for an IPMI stack: %r\n", gEfiCallerBaseName, Status));
  }
  return Status;
}
}
