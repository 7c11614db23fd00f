/** @file
  The debug print level's module globals and the two operations of the EFI Debug
  Mask protocol installed on the image handle.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEBUG_PRINT_LEVEL_LIB_INTERNAL_H_
#define QUOR_DEBUG_PRINT_LEVEL_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/DebugPrintLevelLib.h>
#include <Guid/DebugMask.h>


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
