// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/FakeIpmiTransport.h"

#include <algorithm>
#include <cstring>

// Acts as the IPMI transport by handing out a protocol structure whose only function, Send, finds
// its way back to this object. Each call is first recorded as a Frame and then answered from
// Replies, from Handler or with a plain success. The published pointer lies inside this object,
// which must therefore stay in place while it is installed.
FakeIpmiTransport::FakeIpmiTransport ()
{
  std::memset (&mRecord, 0, sizeof (mRecord));
  mRecord.Interface.Revision        = QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION;
  mRecord.Interface.SendIpmiCommand = Send;
  mRecord.Owner                     = this;
}

EFI_HANDLE FakeIpmiTransport::Install (SimBootServices &Boot)
{
  EFI_HANDLE Handle = nullptr;
  Boot.Install (&Handle, gQuorIpmiTransportProtocolGuid, Protocol ());
  return Handle;
}

EFI_STATUS EFIAPI FakeIpmiTransport::Send (QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                           UINT8                         NetFn,
                                           UINT8                         Lun,
                                           UINT8                         Command,
                                           UINT8                        *RequestData,
                                           UINT8                         RequestSize,
                                           UINT8                        *ResponseData,
                                           UINT8                        *ResponseSize)
{
  // Interface is the first member of Record, so the protocol pointer is also the record's address.
  FakeIpmiTransport *Self = reinterpret_cast<Record *> (This)->Owner;
  Frame              Sent{ NetFn, Lun, Command, {}, ResponseSize == nullptr ? (UINT8)0 : *ResponseSize, {} };
  if (RequestData != nullptr) {
    Sent.Request.assign (RequestData, RequestData + RequestSize);
  }
  // With a null ResponseSize the offered size is 0 and nothing is copied.
  if (ResponseData != nullptr) {
    Sent.ResponseBufferOnEntry.assign (ResponseData, ResponseData + Sent.OfferedResponseSize);
  }
  Self->Frames.push_back (Sent);

  Reply Answer{ EFI_SUCCESS, { 0x00 } };
  // Queued replies go first, so Handler is asked only once the queue is empty.
  if (!Self->Replies.empty ()) {
    Answer = Self->Replies.front ();
    Self->Replies.pop_front ();
  } else if (Self->Handler) {
    Answer = Self->Handler (Self->Frames.back ());
  }
  if (ResponseData != nullptr && ResponseSize != nullptr) {
    // A 5 byte reply into a 3 byte buffer delivers 3 bytes, with the status unchanged.
    UINTN Count = std::min<UINTN> (Answer.Bytes.size (), *ResponseSize);
    if (Count != 0) {
      std::memcpy (ResponseData, Answer.Bytes.data (), Count);
    }
    if (Self->WritesBackSize) {
      *ResponseSize = (UINT8)Count;
    }
  }
  return Answer.Status;
}
