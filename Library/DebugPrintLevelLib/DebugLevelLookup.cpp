/** @file
  The run-time debug print level: answered from the module globals, and looked up
  once, at the first query made at TPL_CALLBACK or below, from the "EFIDebug"
  variable or the CMOS debug level bytes.
**/
#include <QuorCxx.h>

extern "C" {
#include "DebugPrintLevelLibInternal.h"

#include <Guid/DebugMask.h>
#include <Library/IoLib.h>
}

extern "C" {

UINT32           mDebugLevel            = 0;
BOOLEAN          mDebugLevelSettled     = FALSE;
EFI_SYSTEM_TABLE *mDebugLevelSystemTable = nullptr;
UINT32           mPresetDebugLevel      = 0;
UINT64           mPresetDebugLevelWord  = 0;

}

namespace {

constexpr UINTN kCmosIndexPort = 0x70;
constexpr UINTN kCmosDataPort  = 0x71;
// The level's bytes, least significant first.
constexpr UINT8 kCmosDebugLevelIndexes[] = { 0x7A, 0x7B, 0x7C, 0x7D };

UINT32 ReadCmosDebugLevel ()
{
  UINT32 Level = 0;
  for (UINTN Byte = 0; Byte < ARRAY_SIZE (kCmosDebugLevelIndexes); Byte++) {
    IoWrite8 (kCmosIndexPort, kCmosDebugLevelIndexes[Byte]);  // bit 7 clear: NMI stays enabled
    Level |= (UINT32)IoRead8 (kCmosDataPort) << (8 * Byte);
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
  EFI_TPL           OldTpl        = BootServices->RaiseTPL (TPL_HIGH_LEVEL);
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
