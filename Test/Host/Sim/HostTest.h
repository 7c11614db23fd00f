/** @file
  Fixture of every host test: a fresh simulated platform, the build settings as the
  test found them put back at its end, and a failure when the code under test leaves
  a pool buffer behind or frees one it does not own.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_HOST_TEST_H_
#define QUOR_HOST_TEST_H_

#include <gtest/gtest.h>

#include "Sim/DebugRecorder.h"
#include "Sim/SavedState.h"
#include "Sim/SimPlatform.h"

extern "C" {
#include <HostPcd.h>
}

// A copy of every build setting (the PCD database).
inline void SaveBuildSettings (SavedState &Saved)
{
  for (UINTN Index = 0; Index < gHostPcdStorageCount; Index++) {
    Saved.Add (gHostPcdStorage[Index].Address, gHostPcdStorage[Index].Size);
  }
}

class HostTest : public ::testing::Test {
protected:
  HostTest ()
  {
    SaveBuildSettings (BuildSettings);
    Debug () = DebugRecorder ();
  }

  void TearDown () override
  {
    EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 0u) << "leaked pool buffers:\n"
                                                      << Platform.Boot.Pool.DescribeOutstanding ();
    EXPECT_EQ (Platform.Boot.Pool.BadFrees (), 0u) << "FreePool of a buffer that is not allocated";
  }

  // Declared first, written back last: the build settings as the test started.
  SavedState  BuildSettings;
  SimPlatform Platform;
};

// Byte vectors in assertions.
using Bytes = std::vector<UINT8>;

#endif
