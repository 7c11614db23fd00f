/** @file
  UART register access, the serial register base and the flow-control test.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "DebugSerialPortLibInternal.h"

#include <Library/IoLib.h>
}

using namespace SerialPortInternal;

extern "C" {

UINT8 EFIAPI SerialPortReadRegister (IN UINTN Base, IN UINTN Offset)
{
  UINTN Address = Base + Offset * FixedPcdGet32 (PcdSerialRegisterStride);
  return FixedPcdGetBool (PcdSerialUseMmio) ? MmioRead8 (Address) : IoRead8 (Address);
}

UINT8 EFIAPI SerialPortWriteRegister (IN UINTN Base, IN UINTN Offset, IN UINT8 Value)
{
  UINTN Address = Base + Offset * FixedPcdGet32 (PcdSerialRegisterStride);
  return FixedPcdGetBool (PcdSerialUseMmio) ? MmioWrite8 (Address, Value) : IoWrite8 (Address, Value);
}

// This image's UARTs sit at fixed legacy addresses. A UART behind PCI bridges (a
// device list that does not end at its first record) is not supported by this
// build and counts as no usable UART.
UINTN EFIAPI GetSerialRegisterBase (VOID)
{
  if (((CONST UINT8 *)PcdGetPtr (PcdSerialPciDeviceInfo))[0] == kPciDeviceListEnd) {
    return (UINTN)FixedPcdGet64 (PcdSerialRegisterBase);
  }
  return 0;
}

BOOLEAN EFIAPI SerialPortWritable (IN UINTN Base)
{
  if (!FixedPcdGetBool (PcdSerialUseHardwareFlowControl)) {
    return TRUE;
  }
  UINT8 ModemStatus = SerialPortReadRegister (Base, kMsr) & (kMsrDsr | kMsrCts);
  if (FixedPcdGetBool (PcdSerialDetectCable)) {
    // DSR marks a connected cable; CTS says the far end takes data.
    return ModemStatus == (kMsrDsr | kMsrCts) ? TRUE : FALSE;
  }
  // Without cable detection only a far end that is present but not ready holds us.
  return ModemStatus == kMsrDsr ? FALSE : TRUE;
}
}
