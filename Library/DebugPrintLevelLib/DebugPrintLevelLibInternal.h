/** @file
  The debug print level: its library constructor and destructor (which AutoGen runs),
  its module globals and the two operations of the EFI Debug Mask protocol installed
  on the image handle.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_PRINT_LEVEL_LIB_INTERNAL_H_
#define QUOR_DEBUG_PRINT_LEVEL_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <PiDxe.h>
#include <Guid/DebugMask.h>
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

EFI_STATUS EFIAPI GetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN OUT UINTN *CurrentDebugMask);
EFI_STATUS EFIAPI SetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN UINTN NewDebugMask);

// The level in force, and whether it has been settled from the preset or the HOB.
extern UINT32  mDebugLevel;
extern BOOLEAN mDebugLevelSettled;
// The system table the constructor was given, for the HOB lookup.
extern EFI_SYSTEM_TABLE *mDebugLevelSystemTable;
// A level preset before the constructor runs; 0 when there is none.
extern UINT32 mPresetDebugLevel;
extern UINT64 mPresetDebugLevelWord;
// The protocol record installed on the image handle.
extern EFI_DEBUG_MASK_PROTOCOL mDebugMaskInterface;

#ifdef __cplusplus
}
#endif

#endif
