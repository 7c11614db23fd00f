/** @file
  Reading and writing settings variables through the platform settings protocol.
  Reads compare the variable with expected bytes and never report a failure other
  than FALSE; writes return the protocol's status.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "SettingsVariableLibInternal.h"
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

// Bytes offered to a read unless a larger expected size asks for a pool buffer.
constexpr UINT16 kReadBufferSize = SETTINGS_READ_BUFFER_SIZE;

}

extern "C" {

PLATFORM_SETTINGS_PROTOCOL *mPlatformSettings = nullptr;

BOOLEAN EFIAPI IsSettingsVariableEqual (IN CONST CHAR16              *Name,
                                        IN CONST VOID                *Expected,
                                        IN CONST UINT16 *ExpectedSize OPTIONAL)
{
  if (Name == nullptr || Expected == nullptr) {
    return FALSE;
  }

  if (mPlatformSettings == nullptr) {
    EFI_STATUS Status = gBS->LocateProtocol (&gPlatformSettingsProtocolGuid, nullptr, (VOID **)&mPlatformSettings);
    if (EFI_ERROR (Status)) {
      mPlatformSettings = nullptr;
      return FALSE;
    }
  }

  UINT8             LocalBuffer[kReadBufferSize];
  UINT8            *Buffer = LocalBuffer;
  UINT16            Size   = kReadBufferSize;
  PoolBuffer<UINT8> Large;
  if (ExpectedSize != nullptr && *ExpectedSize > kReadBufferSize) {
    Large.Reset (AllocatePool (*ExpectedSize));
    if (Large.IsNull ()) {
      return FALSE;
    }
    Buffer = Large.Get ();
    Size   = *ExpectedSize;
  }

  UINT16     Offered = Size;
  EFI_STATUS Status  = mPlatformSettings->ReadSettingsVariable (mPlatformSettings, &gPlatformSettingsVariableGuid, Name,
                                                                PLATFORM_SETTINGS_SELECT_READ, &Size, Buffer);
  if (EFI_ERROR (Status)) {
    return FALSE;
  }
  // A protocol that reports more than it was offered broke its contract: the bytes
  // beyond the buffer are not there to compare.
  if (Size > Offered) {
    return FALSE;
  }

  UINTN Compared = (ExpectedSize != nullptr) ? *ExpectedSize : StrSize ((CONST CHAR16 *)Expected);
  return (Size == Compared && CompareMem (Expected, Buffer, Compared) == 0) ? TRUE : FALSE;
}

EFI_STATUS EFIAPI SetSettingsVariable (IN CONST CHAR16 *Name, IN VOID *Data, IN UINT16 DataSize)
{
  if (Name == nullptr || Data == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  PLATFORM_SETTINGS_PROTOCOL *Settings;
  EFI_STATUS Status = gBS->LocateProtocol (&gPlatformSettingsProtocolGuid, nullptr, (VOID **)&Settings);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Status = Settings->WriteSettingsVariable (Settings, &gPlatformSettingsVariableGuid, Name,
                                            PLATFORM_SETTINGS_SELECT_WRITE, DataSize, Data);
  return EFI_ERROR (Status) ? Status : EFI_SUCCESS;
}
}
