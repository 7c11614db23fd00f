/** @file
  The DebugLib and SerialPortLib instance that writes to the two debug UARTs: its
  library constructor, which the image's entry point runs.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_SERIAL_PORT_LIB_H_
#define QUOR_DEBUG_SERIAL_PORT_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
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


#ifdef __cplusplus
}
#endif

#endif
