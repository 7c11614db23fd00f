// The test bed's IPMI transport over KCS against a BMC model on the simulated bus:
// the handshake of a transaction, what reaches the caller of a response, the bounds
// of every wait, the error exit and retry, and what the load installs.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "FirmwareConfigDevice.h"
#include "KcsBmc.h"
#include "KcsInterface.h"
#include "Sim/HostTest.h"
#include "TransportImage.h"

#include <gmock/gmock.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

extern "C" {
#include <Protocol/IpmiFeatureTransport.h>
#include <Protocol/IpmiProtocol.h>
}

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr UINT64 kNsPerUs = 1000;
// The load measures the time-stamp counter against a 10 ms Stall.
constexpr UINT64 kCalibrationUs = 10000;

// Get Device ID data: device 0x20, revision 1, firmware 1.23, IPMI 2.0,
// manufacturer 0x000157, product 0x1234.
const Bytes kDeviceId = { 0x20, 0x81, 0x01, 0x23, 0x02, 0xBF, 0x57, 0x01, 0x00, 0x34, 0x12 };

Bytes AnswerDeviceId (const Bytes &Request)
{
  if (Request[0] == (0x06 << 2) && Request[1] == 0x01) {
    return KcsBmc::Reply (Request, 0x00, kDeviceId);
  }
  return KcsBmc::Reply (Request, 0xC1);
}

// A response of 200 data bytes to any request.
Bytes AnswerWith200Bytes (const Bytes &Request)
{
  return KcsBmc::Reply (Request, 0x00, Bytes (200, 0x5A));
}

struct Outcome {
  EFI_STATUS Status;
  Bytes      Response;  // the *ResponseSize bytes delivered
};

class KcsTransportTest : public HostTest {
protected:
  void TearDown () override
  {
    EXPECT_THAT (Bmc.Violations, IsEmpty ()) << "the transport broke the KCS handshake";
    HostTest::TearDown ();
  }

  EFI_STATUS Load () { return LoadTransportImage (Platform.ImageHandle (), Platform.SystemTable ()); }

  IPMI_PROTOCOL *Installed () const
  {
    auto Handles = Platform.Boot.HandlesWith (gIpmiProtocolGuid);
    if (Handles.size () != 1) {
      return nullptr;
    }
    return (IPMI_PROTOCOL *)Platform.Boot.Find (Handles[0], gIpmiProtocolGuid);
  }

  // Loads the image with a BMC that answers Get Device ID; what follows starts
  // from a clean record.
  IPMI_PROTOCOL *LoadWithBmc ()
  {
    Bmc.Responder = AnswerDeviceId;
    EXPECT_EQ (Load (), EFI_SUCCESS);
    Bmc.Responder = nullptr;
    Bmc.Requests.clear ();
    Mark ();
    return Installed ();
  }

  Outcome Send (IPMI_PROTOCOL *Transport, UINT8 NetFn, UINT8 Command, Bytes Request, UINT32 Offered)
  {
    constexpr UINT8 kUntouched = 0xEE;
    Bytes           Buffer ((UINTN)Offered + 1, kUntouched);
    UINT32          Size = Offered;
    EFI_STATUS      Status =
      Transport->IpmiSubmitCommand (Transport, NetFn, Command, Request.empty () ? nullptr : Request.data (),
                                    (UINT32)Request.size (), Buffer.data (), &Size);
    EXPECT_EQ (Buffer[Offered], kUntouched) << "written beyond the offered size";
    EXPECT_LE (Size, Offered);
    return { Status, Bytes (Buffer.begin (), Buffer.begin () + (Size <= Offered ? Size : Offered)) };
  }

  void Mark ()
  {
    mMarkNs      = Platform.Bus.NowNs;
    mMarkStalled = Platform.Boot.StalledMicroseconds;
    mMarkLog     = Platform.Bus.Log.size ();
  }
  UINT64 WaitedUs () const { return Platform.Boot.StalledMicroseconds - mMarkStalled; }
  UINT64 ElapsedUs () const { return (Platform.Bus.NowNs - mMarkNs) / kNsPerUs; }

  // The host's writes to the interface since Mark (): "C" a control code on the
  // command port, "D" a data byte, with the value.
  std::string KcsWrites () const
  {
    std::string Text;
    for (UINTN Index = mMarkLog; Index < Platform.Bus.Log.size (); Index++) {
      const BusAccess &Access = Platform.Bus.Log[Index];
      if (Access.Kind != BusAccessKind::IoWrite ||
          (Access.Address != KcsBmc::kDataPort && Access.Address != KcsBmc::kStatusPort)) {
        continue;
      }
      char Item[8];
      std::snprintf (Item, sizeof (Item), "%s%c%02X", Text.empty () ? "" : " ",
                     Access.Address == KcsBmc::kStatusPort ? 'C' : 'D', (unsigned)Access.Value);
      Text += Item;
    }
    return Text;
  }

  UINTN KcsAccesses () const
  {
    UINTN Count = 0;
    for (UINTN Index = mMarkLog; Index < Platform.Bus.Log.size (); Index++) {
      UINTN Address = Platform.Bus.Log[Index].Address;
      Count += Address == KcsBmc::kDataPort || Address == KcsBmc::kStatusPort;
    }
    return Count;
  }

  // Result lines written to the debugcon port since Mark ().
  std::string DebugCon () const
  {
    std::string Text;
    for (UINTN Index = mMarkLog; Index < Platform.Bus.Log.size (); Index++) {
      const BusAccess &Access = Platform.Bus.Log[Index];
      if (Access.Kind == BusAccessKind::IoWrite && Access.Address == 0x402) {
        Text += (char)Access.Value;
      }
    }
    return Text;
  }

  // The request of the fault tables: NetFn 0x30, LUN 0, command 0xA9, data 01 02.
  // Its host writes: 1 WRITE_START, 2-4 the bytes C0 A9 01, 5 WRITE_END, 6 the last
  // byte 02, then 7, 8, ... one READ per response byte.
  static inline const Bytes kFaultRequest = { 0xC0, 0xA9, 0x01, 0x02 };
  Outcome SendFaultRequest (IPMI_PROTOCOL *Transport) { return Send (Transport, 0x30, 0xA9, { 0x01, 0x02 }, 8); }

  KcsBmc Bmc{ Platform.Bus };

private:
  UINT64 mMarkNs      = 0;
  UINT64 mMarkStalled = 0;
  UINTN  mMarkLog     = 0;
};

// Table rows run as tests of their own, each on a fresh platform and BMC.
std::string RowName (const char *Name)
{
  std::string Text;
  for (const char *Next = Name; *Next != 0; Next++) {
    Text += std::isalnum ((unsigned char)*Next) ? *Next : '_';
  }
  return Text;
}

template <typename Row>
class KcsTableTest : public KcsTransportTest, public ::testing::WithParamInterface<Row> {
};

#define KCS_TABLE(Fixture, Rows)                                                                                       \
  INSTANTIATE_TEST_SUITE_P (Rows, Fixture, ::testing::ValuesIn (Rows),                                                 \
                            [] (const auto &Info) { return RowName (Info.param.Name); })

TEST_F (KcsTransportTest, RequestWrittenInOrderAndResponseReadWithReadHandshakes)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Responder = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0xAA, 0xBB }); };

  Outcome Result = Send (Transport, 0x30, 0xA9, { 0x11, 0x22, 0x33 }, 8);

  EXPECT_EQ (Result.Status, EFI_SUCCESS);
  EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0xAA, 0xBB }));
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ { 0xC0, 0xA9, 0x11, 0x22, 0x33 } }));
  // All bytes but the last after WRITE_START, the last after WRITE_END; one READ
  // for each of the five response bytes, the dummy after them read and not acked.
  EXPECT_EQ (KcsWrites (), "C61 DC0 DA9 D11 D22 C62 D33 D68 D68 D68 D68 D68");
  EXPECT_EQ (Bmc.Status (), 0x00) << "interface idle, output register empty";
  EXPECT_EQ (Bmc.Aborts, 0u);
}

// What the caller receives of a response, and that content faults are neither
// retried (the BMC has executed the command) nor leave the interface busy.
TEST_F (KcsTransportTest, ResponseReachesTheCallerCutCheckedAndCompletionCoded)
{
  struct Case {
    const char                          *Name;
    std::function<Bytes (const Bytes &)> Respond;
    UINT8                                Offered;
    EFI_STATUS                           Status;
    Bytes                                Delivered;
  };
  auto Data = [] (UINTN Count) {
    Bytes Values (Count);
    for (UINTN Index = 0; Index < Count; Index++) {
      Values[Index] = (UINT8)(Index + 1);
    }
    return Values;
  };
  auto Altered = [] (UINTN Index, UINT8 Flip) {
    return [=] (const Bytes &Request) {
      Bytes Response = KcsBmc::Reply (Request, 0x00, { 0x01 });
      Response[Index] ^= Flip;
      return Response;
    };
  };
  Bytes Largest = Data (254);
  Largest.insert (Largest.begin (), 0x00);
  const Case Cases[] = {
    { "fits exactly",
      [&] (const Bytes &R) { return KcsBmc::Reply (R, 0x00, Data (3)); },
      4,
      EFI_SUCCESS,
      { 0x00, 1, 2, 3 } },
    { "largest response", [&] (const Bytes &R) { return KcsBmc::Reply (R, 0x00, Data (254)); }, 255, EFI_SUCCESS,
      Largest },
    { "cut to the offered size",
      [&] (const Bytes &R) { return KcsBmc::Reply (R, 0x00, Data (5)); },
      3,
      EFI_BUFFER_TOO_SMALL,
      { 0x00, 1, 2 } },
    { "no room offered",
      [&] (const Bytes &R) { return KcsBmc::Reply (R, 0x00, Data (1)); },
      0,
      EFI_BUFFER_TOO_SMALL,
      {} },
    // A completion code is the caller's to read in byte 0: the answer is a success.
    { "failing completion code", [] (const Bytes &R) { return KcsBmc::Reply (R, 0xC1); }, 4, EFI_SUCCESS, { 0xC1 } },
    { "BMC initializing", [] (const Bytes &R) { return KcsBmc::Reply (R, 0xD2); }, 4, EFI_SUCCESS, { 0xD2 } },
    // QEMU's answer when its BMC leaves a request unanswered for 4 s; an answer all
    // the same, so the rows after it still reach the BMC.
    { "time-out answer", [] (const Bytes &R) { return KcsBmc::Reply (R, 0xC3); }, 4, EFI_SUCCESS, { 0xC3 } },
    { "failing code, data cut",
      [&] (const Bytes &R) { return KcsBmc::Reply (R, 0xCC, Data (3)); },
      2,
      EFI_BUFFER_TOO_SMALL,
      { 0xCC, 1 } },
    { "NetFn of the request echoed", Altered (0, 0x04), 8, EFI_DEVICE_ERROR, {} },
    { "another NetFn", Altered (0, 0x10), 8, EFI_DEVICE_ERROR, {} },
    { "another LUN", Altered (0, 0x01), 8, EFI_DEVICE_ERROR, {} },
    { "another command", Altered (1, 0x01), 8, EFI_DEVICE_ERROR, {} },
    { "no completion code",
      [] (const Bytes &R) {
        return Bytes{ (UINT8)(R[0] + 4), R[1] };
      },
      8,
      EFI_DEVICE_ERROR,
      {} },
    { "no response at all", [] (const Bytes &) { return Bytes{}; }, 8, EFI_DEVICE_ERROR, {} },
    { "longer than any message",
      [&] (const Bytes &R) { return KcsBmc::Reply (R, 0x00, Data (300)); },
      255,
      EFI_DEVICE_ERROR,
      {} },
  };

  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    Bmc.Requests.clear ();
    Bmc.Responder = Row.Respond;

    Outcome Result = Send (Transport, 0x0A, 0x11, { 0xFE, 0x00, 0x00, 0x10 }, Row.Offered);

    EXPECT_EQ (Result.Status, Row.Status);
    EXPECT_EQ (Result.Response, Row.Delivered);
    EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ { 0x28, 0x11, 0xFE, 0x00, 0x00, 0x10 } }));
    EXPECT_EQ (Bmc.Aborts, 0u);
    EXPECT_EQ (Bmc.Phase (), KcsBmc::Idle);
    EXPECT_FALSE (Bmc.OutputFull ());
  }
}

// A BMC whose response never ends: the transport stops reading and fails instead
// of following it for ever.
TEST_F (KcsTransportTest, ResponseThatNeverEndsIsGivenUp)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Requests.clear ();
  Bmc.Responder = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, Bytes (100000, 0x5A)); };

  Outcome Result = Send (Transport, 0x0A, 0x11, { 0xFE, 0x00, 0x00, 0x10 }, 16);

  EXPECT_TRUE (EFI_ERROR (Result.Status));
  EXPECT_TRUE (Result.Response.empty ());
  EXPECT_LE (Bmc.Requests.size (), 2u) << "at most the one retry after the error exit";
  UINTN DataReads = 0;
  for (const BusAccess &Access : Platform.Bus.Log) {
    DataReads += (Access.Kind == BusAccessKind::IoRead && Access.Address == KcsBmc::kDataPort) ? 1 : 0;
  }
  EXPECT_LE (DataReads, 2u * 1100u) << "the transport followed the response far past any message";
}

// A BMC that does not answer: the transport gives up within its documented bounds.
// The bounds are elapsed time on the time-stamp counter, the clock the transport
// measures them with: on this bus each 10 us pause also costs one 1 us status read.
// Besides the waits only the register accesses between them take time, at most
// kBetweenWaitsUs in all.
struct TimeoutCase {
  const char                    *Name;
  std::function<void (KcsBmc &)> Fault;
  EFI_STATUS                     Status;
  UINT64                         ElapsedMinUs;
  UINT64                         ElapsedMaxUs;
  UINTN                          Requests;  // that reached the BMC
  UINTN                          Aborts;
};
void PrintTo (const TimeoutCase &Row, std::ostream *Out)
{
  *Out << Row.Name;
}

constexpr UINT64 kByteUs         = KCS_BYTE_WAIT_US;
constexpr UINT64 kResponseUs     = KCS_RESPONSE_WAIT_US;
constexpr UINT64 kBudgetUs       = KCS_TRANSACTION_BUDGET_US;
constexpr UINTN  kAnyCount       = ~(UINTN)0;
constexpr UINT64 kBetweenWaitsUs = 1000;

const std::vector<TimeoutCase> kTimeoutCases = {
  // One byte wait, then three error-exit tries that cannot start.
  { "hung from WRITE_START", [] (KcsBmc &B) { B.HangIn    = 1; }, EFI_TIMEOUT, 4 * kByteUs, 4 * kByteUs, 0, 0 },
  // The response wait, then three error-exit tries; no retry after a failed exit.
  { "no answer to the request", [] (KcsBmc &B) { B.HangIn= 6; }, EFI_TIMEOUT, kResponseUs + 3 * kByteUs,
    kResponseUs + 3 * kByteUs, 0, 0 },
  { "stops in the middle of the response", [] (KcsBmc &B) { B.HangIn= 8; }, EFI_TIMEOUT, 4 * kByteUs, 4 * kByteUs, 1,
    0 },
  // The BMC took the request and never answered: the error exit brings the interface
  // back, and the request is not sent again (the BMC may still carry it out).
  { "response never presented", [] (KcsBmc &B) { B.WithholdResponse= true; }, EFI_TIMEOUT, kResponseUs, kResponseUs, 1,
    1 },
  // IBF set before the transfer begins: nothing is written; the error exit cannot
  // start either.
  { "IBF stuck before the transfer", [] (KcsBmc &B) { B.StickInput (); }, EFI_TIMEOUT, 4 * kByteUs, 4 * kByteUs, 0, 0 },
  // The first attempt ends in the error state after a slow answer; the retry's
  // response wait is cut short by what is left of the budget, and no time is left
  // for a second error exit.
  { "retry ends on the exhausted budget",
    [] (KcsBmc &B) {
      B.ResponseDelayNs                      = (kBudgetUs - kByteUs) * 3 / 4 * kNsPerUs;
      B.ErrorIn                              = 8;
    },
    EFI_TIMEOUT, kBudgetUs, kBudgetUs, 2, 1 },
  // Every byte just inside its own bound: the transaction budget ends it.
  { "budget spent byte by byte",
    [] (KcsBmc &B) {
      B.ByteDelayNs                          = (kByteUs - kByteUs / 10) * kNsPerUs;
      B.Responder                            = AnswerWith200Bytes;
    },
    EFI_TIMEOUT, kBudgetUs, kBudgetUs, 1, kAnyCount },
  // A BMC that takes seconds for a command (one that writes its storage) is waited
  // for: the answer is not lost to a time-out after the BMC carried the command out.
  { "answer after 4.5 s", [] (KcsBmc &B) { B.ResponseDelayNs= 4500000 * kNsPerUs; }, EFI_SUCCESS, 4500000,
    4500000 + 4 * kByteUs, 1, 0 },
  { "slow within every bound",
    [] (KcsBmc &B) {
      B.ResponseDelayNs                      = (kResponseUs - kResponseUs / 10) * kNsPerUs;
      B.ByteDelayNs                          = (kByteUs - kByteUs / 10) * kNsPerUs;
    },
    EFI_SUCCESS, 0, kResponseUs + 4 * kByteUs, 1, 0 },
};

using KcsTimeoutTest = KcsTableTest<TimeoutCase>;

TEST_P (KcsTimeoutTest, GivesUpWithinTheWaitBoundsAndTheBudget)
{
  const TimeoutCase &Row       = GetParam ();
  IPMI_PROTOCOL     *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Row.Fault (Bmc);

  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, Row.Status);
  EXPECT_GE (ElapsedUs (), Row.ElapsedMinUs);
  EXPECT_LE (ElapsedUs (), Row.ElapsedMaxUs + kBetweenWaitsUs);
  EXPECT_LE (ElapsedUs (), kBudgetUs + kBetweenWaitsUs);
  EXPECT_LE (WaitedUs (), ElapsedUs ());
  EXPECT_EQ (Bmc.Requests.size (), Row.Requests);
  if (Row.Aborts != kAnyCount) {
    EXPECT_EQ (Bmc.Aborts, Row.Aborts);
  }
  if (Row.Status == EFI_SUCCESS) {
    EXPECT_EQ (Result.Response, (Bytes{ 0x00 }));
  } else {
    EXPECT_THAT (Result.Response, IsEmpty ());
  }
}

KCS_TABLE (KcsTimeoutTest, kTimeoutCases);

// The interface in its error state: the error exit reads the BMC's status code and
// brings it back to idle, and the request is sent once more. An error exit that
// fails three times ends the call without a retry.
struct ErrorCase {
  const char                    *Name;
  std::function<void (KcsBmc &)> Fault;
  EFI_STATUS                     Status;
  UINTN                          Aborts;
  UINTN                          Requests;  // that reached the BMC
  const char                    *Writes;    // the host's writes to the interface
  UINT8                          Reported;  // status code the error exit reads
};
void PrintTo (const ErrorCase &Row, std::ostream *Out)
{
  *Out << Row.Name;
}

#define KCS_EXIT    "C60 D00 D68"
#define KCS_REQUEST "C61 DC0 DA9 D01 C62 D02"
#define KCS_READS   "D68 D68 D68 D68"

const std::vector<ErrorCase> kErrorCases = {
  { "at WRITE_START", [] (KcsBmc &B) { B.ErrorIn                = 1; }, EFI_SUCCESS, 1, 1,
    "C61 " KCS_EXIT " " KCS_REQUEST " " KCS_READS, 0x02 },
  { "in the middle of the request", [] (KcsBmc &B) { B.ErrorIn= 3; }, EFI_SUCCESS, 1, 1,
    "C61 DC0 DA9 " KCS_EXIT " " KCS_REQUEST " " KCS_READS, 0x02 },
  { "at WRITE_END", [] (KcsBmc &B) { B.ErrorIn= 5; }, EFI_SUCCESS, 1, 1,
    "C61 DC0 DA9 D01 C62 " KCS_EXIT " " KCS_REQUEST " " KCS_READS, 0x02 },
  { "at the last request byte", [] (KcsBmc &B) { B.ErrorIn= 6; }, EFI_SUCCESS, 1, 1,
    KCS_REQUEST " " KCS_EXIT " " KCS_REQUEST " " KCS_READS, 0x02 },
  // The BMC has executed the command before it failed; the retry executes it again.
  { "in the middle of the response", [] (KcsBmc &B) { B.ErrorIn= 8; }, EFI_SUCCESS, 1, 2,
    KCS_REQUEST " D68 D68 " KCS_EXIT " " KCS_REQUEST " " KCS_READS, 0x02 },
  { "left by an earlier failure", [] (KcsBmc &B) { B.EnterError (KcsBmc::kLengthError); }, EFI_SUCCESS, 1, 1,
    "C61 " KCS_EXIT " " KCS_REQUEST " " KCS_READS, KcsBmc::kLengthError },
  { "error exit does not recover",
    [] (KcsBmc &B) {
      B.ErrorIn                          = 1;
      B.AbortRecovers                    = false;
    },
    EFI_DEVICE_ERROR, 3, 0, "C61 C60 D00 C60 D00 C60 D00", 0 },
};

using KcsErrorStateTest = KcsTableTest<ErrorCase>;

TEST_P (KcsErrorStateTest, ErrorExitRecoversAndTheRequestIsRetried)
{
  const ErrorCase &Row       = GetParam ();
  IPMI_PROTOCOL   *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Responder     = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0x55 }); };
  Bmc.InjectedError = 0x02;
  Row.Fault (Bmc);

  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, Row.Status);
  EXPECT_EQ (KcsWrites (), Row.Writes);
  EXPECT_EQ (Bmc.Aborts, Row.Aborts);
  EXPECT_EQ (Bmc.Requests.size (), Row.Requests);
  EXPECT_EQ (WaitedUs (), 0u) << "a BMC that answers at once costs no waiting";
  if (Row.Status == EFI_SUCCESS) {
    EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0x55 }));
    EXPECT_EQ (Bmc.Requests.back (), kFaultRequest);
    EXPECT_EQ (Bmc.Status (), 0x00);
    char Expected[64];
    std::snprintf (Expected, sizeof (Expected), "error exit Success, BMC error code 0x%02X", Row.Reported);
    EXPECT_THAT (DebugCon (), HasSubstr (Expected));
  } else {
    EXPECT_THAT (Result.Response, IsEmpty ());
    EXPECT_EQ (Bmc.Phase (), KcsBmc::Error);
  }
}

KCS_TABLE (KcsErrorStateTest, kErrorCases);

// The load: no interface installs nothing; a BMC that does not answer Get Device ID
// gives a transport that fails every call at once, without touching the interface.
struct LoadCase {
  const char                    *Name;
  std::function<void (KcsBmc &)> Setup;
  EFI_STATUS                     Status;
  bool                           Installed;
  bool                           BmcPresent;
  const char                    *ResultLine;
};
void PrintTo (const LoadCase &Row, std::ostream *Out)
{
  *Out << Row.Name;
}

const std::vector<LoadCase> kLoadCases = {
  { "no interface", [] (KcsBmc &B) { B.Absent   = true; }, EFI_UNSUPPORTED, false, false,
    "KCS no interface at I/O 0xCA2/0xCA3 (status reads 0xFF): transport not installed\n" },
  { "BMC answers", [] (KcsBmc &B) { B.Responder= AnswerDeviceId; }, EFI_SUCCESS, true, true,
    "KCS BMC device-id=0x20 revision=1 firmware=1.23 ipmi=2.0 manufacturer=0x000157 product=0x1234\n" },
  { "interface left in its error state",
    [] (KcsBmc &B) {
      B.Responder                      = AnswerDeviceId;
      B.EnterError (KcsBmc::kAbortedByCommand);
    },
    EFI_SUCCESS, true, true, "KCS transport installed status=Success bmc=present" },
  { "BMC initializing", [] (KcsBmc &B) { B.Responder= [] (const Bytes &R) { return KcsBmc::Reply (R, 0xD2); }; },
    EFI_SUCCESS, true, false, "KCS BMC does not answer Get Device ID: status=Not Ready cc=0xD2\n" },
  // Get Device ID is two bytes: its fourth host write is the last byte.
  { "no answer", [] (KcsBmc &B) { B.HangIn= 4; }, EFI_SUCCESS, true, false,
    "KCS BMC does not answer Get Device ID: status=Time out cc=0x00\n" },
  { "Get Device ID too short",
    [] (KcsBmc &B) { B.Responder       = [] (const Bytes &R) {
                       return KcsBmc::Reply (R, 0x00, { 0x20, 0x81 });
                     }; },
    EFI_SUCCESS, true, false, "KCS transport installed status=Success bmc=absent" },
};

using KcsLoadTest = KcsTableTest<LoadCase>;

TEST_P (KcsLoadTest, InstallsWhatTheInterfaceAndTheBmcAllow)
{
  const LoadCase &Row = GetParam ();
  Row.Setup (Bmc);

  Mark ();
  EXPECT_EQ (Load (), Row.Status);

  EXPECT_THAT (DebugCon (), HasSubstr (Row.ResultLine));
  EXPECT_LE (WaitedUs (), kCalibrationUs + kResponseUs + 3 * kByteUs);
  IPMI_PROTOCOL *Transport = Installed ();
  if (!Row.Installed) {
    EXPECT_EQ (Transport, nullptr);
    EXPECT_THAT (Platform.Boot.HandlesWith (gIpmiProtocolGuid), IsEmpty ());
    EXPECT_EQ (KcsWrites (), "") << "nothing written to an absent interface";
    return;
  }
  ASSERT_NE (Transport, nullptr);
  EXPECT_THAT (KcsWrites (), HasSubstr ("C61 D18 C62 D01")) << "Get Device ID sent at load";

  Bmc.Responder = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0x42 }); };
  Bmc.Requests.clear ();
  Mark ();
  for (UINT8 Command : { 0x01, 0x04 }) {
    SCOPED_TRACE (Command);
    Outcome Result = Send (Transport, 0x06, Command, { 0x00 }, 8);
    if (Row.BmcPresent) {
      EXPECT_EQ (Result.Status, EFI_SUCCESS);
      EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0x42 }));
    } else {
      EXPECT_EQ (Result.Status, EFI_NOT_READY);
      EXPECT_THAT (Result.Response, IsEmpty ());
    }
  }
  if (!Row.BmcPresent) {
    EXPECT_EQ (KcsAccesses (), 0u) << "a BMC absent at load is not asked again";
    EXPECT_EQ (WaitedUs (), 0u);
    EXPECT_THAT (Bmc.Requests, IsEmpty ());
  } else {
    EXPECT_EQ (Bmc.Requests.size (), 2u);
  }
}

KCS_TABLE (KcsLoadTest, kLoadCases);

// Each step of GET_STATUS/ABORT that can go wrong: the error exit gives that try up
// and starts another, which brings the interface back; the request is then sent.
struct ExitStepCase {
  const char                    *Name;
  std::function<void (KcsBmc &)> Fault;      // on the first error-exit try
  UINT64                         ElapsedUs;  // about, within one wait step
};
void PrintTo (const ExitStepCase &Row, std::ostream *Out)
{
  *Out << Row.Name;
}

// The host writes from the failed WRITE_START on: 1 WRITE_START, 2 GET_STATUS/ABORT,
// 3 its data byte 00, 4 the READ of the status byte. A held IBF clears after 150 ms,
// a withheld byte costs the 100 ms byte wait.
const std::vector<ExitStepCase> kExitStepCases = {
  { "IBF held after GET_STATUS/ABORT", [] (KcsBmc &B) { B.SlowWriteIn        = 2; }, 150000 },
  { "IBF held after the status request byte", [] (KcsBmc &B) { B.SlowWriteIn= 3; }, 150000 },
  { "IBF held after READ", [] (KcsBmc &B) { B.SlowWriteIn= 4; }, 150000 },
  { "status byte in the write state", [] (KcsBmc &B) { B.AbortGoesWrong= KcsBmc::AbortStaysInWrite; }, 0 },
  { "status byte never presented", [] (KcsBmc &B) { B.AbortGoesWrong= KcsBmc::AbortWithholdsStatus; }, kByteUs },
  { "not idle after READ", [] (KcsBmc &B) { B.AbortGoesWrong= KcsBmc::AbortNotIdleAfterRead; }, 0 },
  { "dummy byte never presented", [] (KcsBmc &B) { B.AbortGoesWrong= KcsBmc::AbortWithholdsDummy; }, kByteUs },
};

using KcsExitStepTest = KcsTableTest<ExitStepCase>;

TEST_P (KcsExitStepTest, FailedErrorExitTryIsFollowedByAnother)
{
  const ExitStepCase &Row       = GetParam ();
  IPMI_PROTOCOL      *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Responder   = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0x55 }); };
  Bmc.ErrorIn     = 1;
  Bmc.AbortFaults = 1;
  Bmc.SlowWriteNs = kByteUs * 3 / 2 * kNsPerUs;
  Row.Fault (Bmc);

  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, EFI_SUCCESS) << KcsWrites ();
  EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0x55 }));
  EXPECT_EQ (Bmc.Aborts, 2u) << "one failed try, one that recovered";
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kFaultRequest }));
  EXPECT_EQ (Bmc.Status (), 0x00);
  EXPECT_THAT (DebugCon (), HasSubstr ("error exit Success"));
  EXPECT_GE (ElapsedUs (), Row.ElapsedUs);
  EXPECT_LE (ElapsedUs (), Row.ElapsedUs + kBetweenWaitsUs);
  EXPECT_EQ (KcsWrites ().substr (0, 3), "C61") << KcsWrites ();
}

KCS_TABLE (KcsExitStepTest, kExitStepCases);

// The bounds are elapsed time: a Stall that takes a hundred times what it was asked
// for does not stretch a wait a hundredfold.
TEST_F (KcsTransportTest, WaitsAreBoundedInElapsedTimeWhenStallRunsLong)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  auto Advance          = Platform.Boot.OnStall;
  Platform.Boot.OnStall = [&] (UINTN Microseconds) {
    Advance (Microseconds);
    Platform.Bus.Advance ((UINT64)Microseconds * 99 * kNsPerUs);
  };
  Bmc.WithholdResponse = true;

  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, EFI_TIMEOUT);
  EXPECT_GE (ElapsedUs (), kResponseUs);
  // One pause of 10 us that lasts 1 ms may overrun each of the waits.
  EXPECT_LE (ElapsedUs (), kResponseUs + 4 * 1000 + kBetweenWaitsUs);
  EXPECT_LE (WaitedUs () * 50, ElapsedUs ()) << "the Stall time asked for is not the measure";
}

Bytes AnswerDeviceIdThen42 (const Bytes &Request)
{
  if (Request[0] == (0x06 << 2) && Request[1] == 0x01) {
    return KcsBmc::Reply (Request, 0x00, kDeviceId);
  }
  return KcsBmc::Reply (Request, 0x00, { 0x42 });
}

const Bytes kGetDeviceId = { 0x18, 0x01 };

// A BMC absent at load that answers later in the boot: the first call after the
// back-off probes it and goes on to its own request.
TEST_F (KcsTransportTest, BmcAbsentAtLoadIsProbedAgainAfterTheBackOffAndUsed)
{
  Bmc.Responder = [] (const Bytes &R) { return KcsBmc::Reply (R, 0xD2); };
  ASSERT_EQ (Load (), EFI_SUCCESS);
  IPMI_PROTOCOL *Transport = Installed ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Responder = AnswerDeviceIdThen42;
  Bmc.Requests.clear ();

  Platform.Bus.Advance ((1000000 - 1000) * kNsPerUs);
  Mark ();
  EXPECT_EQ (SendFaultRequest (Transport).Status, EFI_NOT_READY) << "within the first second";
  EXPECT_EQ (KcsAccesses (), 0u);

  Platform.Bus.Advance (1000 * kNsPerUs);
  Mark ();
  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, EFI_SUCCESS);
  EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0x42 }));
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kGetDeviceId, kFaultRequest }));
  EXPECT_THAT (DebugCon (), HasSubstr ("KCS BMC device-id=0x20"));
  Bmc.Requests.clear ();
  EXPECT_EQ (SendFaultRequest (Transport).Status, EFI_SUCCESS);
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kFaultRequest })) << "present again: no more probes";
}

// The probe of a BMC that was silent and the request after it share one transaction
// budget: a BMC slow to answer both costs the caller one budget, not two.
TEST_F (KcsTransportTest, ProbeAndRequestAfterItShareOneBudget)
{
  Bmc.Responder = [] (const Bytes &R) { return KcsBmc::Reply (R, 0xD2); };
  ASSERT_EQ (Load (), EFI_SUCCESS);
  IPMI_PROTOCOL *Transport = Installed ();
  ASSERT_NE (Transport, nullptr);
  Bmc.Responder       = AnswerDeviceIdThen42;
  Bmc.ResponseDelayNs = 4000000 * kNsPerUs;
  Bmc.Requests.clear ();
  Platform.Bus.Advance (1000000 * kNsPerUs);

  Mark ();
  Outcome Result = SendFaultRequest (Transport);

  EXPECT_EQ (Result.Status, EFI_TIMEOUT) << "the request's wait is what the probe left of the budget";
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kGetDeviceId, kFaultRequest }));
  EXPECT_GE (ElapsedUs (), kBudgetUs);
  EXPECT_LE (ElapsedUs (), kBudgetUs + kBetweenWaitsUs);
}

// A BMC that stays away is probed at most once a second at first, then half as
// often after each failed probe, never less often than once every 32 s.
TEST_F (KcsTransportTest, ProbesOfASilentBmcBackOffUpTo32Seconds)
{
  Bmc.Responder = [] (const Bytes &R) { return KcsBmc::Reply (R, 0xD2); };
  ASSERT_EQ (Load (), EFI_SUCCESS);
  IPMI_PROTOCOL *Transport = Installed ();
  ASSERT_NE (Transport, nullptr);

  constexpr UINT64    kStepUs    = 100000;
  std::vector<UINT64> ProbesAtUs = { Platform.Bus.NowNs / kNsPerUs };
  UINTN               Probes     = Bmc.Requests.size ();
  // A caller every 0.1 s for 160 s (bounded).
  for (UINTN Call = 0; Call < 1600; Call++) {
    Platform.Bus.Advance (kStepUs * kNsPerUs);
    EXPECT_EQ (SendFaultRequest (Transport).Status, EFI_NOT_READY);
    if (Bmc.Requests.size () != Probes) {
      Probes = Bmc.Requests.size ();
      ProbesAtUs.push_back (Platform.Bus.NowNs / kNsPerUs);
    }
  }
  std::vector<UINT64> Gaps;
  for (UINTN Index = 1; Index < ProbesAtUs.size (); Index++) {
    // To the caller step that found the back-off over.
    Gaps.push_back ((ProbesAtUs[Index] - ProbesAtUs[Index - 1] + kStepUs / 2) / kStepUs * kStepUs / 1000);
  }
  EXPECT_EQ (Gaps, (std::vector<UINT64>{ 1000, 2000, 4000, 8000, 16000, 32000, 32000, 32000, 32000 }))
    << "gaps between probes in ms";
  for (const Bytes &Request : Bmc.Requests) {
    EXPECT_EQ (Request, kGetDeviceId) << "only probes reach a BMC that does not answer them";
  }
}

// A BMC that leaves a request unanswered is not waited for again by the next
// callers; after the back-off a probe finds it back.
TEST_F (KcsTransportTest, BmcThatLeftARequestUnansweredIsProbedBeforeItIsUsedAgain)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.WithholdResponse = true;
  EXPECT_EQ (SendFaultRequest (Transport).Status, EFI_TIMEOUT);
  Bmc.WithholdResponse = false;
  Bmc.Responder        = AnswerDeviceIdThen42;
  Bmc.Requests.clear ();

  Mark ();
  EXPECT_EQ (SendFaultRequest (Transport).Status, EFI_NOT_READY);
  EXPECT_EQ (KcsAccesses (), 0u);
  EXPECT_EQ (WaitedUs (), 0u);

  Platform.Bus.Advance (1000000 * kNsPerUs);
  Outcome Result = SendFaultRequest (Transport);
  EXPECT_EQ (Result.Status, EFI_SUCCESS);
  EXPECT_EQ (Result.Response, (Bytes{ 0x00, 0x42 }));
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kGetDeviceId, kFaultRequest }));
}

TEST_F (KcsTransportTest, InvalidParametersAreRefusedWithoutTouchingTheInterface)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  UINT8 Request[1]  = { 0x00 };
  UINT8 Response[8] = {};
  struct Case {
    const char *Name;
    UINT8       NetFn;
    UINT8      *RequestData;
    UINT32      RequestSize;
    UINT8      *ResponseData;
    bool        SizeGiven;
  };
  const Case Cases[] = {
    { "NetFn beyond six bits", 0x40, nullptr, 0, Response, true },
    { "request size without data", 0x06, nullptr, 1, Response, true },
    { "request longer than a message", 0x06, Request, 256, Response, true },
    { "no response buffer", 0x06, Request, 1, nullptr, true },
    { "no response size", 0x06, Request, 1, Response, false },
  };
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    UINT32 Size = sizeof (Response);
    EXPECT_EQ (Transport->IpmiSubmitCommand (Transport, Row.NetFn, 0x01, Row.RequestData, Row.RequestSize,
                                             Row.ResponseData, Row.SizeGiven ? &Size : nullptr),
               EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ (KcsAccesses (), 0u);
  EXPECT_THAT (Bmc.Requests, IsEmpty ());
}

// A caller that runs while a transfer waits for the BMC (a timer callback during
// Stall) is turned away instead of interleaving its bytes with the transfer's.
TEST_F (KcsTransportTest, CallDuringATransferIsRefused)
{
  IPMI_PROTOCOL *Transport = LoadWithBmc ();
  ASSERT_NE (Transport, nullptr);
  Bmc.ResponseDelayNs = 200 * kNsPerUs;
  Bmc.Responder       = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0x55 }); };
  Outcome Inner{ EFI_SUCCESS, { 0xEE } };
  UINTN   Callbacks     = 0;
  auto    Advance       = Platform.Boot.OnStall;
  Platform.Boot.OnStall = [&] (UINTN Microseconds) {
    Advance (Microseconds);
    if (Callbacks++ == 0) {
      Inner = Send (Transport, 0x06, 0x01, {}, 16);
    }
  };

  Outcome Outer = SendFaultRequest (Transport);

  EXPECT_GT (Callbacks, 0u);
  EXPECT_EQ (Inner.Status, EFI_NOT_READY);
  EXPECT_THAT (Inner.Response, IsEmpty ());
  EXPECT_EQ (Outer.Status, EFI_SUCCESS);
  EXPECT_EQ (Outer.Response, (Bytes{ 0x00, 0x55 }));
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ kFaultRequest }));
  EXPECT_EQ (Bmc.Aborts, 0u);
}

// The stack as IPMI_TRANSPORT (fw_cfg opt/com.quor.testbed/ipmi-transport), answering
// as GenericIpmi does.
class KcsIpmiTransportTest : public KcsTransportTest {
protected:
  KcsIpmiTransportTest () { Platform.Bus.Attach (&FwCfg); }

  IPMI_TRANSPORT *InstalledTransport () const
  {
    auto Handles = Platform.Boot.HandlesWith (gIpmiTransportProtocolGuid);
    return Handles.size () == 1 ? (IPMI_TRANSPORT *)Platform.Boot.Find (Handles[0], gIpmiTransportProtocolGuid)
                                : nullptr;
  }

  // A BMC that passes the self test and answers Get Device ID, then Answer.
  IPMI_TRANSPORT *LoadWithBmc (std::function<Bytes (const Bytes &)> Answer)
  {
    Bmc.Responder = [Answer] (const Bytes &Request) {
      if (Request[0] == (0x06 << 2) && Request[1] == 0x04) {
        return KcsBmc::Reply (Request, 0x00, { 0x55, 0x00 });
      }
      if (Request[0] == (0x06 << 2) && Request[1] == 0x01) {
        return KcsBmc::Reply (Request, 0x00, kDeviceId);
      }
      return Answer (Request);
    };
    EXPECT_EQ (Load (), EFI_SUCCESS);
    Bmc.Requests.clear ();
    return InstalledTransport ();
  }

  FirmwareConfigDevice FwCfg{ { "etc/boot-fail-wait", "opt/com.quor.testbed/ipmi-transport" } };
};

TEST_F (KcsIpmiTransportTest, LoadAsksTheSelfTestThenTheDeviceIdAndInstallsIpmiTransportOnly)
{
  IPMI_TRANSPORT *Transport = LoadWithBmc (nullptr);
  ASSERT_NE (Transport, nullptr);
  EXPECT_THAT (Platform.Boot.HandlesWith (gIpmiProtocolGuid), IsEmpty ());
  std::string Log      = DebugCon ();
  size_t      Chosen   = Log.find ("KCS stack produces IPMI_TRANSPORT (fw_cfg opt/com.quor.testbed/ipmi-transport)\n");
  size_t      SelfTest = Log.find ("KCS BMC self test result=0x55 0x00\n");
  size_t      DeviceId = Log.find ("KCS BMC device-id=0x20 ");
  ASSERT_NE (Chosen, std::string::npos) << Log;
  ASSERT_NE (SelfTest, std::string::npos) << Log;
  ASSERT_NE (DeviceId, std::string::npos) << Log;
  EXPECT_LT (Chosen, SelfTest);
  EXPECT_LT (SelfTest, DeviceId) << "the self test first, as GenericIpmi asks";
  EXPECT_THAT (DebugCon (), HasSubstr ("KCS transport installed status=Success bmc=present"));
  UINT32 BmcStatus = 0xFF;
  EXPECT_EQ (Transport->GetBmcStatus (Transport, &BmcStatus, nullptr), EFI_SUCCESS);
  EXPECT_EQ (BmcStatus, (UINT32)IPMI_TRANSPORT_BMC_OK);
}

TEST_F (KcsIpmiTransportTest, NoValidSelfTestAnswerInstallsNothing)
{
  // ipmi_sim without the test bed's answer: Get Self Test Results is an invalid command.
  Bmc.Responder = [] (const Bytes &Request) { return KcsBmc::Reply (Request, 0xC1); };

  EXPECT_EQ (Load (), EFI_NOT_FOUND);

  EXPECT_EQ (InstalledTransport (), nullptr);
  EXPECT_THAT (Platform.Boot.HandlesWith (gIpmiProtocolGuid), IsEmpty ());
  EXPECT_THAT (DebugCon (), HasSubstr ("KCS BMC self test not answered: status=Success cc=0xC1\n"
                                       "KCS transport not installed: no valid self-test answer\n"));
  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ { 0x18, 0x04 } })) << "nothing after the self test";
}

// GenericIpmi's answers: byte 0 the completion code, counted in the size; the size
// offered checked against the data alone; a rejected command without data, its code
// in the record.
TEST_F (KcsIpmiTransportTest, AnswersAsGenericIpmi)
{
  struct Case {
    const char *Name;
    UINT8       Code;
    Bytes       Data;
    UINT32      Offered;
    EFI_STATUS  Status;
    Bytes       Written;  // the bytes of the buffer written, from byte 0
    UINT32      Size;     // *ResponseDataSize afterwards
  };
  const Case Cases[] = {
    { "completion code 0", 0x00, { 0x00, 0x01 }, 8, EFI_SUCCESS, { 0x00, 0x00, 0x01 }, 3 },
    { "data that fill the size: the code one byte past it", 0x00, { 1, 2, 3 }, 3, EFI_SUCCESS, { 0x00, 1, 2, 3 }, 4 },
    { "data longer than the size", 0x00, { 1, 2, 3, 4 }, 3, EFI_BUFFER_TOO_SMALL, {}, 0 },
    { "invalid command", 0xC1, {}, 8, EFI_DEVICE_ERROR, {}, 0 },
    { "rejected with data", 0xCC, { 0x01 }, 8, EFI_DEVICE_ERROR, {}, 0 },
    { "privilege refused", 0xD4, {}, 8, EFI_SECURITY_VIOLATION, {}, 0 },
  };
  IPMI_TRANSPORT *Transport = nullptr;
  const Case     *Current   = nullptr;
  Transport =
    LoadWithBmc ([&Current] (const Bytes &Request) { return KcsBmc::Reply (Request, Current->Code, Current->Data); });
  ASSERT_NE (Transport, nullptr);
  for (const Case &Row : Cases) {
    SCOPED_TRACE (Row.Name);
    Current                    = &Row;
    Transport->CompletionCode  = 0x5A;
    constexpr UINT8 kUntouched = 0xEE;
    Bytes           Buffer (16, kUntouched);
    UINT32          Size      = Row.Offered;
    UINT8           Request[] = { 0x17, 0x00, 0x00, 0x00 };

    EXPECT_EQ (
      Transport->IpmiSubmitCommand (Transport, 0x30, 0, 0xA9, Request, sizeof (Request), Buffer.data (), &Size),
      Row.Status);

    EXPECT_EQ (Size, Row.Size);
    EXPECT_EQ (Bytes (Buffer.begin (), Buffer.begin () + Row.Written.size ()), Row.Written);
    EXPECT_EQ (Buffer[Row.Written.size ()], kUntouched) << "nothing written after the answer";
    EXPECT_EQ (Transport->CompletionCode, Row.Code == 0 && EFI_ERROR (Row.Status) ? 0x00 : Row.Code);
  }
  EXPECT_EQ (Bmc.Requests.size (), 6u);
}

TEST_F (KcsIpmiTransportTest, TheLunReachesTheBmc)
{
  IPMI_TRANSPORT *Transport =
    LoadWithBmc ([] (const Bytes &Request) { return KcsBmc::Reply (Request, 0x00, { 0x42 }); });
  ASSERT_NE (Transport, nullptr);
  UINT8  Buffer[4];
  UINT32 Size = sizeof (Buffer);

  EXPECT_EQ (Transport->IpmiSubmitCommand (Transport, 0x30, 2, 0xA9, nullptr, 0, Buffer, &Size), EFI_SUCCESS);
  EXPECT_EQ (Transport->IpmiSubmitCommand (Transport, 0x30, 4, 0xA9, nullptr, 0, Buffer, &Size), EFI_INVALID_PARAMETER);

  EXPECT_EQ (Bmc.Requests, (std::vector<Bytes>{ { 0xC2, 0xA9 } }));
}

}  // namespace
