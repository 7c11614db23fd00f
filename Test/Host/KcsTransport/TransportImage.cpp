// The driver source is built in this translation unit so that every test can start
// from the state a fresh load of the image has.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "IpmiKcsTransportDxe.cpp"

extern "C" {
#include <Library/UefiDriverEntryPoint.h>
}

#include "TransportImage.h"

EFI_STATUS LoadTransportImage (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable)
{
  mBmcAbsent       = FALSE;
  mNextProbeUs     = 0;
  mReprobeWaitUs   = kReprobeFirstUs;
  mBusy            = FALSE;
  mTransportHandle = nullptr;
  return _ModuleEntryPoint (ImageHandle, SystemTable);
}
