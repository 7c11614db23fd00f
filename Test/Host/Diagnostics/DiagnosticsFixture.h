/** @file
  Fixture of the diagnostics tests: the simulated platform with the diagnostics
  hardware on its bus, the image's build settings and the debug level's module
  globals at their load-time values before and after every test.
**/
#ifndef QUOR_DIAGNOSTICS_FIXTURE_H_
#define QUOR_DIAGNOSTICS_FIXTURE_H_

#include "Devices/DiagnosticsBoard.h"
#include "Devices/HobListBuilder.h"
#include "Sim/HostTest.h"

extern "C" {
#include <HostPcd.h>
}


// Puts every build setting back to the image's value.
void RestoreBuildSettings ();
// Puts the debug level's module globals back to their load-time values.
void RestoreDebugLevelGlobals ();

class DiagnosticsTest : public HostTest {
protected:
  DiagnosticsTest () : Board (Platform.Bus)
  {
    RestoreBuildSettings ();
    RestoreDebugLevelGlobals ();
  }
  ~DiagnosticsTest () override
  {
    RestoreBuildSettings ();
    RestoreDebugLevelGlobals ();
  }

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

  DiagnosticsBoard Board;
};

#endif
