// The image as a fresh load finds it: its module state put back, then MdePkg's entry
// sequence.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
extern "C" {
#include "KcsIpmiStackDxeInternal.h"

#include <Library/UefiDriverEntryPoint.h>
}

#include "TransportImage.h"

EFI_STATUS LoadTransportImage (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable)
{
  mBmcAbsent     = FALSE;
  mNextProbeUs   = 0;
  mReprobeWaitUs = KCS_REPROBE_FIRST_US;
  mBusy          = FALSE;
  return _ModuleEntryPoint (ImageHandle, SystemTable);
}
