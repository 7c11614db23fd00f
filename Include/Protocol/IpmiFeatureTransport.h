/** @file
  IpmiFeaturePkg's IPMI_TRANSPORT, the protocol that its GenericIpmi driver installs
  over the platform's system interface, declared here so that the package builds
  without IpmiFeaturePkg. Only the record and its GUID; nothing of the package
  produces it but the test bed's KCS stack.

  How GenericIpmi answers IpmiSubmitCommand:
  - success: byte 0 of ResponseData is the completion code (0), then the data, and
    *ResponseDataSize counts the completion code. It checks *ResponseDataSize against
    the data without the completion code and then inserts that byte, so it may write
    one byte more than *ResponseDataSize;
  - a completion code other than 0: EFI_DEVICE_ERROR (EFI_SECURITY_VIOLATION for
    0xD4), no data, the code in the record's CompletionCode;
  - while the BMC's firmware is being updated: EFI_UNSUPPORTED.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_IPMI_FEATURE_TRANSPORT_H_
#define QUOR_IPMI_FEATURE_TRANSPORT_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>

// clang-format off
#define IPMI_TRANSPORT_PROTOCOL_GUID \
  { 0x6BB945E8, 0x3743, 0x433E, { 0xB9, 0x0E, 0x29, 0xB3, 0x0D, 0x5D, 0xC6, 0x30 } }
// clang-format on

typedef struct _IPMI_TRANSPORT IPMI_TRANSPORT;

// The BMC's address in IpmiFeaturePkg's terms; only passed through here.
typedef struct _SM_COM_ADDRESS SM_COM_ADDRESS;

// GetBmcStatus's *BmcStatus.
#define IPMI_TRANSPORT_BMC_OK                 0
#define IPMI_TRANSPORT_BMC_SOFTFAIL           1
#define IPMI_TRANSPORT_BMC_HARDFAIL           2
#define IPMI_TRANSPORT_BMC_UPDATE_IN_PROGRESS 3
#define IPMI_TRANSPORT_BMC_NOT_READY          4

typedef EFI_STATUS (EFIAPI *IPMI_TRANSPORT_SUBMIT_COMMAND) (IN IPMI_TRANSPORT *This,
                                                            IN UINT8           NetFunction,
                                                            IN UINT8           Lun,
                                                            IN UINT8           Command,
                                                            IN UINT8          *CommandData,
                                                            IN UINT32          CommandDataSize,
                                                            OUT UINT8         *ResponseData,
                                                            IN OUT UINT32     *ResponseDataSize);

typedef EFI_STATUS (EFIAPI *IPMI_TRANSPORT_GET_BMC_STATUS) (IN IPMI_TRANSPORT  *This,
                                                            OUT UINT32         *BmcStatus,
                                                            OUT SM_COM_ADDRESS *ComAddress);

struct _IPMI_TRANSPORT {
  UINT64                        Revision;
  IPMI_TRANSPORT_SUBMIT_COMMAND IpmiSubmitCommand;
  IPMI_TRANSPORT_GET_BMC_STATUS GetBmcStatus;
  EFI_HANDLE                    IpmiHandle;
  // The completion code of the last command the BMC answered.
  UINT8 CompletionCode;
};

STATIC_ASSERT (OFFSET_OF (IPMI_TRANSPORT, IpmiSubmitCommand) == 8, "IPMI_TRANSPORT layout");
STATIC_ASSERT (OFFSET_OF (IPMI_TRANSPORT, GetBmcStatus) == 16, "IPMI_TRANSPORT layout");
STATIC_ASSERT (OFFSET_OF (IPMI_TRANSPORT, IpmiHandle) == 24, "IPMI_TRANSPORT layout");
STATIC_ASSERT (OFFSET_OF (IPMI_TRANSPORT, CompletionCode) == 32, "IPMI_TRANSPORT layout");

extern EFI_GUID gIpmiTransportProtocolGuid;

#ifdef __cplusplus
}
#endif

#endif
