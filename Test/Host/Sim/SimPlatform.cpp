// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimPlatform.h"

#include <cstring>
extern "C" {
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
}

// Joins the simulated services, bus and console into one system table and publishes it through the
// global pointers that UEFI code uses. The members are already built when this body runs, so their
// tables can be linked here.
SimPlatform::SimPlatform ()
{
  std::memset (&mSystemTable, 0, sizeof (mSystemTable));
  mSystemTable.Hdr.Signature   = 0x5453595320494249ULL;  // "IBI SYST"
  mSystemTable.Hdr.Revision    = (2 << 16) | 70;
  mSystemTable.ConOut          = ConOut.Protocol ();
  mSystemTable.BootServices    = Boot.Table ();
  mSystemTable.RuntimeServices = Runtime.Table ();
  mImageHandle                 = Boot.NewHandle ();
  // Stall counts microseconds and the bus nanoseconds, so a stall of 50 advances the clock by
  // 50000. The captured pointer ties the platform to its address.
  Boot.OnStall                 = [this] (UINTN Microseconds) { Bus.Advance ((UINT64)Microseconds * 1000); };

  gImageHandle = mImageHandle;
  gST          = &mSystemTable;
  gBS          = Boot.Table ();
  gRT          = Runtime.Table ();
}

SimPlatform::~SimPlatform ()
{
  gImageHandle = nullptr;
  gST          = nullptr;
  gBS          = nullptr;
  gRT          = nullptr;
}

void SimPlatform::SetConfigurationTable (const std::vector<EFI_CONFIGURATION_TABLE> &Entries)
{
  // The system table points into this copy, so the caller's vector may go away, but a later call
  // can invalidate pointers taken earlier.
  mConfiguration                    = Entries;
  mSystemTable.NumberOfTableEntries = mConfiguration.size ();
  mSystemTable.ConfigurationTable   = mConfiguration.empty () ? nullptr : mConfiguration.data ();
}
