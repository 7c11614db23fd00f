/** @file
  Fixture of the diagnostics tests: the simulated platform with the diagnostics
  hardware on its bus, and the debug level's module globals put back at the end of
  every test (the build settings are put back by every host test).

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DIAGNOSTICS_FIXTURE_H_
#define QUOR_DIAGNOSTICS_FIXTURE_H_

#include "Devices/DiagnosticsBoard.h"
#include "Devices/HobListBuilder.h"
#include "Sim/HostTest.h"

#include "Sim/ModuleGlobals.h"
#include "Sim/SavedState.h"

class DiagnosticsTest : public HostTest {
protected:
  DiagnosticsTest () : Board (Platform.Bus) {}

  // The configuration table with one entry that names the HOB list.
  void UseHobList (HobListBuilder &Hobs) { Platform.SetConfigurationTable ({ Hobs.End ().Entry () }); }
  void SetCmosDebugLevel (UINT8 B7A, UINT8 B7B, UINT8 B7C, UINT8 B7D)
  {
    Board.Cmos.Ram[0x7A] = B7A;
    Board.Cmos.Ram[0x7B] = B7B;
    Board.Cmos.Ram[0x7C] = B7C;
    Board.Cmos.Ram[0x7D] = B7D;
  }
  // Bus accesses to a port or address range [First, Last].
  std::vector<BusAccess> AccessesIn (UINTN First, UINTN Last) const
  {
    std::vector<BusAccess> Result;
    for (auto &Access : Platform.Bus.Log) {
      if (Access.Address >= First && Access.Address <= Last) {
        Result.push_back (Access);
      }
    }
    return Result;
  }

  // The debug level's module globals as the test started; Restore puts them back
  // between the cases of one test.
  SavedState       DebugLevelGlobals{ mDebugLevel, mDebugLevelSettled, mDebugLevelSystemTable, mPresetDebugLevel,
                                mPresetDebugLevelWord };
  DiagnosticsBoard Board;
};

#endif
