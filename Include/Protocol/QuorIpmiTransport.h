/** @file
  The platform's IPMI transport: sends one request to the BMC and returns its response
  (byte 0 the completion code, then the response data).

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_IPMI_TRANSPORT_PROTOCOL_H_
#define QUOR_IPMI_TRANSPORT_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define QUOR_IPMI_TRANSPORT_PROTOCOL_GUID \
  { 0xD5CEF563, 0x1289, 0x4677, { 0xA5, 0x92, 0xB9, 0xB6, 0x12, 0xB9, 0x44, 0xF9 } }
// clang-format on

typedef struct _QUOR_IPMI_TRANSPORT_PROTOCOL QUOR_IPMI_TRANSPORT_PROTOCOL;

// Sends RequestSize bytes of RequestData as one request (NetFn, LUN, Command) and
// writes the response into ResponseData: byte 0 the completion code, then the data.
// *ResponseSize is the buffer's size on entry and may be set to the size delivered.
// An error status means no usable response; the driver then reads no response byte
// but the completion code it shows in its debug output.
typedef EFI_STATUS (EFIAPI *QUOR_IPMI_SEND_COMMAND) (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                                     IN UINT8                         NetFn,
                                                     IN UINT8                         Lun,
                                                     IN UINT8                         Command,
                                                     IN UINT8                        *RequestData,
                                                     IN UINT8                         RequestSize,
                                                     OUT UINT8                       *ResponseData,
                                                     IN OUT UINT8                    *ResponseSize);

struct _QUOR_IPMI_TRANSPORT_PROTOCOL {
  UINT64                 Revision;
  QUOR_IPMI_SEND_COMMAND SendIpmiCommand;
};

#define QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION 0x00010000

// The status that a completion code other than 0 gives a command: the BMC still
// initialising (0xD2), a time-out (0xC3), any other refusal.
static inline EFI_STATUS QuorIpmiCompletionCodeStatus (IN UINT8 CompletionCode)
{
  switch (CompletionCode) {
    case 0x00:
      return EFI_SUCCESS;
    case 0xD2:
      return EFI_NOT_READY;
    case 0xC3:
      return EFI_TIMEOUT;
    default:
      return EFI_DEVICE_ERROR;
  }
}

STATIC_ASSERT (OFFSET_OF (QUOR_IPMI_TRANSPORT_PROTOCOL, SendIpmiCommand) == 8, "transport layout");

extern EFI_GUID gQuorIpmiTransportProtocolGuid;


#ifdef __cplusplus
}
#endif

#endif
