/** @file
  The Super I/O's serial logical devices: device 3 as the UART at 0x3F8 (IRQ 4) and
  device 2 as the UART at 0x2F8 (IRQ 3), configured unless one is already active.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "SerialPortPlatformHook.h"

#include <Library/IoLib.h>
}

namespace {

constexpr UINTN kSioIndexPort = 0x4E;
constexpr UINTN kSioDataPort  = 0x4F;

// Configuration registers of the Super I/O.
constexpr UINT8 kSioLogicalDeviceRegister = 0x07;  // logical device select
constexpr UINT8 kSioActivateRegister      = 0x30;  // bit 0: the logical device is active
constexpr UINT8 kSioIoBaseHighRegister    = 0x60;  // I/O base address, bits 15:8
constexpr UINT8 kSioIoBaseLowRegister     = 0x61;  // I/O base address, bits 7:0
constexpr UINT8 kSioIrqRegister           = 0x70;  // interrupt request level
constexpr UINT8 kSioActive                = 0x01;
constexpr UINT8 kSioUartALogicalDevice    = 0x03;
constexpr UINT8 kSioUartBLogicalDevice    = 0x02;

struct SIO_REGISTER_WRITE {
  UINT8 Register;
  UINT8 Value;
};

constexpr SIO_REGISTER_WRITE mSioUartTable[] = {
  { kSioLogicalDeviceRegister, kSioUartALogicalDevice },
  { kSioIoBaseHighRegister, 0x03 },  // I/O base 0x3F8
  { kSioIoBaseLowRegister, 0xF8 },
  { kSioIrqRegister, 0x04 },  // IRQ 4
  { kSioActivateRegister, kSioActive },
  { kSioLogicalDeviceRegister, kSioUartBLogicalDevice },
  { kSioIoBaseHighRegister, 0x02 },  // I/O base 0x2F8
  { kSioIoBaseLowRegister, 0xF8 },
  { kSioIrqRegister, 0x03 },  // IRQ 3
  { kSioActivateRegister, kSioActive },
};

static_assert (sizeof (mSioUartTable) == 20, "ten register/value pairs");

VOID SioWrite (UINT8 Register, UINT8 Value)
{
  IoWrite8 (kSioIndexPort, Register);
  IoWrite8 (kSioDataPort, Value);
}

// Selects the logical device and reads its activation register.
UINT8 SioActivation (UINT8 LogicalDevice)
{
  SioWrite (kSioLogicalDeviceRegister, LogicalDevice);
  IoWrite8 (kSioIndexPort, kSioActivateRegister);
  return IoRead8 (kSioDataPort);
}

}

extern "C" {

VOID EFIAPI EnableSioSerialPorts (VOID)
{
  UINT8 UartA = SioActivation (kSioUartALogicalDevice);
  UINT8 UartB = SioActivation (kSioUartBLogicalDevice);
  if (UartA == kSioActive || UartB == kSioActive) {
    return;
  }

  for (const SIO_REGISTER_WRITE &Write : mSioUartTable) {
    SioWrite (Write.Register, Write.Value);
  }
}
}
