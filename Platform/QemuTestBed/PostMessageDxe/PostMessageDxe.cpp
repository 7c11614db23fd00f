/** @file
  The test bed's POST message service: a catalogue of numbered power-on messages, and
  a registration that shows the message on the console, keeps it so that the next
  boot can list what was registered before it, and forwards it to the BMC's system
  event log (IPMI Add SEL Entry) when an IPMI stack is there (IPMI_PROTOCOL or
  IPMI_TRANSPORT).

  Load options: omit=NUMBER leaves that message out of the catalogue.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/PrintLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <IndustryStandard/IpmiNetFnStorage.h>
#include <Protocol/PostMessage.h>
#include <Protocol/IpmiFeatureTransport.h>
#include <Protocol/IpmiProtocol.h>
}

namespace {

constexpr UINT8 kAttributeInformation = 0x01;
constexpr UINTN kLogCharacters        = 1024;

POST_MESSAGE_ENTRY mCatalogue[] = {
  { 135, 1, kAttributeInformation, QUOR_TEXT ("Q0135"), QUOR_TEXT ("Memory configuration changed"), QUOR_TEXT (".") },
  { 137, POST_MESSAGE_TYPE_TRANSIENT, kAttributeInformation, QUOR_TEXT ("Q0137"),
    QUOR_TEXT ("Return to defaults: the BIOS settings step succeeded or was not needed"), QUOR_TEXT (".") },
  { 138, POST_MESSAGE_TYPE_TRANSIENT, kAttributeInformation, QUOR_TEXT ("Q0138"),
    QUOR_TEXT ("Restoring the BIOS setup defaults failed"), QUOR_TEXT ("; setup settings unchanged.") },
  { 139, 1, kAttributeInformation, QUOR_TEXT ("Q0139"), QUOR_TEXT ("BMC firmware updated"), QUOR_TEXT (".") },
};
UINTN mCatalogueCount = ARRAY_SIZE (mCatalogue);

// The SEL record of a POST message: OEM timestamped (type 0xC0; the BMC assigns the
// record ID and writes the time stamp), the platform's manufacturer ID, and in the
// OEM bytes the message number (least significant byte first), type and attribute.
constexpr UINT8  kSelRecordOemTimestamp = 0xC0;
constexpr UINT32 kSelManufacturerId     = 0x005155;

static_assert (sizeof (IPMI_TIMESTAMPED_OEM_SEL_RECORD_DATA) == 16, "SEL record layout");
static_assert (OFFSET_OF (IPMI_TIMESTAMPED_OEM_SEL_RECORD_DATA, OEMDefined) == 10, "SEL record layout");
static_assert (sizeof (IPMI_ADD_SEL_ENTRY_RESPONSE) == 3, "Add SEL Entry answer layout");

// Hands the message to the BMC's SEL. Whatever happens here, the registration's
// outcome stays that of the catalogue and the log.
VOID ForwardToSel (UINT32 MessageType, UINT32 MessageNumber, UINT8 MessageAttribute)
{
  IPMI_PROTOCOL  *Ipmi      = nullptr;
  IPMI_TRANSPORT *Transport = nullptr;
  if (EFI_ERROR (gBS->LocateProtocol (&gIpmiProtocolGuid, nullptr, (VOID **)&Ipmi)) || (Ipmi == nullptr)) {
    Ipmi = nullptr;
    if (EFI_ERROR (gBS->LocateProtocol (&gIpmiTransportProtocolGuid, nullptr, (VOID **)&Transport)) ||
        (Transport == nullptr)) {
      TestBedLog ("POSTMSG sel number=%u skipped: no IPMI transport", MessageNumber);
      return;
    }
  }
  IPMI_TIMESTAMPED_OEM_SEL_RECORD_DATA Record = {};
  Record.RecordType                           = kSelRecordOemTimestamp;
  for (UINTN Index = 0; Index < sizeof (Record.ManufacturerId); Index++) {
    Record.ManufacturerId[Index] = (UINT8)(kSelManufacturerId >> (8 * Index));
  }
  WriteUnaligned32 ((UINT32 *)&Record.OEMDefined[0], MessageNumber);
  Record.OEMDefined[4] = (UINT8)MessageType;
  Record.OEMDefined[5] = MessageAttribute;

  IPMI_ADD_SEL_ENTRY_RESPONSE Response = {};
  Response.CompletionCode              = 0xFF;
  UINT32     ResponseSize              = sizeof (Response);
  EFI_STATUS Status;
  if (Ipmi != nullptr) {
    Status = Ipmi->IpmiSubmitCommand (Ipmi, IPMI_NETFN_STORAGE, IPMI_STORAGE_ADD_SEL_ENTRY, (UINT8 *)&Record,
                                      sizeof (Record), (UINT8 *)&Response, &ResponseSize);
  } else {
    // IPMI_TRANSPORT may write one byte past the size offered, and keeps the code of
    // a refused command in its record.
    UINT8 Answer[sizeof (Response) + 1] = { 0xFF };
    Status = Transport->IpmiSubmitCommand (Transport, IPMI_NETFN_STORAGE, 0, IPMI_STORAGE_ADD_SEL_ENTRY,
                                           (UINT8 *)&Record, sizeof (Record), Answer, &ResponseSize);
    if (ResponseSize > sizeof (Response)) {
      ResponseSize = sizeof (Response);
    }
    CopyMem (&Response, Answer, ResponseSize);
    if (EFI_ERROR (Status) && (Transport->CompletionCode != 0)) {
      Response.CompletionCode = Transport->CompletionCode;
      ResponseSize            = 1;
    }
  }
  if (EFI_ERROR (Status) || (ResponseSize < 1) || (Response.CompletionCode != 0x00)) {
    TestBedLog ("POSTMSG sel number=%u failed status=%r cc=0x%02x", MessageNumber, Status,
                (ResponseSize >= 1) ? (UINT32)Response.CompletionCode : 0xFFu);
    return;
  }
  TestBedLog ("POSTMSG sel number=%u record=%u", MessageNumber,
              (ResponseSize >= sizeof (Response)) ? (UINT32)Response.RecordId : 0u);
}

// Registered messages, newest last, kept across boots.
CHAR16 mLog[kLogCharacters];

UINTN ReadLog ()
{
  UINTN Size = sizeof (mLog) - sizeof (CHAR16);
  ZeroMem (mLog, sizeof (mLog));
  if (EFI_ERROR (gRT->GetVariable (QUOR_TEXT ("PostMessageLog"), &gQuorTestBedVariableGuid, nullptr, &Size, mLog))) {
    mLog[0] = 0;
  }
  return StrLen (mLog);
}

EFI_STATUS EFIAPI RegisterMessage (IN UINT32  MessageType,
                                   IN UINT32  MessageNumber,
                                   IN CHAR16 *MessageId,
                                   IN CHAR16 *Message,
                                   IN UINT64  Reserved1,
                                   IN UINT64  Reserved2,
                                   IN UINT8   MessageAttribute)
{
  if (MessageId == nullptr || Message == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  TestBedPrint (QUOR_TEXT ("POST message %s\r\n"), Message);
  TestBedLog ("POSTMSG register number=%u type=%u id=%s attribute=%u text=%s", MessageNumber, MessageType, MessageId,
              (UINT32)MessageAttribute, Message);

  ForwardToSel (MessageType, MessageNumber, MessageAttribute);

  // Keep it for the next boot; the texts are copied, the caller may free them.
  UINTN  Length = ReadLog ();
  CHAR16 Entry[160];
  // One line an entry; the line feed is added here, PrintLib would write it as CR LF.
  UnicodeSPrint (Entry, sizeof (Entry) - sizeof (CHAR16), QUOR_TEXT ("%u %s"), MessageNumber, Message);
  StrCatS (Entry, ARRAY_SIZE (Entry), QUOR_TEXT ("\n"));
  if (Length + StrLen (Entry) >= kLogCharacters) {
    Length  = 0;
    mLog[0] = 0;
  }
  StrCatS (mLog, kLogCharacters, Entry);
  return gRT->SetVariable (QUOR_TEXT ("PostMessageLog"), &gQuorTestBedVariableGuid,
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

}  // namespace

extern "C" {

EFI_STATUS EFIAPI PostMessageEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ReportEarlierMessages ();
  UINTN Omit;
  if (TestBedGetNumberOption (ImageHandle, QUOR_TEXT ("omit"), &Omit)) {
    OmitMessage ((UINT32)Omit);
    TestBedLog ("POSTMSG catalogue without %u", (UINT32)Omit);
  }
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gPostMessageProtocolGuid, &mPostMessageProtocol, nullptr);
}
}
