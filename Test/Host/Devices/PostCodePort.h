/** @file
  I/O ports 0xE8-0xEB, where the dead loop writes its 32-bit marks.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_POST_CODE_PORT_H_
#define QUOR_DEVICES_POST_CODE_PORT_H_

#include "Sim/SimBus.h"

#include <vector>

class PostCodePort : public BusDevice {
public:
  struct Mark {
    UINTN  Port;
    UINTN  Width;
    UINT32 Value;
    UINTN  DeadLoopPasses;  // passes of the dead loop made before this write
  };

  explicit PostCodePort (SimBus &Bus) : mBus (Bus) {}

  std::vector<Mark> Marks;

  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;

private:
  SimBus &mBus;
};

#endif
