// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/CmosRam.h"

bool CmosRam::IoRead (UINTN Port, UINTN Width, UINT32 &Value)
{
  if (Width != 1 || (Port != 0x70 && Port != 0x71)) {
    return false;
  }
  if (Port == 0x70) {
    Value = 0xFF;  // the index port is write-only
  } else {
    Reads.push_back (Index);
    Value = Ram[Index];
  }
  return true;
}

bool CmosRam::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  if (Width != 1 || (Port != 0x70 && Port != 0x71)) {
    return false;
  }
  if (Port == 0x70) {
    IndexWrites.push_back ((UINT8)Value);
    Index     = (UINT8)(Value & 0x7F);
    NmiMasked = (Value & 0x80) != 0;
  } else {
    Ram[Index] = (UINT8)Value;
  }
  return true;
}
