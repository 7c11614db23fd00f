/** @file
  The test bed's POST message service: a catalogue of numbered power-on messages, and
  a registration that shows the message on the console and keeps it so that the next
  boot can list what was registered before it.

  Load options: omit=NUMBER leaves that message out of the catalogue.
**/
#include <Uefi.h>
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/PrintLib.h>
#include <Library/StandardModuleDescription.h>
#include <Protocol/PostMessage.h>

#include "TestBedLib.h"

namespace {

constexpr UINT8 kAttributeInformation = 0x01;
constexpr UINTN kLogCharacters        = 1024;

POST_MESSAGE_ENTRY mCatalogue[] = {
  { 135, 1, kAttributeInformation, (CHAR16 *)u"Q0135", (CHAR16 *)u"Memory configuration changed", (CHAR16 *)u"." },
  { 137, POST_MESSAGE_TYPE_TRANSIENT, kAttributeInformation, (CHAR16 *)u"Q0137",
    (CHAR16 *)u"BIOS settings restored to defaults at the BMC's request", (CHAR16 *)u"." },
  { 138, POST_MESSAGE_TYPE_TRANSIENT, kAttributeInformation, (CHAR16 *)u"Q0138",
    (CHAR16 *)u"Restoring the BIOS setup defaults failed", (CHAR16 *)u"; setup settings unchanged." },
  { 139, 1, kAttributeInformation, (CHAR16 *)u"Q0139", (CHAR16 *)u"BMC firmware updated", (CHAR16 *)u"." },
};
UINTN mCatalogueCount = ARRAY_SIZE (mCatalogue);

// Registered messages, newest last, kept across boots.
CHAR16 mLog[kLogCharacters];

UINTN ReadLog ()
{
  UINTN Size = sizeof (mLog) - sizeof (CHAR16);
  ZeroMem (mLog, sizeof (mLog));
  if (EFI_ERROR (gRT->GetVariable ((CHAR16 *)u"PostMessageLog", &gQuorTestBedVariableGuid, nullptr, &Size, mLog))) {
    mLog[0] = 0;
  }
  return StrLen (mLog);
}

EFI_STATUS EFIAPI RegisterMessage (IN UINT32 MessageType, IN UINT32 MessageNumber, IN CHAR16 *MessageId, IN CHAR16 *Message,
                                   IN UINT64 Reserved1, IN UINT64 Reserved2, IN UINT8 MessageAttribute)
{
  if (MessageId == nullptr || Message == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  TestBedPrint (u"POST message %s\r\n", Message);
  TestBedLog ("POSTMSG register number=%u type=%u id=%s attribute=%u text=%s", MessageNumber, MessageType, MessageId,
              (UINT32)MessageAttribute, Message);

  // Keep it for the next boot; the texts are copied, the caller may free them.
  UINTN  Length = ReadLog ();
  CHAR16 Entry[160];
  UnicodeSPrint (Entry, sizeof (Entry), u"%u %s\n", MessageNumber, Message);
  if (Length + StrLen (Entry) >= kLogCharacters) {
    Length  = 0;
    mLog[0] = 0;
  }
  StrCat (mLog, Entry);
  return gRT->SetVariable ((CHAR16 *)u"PostMessageLog", &gQuorTestBedVariableGuid,
                           EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, StrSize (mLog), mLog);
}

EFI_STATUS EFIAPI GetMessageTable (OUT POST_MESSAGE_ENTRY **Table, OUT UINTN *Count)
{
  if (Table == nullptr || Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Table = mCatalogue;
  *Count = mCatalogueCount;
  return EFI_SUCCESS;
}

POST_MESSAGE_PROTOCOL mPostMessageProtocol = { RegisterMessage, nullptr, nullptr, GetMessageTable };

// Lists, one line each, what earlier boots registered.
VOID ReportEarlierMessages ()
{
  ReadLog ();
  CHAR16 *Line = mLog;
  while (*Line != 0) {
    CHAR16 *End = Line;
    while (*End != 0 && *End != u'\n') {
      End++;
    }
    CHAR16 Saved = *End;
    *End         = 0;
    TestBedLog ("POSTMSG earlier %s", Line);
    *End = Saved;
    Line = Saved == 0 ? End : End + 1;
  }
}

// Leaves a message number out of the catalogue (a platform without that message).
VOID OmitMessage (UINT32 Number)
{
  UINTN Kept = 0;
  for (UINTN Index = 0; Index < mCatalogueCount; Index++) {
    if (mCatalogue[Index].MessageNumber != Number) {
      mCatalogue[Kept++] = mCatalogue[Index];
    }
  }
  mCatalogueCount = Kept;
}

EFI_STATUS EFIAPI PostMessageEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ReportEarlierMessages ();
  CHAR16 Omit[8];
  if (TestBedGetOption (ImageHandle, u"omit", Omit, ARRAY_SIZE (Omit))) {
    UINT32 Number = 0;
    for (CHAR16 *Digit = Omit; *Digit >= u'0' && *Digit <= u'9'; Digit++) {
      Number = Number * 10 + (UINT32)(*Digit - u'0');
    }
    OmitMessage (Number);
    TestBedLog ("POSTMSG catalogue without %u", Number);
  }
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gPostMessageProtocolGuid, &mPostMessageProtocol, nullptr);
}

}

#define POST_MESSAGE_DXE_FILE_GUID \
  { 0x2E6B7C11, 0x7D4A, 0x4E0F, { 0x8C, 0x61, 0x3A, 0x55, 0x10, 0x7B, 0x42, 0x04 } }
QUOR_STANDARD_MODULE_DESCRIPTION ("PostMessageDxe", POST_MESSAGE_DXE_FILE_GUID, PostMessageEntry)
