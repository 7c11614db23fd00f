/** @file
  Build settings and register layout shared by the serial port files.
**/
#ifndef QUOR_DEBUG_SERIAL_PORT_INTERNAL_H_
#define QUOR_DEBUG_SERIAL_PORT_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/DebugSerialPortLib.h>
#include <Library/PcdLib.h>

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

constexpr UINT8 kFcrEnable        = 0x01;
constexpr UINT8 kFcr64ByteFifo    = 0x20;
constexpr UINT8 kFcrEnableAndClear = 0x07;

constexpr UINT8 kPciDeviceListEnd = 0xFF;

}

#ifdef __cplusplus
}
#endif

#endif
