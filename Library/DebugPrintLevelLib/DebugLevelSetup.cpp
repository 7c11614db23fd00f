/** @file
  Library constructor and destructor of the debug print level: the level from a
  preset or the debug-level HOB of the earlier boot phase, and the Debug Mask
  protocol on the image handle.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "DebugPrintLevelLibInternal.h"

#include <Guid/DebugMask.h>
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Guid/HobList.h>
#include <Pi/PiHob.h>
}

namespace {

constexpr UINT64 kPresetWordValid = 0x8000000000000000ULL;

// The HOB list that the configuration table names, or nullptr.
CONST EFI_HOB_GENERIC_HEADER *FindHobList (CONST EFI_SYSTEM_TABLE *SystemTable)
{
  for (UINTN Index = 0; Index < SystemTable->NumberOfTableEntries; Index++) {
    CONST EFI_CONFIGURATION_TABLE &Entry = SystemTable->ConfigurationTable[Index];
    if (CompareGuid (&Entry.VendorGuid, &gEfiHobListGuid)) {
      return (CONST EFI_HOB_GENERIC_HEADER *)Entry.VendorTable;
    }
  }
  return nullptr;
}

// The level: the first four bytes of the GUID HOB's data.
constexpr UINTN kDebugLevelHobLength = sizeof (EFI_HOB_GUID_TYPE) + sizeof (UINT32);

// Takes the level from the first debug-level HOB. A HOB shorter than its header
// ends the walk: the list is malformed beyond it. A debug-level HOB too short to
// hold the level is passed over like any HOB that does not match.
BOOLEAN FindDebugLevelHob (CONST EFI_HOB_GENERIC_HEADER *Hob, UINT32 *Level)
{
  while (Hob->HobType != EFI_HOB_TYPE_END_OF_HOB_LIST) {
    if (Hob->HobLength < sizeof (EFI_HOB_GENERIC_HEADER)) {
      return FALSE;
    }
    if (Hob->HobType == EFI_HOB_TYPE_GUID_EXTENSION && Hob->HobLength >= kDebugLevelHobLength &&
        CompareGuid (&((CONST EFI_HOB_GUID_TYPE *)Hob)->Name, &gEfiGenericVariableGuid)) {
      *Level = ReadUnaligned32 ((CONST UINT32 *)((CONST UINT8 *)Hob + sizeof (EFI_HOB_GUID_TYPE)));
      return TRUE;
    }
    Hob = (CONST EFI_HOB_GENERIC_HEADER *)((CONST UINT8 *)Hob + Hob->HobLength);
  }
  return FALSE;
}

VOID SettleFromPresetOrHob (CONST EFI_SYSTEM_TABLE *SystemTable)
{
  mDebugLevel = mPresetDebugLevel;
  if (mDebugLevel != 0) {
    mDebugLevelSettled = TRUE;
    return;
  }

  if (SystemTable == nullptr || SystemTable->NumberOfTableEntries == 0) {
    if ((mPresetDebugLevelWord & kPresetWordValid) != 0) {
      mDebugLevelSettled = TRUE;
      mDebugLevel        = (UINT32)mPresetDebugLevelWord;
    }
    return;
  }

  CONST EFI_HOB_GENERIC_HEADER *HobList = FindHobList (SystemTable);
  if (HobList == nullptr) {
    return;
  }
  UINT32 Level = 0;
  if (FindDebugLevelHob (HobList, &Level)) {
    mDebugLevelSettled = TRUE;
    mDebugLevel        = Level;
  }
}

}

extern "C" {

EFI_STATUS EFIAPI DebugLevelConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  SettleFromPresetOrHob (SystemTable);
  mDebugLevelSystemTable = SystemTable;

  // Without a system table there are no boot services to install the protocol with.
  if (SystemTable == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = SystemTable->BootServices->InstallMultipleProtocolInterfaces (
    &ImageHandle, &gEfiDebugMaskProtocolGuid, &mDebugMaskInterface, nullptr);

  // Looks an unsettled level up while the image loads, at the loader's TPL.
  GetDebugPrintErrorLevel ();
  return Status;
}

EFI_STATUS EFIAPI DebugLevelDestructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  if (SystemTable == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return SystemTable->BootServices->UninstallMultipleProtocolInterfaces (ImageHandle, &gEfiDebugMaskProtocolGuid,
                                                                         &mDebugMaskInterface, nullptr);
}
}
