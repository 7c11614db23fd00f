/** @file
  The steps of the serial port platform hook: chipset decode of the legacy UART
  ranges, then the Super I/O's two serial logical devices.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SERIAL_PORT_PLATFORM_HOOK_H_
#define QUOR_SERIAL_PORT_PLATFORM_HOOK_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Base.h>
#include <Library/PlatformHookLib.h>


// Opens the decode of 0x3F8-0x3FF, 0x2F8-0x2FF and the Super I/O ports, then
// enables the Super I/O UARTs.
VOID EFIAPI ProgramLpcSerialDecode (VOID);
// Configures and activates both Super I/O UARTs unless one is already active.
VOID EFIAPI EnableSioSerialPorts (VOID);


#ifdef __cplusplus
}
#endif

#endif
