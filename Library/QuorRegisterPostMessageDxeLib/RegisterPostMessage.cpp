/** @file
  Registers one POST message of the platform's catalogue: the record is found by its
  number, its identifier, text and suffix are composed into pool buffers, and both
  buffers go to the protocol's RegisterMessage. For transient messages the buffers are
  freed after the call; for every other type the protocol keeps them.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/QuorRegisterPostMessageLib.h>
#include <Library/BaseLib.h>
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/PostMessage.h>
}

namespace {

// The identifier copy: at most POST_MESSAGE_ID_MAX_LENGTH characters and a NUL.
constexpr UINTN kIdentifierCopySize = (POST_MESSAGE_ID_MAX_LENGTH + 1) * sizeof (CHAR16);

EFI_STATUS RegisterEntry (IN POST_MESSAGE_PROTOCOL *PostMessage, IN CONST POST_MESSAGE_ENTRY *Entry)
{
  CONST CHAR16 *IdSeparator = QUOR_TEXT (": ");

  // An identifier that does not fit the copy lies outside the catalogue format.
  if (StrLen (Entry->MessageId) > POST_MESSAGE_ID_MAX_LENGTH) {
    return EFI_BAD_BUFFER_SIZE;
  }

  UINTN FinalMsgSize =
    StrSize (Entry->MessageText) + StrSize (Entry->MessageSuffix) + StrSize (Entry->MessageId) + StrSize (IdSeparator);
  CHAR16 *FinalMsg = (CHAR16 *)AllocateZeroPool (FinalMsgSize);
  ASSERT (FinalMsg != NULL);
  if (FinalMsg == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  PoolBuffer<CHAR16> FinalMsgOwner (FinalMsg);
  // The buffer has room for all four texts: these appends cannot fail.
  UINTN FinalMsgLength = FinalMsgSize / sizeof (CHAR16);
  StrCatS (FinalMsg, FinalMsgLength, Entry->MessageId);
  StrCatS (FinalMsg, FinalMsgLength, IdSeparator);
  StrCatS (FinalMsg, FinalMsgLength, Entry->MessageText);
  StrCatS (FinalMsg, FinalMsgLength, Entry->MessageSuffix);

  CHAR16 *FinalOxulId = (CHAR16 *)AllocateZeroPool (kIdentifierCopySize);
  ASSERT (FinalOxulId != NULL);
  if (FinalOxulId == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  PoolBuffer<CHAR16> FinalOxulIdOwner (FinalOxulId);
  StrCpyS (FinalOxulId, kIdentifierCopySize / sizeof (CHAR16), Entry->MessageId);

  EFI_STATUS Status = PostMessage->RegisterMessage (Entry->MessageType, Entry->MessageNumber, FinalOxulId, FinalMsg, 0,
                                                    0, Entry->MessageAttribute);

  if (Entry->MessageType == POST_MESSAGE_TYPE_TRANSIENT) {
    FinalMsgOwner.Reset ();
    FinalOxulIdOwner.Reset ();
  } else {
    // The protocol holds on to both texts for the rest of boot.
    FinalMsgOwner.Release ();
    FinalOxulIdOwner.Release ();
  }
  return Status;
}

}

extern "C" {

EFI_STATUS EFIAPI RegisterPostMessage (IN UINT32 MessageNumber)
{
  POST_MESSAGE_PROTOCOL *PostMessage;
  EFI_STATUS             Status = gBS->LocateProtocol (&gPostMessageProtocolGuid, nullptr, (VOID **)&PostMessage);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  POST_MESSAGE_ENTRY *Table;
  UINTN               Count;
  Status = PostMessage->GetMessageTable (&Table, &Count);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // Only the first record with the number counts.
  BOOLEAN IsMessageFound = FALSE;
  for (UINTN Index = 0; Index < Count; Index++) {
    if (Table[Index].MessageNumber == MessageNumber) {
      IsMessageFound = TRUE;
      Status         = RegisterEntry (PostMessage, &Table[Index]);
      break;
    }
  }
  ASSERT (IsMessageFound);
  (VOID) IsMessageFound;
  return Status;
}
}
