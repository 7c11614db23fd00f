/** @file
  A DebugLib instance for host tests of code that only issues debug output: every
  message and assertion report is recorded instead of written to UARTs. Prints and
  assertions follow PcdDebugPropertyMask-like switches the test may change.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_RECORDER_H_
#define QUOR_DEBUG_RECORDER_H_

extern "C" {
#include <Uefi.h>
}
#include <string>
#include <vector>

struct DebugRecorder {
  struct Message {
    UINTN       Level;
    std::string Text;
  };
  struct Assertion {
    std::string File;
    UINTN       Line;
    std::string Description;
  };

  std::vector<Message>   Messages;
  std::vector<Assertion> Assertions;
  bool                   AssertEnabled = true;
  bool                   PrintEnabled  = true;
  UINT32                 Level         = 0xFFFFFFFF;

  void Clear ()
  {
    Messages.clear ();
    Assertions.clear ();
  }
  std::vector<std::string> Descriptions () const;
  std::vector<std::string> Texts () const;
};

// The recorder of the running test; reset by each HostTest.
DebugRecorder &Debug ();

#endif
