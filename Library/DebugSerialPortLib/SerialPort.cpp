/** @file
  The debug serial port: two 16550 UARTs at 0x3F8 and 0x2F8 driven as one output,
  at the baud rate that CMOS byte 0x6F selects.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>
#include <QuorCmos.h>

extern "C" {
#include "DebugSerialPortLibInternal.h"

#include <Library/IoLib.h>
#include <Library/PciCf8Lib.h>
#include <Library/PlatformHookLib.h>
}

using namespace SerialPortInternal;

namespace {

constexpr UINTN kUartA   = 0x3F8;
constexpr UINTN kUartB   = 0x2F8;
constexpr UINTN kUarts[] = { kUartA, kUartB };

constexpr UINT8 kCmosBaudMask = 0x06;

// 1,843,200 Hz input clock / 16.
constexpr UINT32 kUartClockRate = 115200;
// Rates by bits 1-2 of the CMOS byte.
constexpr UINT32 kBaudRates[] = { 115200, 57600, 19200, 9600 };

// Platform probe byte: host bridge 0:0.0, register 0xFC; 4 selects strict FIFO mode.
constexpr UINT8 kStrictFifoProbe = 4;

UINT32 DivisorFromCmos (UINT8 CmosByte)
{
  return kUartClockRate / kBaudRates[(CmosByte & kCmosBaudMask) >> 1];
}

VOID WaitForLineStatus (UINTN Base, UINT8 Bits)
{
  while ((SerialPortReadRegister (Base, kLsr) & Bits) != Bits) {}
}

UINT16 ReadDivisor (UINTN Base)
{
  SerialPortWriteRegister (Base, kLcr, (UINT8)(SerialPortReadRegister (Base, kLcr) | kLcrDlab));
  UINT16 Divisor = (UINT16)(SerialPortReadRegister (Base, kDlm) << 8);
  Divisor |= SerialPortReadRegister (Base, kDll);
  SerialPortWriteRegister (Base, kLcr, (UINT8)(SerialPortReadRegister (Base, kLcr) & ~kLcrDlab));
  return Divisor;
}

// Programs one UART unless its line format and divisor already match.
VOID InitializeUart (UINTN Base, UINT32 Divisor)
{
  UINT8   LineControl = FixedPcdGet8 (PcdSerialLineControl) & kLcrFormatMask;
  BOOLEAN Matches     = (SerialPortReadRegister (Base, kLcr) & kLcrFormatMask) == LineControl;
  if (ReadDivisor (Base) != Divisor) {
    Matches = FALSE;
  }
  if (Matches) {
    return;
  }

  WaitForLineStatus (Base, kLsrThre | kLsrTemt);
  SerialPortWriteRegister (Base, kLcr, kLcrDlab);
  SerialPortWriteRegister (Base, kDlm, (UINT8)(Divisor >> 8));
  SerialPortWriteRegister (Base, kDll, (UINT8)(Divisor & 0xFF));
  SerialPortWriteRegister (Base, kLcr, LineControl);
  SerialPortWriteRegister (Base, kFcr, 0x00);
  SerialPortWriteRegister (Base, kFcr, (UINT8)(FixedPcdGet8 (PcdSerialFifoControl) & (kFcrEnable | kFcr64ByteFifo)));
  SerialPortWriteRegister (Base, kMcr, 0x00);
}

UINTN TransmitChunkSize ()
{
  UINT8 FifoControl = FixedPcdGet8 (PcdSerialFifoControl);
  if ((FifoControl & kFcrEnable) == 0) {
    return 1;
  }
  if ((FifoControl & kFcr64ByteFifo) == 0) {
    return 16;
  }
  return FixedPcdGet32 (PcdSerialExtendedTxFifoSize);
}

}

extern "C" {

RETURN_STATUS EFIAPI SerialPortInitialize (VOID)
{
  RETURN_STATUS Status = PlatformHookSerialPortInitialize ();
  if (RETURN_ERROR (Status)) {
    return Status;
  }
  if (GetSerialRegisterBase () == 0) {
    return RETURN_DEVICE_ERROR;
  }

  // One rate for both UARTs.
  UINT32 Divisor = DivisorFromCmos (CmosRead8 (CMOS_DEBUG_BAUD_INDEX));

  for (UINTN Base : kUarts) {
    InitializeUart (Base, Divisor);
  }
  return RETURN_SUCCESS;
}

UINTN EFIAPI SerialPortWrite (IN UINT8 *Buffer, IN UINTN NumberOfBytes)
{
  if (Buffer == nullptr) {
    return 0;
  }
  UINTN Base = GetSerialRegisterBase ();
  if (Base == 0) {
    return 0;
  }
  BOOLEAN StrictFifo = PciCf8Read8 (PCI_CF8_LIB_ADDRESS (0, 0, 0, 0xFC)) == kStrictFifoProbe ? TRUE : FALSE;

  if (NumberOfBytes == 0) {
    // Flush: both transmitters empty and both far ends ready.
    WaitForLineStatus (kUartA, kLsrThre | kLsrTemt);
    WaitForLineStatus (kUartB, kLsrThre | kLsrTemt);
    while (!SerialPortWritable (kUartA)) {}
    while (!SerialPortWritable (kUartB)) {}
    return 0;
  }

  UINTN ChunkSize = TransmitChunkSize ();
  if (StrictFifo) {
    SerialPortWriteRegister (Base, kFcr, kFcrEnableAndClear);
  }

  UINTN Result = NumberOfBytes;
  while (NumberOfBytes > 0) {
    // Only the first UART's FIFO state is checked; the second follows its settings.
    UINT8 FifoState = SerialPortReadRegister (Base, kIir) & kIirFifoMask;
    if (FifoState == 0 || (StrictFifo && FifoState != kIirFifoMask)) {
      Result = 0;
      break;
    }

    // Each chunk starts with both transmitters empty, so it fits either FIFO.
    WaitForLineStatus (kUartA, kLsrTemt);
    WaitForLineStatus (kUartB, kLsrTemt);
    for (UINTN Index = 0; Index < ChunkSize && NumberOfBytes > 0; Index++, NumberOfBytes--, Buffer++) {
      while (!SerialPortWritable (kUartA) && !SerialPortWritable (kUartB)) {}
      SerialPortWriteRegister (kUartA, kThr, *Buffer);
      SerialPortWriteRegister (kUartB, kThr, *Buffer);
    }
  }
  return Result;
}
}
