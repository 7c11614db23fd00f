// The driver's transport over a platform's standard IPMI stack (IPMI_PROTOCOL or
// IPMI_TRANSPORT): what reaches the stack of each request, what reaches the caller of
// each answer, the status that tells the caller whether the command worked, and which
// stack the one transport of a platform runs over.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/HostTest.h"

#include <gmock/gmock.h>

#include <functional>

extern "C" {
#include <Library/UefiDriverEntryPoint.h>
#include <Library/DebugLib.h>
#include <Guid/EventGroup.h>
#include <Protocol/IpmiFeatureTransport.h>
#include <Protocol/IpmiProtocol.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

using ::testing::HasSubstr;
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


// One IpmiSubmitCommand of IPMI_TRANSPORT as the stack saw it.
struct SubmittedWithLun {
  UINT8  NetFn;
  UINT8  Lun;
  UINT8  Command;
  Bytes  Request;
  UINT32 Offered;
};

// IPMI_TRANSPORT answering as GenericIpmi does: on success the completion code 0 in
// byte 0, then the data, counted in the size, after checking the size offered against
// the data alone (so it writes one byte more than offered when the data fill it); a
// completion code other than 0 fails with no data and the code in the record.
struct GenericIpmiStack {
  IPMI_TRANSPORT Transport = { 0x00010000, Submit, nullptr, nullptr, 0 };
  // The BMC's answer: its completion code and data, or a status of the stack's own
  // with nothing answered (the record keeps the code of the last answer).
  UINT8                          Code       = 0;
  Bytes                          Data       = {};
  EFI_STATUS                     StackError = EFI_SUCCESS;
  std::function<UINT32 (UINT32)> ReportedSize;  // a stack that reports another size
  std::vector<SubmittedWithLun>  Calls;

  static GenericIpmiStack *Current;

  static EFI_STATUS EFIAPI Submit (IPMI_TRANSPORT *This,
                                   UINT8           NetFn,
                                   UINT8           Lun,
                                   UINT8           Command,
                                   UINT8          *CommandData,
                                   UINT32          CommandDataSize,
                                   UINT8          *ResponseData,
                                   UINT32         *ResponseDataSize)
  {
    GenericIpmiStack &Stack = *Current;
    EXPECT_EQ (This, &Stack.Transport);
    Stack.Calls.push_back ({ NetFn, Lun, Command,
                             CommandDataSize != 0 ? Bytes (CommandData, CommandData + CommandDataSize) : Bytes (),
                             *ResponseDataSize });
    if (EFI_ERROR (Stack.StackError)) {
      return Stack.StackError;
    }
    Stack.Transport.CompletionCode = Stack.Code;
    if (Stack.Code != 0) {
      return Stack.Code == 0xD4 ? EFI_SECURITY_VIOLATION : EFI_DEVICE_ERROR;
    }
    if (Stack.Data.size () > *ResponseDataSize) {
      return EFI_BUFFER_TOO_SMALL;
    }
    ResponseData[0] = 0;
    for (UINTN Index = 0; Index < Stack.Data.size (); Index++) {
      ResponseData[1 + Index] = Stack.Data[Index];
    }
    UINT32 Size       = (UINT32)Stack.Data.size () + 1;
    *ResponseDataSize = Stack.ReportedSize ? Stack.ReportedSize (Size) : Size;
    return EFI_SUCCESS;
  }
};
GenericIpmiStack *GenericIpmiStack::Current = nullptr;

// Events of the simulated platform as far as the transport uses them: protocol
// notifications and the end-of-DXE group, signalled by the test.
struct SimEvents {
  struct Record {
    EFI_EVENT_NOTIFY Notify;
    VOID            *Context;
    EFI_GUID         Group;
    EFI_GUID         Protocol;
    bool             Closed;
  };
  std::vector<Record> Events;

  static SimEvents *Current;

  static Record *Get (EFI_EVENT Handle)
  {
    UINTN Index = (UINTN)Handle;
    return Index >= 1 && Index <= Current->Events.size () ? &Current->Events[Index - 1] : nullptr;
  }
  static EFI_STATUS EFIAPI CreateEventEx (UINT32           Type,
                                          EFI_TPL          Tpl,
                                          EFI_EVENT_NOTIFY Notify,
                                          CONST VOID      *Context,
                                          CONST EFI_GUID  *Group,
                                          EFI_EVENT       *Event)
  {
    EXPECT_EQ (Type, (UINT32)EVT_NOTIFY_SIGNAL);
    EXPECT_EQ (Tpl, (EFI_TPL)TPL_CALLBACK);
    Current->Events.push_back ({ Notify, (VOID *)Context, Group != nullptr ? *Group : EFI_GUID{}, EFI_GUID{}, false });
    *Event = (EFI_EVENT)Current->Events.size ();
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI
  CreateEvent (UINT32 Type, EFI_TPL Tpl, EFI_EVENT_NOTIFY Notify, VOID *Context, EFI_EVENT *Event)
  {
    return CreateEventEx (Type, Tpl, Notify, Context, nullptr, Event);
  }
  static EFI_STATUS EFIAPI RegisterProtocolNotify (EFI_GUID *Protocol, EFI_EVENT Event, VOID **Registration)
  {
    Record *Entry = Get (Event);
    if (Entry == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    Entry->Protocol = *Protocol;
    *Registration   = Event;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI CloseEvent (EFI_EVENT Event)
  {
    Record *Entry = Get (Event);
    if (Entry == nullptr || Entry->Closed) {
      ADD_FAILURE () << "CloseEvent of an event that is not open";
      return EFI_INVALID_PARAMETER;
    }
    Entry->Closed = true;
    return EFI_SUCCESS;
  }

  // Notifies the open events that wait for the protocol or the group.
  void Signal (const EFI_GUID &Which)
  {
    for (UINTN Index = 0; Index < Events.size (); Index++) {
      if (!Events[Index].Closed && (Events[Index].Protocol == Which || Events[Index].Group == Which)) {
        Events[Index].Notify ((EFI_EVENT)(Index + 1), Events[Index].Context);
      }
    }
  }
  UINTN Open () const
  {
    UINTN Count = 0;
    for (const Record &Entry : Events) {
      Count += Entry.Closed ? 0 : 1;
    }
    return Count;
  }
};
SimEvents *SimEvents::Current = nullptr;

struct Outcome {
  EFI_STATUS Status;
  Bytes      Buffer;  // the whole buffer offered
  UINT8      Size;    // *ResponseSize afterwards
};

class QuorIpmiTransportTest : public HostTest {
protected:
  QuorIpmiTransportTest ()
  {
    ScriptedIpmi::Current        = &Ipmi;
    GenericIpmiStack::Current    = &Generic;
    SimEvents::Current           = &Events;
    EFI_BOOT_SERVICES *Boot      = Platform.Boot.Table ();
    Boot->CreateEvent            = SimEvents::CreateEvent;
    Boot->CreateEventEx          = SimEvents::CreateEventEx;
    Boot->RegisterProtocolNotify = SimEvents::RegisterProtocolNotify;
    Boot->CloseEvent             = SimEvents::CloseEvent;
  }
  ~QuorIpmiTransportTest () override
  {
    ScriptedIpmi::Current     = nullptr;
    GenericIpmiStack::Current = nullptr;
    SimEvents::Current        = nullptr;
  }

  EFI_STATUS Load () { return _ModuleEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()); }

  void InstallIpmiProtocol ()
  {
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ (Platform.Boot.Install (&Handle, gIpmiProtocolGuid, &Ipmi.Protocol), EFI_SUCCESS);
  }
  void InstallIpmiTransport ()
  {
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ (Platform.Boot.Install (&Handle, gIpmiTransportProtocolGuid, &Generic.Transport), EFI_SUCCESS);
  }

  // The platform as before any stack and any load, for the next case of a table.
  void RemoveEverything ()
  {
    for (const EFI_GUID &Protocol : { gIpmiProtocolGuid, gIpmiTransportProtocolGuid, gQuorIpmiTransportProtocolGuid }) {
      for (EFI_HANDLE Handle : Platform.Boot.HandlesWith (Protocol)) {
        EXPECT_EQ (Platform.Boot.Uninstall (Handle, Protocol, Platform.Boot.Find (Handle, Protocol)), EFI_SUCCESS);
      }
    }
    Events.Events.clear ();
    Ipmi.Calls.clear ();
    Generic.Calls.clear ();
    Debug ().Clear ();
  }

  // The one transport installed; a failure when there is none or more than one.
  QUOR_IPMI_TRANSPORT_PROTOCOL *Installed ()
  {
    auto Handles = Platform.Boot.HandlesWith (gQuorIpmiTransportProtocolGuid);
    EXPECT_EQ (Handles.size (), 1u) << "one transport";
    return Handles.size () == 1
             ? (QUOR_IPMI_TRANSPORT_PROTOCOL *)Platform.Boot.Find (Handles[0], gQuorIpmiTransportProtocolGuid)
             : nullptr;
  }

  QUOR_IPMI_TRANSPORT_PROTOCOL *LoadOverIpmi ()
  {
    InstallIpmiProtocol ();
    EXPECT_EQ (Load (), EFI_SUCCESS);
    return Installed ();
  }
  QUOR_IPMI_TRANSPORT_PROTOCOL *LoadOverIpmiTransport ()
  {
    InstallIpmiTransport ();
    EXPECT_EQ (Load (), EFI_SUCCESS);
    return Installed ();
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

  ScriptedIpmi     Ipmi;
  GenericIpmiStack Generic;
  SimEvents        Events;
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

// Over IPMI_TRANSPORT the caller sees what it sees over IPMI_PROTOCOL for the same
// answer: the completion code in byte 0 also when the stack keeps it in its record,
// sizes within the caller's buffer whatever the stack writes or reports.
TEST_F (QuorIpmiTransportTest, IpmiTransportAnswersMapAsOverIpmiProtocol)
{
  constexpr UINT8 kBuffer = 6;
  struct Case {
    const char                    *Name;
    UINT8                          Code;
    Bytes                          Data;
    EFI_STATUS                     StackError;
    std::function<UINT32 (UINT32)> ReportedSize;
    EFI_STATUS                     Status;
    Bytes                          Delivered;  // the first Size bytes of the buffer
  };
  const Case Cases[] = {
    { "completion code 0", 0x00, { 0x00, 0x01 }, EFI_SUCCESS, nullptr, EFI_SUCCESS, { 0x00, 0x00, 0x01 } },
    { "data that fill the buffer",
      0x00,
      { 1, 2, 3, 4, 5 },
      EFI_SUCCESS,
      nullptr,
      EFI_SUCCESS,
      { 0x00, 1, 2, 3, 4, 5 } },
    { "one byte longer than the buffer",
      0x00,
      { 1, 2, 3, 4, 5, 6 },
      EFI_SUCCESS,
      nullptr,
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 1, 2, 3, 4, 5 } },
    { "data as large as the stack's buffer: the stack writes one byte past the size it is told",
      0x00,
      Bytes (255 + 1, 0x5A),
      EFI_SUCCESS,
      nullptr,
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A } },
    { "invalid command", 0xC1, {}, EFI_SUCCESS, nullptr, EFI_DEVICE_ERROR, { 0xC1 } },
    { "BMC initialising", 0xD2, {}, EFI_SUCCESS, nullptr, EFI_NOT_READY, { 0xD2 } },
    { "time-out code", 0xC3, {}, EFI_SUCCESS, nullptr, EFI_TIMEOUT, { 0xC3 } },
    { "privilege refused (the stack's security violation)",
      0xD4,
      {},
      EFI_SUCCESS,
      nullptr,
      EFI_DEVICE_ERROR,
      { 0xD4 } },
    { "no answer (the record's code is of an earlier command)", 0x00, {}, EFI_TIMEOUT, nullptr, EFI_TIMEOUT, {} },
    { "BMC firmware being updated", 0x00, {}, EFI_UNSUPPORTED, nullptr, EFI_UNSUPPORTED, {} },
    { "interface error", 0x00, {}, EFI_DEVICE_ERROR, nullptr, EFI_DEVICE_ERROR, {} },
    { "success with no completion code", 0x00, {}, EFI_SUCCESS, [] (UINT32) { return 0u; }, EFI_DEVICE_ERROR, {} },
    { "a size beyond the stack's buffer",
      0x00,
      { 1, 2 },
      EFI_SUCCESS,
      [] (UINT32) { return 0xFFFFFFFFu; },
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 1, 2, 0, 0, 0 } },
  };
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = LoadOverIpmiTransport ();
  ASSERT_NE (Transport, nullptr);
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    Generic.Transport.CompletionCode = 0xC1;  // an earlier command's
    Generic.Code                     = Row.Code;
    Generic.Data                     = Row.Data;
    Generic.StackError               = Row.StackError;
    Generic.ReportedSize             = Row.ReportedSize;
    if (EFI_ERROR (Row.StackError)) {
      Generic.Transport.CompletionCode = 0;
    }

    Outcome Result = Send (Transport, 0, { 0x17, 0x00, 0x00, 0x00 }, kBuffer);

    EXPECT_EQ (Result.Status, Row.Status);
    ASSERT_LE (Result.Size, kBuffer) << "never more than the buffer";
    EXPECT_EQ (Bytes (Result.Buffer.begin (), Result.Buffer.begin () + Result.Size), Row.Delivered);
    ASSERT_FALSE (Generic.Calls.empty ());
    EXPECT_GE (Generic.Calls.back ().Offered, 255u + 1) << "the stack is offered room for any answer";
  }
}

TEST_F (QuorIpmiTransportTest, IpmiTransportGetsTheRequestAndLunAsSent)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = LoadOverIpmiTransport ();
  ASSERT_NE (Transport, nullptr);
  Generic.Data = { 0x00, 0x01 };

  EXPECT_EQ (Send (Transport, 2, { 0x17, 0x00, 0x00, 0x00 }, 4).Status, EFI_SUCCESS);
  EXPECT_EQ (Send (Transport, 4, { 0x17 }, 4).Status, EFI_INVALID_PARAMETER) << "no such LUN";
  UINT8 Size = 4;
  EXPECT_EQ (Transport->SendIpmiCommand (Transport, 0x30, 0, 0xA9, nullptr, 2, nullptr, &Size), EFI_INVALID_PARAMETER);

  ASSERT_EQ (Generic.Calls.size (), 1u) << "refused requests are not sent";
  EXPECT_EQ (Generic.Calls[0].NetFn, 0x30);
  EXPECT_EQ (Generic.Calls[0].Lun, 2);
  EXPECT_EQ (Generic.Calls[0].Command, 0xA9);
  EXPECT_EQ (Generic.Calls[0].Request, (Bytes{ 0x17, 0x00, 0x00, 0x00 }));
  EXPECT_THAT (Ipmi.Calls, IsEmpty ());
}

// Which stack the platform's one transport runs over: the one there at load
// (IPMI_PROTOCOL when both are), else the first installed later.
TEST_F (QuorIpmiTransportTest, APlatformGetsOneTransportOverTheFirstStack)
{
  struct Case {
    const char *Name;
    bool        ProtocolAtLoad;
    bool        TransportAtLoad;
    const char *Later;  // "protocol", "transport", "both" (transport first) or ""
    bool        OverProtocol;
  };
  const Case Cases[] = {
    { "IPMI_PROTOCOL at load", true, false, "", true },
    { "IPMI_TRANSPORT at load", false, true, "", false },
    { "both at load", true, true, "", true },
    { "IPMI_PROTOCOL installed later", false, false, "protocol", true },
    { "IPMI_TRANSPORT installed later, IPMI_PROTOCOL after it", false, false, "both", false },
  };
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    RemoveEverything ();

    if (Row.ProtocolAtLoad) {
      InstallIpmiProtocol ();
    }
    if (Row.TransportAtLoad) {
      InstallIpmiTransport ();
    }
    EXPECT_EQ (Load (), EFI_SUCCESS);
    std::string Later = Row.Later;
    if (Later == "protocol") {
      InstallIpmiProtocol ();
      Events.Signal (gIpmiProtocolGuid);
    } else if (Later == "both") {
      InstallIpmiTransport ();
      Events.Signal (gIpmiTransportProtocolGuid);
      InstallIpmiProtocol ();
      Events.Signal (gIpmiProtocolGuid);
    }
    Events.Signal (gEfiEndOfDxeEventGroupGuid);

    QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = Installed ();
    ASSERT_NE (Transport, nullptr);
    Ipmi.Answer  = Answering ({ 0x00, 0x00, 0x00 });
    Generic.Data = { 0x00, 0x00 };
    EXPECT_EQ (Send (Transport, 0, { 0x17, 0x00, 0x00, 0x00 }, 3).Status, EFI_SUCCESS);
    EXPECT_EQ (Ipmi.Calls.size (), Row.OverProtocol ? 1u : 0u);
    EXPECT_EQ (Generic.Calls.size (), Row.OverProtocol ? 0u : 1u);
    EXPECT_EQ (Events.Open (), 0u) << "nothing left waiting";
    for (const auto &Message : Debug ().Messages) {
      EXPECT_EQ (Message.Level & DEBUG_ERROR, 0u) << Message.Text;
    }
  }
}

// No stack by the end of DXE: nothing installed, and the debug output says that the
// driver has no transport, which a platform without a BMC does not tell apart.
TEST_F (QuorIpmiTransportTest, NoStackByTheEndOfDxeIsReported)
{
  EXPECT_EQ (Load (), EFI_SUCCESS);
  EXPECT_THAT (Debug ().Messages, IsEmpty ()) << "nothing to say while the stack may still come";

  Events.Signal (gEfiEndOfDxeEventGroupGuid);

  EXPECT_THAT (Platform.Boot.HandlesWith (gQuorIpmiTransportProtocolGuid), IsEmpty ());
  ASSERT_EQ (Debug ().Messages.size (), 1u);
  EXPECT_EQ (Debug ().Messages[0].Level, (UINTN)DEBUG_ERROR);
  EXPECT_THAT (
    Debug ().Messages[0].Text,
    HasSubstr ("QuorIpmiTransportDxe: no IPMI stack by the end of DXE (neither IPMI_PROTOCOL nor IPMI_TRANSPORT"));
  EXPECT_EQ (Events.Open (), 2u) << "a stack installed after the end of DXE is still used";

  InstallIpmiTransport ();
  Events.Signal (gIpmiTransportProtocolGuid);
  EXPECT_NE (Installed (), nullptr);
  EXPECT_EQ (Events.Open (), 0u);
}

}  // namespace
