// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/SuperIo.h"

// Models indexed access: a write to port 0x4E chooses a register, and port 0x4F then reads or
// writes it. Registers from 0x30 up go to the selected logical device, lower ones to a shared set.
bool SuperIo::IoRead (UINTN Port, UINTN Width, UINT32 &Value)
{
  if (Width != 1 || (Port != 0x4E && Port != 0x4F)) {
    return false;
  }
  if (Port == 0x4E) {
    Value = Index;
  } else if (Index == 0x07) {
    Value = SelectedDevice;
  } else if (Index >= 0x30) {
    Value = Register (SelectedDevice, Index);
  } else {
    Value = mGlobal[Index];
  }
  return true;
}

bool SuperIo::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  if (Width != 1 || (Port != 0x4E && Port != 0x4F)) {
    return false;
  }
  WriteLog.push_back ({ Port, (UINT8)Value });
  if (Port == 0x4E) {
    Index = (UINT8)Value;
    return true;
  }
  // Recorded before the selection changes: writing 2 to register 0x07 while device 0 is selected
  // logs device 0.
  ConfigWrites.push_back ({ SelectedDevice, Index, (UINT8)Value });
  if (Index == 0x07) {
    SelectedDevice = (UINT8)Value;
  } else if (Index >= 0x30) {
    Register (SelectedDevice, Index) = (UINT8)Value;
  } else {
    mGlobal[Index] = (UINT8)Value;
  }
  return true;
}
