/** @file
  The EFI Debug Mask protocol: lets other components read and change the level; and
  the class's setter, which changes it the same way.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "DebugPrintLevelLibInternal.h"
}

extern "C" {

EFI_DEBUG_MASK_PROTOCOL mDebugMaskInterface = {
  EFI_DEBUG_MASK_REVISION,
  GetDebugMask,
  SetDebugMask,
};

// The current level as it stands; an unsettled level is not looked up first.
EFI_STATUS EFIAPI GetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN OUT UINTN *CurrentDebugMask)
{
  if (CurrentDebugMask == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *CurrentDebugMask = (UINTN)mDebugLevel;
  return EFI_SUCCESS;
}

// Only the low 32 bits are kept. The settled state is left alone, so a 0 set before
// the first lookup is replaced by the lookup.
EFI_STATUS EFIAPI SetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN UINTN NewDebugMask)
{
  mDebugLevel = (UINT32)NewDebugMask;
  return EFI_SUCCESS;
}

// The DebugPrintErrorLevelLib setter: the level of this image, changed as SetDebugMask
// changes it.
BOOLEAN EFIAPI SetDebugPrintErrorLevel (UINT32 ErrorLevel)
{
  return EFI_ERROR (SetDebugMask (&mDebugMaskInterface, ErrorLevel)) ? FALSE : TRUE;
}
}
