/** @file
  One simulated platform per test: system table, boot and runtime services, the
  console, the hardware bus. Constructing it fills gImageHandle, gST, gBS and gRT.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_PLATFORM_H_
#define QUOR_SIM_PLATFORM_H_

extern "C" {
#include <Uefi.h>
}
#include <vector>

#include "Sim/ModuleGlobals.h"
#include "Sim/SimBootServices.h"
#include "Sim/SimBus.h"
#include "Sim/SimConsole.h"
#include "Sim/SimRuntimeServices.h"

class SimPlatform {
public:
  SimPlatform ();
  ~SimPlatform ();

  EFI_SYSTEM_TABLE *SystemTable () { return &mSystemTable; }
  EFI_HANDLE        ImageHandle () const { return mImageHandle; }
  // Sets the configuration table entries of the system table.
  void SetConfigurationTable (const std::vector<EFI_CONFIGURATION_TABLE> &Entries);

  SimBootServices    Boot;
  SimRuntimeServices Runtime;
  SimBus             Bus;
  SimConsole         ConOut;

private:
  EFI_SYSTEM_TABLE                     mSystemTable;
  EFI_HANDLE                           mImageHandle;
  std::vector<EFI_CONFIGURATION_TABLE> mConfiguration;
};

#endif
