// The command frame and the Reset-to-Defaults flag command against a scripted transport.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/FakeIpmiTransport.h"
#include "Sim/HostTest.h"

extern "C" {
#include "BmcCommandLibInternal.h"
#include <Library/DebugLib.h>
#include <HostPcd.h>
}


namespace {

// Tests a command function by queueing replies in Transport.Replies, calling it, and then
// examining what it sent, returned and allocated. Send passes First and Second as the result
// addresses, so a test can tell a result that was written from one left at its starting value. The
// parameterized fixtures below derive from this one and run a single body over a table, for the
// request frames and for the answer lengths. A reply has to be queued before the Send that is
// meant to consume it, while the refusal and exhausted-pool tests queue none because no frame may
// go out.
class FlagCommandTest : public HostTest {
protected:
  SavedState Globals{ mIpmiTransport, mFullResetFlagSeen };

  EFI_STATUS Send (UINT8 SubCommand, UINT8 Parameter)
  {
    return SendResetToDefaultsCommand (Transport.Protocol (), SubCommand, Parameter, &First, &Second);
  }

  FakeIpmiTransport Transport;
  // 0xEE differs from the zero of a cleared response buffer and from the reply bytes scripted
  // below, so finding it after a call means the result was not written.
  UINT8             First  = 0xEE;
  UINT8             Second = 0xEE;
};

struct FrameCase {
  UINT8 SubCommand;
  UINT8 Parameter;
  Bytes Request;
  UINT8 ResponseSize;
};

class FlagCommandFrames : public FlagCommandTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P (FlagCommandFrames, SendsTheSubCommandFrame)
{
  const FrameCase &Case = GetParam ();
  // Three bytes are enough for a read to succeed, though the command offers room for 6 or 7.
  Transport.Replies.push_back ({ EFI_SUCCESS, { 0x00, 0x00, 0x00 } });
  ASSERT_EQ (Send (Case.SubCommand, Case.Parameter), EFI_SUCCESS);
  ASSERT_EQ (Transport.Frames.size (), 1u);
  const auto &Frame = Transport.Frames[0];
  EXPECT_EQ (Frame.NetFn, 0x30);
  EXPECT_EQ (Frame.Lun, 0);
  EXPECT_EQ (Frame.Command, 0xA9);
  EXPECT_EQ (Frame.Request, Case.Request);
  EXPECT_EQ (Frame.OfferedResponseSize, Case.ResponseSize);
  // The zero fill matters because an answer may be shorter than the buffer, and bytes the
  // transport did not write can still be taken as results.
  EXPECT_EQ (Frame.ResponseBufferOnEntry, Bytes (Case.ResponseSize, 0)) << "response buffer must be zero-filled";
  // One allocation is for the request and one for the response.
  EXPECT_EQ (Platform.Boot.Pool.History ().size (), 2u);
  EXPECT_EQ (Platform.Boot.Pool.History ()[0].Type, EfiBootServicesData);
}

// Parameter is 5 in all three cases, but only 0x19 carries it in request byte 1; 0x17 and 0x18
// must leave that byte zero. The offered response size also depends on the sub-command: 7 bytes
// for 0x17, 6 for the other two.
INSTANTIATE_TEST_SUITE_P (SubCommands,
                          FlagCommandFrames,
                          ::testing::Values (FrameCase{ 0x17, 5, { 0x17, 0x00, 0x00, 0x00 }, 7 },
                                             FrameCase{ 0x18, 5, { 0x18, 0x00, 0x00, 0x00 }, 6 },
                                             FrameCase{ 0x19, 5, { 0x19, 0x05, 0x00, 0x00 }, 6 }));

TEST_F (FlagCommandTest, RefusesUnknownSubCommandsAndMissingArgumentsWithoutSending)
{
  // 0x16 and 0x1A lie directly outside the accepted range 0x17 to 0x19, so a bound that is off by
  // one shows up here.
  for (UINT8 SubCommand : { 0x00, 0x16, 0x1A, 0xFF }) {
    EXPECT_EQ (Send (SubCommand, 0), EFI_INVALID_PARAMETER) << (int)SubCommand;
  }
  EXPECT_EQ (SendResetToDefaultsCommand (nullptr, 0x17, 0, &First, &Second), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SendResetToDefaultsCommand (Transport.Protocol (), 0x17, 0, nullptr, &Second), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SendResetToDefaultsCommand (Transport.Protocol (), 0x17, 0, &First, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (Transport.Frames.empty ());
  // An empty history shows that the arguments are checked before any buffer is obtained, so a
  // refusal has nothing to free.
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());
  EXPECT_EQ (First, 0xEE);
}

TEST_F (FlagCommandTest, TakesResultsFromBytesOneAndTwoWhateverTheCompletionCode)
{
  // The completion code 0xC1 is nonzero, yet the call succeeds: the status comes from the
  // transport and not from byte 0. The 0x77 in byte 3 must not reach either result.
  Transport.Replies.push_back ({ EFI_SUCCESS, { 0xC1, 0x00, 0x02, 0x77 } });
  EXPECT_EQ (Send (0x17, 0), EFI_SUCCESS);
  EXPECT_EQ (First, 0x00);
  EXPECT_EQ (Second, 0x02);
}

// What a successful answer of a given length makes of the results: a read needs the
// completion code and both results, or it fails without writing them; a clear's
// results are taken as they stand, unwritten bytes reading as zero; a transport that
// does not write the delivered size back is taken to have filled the buffer.
struct LengthCase {
  const char *Name;
  UINT8       SubCommand;
  Bytes       Answer;
  bool        WritesBackSize;
  EFI_STATUS  Expected;
  UINT8       First;
  UINT8       Second;
};

class AnswerLengths : public FlagCommandTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P (AnswerLengths, DecideWhatTheResultsAre)
{
  const LengthCase &Case   = GetParam ();
  Transport.WritesBackSize = Case.WritesBackSize;
  Transport.Replies.push_back ({ EFI_SUCCESS, Case.Answer });
  EXPECT_EQ (Send (Case.SubCommand, 0), Case.Expected);
  EXPECT_EQ (First, Case.First);
  EXPECT_EQ (Second, Case.Second);
  // Both buffers are freed whether the answer was accepted or found too short.
  EXPECT_EQ (Platform.Boot.Pool.FreeCount (), 2u);
  if (Case.Expected == EFI_DEVICE_ERROR) {
    // The message reports the delivered size against the three bytes a read needs; the answer {
    // 0x00, 0x00 } gives "delivered 2 bytes of 3".
    EXPECT_EQ (Debug ().Texts (),
               std::vector<std::string>{ "Reset to Defaults flag read delivered " +
                                         std::to_string (Case.Answer.size ()) + " bytes of 3.\r\n" });
    EXPECT_EQ (Debug ().Messages[0].Level, (UINTN)DEBUG_ERROR);
  }
}

// ReadCompletionCodeOnly and ReadSizeNotWrittenBack deliver the same single byte. With the size
// written back, 1 is less than 3 and the read fails; without it the full buffer counts as
// delivered, and both results come from its zero fill.
INSTANTIATE_TEST_SUITE_P (
  Answers,
  AnswerLengths,
  ::testing::Values (LengthCase{ "ReadNothing", 0x17, {}, true, EFI_DEVICE_ERROR, 0xEE, 0xEE },
                     LengthCase{ "ReadCompletionCodeOnly", 0x17, { 0x00 }, true, EFI_DEVICE_ERROR, 0xEE, 0xEE },
                     LengthCase{ "ReadWithoutFlag", 0x17, { 0x00, 0x00 }, true, EFI_DEVICE_ERROR, 0xEE, 0xEE },
                     LengthCase{ "ReadWhole", 0x17, { 0x00, 0x00, 0x02 }, true, EFI_SUCCESS, 0x00, 0x02 },
                     LengthCase{ "ReadSizeNotWrittenBack", 0x17, { 0x00 }, false, EFI_SUCCESS, 0x00, 0x00 },
                     LengthCase{ "ClearCompletionCodeOnly", 0x18, { 0x00 }, true, EFI_SUCCESS, 0x00, 0x00 }),
  [] (const ::testing::TestParamInfo<LengthCase> &Info) { return std::string (Info.param.Name); });

TEST_F (FlagCommandTest, WarningCountsAsSuccessAndIsReturnedUnchanged)
{
  // EFI warning codes do not have the error bit set, so the results are still copied out, and the
  // caller receives the warning rather than EFI_SUCCESS.
  Transport.Replies.push_back ({ EFI_WARN_STALE_DATA, { 0x00, 0x01, 0x01 } });
  EXPECT_EQ (Send (0x17, 0), EFI_WARN_STALE_DATA);
  EXPECT_EQ (First, 1);
  EXPECT_EQ (Second, 1);
}

TEST_F (FlagCommandTest, TransportErrorLeavesResultsAndFreesBothBuffers)
{
  // The reply carries plausible result bytes along with the error, so the checks below fail if
  // they are copied before the status is examined.
  Transport.Replies.push_back ({ EFI_DEVICE_ERROR, { 0xFF, 0x01, 0x01 } });
  EXPECT_EQ (Send (0x18, 0), EFI_DEVICE_ERROR);
  EXPECT_EQ (First, 0xEE);
  EXPECT_EQ (Second, 0xEE);
  EXPECT_EQ (Platform.Boot.Pool.FreeCount (), 2u);
}

TEST_F (FlagCommandTest, ExhaustedPoolSendsNothingAndLeavesNothingBehind)
{
  // Each pass sets up one failing allocation. Both buffers must exist before the transport is
  // called, so neither pass may produce a frame.
  for (UINTN Nth : { 1, 2 }) {
    Platform.Boot.Pool.FailAllocation (Nth);
    EXPECT_EQ (Send (0x17, 0), EFI_OUT_OF_RESOURCES) << "allocation " << Nth;
  }
  EXPECT_TRUE (Transport.Frames.empty ());
}

// Whether the frame reached the transport, whatever status the command returns: a
// transport may fail a command after the BMC took it with any status, so the status
// alone cannot tell a clear that never left the host.
struct SentCase {
  const char *Name;
  UINT8       SubCommand;
  UINTN       FailAllocation;
  EFI_STATUS  TransportStatus;
  EFI_STATUS  Expected;
  bool        Sent;
};

class SentReport : public FlagCommandTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P (SentReport, TellsWhetherTheFrameWentToTheTransport)
{
  const SentCase &Case = GetParam ();
  Transport.Replies.push_back ({ Case.TransportStatus, { 0x00, 0x00, 0x00 } });
  Platform.Boot.Pool.FailAllocation (Case.FailAllocation);
  BOOLEAN Sent = !Case.Sent;
  EXPECT_EQ (SendResetToDefaultsCommandEx (Transport.Protocol (), Case.SubCommand, 0, &First, &Second, 0, &Sent),
             Case.Expected);
  EXPECT_EQ (Sent != FALSE, Case.Sent);
  EXPECT_EQ (Transport.Frames.size (), Case.Sent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P (
  Outcomes,
  SentReport,
  ::testing::Values (SentCase{ "Answered", 0x18, 0, EFI_SUCCESS, EFI_SUCCESS, true },
                     SentCase{ "TransportOutOfResources", 0x18, 0, EFI_OUT_OF_RESOURCES, EFI_OUT_OF_RESOURCES, true },
                     SentCase{ "TransportInvalidParameter", 0x18, 0, EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER,
                               true },
                     SentCase{ "TransportTimeOut", 0x18, 0, EFI_TIMEOUT, EFI_TIMEOUT, true },
                     SentCase{ "NoPoolForTheRequest", 0x18, 1, EFI_SUCCESS, EFI_OUT_OF_RESOURCES, false },
                     SentCase{ "NoPoolForTheResponse", 0x18, 2, EFI_SUCCESS, EFI_OUT_OF_RESOURCES, false },
                     SentCase{ "RefusedSubCommand", 0x1A, 0, EFI_SUCCESS, EFI_INVALID_PARAMETER, false }),
  [] (const ::testing::TestParamInfo<SentCase> &Info) { return std::string (Info.param.Name); });

TEST_F (FlagCommandTest, SentReportIsOptional)
{
  Transport.Replies.push_back ({ EFI_SUCCESS, { 0x00, 0x00, 0x02 } });
  EXPECT_EQ (SendResetToDefaultsCommandEx (Transport.Protocol (), 0x17, 0, &First, &Second, 0, nullptr), EFI_SUCCESS);
  EXPECT_EQ (Second, 2);
  BOOLEAN Sent = TRUE;
  EXPECT_EQ (SendResetToDefaultsCommandEx (nullptr, 0x17, 0, &First, &Second, 0, &Sent), EFI_INVALID_PARAMETER);
  EXPECT_FALSE (Sent);
}

TEST_F (FlagCommandTest, CommandBuffersOfSizeZeroAreNotObtained)
{
  IPMI_COMMAND_DESCRIPTOR Descriptor = { 0x30, 0, 0x52, 0, 0 };
  // Both pointers start out non-null, so the nullptr checks below prove that the function stored
  // nullptr itself rather than leaving them alone.
  UINT8                  *Request    = (UINT8 *)&First;
  UINT8                  *Response   = (UINT8 *)&Second;
  EXPECT_EQ (AllocateCommandBuffers (&Descriptor, &Request, &Response), EFI_SUCCESS);
  EXPECT_EQ (Request, nullptr);
  EXPECT_EQ (Response, nullptr);
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());
  // A size of zero yields a null buffer, so freeing null has to be accepted without reaching the
  // pool as a bad free.
  FreeCommandBuffer (nullptr);
  EXPECT_EQ (Platform.Boot.Pool.BadFrees (), 0u);
}

TEST_F (FlagCommandTest, TransportLookupIsCachedOnceFound)
{
  EXPECT_EQ (GetIpmiTransport (), nullptr);
  // The second call logs the same message again, which shows that a failed lookup is not
  // remembered and a transport installed later can still be found.
  EXPECT_EQ (GetIpmiTransport (), nullptr);
  EXPECT_EQ (Debug ().Texts (),
             (std::vector<std::string> (2, "Error !!! Unable to locate QuorIpmiTransportProtocolGuid.\r\n")));
  EXPECT_EQ (Debug ().Messages[0].Level, (UINTN)DEBUG_INFO);

  Transport.Install (Platform.Boot);
  // Dropping the records of the failed lookups makes the count below cover just the two calls that
  // follow, of which only the first may search.
  Platform.Boot.LocateProtocolCalls.clear ();
  EXPECT_EQ (GetIpmiTransport (), Transport.Protocol ());
  EXPECT_EQ (GetIpmiTransport (), Transport.Protocol ());
  EXPECT_EQ (Platform.Boot.LocateProtocolCalls.size (), 1u);
}

}
