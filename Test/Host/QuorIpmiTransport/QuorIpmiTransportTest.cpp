// The driver's transport over a platform's IPMI_PROTOCOL: what reaches the IPMI
// stack of each request, what reaches the caller of each answer, and the status that
// tells the caller whether the command worked.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/HostTest.h"

#include <gmock/gmock.h>

#include <functional>

extern "C" {
#include <Library/UefiDriverEntryPoint.h>
#include <Protocol/IpmiProtocol.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

using ::testing::IsEmpty;

// One IpmiSubmitCommand as the stack saw it.
struct Submitted {
  UINT8  NetFn;
  UINT8  Command;
  Bytes  Request;
  UINT32 Offered;
};

// An IPMI stack whose answer each test scripts: the bytes it writes, the size it
// reports and its status.
struct ScriptedIpmi {
  IPMI_PROTOCOL                                             Protocol = { Submit };
  std::function<EFI_STATUS (UINT8 *Response, UINT32 *Size)> Answer;
  std::vector<Submitted>                                    Calls;

  static ScriptedIpmi *Current;

  static EFI_STATUS EFIAPI Submit (IPMI_PROTOCOL *This,
                                   UINT8          NetFn,
                                   UINT8          Command,
                                   UINT8         *RequestData,
                                   UINT32         RequestSize,
                                   UINT8         *ResponseData,
                                   UINT32        *ResponseSize)
  {
    EXPECT_EQ (This, &Current->Protocol);
    Current->Calls.push_back (
      { NetFn, Command, RequestSize != 0 ? Bytes (RequestData, RequestData + RequestSize) : Bytes (), *ResponseSize });
    return Current->Answer (ResponseData, ResponseSize);
  }
};
ScriptedIpmi *ScriptedIpmi::Current = nullptr;

// An answer of these bytes, cut to the buffer as a stack that keeps to its size does;
// the size reported is the whole answer's.
std::function<EFI_STATUS (UINT8 *, UINT32 *)> Answering (Bytes Answer, EFI_STATUS Status = EFI_SUCCESS)
{
  return [=] (UINT8 *Response, UINT32 *Size) {
    for (UINTN Index = 0; Index < Answer.size () && Index < *Size; Index++) {
      Response[Index] = Answer[Index];
    }
    *Size = (UINT32)Answer.size ();
    return Status;
  };
}

struct Outcome {
  EFI_STATUS Status;
  Bytes      Buffer;  // the whole buffer offered
  UINT8      Size;    // *ResponseSize afterwards
};

class QuorIpmiTransportTest : public HostTest {
protected:
  QuorIpmiTransportTest () { ScriptedIpmi::Current = &Ipmi; }
  ~QuorIpmiTransportTest () override { ScriptedIpmi::Current = nullptr; }

  EFI_STATUS Load () { return _ModuleEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()); }

  QUOR_IPMI_TRANSPORT_PROTOCOL *LoadOverIpmi ()
  {
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ (Platform.Boot.Install (&Handle, gIpmiProtocolGuid, &Ipmi.Protocol), EFI_SUCCESS);
    EXPECT_EQ (Load (), EFI_SUCCESS);
    auto Handles = Platform.Boot.HandlesWith (gQuorIpmiTransportProtocolGuid);
    EXPECT_EQ (Handles.size (), 1u);
    return Handles.size () == 1
             ? (QUOR_IPMI_TRANSPORT_PROTOCOL *)Platform.Boot.Find (Handles[0], gQuorIpmiTransportProtocolGuid)
             : nullptr;
  }

  Outcome Send (QUOR_IPMI_TRANSPORT_PROTOCOL *Transport, UINT8 Lun, Bytes Request, UINT8 Offered)
  {
    Bytes      Buffer (Offered, 0);
    UINT8      Size = Offered;
    EFI_STATUS Status =
      Transport->SendIpmiCommand (Transport, 0x30, Lun, 0xA9, Request.empty () ? nullptr : Request.data (),
                                  (UINT8)Request.size (), Buffer.data (), &Size);
    return { Status, Buffer, Size };
  }

  ScriptedIpmi Ipmi;
};

TEST_F (QuorIpmiTransportTest, RequestReachesTheStackAsSentAndTheAnswerTheCaller)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = LoadOverIpmi ();
  ASSERT_NE (Transport, nullptr);
  EXPECT_EQ (Transport->Revision, (UINT64)QUOR_IPMI_TRANSPORT_PROTOCOL_REVISION);
  Ipmi.Answer = Answering ({ 0x00, 0x00, 0x01, 0x5A });

  Outcome Result = Send (Transport, 0, { 0x17, 0x00, 0x00, 0x00 }, 7);

  EXPECT_EQ (Result.Status, EFI_SUCCESS);
  EXPECT_EQ (Result.Buffer, (Bytes{ 0x00, 0x00, 0x01, 0x5A, 0x00, 0x00, 0x00 }));
  EXPECT_EQ (Result.Size, 4u) << "the size delivered";
  ASSERT_EQ (Ipmi.Calls.size (), 1u);
  EXPECT_EQ (Ipmi.Calls[0].NetFn, 0x30);
  EXPECT_EQ (Ipmi.Calls[0].Command, 0xA9);
  EXPECT_EQ (Ipmi.Calls[0].Request, (Bytes{ 0x17, 0x00, 0x00, 0x00 }));
  EXPECT_EQ (Ipmi.Calls[0].Offered, 7u) << "the stack is offered the caller's whole buffer";
}

// What the caller is told of each kind of answer: the completion code decides where
// the stack reports success, the stack's own error stands, an answer longer than the
// buffer is cut and fails.
TEST_F (QuorIpmiTransportTest, StatusTellsWhetherTheCommandWorked)
{
  struct Case {
    const char                                   *Name;
    std::function<EFI_STATUS (UINT8 *, UINT32 *)> Answer;
    EFI_STATUS                                    Status;
    Bytes                                         Delivered;  // the first Size bytes of the buffer
  };
  const Case Cases[] = {
    { "completion code 0", Answering ({ 0x00, 0x11, 0x22 }), EFI_SUCCESS, { 0x00, 0x11, 0x22 } },
    { "a warning of the stack with code 0",
      Answering ({ 0x00, 0x11 }, EFI_WARN_BUFFER_TOO_SMALL),
      EFI_WARN_BUFFER_TOO_SMALL,
      { 0x00, 0x11 } },
    { "invalid command", Answering ({ 0xC1 }), EFI_DEVICE_ERROR, { 0xC1 } },
    { "BMC initialising", Answering ({ 0xD2 }), EFI_NOT_READY, { 0xD2 } },
    { "time-out code", Answering ({ 0xC3 }), EFI_TIMEOUT, { 0xC3 } },
    { "failing code with data", Answering ({ 0xCC, 0x01, 0x02 }), EFI_DEVICE_ERROR, { 0xCC, 0x01, 0x02 } },
    { "no completion code", Answering ({}), EFI_DEVICE_ERROR, {} },
    { "stack error", Answering ({}, EFI_NOT_READY), EFI_NOT_READY, {} },
    { "stack error with a response", Answering ({ 0xFF }, EFI_DEVICE_ERROR), EFI_DEVICE_ERROR, { 0xFF } },
    { "stack time-out", Answering ({}, EFI_TIMEOUT), EFI_TIMEOUT, {} },
    { "longer than the buffer",
      Answering ({ 0x00, 1, 2, 3, 4, 5, 6, 7 }),
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 1, 2, 3, 4, 5 } },
    { "stack refuses the size",
      Answering ({ 0x00, 1, 2, 3, 4, 5, 6, 7 }, EFI_BUFFER_TOO_SMALL),
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 1, 2, 3, 4, 5 } },
  };
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = LoadOverIpmi ();
  ASSERT_NE (Transport, nullptr);
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    Ipmi.Answer = Row.Answer;

    Outcome Result = Send (Transport, 0, { 0x18, 0x00, 0x00, 0x00 }, 6);

    EXPECT_EQ (Result.Status, Row.Status);
    ASSERT_LE (Result.Size, 6u) << "never more than the buffer";
    EXPECT_EQ (Bytes (Result.Buffer.begin (), Result.Buffer.begin () + Result.Size), Row.Delivered);
  }
}

TEST_F (QuorIpmiTransportTest, RequestsTheStackCannotCarryAreRefusedUnsent)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = LoadOverIpmi ();
  ASSERT_NE (Transport, nullptr);
  Ipmi.Answer = Answering ({ 0x00 });
  UINT8 Response[4];
  UINT8 Size = sizeof (Response);

  EXPECT_EQ (Send (Transport, 1, { 0x17, 0x00 }, 4).Status, EFI_INVALID_PARAMETER) << "another LUN";
  EXPECT_EQ (Transport->SendIpmiCommand (Transport, 0x30, 0, 0xA9, nullptr, 2, Response, &Size), EFI_INVALID_PARAMETER)
    << "request size without data";
  EXPECT_EQ (Transport->SendIpmiCommand (Transport, 0x30, 0, 0xA9, nullptr, 0, nullptr, &Size), EFI_INVALID_PARAMETER)
    << "no response buffer";
  EXPECT_EQ (Transport->SendIpmiCommand (Transport, 0x30, 0, 0xA9, nullptr, 0, Response, nullptr),
             EFI_INVALID_PARAMETER)
    << "no response size";
  EXPECT_THAT (Ipmi.Calls, IsEmpty ());
}

TEST_F (QuorIpmiTransportTest, WithoutAnIpmiStackNothingIsInstalled)
{
  EXPECT_EQ (Load (), EFI_NOT_FOUND);
  EXPECT_THAT (Platform.Boot.HandlesWith (gQuorIpmiTransportProtocolGuid), IsEmpty ());
}

}  // namespace
