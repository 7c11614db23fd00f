/** @file
  The fuzz targets' shared checks.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Sim/DebugRecorder.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Count is clamped to what is left, so the result may be short: with 3 bytes left, Take (8)
// returns 3 and leaves the input empty. A caller that needs a fixed length pads the result itself.
std::vector<UINT8> FuzzInput::Take (size_t Count)
{
  size_t             Taken = Count < Left () ? Count : Left ();
  std::vector<UINT8> Bytes (mData + mPos, mData + mPos + Taken);
  mPos += Taken;
  return Bytes;
}

void FuzzFail (const char *File, int Line, const char *Condition, const char *Format, ...)
{
  std::fprintf (stderr, "%s:%d: check failed: %s: ", File, Line, Condition);
  va_list Args;
  va_start (Args, Format);
  std::vfprintf (stderr, Format, Args);
  va_end (Args);
  std::fprintf (stderr, "\n");
  // Aborting makes the fuzzer treat the input as a crash, and keeps the noreturn promise of the
  // declaration.
  std::abort ();
}

void CheckPlatformClean (const SimPlatform &Platform)
{
  const SimPool &Pool = const_cast<SimPlatform &> (Platform).Boot.Pool;
  FUZZ_CHECK (Pool.Outstanding () == 0, "leaked pool buffers:\n%s", Pool.DescribeOutstanding ().c_str ());
  FUZZ_CHECK (Pool.BadFrees () == 0, "FreePool of a buffer that is not allocated");
  // Outside a running test, the simulation's ADD_FAILUREs land in the ad-hoc result.
  FUZZ_CHECK (!::testing::UnitTest::GetInstance ()->ad_hoc_test_result ().Failed (),
              "the simulation reported a failure (see above)");
}

void ClearDebugRecord ()
{
  // Assigning a new recorder drops output and assertions together, so none carry over from an
  // earlier input in the same process.
  Debug () = DebugRecorder ();
}

void CheckNoAssertion ()
{
  const auto &Assertions = Debug ().Assertions;
  // FUZZ_CHECK is a macro that evaluates its message arguments only once the condition has failed,
  // so Assertions[0] is never read from an empty list.
  FUZZ_CHECK (Assertions.empty (), "assertion report: %s(%zu): %s", Assertions[0].File.c_str (),
              (size_t)Assertions[0].Line, Assertions[0].Description.c_str ());
}
