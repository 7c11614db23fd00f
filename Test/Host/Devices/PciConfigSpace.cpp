// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/PciConfigSpace.h"

// Holds 256 configuration bytes per present function and offers two ways in: direct calls for
// setting up and inspecting, and the port pair that code under test uses. Both reach the same
// bytes, so a value written one way is visible the other way. On the port path an address goes
// into the latch first, and Selected then turns latch and data port into a function and register.
// Adding a function that already exists keeps its contents.
void PciConfigSpace::AddFunction (UINT8 Bus, UINT8 Device, UINT8 Function)
{
  mFunctions.emplace (Location{ Bus, Device, Function }, std::array<UINT8, 256>{});
}

void PciConfigSpace::RemoveFunction (UINT8 Bus, UINT8 Device, UINT8 Function)
{
  mFunctions.erase (Location{ Bus, Device, Function });
}

bool PciConfigSpace::Present (UINT8 Bus, UINT8 Device, UINT8 Function) const
{
  return mFunctions.count (Location{ Bus, Device, Function }) != 0;
}

UINT8 PciConfigSpace::Read8 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register) const
{
  auto Found = mFunctions.find (Location{ Bus, Device, Function });
  return Found == mFunctions.end () ? 0xFF : Found->second[Register & 0xFF];
}

UINT32 PciConfigSpace::Read32 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register) const
{
  UINT32 Value = 0;
  for (UINTN Byte = 0; Byte < 4; Byte++) {
    // Bytes are combined lowest first; an absent function gives 0xFF four times, hence 0xFFFFFFFF.
    Value |= (UINT32)Read8 (Bus, Device, Function, Register + Byte) << (8 * Byte);
  }
  return Value;
}

void PciConfigSpace::Write8 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register, UINT8 Value)
{
  auto Found = mFunctions.find (Location{ Bus, Device, Function });
  if (Found != mFunctions.end ()) {
    Found->second[Register & 0xFF] = Value;
  }
}

void PciConfigSpace::Write32 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register, UINT32 Value)
{
  for (UINTN Byte = 0; Byte < 4; Byte++) {
    Write8 (Bus, Device, Function, Register + Byte, (UINT8)(Value >> (8 * Byte)));
  }
}

std::array<UINT8, 256> *PciConfigSpace::Selected (UINTN Port, UINTN &Register)
{
  // Bit 31 enables configuration access; without it the data window behaves as if no function were
  // there.
  if ((AddressLatch & 0x80000000u) == 0) {
    return nullptr;
  }
  UINT8 Bus      = (UINT8)(AddressLatch >> 16);
  UINT8 Device   = (UINT8)((AddressLatch >> 11) & 0x1F);
  UINT8 Function = (UINT8)((AddressLatch >> 8) & 0x07);
  // The latch supplies a dword-aligned register and the port adds the byte offset: latch
  // 0x8000F882 with port 0xCFE gives bus 0, device 31, function 0, register 0x80 + 2 = 0x82.
  Register       = (AddressLatch & 0xFC) + (Port - 0xCFC);
  auto Found     = mFunctions.find (Location{ Bus, Device, Function });
  return Found == mFunctions.end () ? nullptr : &Found->second;
}

bool PciConfigSpace::IoRead (UINTN Port, UINTN Width, UINT32 &Value)
{
  // Narrower accesses to the latch are not claimed, so they are neither answered nor recorded.
  if (Port == 0xCF8 && Width == 4) {
    Value = AddressLatch;
  } else if (Port >= 0xCFC && Port + Width <= 0xD00) {
    UINTN Register = 0;
    auto *Space    = Selected (Port, Register);
    Value          = 0;
    for (UINTN Byte = 0; Byte < Width; Byte++) {
      // The index stays within the 256 bytes, because the port check keeps offset plus width at 4
      // or less.
      Value |= (UINT32)(Space == nullptr ? 0xFF : (*Space)[Register + Byte]) << (8 * Byte);
    }
  } else {
    return false;
  }
  Accesses.push_back ({ Port, false, Width, Value, mBus.InterruptsEnabled != FALSE });
  return true;
}

bool PciConfigSpace::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  if (Port == 0xCF8 && Width == 4) {
    AddressLatch = Value;
  } else if (Port >= 0xCFC && Port + Width <= 0xD00) {
    UINTN Register = 0;
    auto *Space    = Selected (Port, Register);
    // With no function selected the loop is skipped, but the write is still recorded and reported
    // as handled.
    for (UINTN Byte = 0; Space != nullptr && Byte < Width; Byte++) {
      (*Space)[Register + Byte] = (UINT8)(Value >> (8 * Byte));
    }
  } else {
    return false;
  }
  Accesses.push_back ({ Port, true, Width, Value, mBus.InterruptsEnabled != FALSE });
  return true;
}
