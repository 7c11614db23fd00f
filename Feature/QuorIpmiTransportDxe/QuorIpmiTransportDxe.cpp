/** @file
  The driver's IPMI transport over a platform's standard IPMI stack: each
  SendIpmiCommand is one IpmiSubmitCommand of the IPMI_PROTOCOL found at load.

  Both interfaces lay a response out alike (byte 0 the completion code, then the
  data), so the bytes pass through unchanged. What differs is what a status tells:
  IPMI_PROTOCOL answers EFI_SUCCESS for any response, whatever its completion code,
  while the transport's callers count only an error status as a failed command. So a
  response whose completion code is not 0 fails here (EFI_NOT_READY for 0xD2, the BMC
  initialising; EFI_TIMEOUT for 0xC3; EFI_DEVICE_ERROR otherwise), with the code left
  in byte 0 for the caller's report, and a response without a completion code fails
  with EFI_DEVICE_ERROR.

  IPMI_PROTOCOL addresses the BMC's own LUN, 0, which is the only one the driver
  uses; a request for another LUN is refused.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/IpmiProtocol.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

// The platform's IPMI stack, found at load.
IPMI_PROTOCOL *mIpmi = nullptr;

EFI_STATUS EFIAPI IpmiProtocolSendIpmiCommand (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                               IN UINT8                         NetFn,
                                               IN UINT8                         Lun,
                                               IN UINT8                         Command,
                                               IN UINT8                        *RequestData,
                                               IN UINT8                         RequestSize,
                                               OUT UINT8                       *ResponseData,
                                               IN OUT UINT8                    *ResponseSize)
{
  if (ResponseData == nullptr || ResponseSize == nullptr || (RequestSize != 0 && RequestData == nullptr) || Lun != 0) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8      Capacity = *ResponseSize;
  UINT32     Size     = Capacity;
  EFI_STATUS Status   = mIpmi->IpmiSubmitCommand (mIpmi, NetFn, Command, RequestData, RequestSize, ResponseData, &Size);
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

QUOR_IPMI_TRANSPORT_PROTOCOL mTransport = { QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION, IpmiProtocolSendIpmiCommand };

}  // namespace

extern "C" {

EFI_STATUS EFIAPI QuorIpmiTransportEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_STATUS Status = gBS->LocateProtocol (&gIpmiProtocolGuid, nullptr, (VOID **)&mIpmi);
  if (EFI_ERROR (Status) || mIpmi == nullptr) {
    mIpmi = nullptr;
    return EFI_ERROR (Status) ? Status : EFI_NOT_FOUND;
  }
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gQuorIpmiTransportProtocolGuid, &mTransport, nullptr);
}
}
