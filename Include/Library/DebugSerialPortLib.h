/** @file
  The DebugLib instance that writes to the two debug UARTs: its library constructor
  and the internal operations of its serial port library.
**/
#ifndef QUOR_DEBUG_SERIAL_PORT_LIB_H_
#define QUOR_DEBUG_SERIAL_PORT_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Library/SerialPortLib.h>


// Library constructor: initialises the debug UARTs; returns SerialPortInitialize's
// status. Neither argument is used.
EFI_STATUS EFIAPI DebugSerialPortLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

// The serial register base of the configured UART; 0 when there is no usable UART.
UINTN   EFIAPI GetSerialRegisterBase (VOID);
// TRUE when a byte may be sent to the UART at Base under the flow-control settings.
BOOLEAN EFIAPI SerialPortWritable (IN UINTN Base);
// 8-bit access to UART register Offset (scaled by the register stride), by I/O port or MMIO.
UINT8   EFIAPI SerialPortReadRegister (IN UINTN Base, IN UINTN Offset);
UINT8   EFIAPI SerialPortWriteRegister (IN UINTN Base, IN UINTN Offset, IN UINT8 Value);

// The dead loop an assertion report can end in: writes 0x4C6F6F70 to port 0xE8, spins
// until a debugger writes its counter, then writes 0x4C456E64 to port 0xE8.
VOID    EFIAPI MarkedDeadLoop (VOID);


#ifdef __cplusplus
}
#endif

#endif
