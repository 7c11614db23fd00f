/** @file
  The run-time debug print level: answered from the module globals, and looked up
  once, at the first query made at TPL_CALLBACK or below, from the "EFIDebug"
  variable or the CMOS debug level bytes.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>
#include <QuorCmos.h>

extern "C" {
#include "DebugPrintLevelLibInternal.h"

#include <Guid/DebugMask.h>
}

extern "C" {

UINT32            mDebugLevel            = 0;
BOOLEAN           mDebugLevelSettled     = FALSE;
EFI_SYSTEM_TABLE *mDebugLevelSystemTable = nullptr;
UINT32            mPresetDebugLevel      = 0;
UINT64            mPresetDebugLevelWord  = 0;
}

namespace {

UINT32 ReadCmosDebugLevel ()
{
  UINT32 Level = 0;
  for (UINT8 Byte = 0; Byte < sizeof (Level); Byte++) {
    Level |= (UINT32)CmosRead8 (CMOS_DEBUG_LEVEL_INDEX + Byte) << (8 * Byte);
  }
  return Level;
}

}

extern "C" {

UINT32 EFIAPI GetDebugPrintErrorLevel (VOID)
{
  if (mDebugLevelSystemTable == nullptr) {
    return mPresetDebugLevel;
  }
  if (mDebugLevelSettled) {
    return mDebugLevel;
  }

  // Variable services and the CMOS ports are used only at TPL_CALLBACK or below.
  EFI_BOOT_SERVICES *BootServices = mDebugLevelSystemTable->BootServices;
  EFI_TPL            OldTpl       = BootServices->RaiseTPL (TPL_HIGH_LEVEL);
  BootServices->RestoreTPL (OldTpl);
  if (OldTpl > TPL_CALLBACK) {
    return mDebugLevel;
  }

  UINT64     Variable = 0;
  UINTN      Size     = sizeof (Variable);
  EFI_STATUS Status   = mDebugLevelSystemTable->RuntimeServices->GetVariable (
      QUOR_TEXT ("EFIDebug"), &gEfiGenericVariableGuid, nullptr, &Size, &Variable);
  if (Status == EFI_NOT_AVAILABLE_YET) {
    // Variable services are not up yet: a later query looks again.
    return mDebugLevel;
  }
  mDebugLevelSettled = TRUE;
  if (!EFI_ERROR (Status)) {
    mDebugLevel = (UINT32)Variable;
  }

  if (mDebugLevel == 0) {
    mDebugLevel = ReadCmosDebugLevel ();
  }
  return mDebugLevel;
}
}
