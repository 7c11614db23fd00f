/** @file
  Fixture of every host test: a fresh simulated platform, and a failure when the
  code under test leaves a pool buffer behind or frees one it does not own.
**/
#ifndef QUOR_HOST_TEST_H_
#define QUOR_HOST_TEST_H_

#include <gtest/gtest.h>

#include "Sim/DebugRecorder.h"
#include "Sim/SimPlatform.h"

class HostTest : public ::testing::Test {
protected:
  HostTest () { Debug () = DebugRecorder (); }

  void TearDown () override
  {
    EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 0u) << "leaked pool buffers:\n"
                                                       << Platform.Boot.Pool.DescribeOutstanding ();
    EXPECT_EQ (Platform.Boot.Pool.BadFrees (), 0u) << "FreePool of a buffer that is not allocated";
  }

  SimPlatform Platform;
};

// Byte vectors in assertions.
using Bytes = std::vector<UINT8>;

#endif
