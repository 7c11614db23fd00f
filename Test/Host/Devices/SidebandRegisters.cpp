// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/SidebandRegisters.h"

// Exposes two 32-bit registers on the memory bus. Register maps an address to its backing field,
// and both access methods go through it, so a wrong width or unknown address is declined in one
// place.
UINT32 *SidebandRegisters::Register (UINTN Address, UINTN Width)
{
  if (Width != 4) {
    return nullptr;
  }
  if (Address == Base + kDecodeRangesOffset) {
    return &DecodeRanges;
  }
  if (Address == Base + kIoEnablesOffset) {
    return &IoEnables;
  }
  return nullptr;
}

bool SidebandRegisters::MmioRead (UINTN Address, UINTN Width, UINT32 &Value)
{
  UINT32 *Target = Register (Address, Width);
  if (Target == nullptr) {
    return false;
  }
  Value = *Target;
  return true;
}

bool SidebandRegisters::MmioWrite (UINTN Address, UINTN Width, UINT32 Value)
{
  UINT32 *Target = Register (Address, Width);
  if (Target == nullptr) {
    return false;
  }
  *Target = Value;
  // Declined writes never get this far, so the log holds accepted ones only.
  WriteAddresses.push_back (Address);
  return true;
}
