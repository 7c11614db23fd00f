/** @file
  The frame every BMC command is sent in: the cached transport, and the zeroed pool
  buffers of a command descriptor's sizes.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

#include "BmcCommandLibInternal.h"

extern "C" {
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

extern "C" {

QUOR_IPMI_TRANSPORT_PROTOCOL *mIpmiTransport     = nullptr;
UINT8                         mFullResetFlagSeen = 0;

// Returns NULL when the lookup fails. Only a success is cached, so a later call searches again and
// can find a transport installed in the meantime.
QUOR_IPMI_TRANSPORT_PROTOCOL *EFIAPI GetIpmiTransport (VOID)
{
  if (mIpmiTransport != nullptr) {
    return mIpmiTransport;
  }
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiTransportProtocolGuid, nullptr, (VOID **)&mIpmiTransport);
  if (EFI_ERROR (Status)) {
    DEBUG ((DEBUG_INFO, "Error !!! Unable to locate QuorIpmiTransportProtocolGuid.\r\n"));
    // Keeps the cache test above from taking anything a failed lookup left here for a transport.
    mIpmiTransport = nullptr;
  }
  return mIpmiTransport;
}

// A size of 0 gives a NULL buffer and still counts as success. Both pointers should be NULL on
// entry, as BmcCommandFrame has them, because a failed request allocation returns before *Response
// is written.
EFI_STATUS EFIAPI AllocateCommandBuffers (IN CONST IPMI_COMMAND_DESCRIPTOR *Descriptor,
                                          OUT UINT8                       **Request,
                                          OUT UINT8                       **Response)
{
  if (Descriptor->RequestSize == 0) {
    *Request = nullptr;
  } else {
    *Request = (UINT8 *)AllocateZeroPool (Descriptor->RequestSize);
    if (*Request == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  if (Descriptor->ResponseSize == 0) {
    *Response = nullptr;
  } else {
    *Response = (UINT8 *)AllocateZeroPool (Descriptor->ResponseSize);
    if (*Response == nullptr) {
      // Clearing the pointer after the free matters: the frame's destructor frees both buffers
      // again, and a stale address would be released twice.
      FreeCommandBuffer (*Request);
      *Request = nullptr;
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return EFI_SUCCESS;
}

VOID EFIAPI FreeCommandBuffer (IN VOID *Buffer)
{
  // NULL is normal here, from a zero-sized buffer or a frame that was never allocated.
  if (Buffer != nullptr) {
    gBS->FreePool (Buffer);
  }
}
}
