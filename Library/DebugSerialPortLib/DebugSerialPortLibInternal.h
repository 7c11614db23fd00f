/** @file
  What the serial port files and the debug library share: the library constructor
  (which AutoGen runs), the register access, the flow-control check, the dead loop
  after an assertion report and the 16550 layout.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_SERIAL_PORT_LIB_INTERNAL_H_
#define QUOR_DEBUG_SERIAL_PORT_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Library/PcdLib.h>
#include <Library/SerialPortLib.h>

/**
  Library constructor: opens the chipset decode and the Super I/O UARTs through the
  platform hook, then programs both debug UARTs at the CMOS-selected rate.

  @param[in] ImageHandle  Not used.
  @param[in] SystemTable  Not used.

  @retval EFI_SUCCESS       Both UARTs are programmed.
  @retval EFI_DEVICE_ERROR  No usable UART is configured; none is programmed.
  @retval Other             The platform hook's status; no UART is programmed.
**/
EFI_STATUS EFIAPI DebugSerialPortLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

// The serial register base of the configured UART; 0 when there is no usable UART.
UINTN EFIAPI GetSerialRegisterBase (VOID);
// TRUE when a byte may be sent to the UART at Base under the flow-control settings.
BOOLEAN EFIAPI SerialPortWritable (IN UINTN Base);
// 8-bit access to UART register Offset (scaled by the register stride), by I/O port or MMIO.
UINT8 EFIAPI SerialPortReadRegister (IN UINTN Base, IN UINTN Offset);
UINT8 EFIAPI SerialPortWriteRegister (IN UINTN Base, IN UINTN Offset, IN UINT8 Value);

// The dead loop an assertion report can end in: writes 0x4C6F6F70 to port 0xE8, spins
// until a debugger writes its counter, then writes 0x4C456E64 to port 0xE8.
VOID EFIAPI MarkedDeadLoop (VOID);

#ifdef __cplusplus
}
#endif

namespace SerialPortInternal {

// 16550 register offsets (before the stride is applied).
constexpr UINTN kThr = 0;  // transmit holding; divisor latch low under DLAB
constexpr UINTN kDll = 0;
constexpr UINTN kDlm = 1;  // divisor latch high under DLAB
constexpr UINTN kIir = 2;  // interrupt identification (read)
constexpr UINTN kFcr = 2;  // FIFO control (write)
constexpr UINTN kLcr = 3;
constexpr UINTN kMcr = 4;
constexpr UINTN kLsr = 5;
constexpr UINTN kMsr = 6;

constexpr UINT8 kLcrDlab       = 0x80;
constexpr UINT8 kLcrFormatMask = 0x3F;
constexpr UINT8 kIirFifoMask   = 0xC0;
constexpr UINT8 kLsrThre       = 0x20;
constexpr UINT8 kLsrTemt       = 0x40;
constexpr UINT8 kMsrCts        = 0x10;
constexpr UINT8 kMsrDsr        = 0x20;

constexpr UINT8 kFcrEnable         = 0x01;
constexpr UINT8 kFcr64ByteFifo     = 0x20;
constexpr UINT8 kFcrEnableAndClear = 0x07;

constexpr UINT8 kPciDeviceListEnd = 0xFF;

}

#endif
