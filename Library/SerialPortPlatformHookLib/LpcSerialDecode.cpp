/** @file
  Chipset I/O decode for the legacy UARTs: the DMI unit's copies of the LPC decode
  registers, reached through the P2SB's sideband window, and the LPC bridge's own
  decode registers.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "SerialPortPlatformHook.h"

#include <Library/BaseLib.h>
#include <Library/IoLib.h>
#include <Library/PciCf8Lib.h>
}

namespace {

constexpr UINTN kPciConfigAddressPort = 0xCF8;
constexpr UINTN kPciConfigDataPort    = 0xCFC;

// The value written to the address port for a PciCf8Lib address: the enable bit, then
// bus, device, function and the register's dword.
constexpr UINT32 Cf8Address (UINTN PciAddress)
{
  return (UINT32)(BIT31 | ((PciAddress & 0xFFFF000) >> 4) | (PciAddress & 0xFC));
}

// P2SB (0:31.1) base address register, and the sideband base in it.
constexpr UINT32 kP2sbBarAddress = Cf8Address (PCI_CF8_LIB_ADDRESS (0, 31, 1, 0x10));
static_assert (kP2sbBarAddress == 0x8000F910, "P2SB base address register");
constexpr UINT32 kSidebandBaseMask = 0xFFFFFF00;
// An absent or hidden P2SB answers all ones.
constexpr UINT32 kNoDevice = 0xFFFFFFFF;

// DMI unit (sideband port 0xEF) copies of the LPC I/O decode-ranges and I/O-enables.
constexpr UINT32 kSidebandDecodeRangesOffset = 0xEF2770;
constexpr UINT32 kDecodeRangesMask           = 0x1377;
constexpr UINT32 kDecodeRangesValue          = 0x1010;  // COM A 0x3F8, COM B 0x2F8, floppy 0x370
constexpr UINT32 kSidebandIoEnablesOffset    = 0xEF2774;
constexpr UINT32 kIoEnablesMask              = 0x000F;
constexpr UINT32 kIoEnablesValue             = 0x340B;  // COM A, COM B, floppy, KBC, 0x2E, 0x4E

// LPC bridge (0:31.0) register 0x80: decode ranges (0x80) and enables (0x82).
constexpr UINT32 kLpcDecodeAddress = Cf8Address (PCI_CF8_LIB_ADDRESS (0, 31, 0, 0x80));
static_assert (kLpcDecodeAddress == 0x8000F880, "LPC bridge decode registers");
constexpr UINT32 kLpcDecodeValue = (kIoEnablesValue << 16) | kDecodeRangesValue;

static_assert (kLpcDecodeValue == 0x340B1010, "LPC decode value");

UINT32 ReadConfigDword (UINT32 Cf8Address)
{
  // Nothing may come between the address and the data access.
  BOOLEAN InterruptState = SaveAndDisableInterrupts ();
  IoWrite32 (kPciConfigAddressPort, Cf8Address);
  UINT32 Value = IoRead32 (kPciConfigDataPort);
  SetInterruptState (InterruptState);
  return Value;
}

VOID WriteConfigDword (UINT32 Cf8Address, UINT32 Value)
{
  BOOLEAN InterruptState = SaveAndDisableInterrupts ();
  IoWrite32 (kPciConfigAddressPort, Cf8Address);
  IoWrite32 (kPciConfigDataPort, Value);
  SetInterruptState (InterruptState);
}

VOID UpdateSidebandRegister (UINT32 Address, UINT32 Mask, UINT32 Value)
{
  UINT32 Register = MmioRead32 (Address);
  MmioWrite32 (Address, (Register & ~Mask) | (Value & Mask));
}

}

extern "C" {

RETURN_STATUS EFIAPI PlatformHookSerialPortInitialize (VOID)
{
  ProgramLpcSerialDecode ();
  return RETURN_SUCCESS;
}

VOID EFIAPI ProgramLpcSerialDecode (VOID)
{
  UINT32 P2sbBar = ReadConfigDword (kP2sbBarAddress);

  // Without a P2SB there is no sideband window to program.
  if (P2sbBar != kNoDevice) {
    UINT32 SidebandBase = P2sbBar & kSidebandBaseMask;
    UpdateSidebandRegister (SidebandBase + kSidebandDecodeRangesOffset, kDecodeRangesMask, kDecodeRangesValue);
    UpdateSidebandRegister (SidebandBase + kSidebandIoEnablesOffset, kIoEnablesMask, kIoEnablesValue);
  }

  // The whole of the LPC bridge's decode: also opens the Super I/O ports 0x4E/0x4F.
  WriteConfigDword (kLpcDecodeAddress, kLpcDecodeValue);

  EnableSioSerialPorts ();
}
}
