/** @file
  The test-bed components' load options and the platform's settings storage.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Protocol/LoadedImage.h>
#include <Protocol/PlatformSettings.h>
}

namespace {

// The load options of the image as a CHAR16 string, or nullptr.
CONST CHAR16 *LoadOptions (EFI_HANDLE ImageHandle, UINTN *Count)
{
  EFI_LOADED_IMAGE_PROTOCOL *Image = nullptr;
  // Image is still null when the lookup fails, so the status must be tested first. On nullptr,
  // Count is left as it was.
  if (EFI_ERROR (gBS->HandleProtocol (ImageHandle, &gEfiLoadedImageProtocolGuid, (VOID **)&Image)) ||
      Image->LoadOptions == nullptr) {
    return nullptr;
  }
  *Count = Image->LoadOptionsSize / sizeof (CHAR16);
  return (CONST CHAR16 *)Image->LoadOptions;
}

// Calls Visit for every blank-separated word of the options until it answers TRUE.
template <typename Visitor>
BOOLEAN ForEachWord (EFI_HANDLE ImageHandle, Visitor Visit)
{
  UINTN         Count   = 0;
  CONST CHAR16 *Options = LoadOptions (ImageHandle, &Count);
  UINTN         Index   = 0;
  // The options need not be NUL-terminated, so the walk ends at Count or at a NUL, whichever comes
  // first.
  while (Options != nullptr && Index < Count && Options[Index] != 0) {
    while (Index < Count && Options[Index] == u' ') {
      Index++;
    }
    UINTN Start = Index;
    while (Index < Count && Options[Index] != 0 && Options[Index] != u' ') {
      Index++;
    }
    // Trailing blanks leave Index equal to Start, and that empty word is not visited.
    if (Index > Start && Visit (Options + Start, Index - Start)) {
      return TRUE;
    }
  }
  return FALSE;
}

}

extern "C" {

BOOLEAN EFIAPI TestBedGetOption (IN EFI_HANDLE    ImageHandle,
                                 IN CONST CHAR16 *Key,
                                 OUT CHAR16      *Value,
                                 IN UINTN         ValueCount)
{
  UINTN KeyLength = StrLen (Key);
  return ForEachWord (ImageHandle, [&] (CONST CHAR16 *Word, UINTN Length) -> BOOLEAN {
    // The length test comes first so that Word[KeyLength] lies inside the word. For key "ms" and
    // word "ms=250", KeyLength is 2 and Length 6, so 3 characters are copied; "ms=" matches with
    // an empty value.
    if (Length <= KeyLength || Word[KeyLength] != u'=' || CompareMem (Word, Key, KeyLength * sizeof (CHAR16)) != 0) {
      return FALSE;
    }
    UINTN Copy = Length - KeyLength - 1;
    // A longer value is cut, not refused: with ValueCount 4, "12345" becomes "123" and its
    // terminator. ValueCount must be at least 1.
    if (Copy >= ValueCount) {
      Copy = ValueCount - 1;
    }
    CopyMem (Value, Word + KeyLength + 1, Copy * sizeof (CHAR16));
    Value[Copy] = 0;
    return TRUE;
  });
}

BOOLEAN EFIAPI TestBedGetNumberOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Key, OUT UINTN *Value)
{
  CHAR16  Text[24];
  CHAR16 *End = nullptr;
  // The digit test refuses an empty value, which the conversion would take as 0, and the test of
  // *End refuses trailing text, as in "250ms".
  return TestBedGetOption (ImageHandle, Key, Text, ARRAY_SIZE (Text)) && Text[0] >= u'0' && Text[0] <= u'9' &&
             !RETURN_ERROR (StrDecimalToUintnS (Text, &End, Value)) && *End == 0
           ? TRUE
           : FALSE;
}

BOOLEAN EFIAPI TestBedHasOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Wanted)
{
  UINTN WantedLength = StrLen (Wanted);
  return ForEachWord (ImageHandle, [&] (CONST CHAR16 *Word, UINTN Length) -> BOOLEAN {
    // The lengths must be equal, so "quiet" does not match "quiet=1".
    return Length == WantedLength && CompareMem (Word, Wanted, Length * sizeof (CHAR16)) == 0 ? TRUE : FALSE;
  });
}

EFI_STATUS EFIAPI TestBedWriteSetting (IN CONST CHAR16 *Name, IN UINTN Size, IN CONST VOID *Data)
{
  // Without the runtime attribute the variable is not visible after ExitBootServices. A Size of 0
  // deletes it.
  return gRT->SetVariable ((CHAR16 *)Name, &gPlatformSettingsVariableGuid,
                           EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Size, (VOID *)Data);
}

EFI_STATUS EFIAPI TestBedReadSetting (IN CONST CHAR16 *Name, IN OUT UINTN *Size, OUT VOID *Data)
{
  // Size goes in as the buffer's capacity and comes back as the data's size, also on
  // EFI_BUFFER_TOO_SMALL.
  return gRT->GetVariable ((CHAR16 *)Name, &gPlatformSettingsVariableGuid, nullptr, Size, Data);
}

EFI_STATUS EFIAPI TestBedWriteSettingText (IN CONST CHAR16 *Name, IN CONST CHAR16 *Text)
{
  // StrSize counts bytes and includes the terminator, so "en-US" is stored as 12 bytes.
  return TestBedWriteSetting (Name, StrSize (Text), Text);
}
}
