/** @file
  Microseconds from the time-stamp counter, calibrated against gBS->Stall, and time
  stamps on the debugcon port.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

constexpr UINTN kCalibrationMicroseconds = 10000;

UINT64 mTicksPerMicrosecond = 0;

}  // namespace

extern "C" {

UINT64 EFIAPI TestBedTscTicksPerMicrosecond (VOID)
{
  if (mTicksPerMicrosecond == 0) {
    UINT64 Start = AsmReadTsc ();
    gBS->Stall (kCalibrationMicroseconds);
    UINT64 Ticks         = AsmReadTsc () - Start;
    mTicksPerMicrosecond = DivU64x32 (Ticks, kCalibrationMicroseconds);
    if (mTicksPerMicrosecond == 0) {
      mTicksPerMicrosecond = 1;
    }
  }
  return mTicksPerMicrosecond;
}

UINT64 EFIAPI TestBedMicrosecondsSince (IN UINT64 StartTsc)
{
  UINT64 Ticks = AsmReadTsc () - StartTsc;
  return DivU64x32 (Ticks, (UINT32)TestBedTscTicksPerMicrosecond ());
}

VOID EFIAPI TestBedTimeStamp (IN CONST CHAR8 *Point)
{
  TestBedLog ("PLATFORM time at=%a tsc=%lu", Point, AsmReadTsc ());
}
}
