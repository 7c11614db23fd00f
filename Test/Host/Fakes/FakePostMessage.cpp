// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Fakes/FakePostMessage.h"
#include "Sim/Char16.h"

#include <cstring>

// The protocol's functions are static and get no interface pointer, so this is their only way to
// the fake. A fake must therefore exist whenever the driver calls them.
FakePostMessage *FakePostMessage::Current = nullptr;

FakePostMessage::FakePostMessage ()
{
  std::memset (&mProtocol, 0, sizeof (mProtocol));
  mProtocol.RegisterMessage = RegisterMessage;
  mProtocol.GetMessageTable = GetMessageTable;
  // The newest fake takes over the calls, whichever one's protocol they are made through.
  Current                   = this;
}

FakePostMessage::~FakePostMessage ()
{
  // Destroying an older fake must not detach a newer one. When the current one goes, the pointer
  // becomes null and does not fall back to an earlier fake.
  if (Current == this) {
    Current = nullptr;
  }
}

EFI_HANDLE FakePostMessage::Install (SimBootServices &Boot)
{
  EFI_HANDLE Handle = nullptr;
  Boot.Install (&Handle, gPostMessageProtocolGuid, Protocol ());
  return Handle;
}

EFI_STATUS EFIAPI FakePostMessage::GetMessageTable (POST_MESSAGE_ENTRY **Table, UINTN *Count)
{
  FakePostMessage *Self = Current;
  Self->GetTableCalls++;
  if (Self->Log != nullptr) {
    Self->Log->push_back ("GetMessageTable");
  }
  // On an error the call is counted and logged, but Table and Count are left unwritten.
  if (EFI_ERROR (Self->GetTableStatus)) {
    return Self->GetTableStatus;
  }
  // The records point into the catalogue's strings, which stay put during the call.
  Self->mTable.clear ();
  for (Message &Entry : Self->Catalogue) {
    POST_MESSAGE_ENTRY Record;
    // Fields that are not set below read as zero.
    std::memset (&Record, 0, sizeof (Record));
    Record.MessageNumber    = Entry.Number;
    Record.MessageType      = Entry.Type;
    Record.MessageAttribute = Entry.Attribute;
    Record.MessageId        = Char16 (Entry.Id.data ());
    Record.MessageText      = Char16 (Entry.Text.data ());
    Record.MessageSuffix    = Char16 (Entry.Suffix.data ());
    // Adding a record can move the vector's storage, so its address is handed out only after the
    // loop. The fake keeps ownership, and the next successful call rebuilds the table.
    Self->mTable.push_back (Record);
  }
  *Table = Self->mTable.empty () ? nullptr : Self->mTable.data ();
  *Count = Self->mTable.size ();
  return Self->GetTableStatus;
}

EFI_STATUS EFIAPI FakePostMessage::RegisterMessage (UINT32  MessageType,
                                                    UINT32  MessageNumber,
                                                    CHAR16 *MessageId,
                                                    CHAR16 *Message,
                                                    UINT64  Reserved1,
                                                    UINT64  Reserved2,
                                                    UINT8   MessageAttribute)
{
  FakePostMessage *Self = Current;
  SimPool         &Pool = SimBootServices::Current->Pool;
  // The texts are copied and the buffers measured now, as the caller may free them afterwards. The
  // two raw pointers then serve only for comparison.
  Self->Registered.push_back ({ MessageType, MessageNumber, MessageId, Message, U16 (MessageId), U16 (Message),
                                Reserved1, Reserved2, MessageAttribute, Pool.SizeOf (MessageId),
                                Pool.SizeOf (Message) });
  if (Self->Log != nullptr) {
    // Number 5, for example, is logged as "RegisterMessage 5".
    Self->Log->push_back ("RegisterMessage " + std::to_string (MessageNumber));
  }
  // The call stays in Registered even when this status is an error.
  return Self->RegisterStatus;
}
