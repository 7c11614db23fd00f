/** @file
  The transport image on the host, loaded as the DXE dispatcher loads it.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_KCS_TRANSPORT_IMAGE_H_
#define QUOR_KCS_TRANSPORT_IMAGE_H_

extern "C" {
#include <Uefi.h>
}

// Runs the image's entry sequence with its globals as a fresh load finds them.
EFI_STATUS LoadTransportImage (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

#endif
