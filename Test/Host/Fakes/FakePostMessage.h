/** @file
  The POST message protocol: a catalogue of records the test fills, and a record of
  every RegisterMessage call with copies of the two texts it was handed.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_FAKE_POST_MESSAGE_H_
#define QUOR_FAKE_POST_MESSAGE_H_

extern "C" {
#include <Protocol/PostMessage.h>
}
#include <string>
#include <vector>

#include "Sim/SimBootServices.h"

class FakePostMessage {
public:
  struct Message {
    UINT32         Number;
    UINT32         Type;
    UINT8          Attribute;
    std::u16string Id;
    std::u16string Text;
    std::u16string Suffix;
  };
  struct RegisterCall {
    UINT32         Type;
    UINT32         Number;
    CHAR16        *IdBuffer;
    CHAR16        *MessageBuffer;
    std::u16string Id;
    std::u16string Message;
    UINT64         Reserved1;
    UINT64         Reserved2;
    UINT8          Attribute;
    // Pool sizes of the two buffers during the call (0: not a live pool buffer).
    UINTN IdPoolSize;
    UINTN MessagePoolSize;
  };

  FakePostMessage ();
  ~FakePostMessage ();

  POST_MESSAGE_PROTOCOL *Protocol () { return &mProtocol; }
  EFI_HANDLE             Install (SimBootServices &Boot);

  // The records GetMessageTable delivers, in this order.
  std::vector<Message> Catalogue;
  EFI_STATUS           GetTableStatus = EFI_SUCCESS;
  EFI_STATUS           RegisterStatus = EFI_SUCCESS;

  UINTN                     GetTableCalls = 0;
  std::vector<RegisterCall> Registered;
  std::vector<std::string> *Log = nullptr;

  static FakePostMessage *Current;

private:
  // Neither function receives an interface pointer: they reach the fake through Current.
  static EFI_STATUS EFIAPI RegisterMessage (UINT32  MessageType,
                                            UINT32  MessageNumber,
                                            CHAR16 *MessageId,
                                            CHAR16 *Message,
                                            UINT64  Reserved1,
                                            UINT64  Reserved2,
                                            UINT8   MessageAttribute);
  static EFI_STATUS EFIAPI GetMessageTable (POST_MESSAGE_ENTRY **Table, UINTN *Count);

  POST_MESSAGE_PROTOCOL           mProtocol;
  std::vector<POST_MESSAGE_ENTRY> mTable;
};

#endif
