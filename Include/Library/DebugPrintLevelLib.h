/** @file
  The image's debug print level (the DebugPrintErrorLevelLib class): its library
  constructor and destructor, which the image's entry point runs. The level is read
  and changed through the EFI Debug Mask protocol they install on the image handle.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_PRINT_LEVEL_LIB_H_
#define QUOR_DEBUG_PRINT_LEVEL_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <PiDxe.h>
#include <Library/DebugPrintErrorLevelLib.h>


/**
  Library constructor: settles the level from a preset or the debug-level HOB,
  installs the EFI Debug Mask protocol on ImageHandle and makes the first level
  query.

  @param[in] ImageHandle  The image's handle, which gets the protocol.
  @param[in] SystemTable  The system table (its HOB list and boot services).

  @retval EFI_SUCCESS            The protocol is installed.
  @retval EFI_INVALID_PARAMETER  SystemTable is NULL; nothing installed.
  @retval Other                  The status of the installation; the level found is
                                 kept all the same.
**/
EFI_STATUS EFIAPI DebugLevelConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

/**
  Library destructor: uninstalls the Debug Mask protocol from ImageHandle.

  @retval EFI_INVALID_PARAMETER  SystemTable is NULL; nothing uninstalled.
  @retval Other                  The status of the uninstallation; the level is kept.
**/
EFI_STATUS EFIAPI DebugLevelDestructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);


#ifdef __cplusplus
}
#endif

#endif
