/** @file
  Fuzz target: the platform's POST message catalogue as the registration of message
  137 or 138 reads it: any number of records with any numbers, types, attributes and
  texts, the catalogue's and the registration's statuses, and a failing allocation.
  The first record with the number is registered once with its identifier and the
  composed text, its status returned and, for a transient message, both texts freed;
  without a record nothing is registered and the catalogue's status is returned.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Fakes/FakePostMessage.h"
#include "Sim/DebugRecorder.h"

extern "C" {
#include <Library/QuorRegisterPostMessageLib.h>
}

namespace {

const EFI_STATUS kStatuses[] = { EFI_SUCCESS,   EFI_SUCCESS,      EFI_SUCCESS,          EFI_WARN_STALE_DATA,
                                 EFI_NOT_FOUND, EFI_DEVICE_ERROR, EFI_OUT_OF_RESOURCES, EFI_UNSUPPORTED };

std::u16string TextOf (FuzzInput &Input, UINT8 Longest)
{
  std::u16string Text;
  for (UINT8 Count = Input.Byte () % (Longest + 1); Count > 0; Count--) {
    UINT8 Byte = Input.Byte ();
    Text.push_back (Byte == 0 ? u'?' : (char16_t)(Byte < 0xF0 ? Byte : 0x4E00 + Byte));
  }
  return Text;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Mode   = Input.Byte ();
  UINT32    Number = (Mode & 0x01) != 0 ? 138 : 137;

  SimPlatform     Platform;
  FakePostMessage Post;
  ClearDebugRecord ();
  Post.GetTableStatus = kStatuses[Input.Byte () % ARRAY_SIZE (kStatuses)];
  Post.RegisterStatus = kStatuses[Input.Byte () % ARRAY_SIZE (kStatuses)];
  // 0: none; 1 or 2: that allocation of the two fails; 3: one after them.
  UINTN FailAt = (Mode >> 1) & 0x03;
  for (UINT8 Records = Input.Byte () % 9; Records > 0 && !Input.Empty (); Records--) {
    UINT8          Kind      = Input.Byte ();
    UINT32         Own       = (Kind & 0x03) == 0 ? 137 : (Kind & 0x03) == 1 ? 138 : Input.Dword ();
    UINT32         Type      = (Kind & 0x04) != 0 ? POST_MESSAGE_TYPE_TRANSIENT : Input.Byte ();
    UINT8          Attribute = Input.Byte ();
    std::u16string Id        = TextOf (Input, 12);
    std::u16string Text      = TextOf (Input, 80);
    std::u16string Suffix    = TextOf (Input, 20);
    Post.Catalogue.push_back ({ Own, Type, Attribute, Id, Text, Suffix });
  }
  if ((Mode & 0x08) == 0) {
    Post.Install (Platform.Boot);
  }
  if (FailAt != 0) {
    Platform.Boot.Pool.FailAllocation (FailAt);
  }

  EFI_STATUS Status = RegisterPostMessage (Number);

  const FakePostMessage::Message *Record = nullptr;
  for (const auto &Entry : Post.Catalogue) {
    if (Entry.Number == Number) {
      Record = &Entry;
      break;
    }
  }
  std::vector<std::string> Reports = Debug ().Descriptions ();
  if ((Mode & 0x08) != 0) {
    FUZZ_CHECK (Status == EFI_NOT_FOUND && Post.GetTableCalls == 0, "no protocol: its lookup's status");
  } else if (EFI_ERROR (Post.GetTableStatus)) {
    FUZZ_CHECK (Status == Post.GetTableStatus && Post.Registered.empty (), "the catalogue's failure is returned");
  } else if (Record == nullptr) {
    FUZZ_CHECK (Status == Post.GetTableStatus && Post.Registered.empty (), "nothing to register");
    FUZZ_CHECK (Reports == std::vector<std::string>{ "IsMessageFound" }, "the missing record is reported");
  } else if (Record->Id.size () > POST_MESSAGE_ID_MAX_LENGTH) {
    FUZZ_CHECK (EFI_ERROR (Status) && Post.Registered.empty (), "an identifier beyond the copy is refused");
  } else if (FailAt == 1 || FailAt == 2) {
    FUZZ_CHECK (Status == EFI_OUT_OF_RESOURCES && Post.Registered.empty (), "no pool, no registration");
    FUZZ_CHECK (Reports.size () == 1, "the missing buffer is reported");
  } else {
    FUZZ_CHECK (Post.Registered.size () == 1, "%zu registrations", Post.Registered.size ());
    const auto &Call = Post.Registered[0];
    FUZZ_CHECK (Status == Post.RegisterStatus, "the registration's status is returned");
    FUZZ_CHECK (Call.Type == Record->Type && Call.Number == Number && Call.Attribute == Record->Attribute,
                "the record's type, number and attribute");
    FUZZ_CHECK (Call.Reserved1 == 0 && Call.Reserved2 == 0, "reserved arguments zero");
    FUZZ_CHECK (Call.Id == Record->Id, "the identifier copy");
    FUZZ_CHECK (Call.Message == Record->Id + u": " + Record->Text + Record->Suffix, "the composed text");
    FUZZ_CHECK (Reports.empty (), "no assertion report");
    bool Transient = Record->Type == POST_MESSAGE_TYPE_TRANSIENT;
    FUZZ_CHECK (Platform.Boot.Pool.IsLive (Call.IdBuffer) == !Transient &&
                  Platform.Boot.Pool.IsLive (Call.MessageBuffer) == !Transient,
                "transient texts freed, others kept for the protocol");
    if (!Transient) {
      Platform.Boot.Pool.Adopt (Call.IdBuffer);
      Platform.Boot.Pool.Adopt (Call.MessageBuffer);
    }
  }
  CheckPlatformClean (Platform);
  return 0;
}
