// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/PostCodePort.h"

bool PostCodePort::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  if (Port < 0xE8 || Port + Width > 0xEC) {
    return false;
  }
  Marks.push_back ({ Port, Width, Value, mBus.DeadLoopPasses });
  return true;
}
