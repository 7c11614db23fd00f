/** @file
  POST message protocol: the platform's catalogue of numbered power-on messages and
  the registration of one of them.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_POST_MESSAGE_PROTOCOL_H_
#define QUOR_POST_MESSAGE_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define POST_MESSAGE_PROTOCOL_GUID \
  { 0xB233061C, 0xA140, 0x43BF, { 0xB1, 0x27, 0x22, 0xD9, 0x3A, 0xA6, 0x02, 0xA7 } }
// clang-format on

// Message type whose composed texts the registering driver frees after the call.
#define POST_MESSAGE_TYPE_TRANSIENT 5

typedef struct {
  UINT32  MessageNumber;
  UINT32  MessageType;
  UINT8   MessageAttribute;
  CHAR16 *MessageId;
  CHAR16 *MessageText;
  CHAR16 *MessageSuffix;
} POST_MESSAGE_ENTRY;

STATIC_ASSERT (sizeof (POST_MESSAGE_ENTRY) == 40, "catalogue record layout");
STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_ENTRY, MessageType) == 4, "catalogue record layout");
STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_ENTRY, MessageAttribute) == 8, "catalogue record layout");
STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_ENTRY, MessageId) == 16, "catalogue record layout");
STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_ENTRY, MessageText) == 24, "catalogue record layout");
STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_ENTRY, MessageSuffix) == 32, "catalogue record layout");

// Registers message MessageNumber of MessageType with its identifier and text; the
// driver passes 0 for both reserved arguments and the catalogue record's attribute.
// The driver releases both texts afterwards unless the message type is one the
// protocol keeps.
typedef EFI_STATUS (EFIAPI *POST_MESSAGE_REGISTER) (IN UINT32  MessageType,
                                                    IN UINT32  MessageNumber,
                                                    IN CHAR16 *MessageId,
                                                    IN CHAR16 *Message,
                                                    IN UINT64  Reserved1,
                                                    IN UINT64  Reserved2,
                                                    IN UINT8   MessageAttribute);

// Returns the platform's catalogue: *Count records at *Table, owned by the protocol.
// On an error the driver reads neither.
typedef EFI_STATUS (EFIAPI *POST_MESSAGE_GET_TABLE) (OUT POST_MESSAGE_ENTRY **Table, OUT UINTN *Count);

typedef struct {
  POST_MESSAGE_REGISTER  RegisterMessage;
  VOID                  *Reserved1;
  VOID                  *Reserved2;
  POST_MESSAGE_GET_TABLE GetMessageTable;
} POST_MESSAGE_PROTOCOL;

STATIC_ASSERT (OFFSET_OF (POST_MESSAGE_PROTOCOL, GetMessageTable) == 24, "POST message protocol layout");

extern EFI_GUID gPostMessageProtocolGuid;


#ifdef __cplusplus
}
#endif

#endif
