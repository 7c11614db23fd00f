/** @file
  The command frame shared by the BMC commands of this library, the cached transport,
  the CMOS-init flag kept in the BMC's VEEPROM, and the library's module globals.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_BMC_COMMAND_LIB_INTERNAL_H_
#define QUOR_BMC_COMMAND_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/BmcCommandLib.h>
#include <IndustryStandard/IpmiNetFnStorage.h>


// One BMC command: NetFn, LUN, command code and the sizes of its two buffers.
typedef struct {
  UINT8 NetFn;
  UINT8 Lun;
  UINT8 Command;
  UINT8 RequestSize;
  UINT8 ResponseSize;
} IPMI_COMMAND_DESCRIPTOR;

STATIC_ASSERT (sizeof (IPMI_COMMAND_DESCRIPTOR) == 5, "command descriptor layout");

// The OEM network function of the BMC and its commands; the storage commands (FRU
// data) are MdePkg's.
#define IPMI_NETFN_OEM                 0x30
#define IPMI_CMD_OEM_RESET_TO_DEFAULTS 0xA9
#define IPMI_CMD_OEM_CLEAR_TABLES      0x52
#define IPMI_CMD_OEM_FW_UPDATE_RESET   0xA0

#pragma pack(1)
// Request and leading response bytes of the Reset-to-Defaults flag command.
typedef struct {
  UINT8 SubCommand;
  UINT8 Parameter;
  UINT8 Reserved[2];
} RESET_TO_DEFAULTS_FLAG_REQUEST;

typedef struct {
  UINT8 CompletionCode;
  UINT8 FirstResult;
  UINT8 SecondResult;
} RESET_TO_DEFAULTS_FLAG_RESPONSE;
#pragma pack()

STATIC_ASSERT (sizeof (RESET_TO_DEFAULTS_FLAG_REQUEST) == 4, "flag command request layout");
STATIC_ASSERT (sizeof (IPMI_READ_FRU_DATA_REQUEST) == 4, "Read FRU Data request layout");
STATIC_ASSERT (sizeof (IPMI_WRITE_FRU_DATA_REQUEST) == 3, "Write FRU Data request layout");

// The transport found by the first successful lookup, kept for the life of the image.
extern QUOR_IPMI_TRANSPORT_PROTOCOL *mIpmiTransport;
// Set when a full-reset flag was seen with the CMOS-init check on; gates table clear.
extern UINT8 mFullResetFlagSeen;

QUOR_IPMI_TRANSPORT_PROTOCOL *EFIAPI GetIpmiTransport (VOID);

EFI_STATUS EFIAPI AllocateCommandBuffers (IN CONST IPMI_COMMAND_DESCRIPTOR *Descriptor,
                                          OUT UINT8                       **Request,
                                          OUT UINT8                       **Response);
VOID EFIAPI       FreeCommandBuffer (IN VOID *Buffer);

// The switch consulted after every flag command: whether a set CMOS-init flag on the
// BMC turns the flag read into a full reset.
BOOLEAN EFIAPI IsCmosInitFlagCheckEnabled (VOID);

// The CMOS-init flag in the BMC's VEEPROM and the region marker that guards it.
EFI_STATUS EFIAPI VerifyVeepromCommonRegion (OUT UINT8 *RegionInvalid);
EFI_STATUS EFIAPI ClearBmcCmosInitFlag (VOID);
EFI_STATUS EFIAPI GetBmcCmosInitFlag (IN OUT UINT8 *Flag);


#ifdef __cplusplus
}

// The frame of one BMC command: its descriptor and its two zeroed pool buffers, which
// the frame obtains together and releases together when it goes out of scope, on
// every path.
class BmcCommandFrame {
public:
  BmcCommandFrame (UINT8 NetFn, UINT8 Command, UINT8 RequestSize, UINT8 ResponseSize)
      : mDescriptor{ NetFn, 0, Command, RequestSize, ResponseSize }
  {
  }

  ~BmcCommandFrame ()
  {
    FreeCommandBuffer (mRequest);
    FreeCommandBuffer (mResponse);
  }

  BmcCommandFrame (const BmcCommandFrame &)            = delete;
  BmcCommandFrame &operator= (const BmcCommandFrame &) = delete;

  // Obtains both buffers; EFI_OUT_OF_RESOURCES leaves the frame holding none.
  EFI_STATUS Allocate () { return AllocateCommandBuffers (&mDescriptor, &mRequest, &mResponse); }

  UINT8 *Request () const { return mRequest; }
  UINT8 *Response () const { return mResponse; }
  // The response size after Send: what the transport delivered, or the buffer's size
  // when the transport does not write it back.
  UINT8 Delivered () const { return mDescriptor.ResponseSize; }

  // One SendIpmiCommand of the request; the transport may write the size it delivered
  // into the descriptor.
  EFI_STATUS Send (QUOR_IPMI_TRANSPORT_PROTOCOL *Transport)
  {
    return Transport->SendIpmiCommand (Transport, mDescriptor.NetFn, mDescriptor.Lun, mDescriptor.Command, mRequest,
                                       mDescriptor.RequestSize, mResponse, &mDescriptor.ResponseSize);
  }

private:
  IPMI_COMMAND_DESCRIPTOR mDescriptor;
  UINT8                  *mRequest  = nullptr;
  UINT8                  *mResponse = nullptr;
};

#endif

#endif
