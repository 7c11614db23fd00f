// The reset operation end to end: what the BMC, the platform protocols, the console
// and the machine see for each flag and each failure.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "ResetPlatform.h"

namespace {

using Texts = std::vector<std::string>;

// Runs the reset call against a simulated BMC, platform and console, and checks the trace it
// leaves for each flag value and each failure. A test sets the answers through shared fixture
// fields such as BmcFlag, ReadStatus and ClearStatus, then calls CallReset on the published
// protocol. Log gives the order of the steps, while the frames, console text, stalls and resets
// give their details. The driver's path is read, clear, read back, apply defaults, record a POST
// message, then notice and cold reset, and a failure case pins the point where that path stops.
class ResetOperationTest : public ResetPlatformTest {};

// The steps of a full reset as the platform sees them, through the reboot.
const Texts kFullResetSteps = { "BMC read flag",
                                "BMC clear flag",
                                "BMC read flag",
                                "LoadDefaults",
                                "WriteSettingsVariable ApplyBootOrderDefaults",
                                "ApplyOemIdDefaults",
                                "GetMessageTable",
                                "RegisterMessage 137",
                                "ReadSettingsVariable BmcSupportLevel",
                                "Stall 2000000 after 2 lines" };

// These are two separate console writes, which is why the last step above says "after 2 lines":
// the notice must be out before the stall of 2,000,000 microseconds, or nobody would have two
// seconds to read it.
const Texts kRebootNotice = { "\r\n", "Rebooting ..." };

// FirstResult and Flag are the two result bytes that follow the completion code in the answer to a
// flag read. Flag counts only when FirstResult is 0, and then only 1 (full reset) and 2 (OEM ID
// defaults) are requests. So 0 and 3 gives a delivered flag that asks for nothing, while 1 and 1
// gives no flag at all.
struct NoRequestCase {
  const char *Name;
  UINT8       FirstResult;
  UINT8       Flag;
};

class NoRequest : public ResetOperationTest, public ::testing::WithParamInterface<NoRequestCase> {};

// The single log entry is the main check: the call ends after one read with EFI_SUCCESS, so a boot
// without a request costs one command and shows nothing. An unknown value is not cleared either.
TEST_P (NoRequest, ReturnsAtOnceAndBootGoesOn)
{
  InstallPlatform ();
  ReadFirstResult = GetParam ().FirstResult;
  BmcFlag         = GetParam ().Flag;

  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (Result.Status, EFI_SUCCESS);
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Log, Texts{ "BMC read flag" }) << "no clear, no defaults, no POST message";
  EXPECT_TRUE (Platform.ConOut.Calls.empty ());
  EXPECT_TRUE (Platform.Boot.StallCalls.empty ());
  EXPECT_TRUE (Platform.Runtime.Resets.empty ());
}

// Both 3 and 0xFF have the bits of 1 and 2 set, so a driver that tested bits or just nonzero,
// instead of comparing with the two request values, would fail here.
INSTANTIATE_TEST_SUITE_P (
  Flags,
  NoRequest,
  ::testing::Values (NoRequestCase{ "Zero", 0, 0 },
                     NoRequestCase{ "Three", 0, 3 },
                     NoRequestCase{ "AllOnes", 0, 0xFF },
                     // A read whose first result is not 0 delivers no flag, whatever its second byte says.
                     NoRequestCase{ "UndeliveredFullReset", 1, 1 },
                     NoRequestCase{ "UndeliveredOemIdDefaults", 0x80, 2 }),
  [] (const ::testing::TestParamInfo<NoRequestCase> &Info) { return std::string (Info.param.Name); });

// The BMC support level is asked before the reboot; what it answers today changes nothing.
class FullReset : public ResetOperationTest, public ::testing::WithParamInterface<const char16_t *> {};

// A null parameter leaves BmcSupportLevel unstored, so the driver also has to get past a support
// level it cannot find. The three cases share one expected trace because
// PcdBmcFirmwareResetEnabled is FALSE in ModuleIdentity.cpp; the BmcResetBranch tests turn it on,
// and there the level does matter.
TEST_P (FullReset, ClearsAppliesRecordsAnnouncesAndColdResets)
{
  InstallPlatform ();
  if (GetParam () != nullptr) {
    Settings.StoreString (u"BmcSupportLevel", GetParam ());
  }
  BmcFlag = 1;

  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (Log, kFullResetSteps);
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18, 0x17 })) << "read, clear, read back";
  // Frame 0 is the first read, so index 1 is the clear and index 2 the read-back. Each request is
  // the subcommand byte followed by three zero bytes.
  EXPECT_EQ (Transport.Frames[1].Request, (Bytes{ 0x18, 0x00, 0x00, 0x00 }));
  EXPECT_EQ (Transport.Frames[2].Request, (Bytes{ 0x17, 0x00, 0x00, 0x00 }));
  EXPECT_EQ (Settings.Value (u"ApplyBootOrderDefaults"), Bytes{ 1 });
  // ASSERT rather than EXPECT, because the next line indexes the first element and would run off
  // an empty list. The same holds for the resets below.
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_EQ (Narrow (Post.Registered[0].Message), "0137: Defaults loaded");
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
  EXPECT_EQ (Platform.Boot.StallCalls, std::vector<UINTN>{ 2000000 });
  ASSERT_EQ (Platform.Runtime.Resets.size (), 1u);
  EXPECT_EQ (Platform.Runtime.Resets[0].Type, EfiResetCold);
  // A POST message text that cannot be built shows up only as an assertion report while the reboot
  // goes on, so a successful reset alone would not reveal it.
  EXPECT_TRUE (Debug ().Assertions.empty ());
}

INSTANTIATE_TEST_SUITE_P (BmcSupportLevels, FullReset, ::testing::Values (nullptr, u"OpenBMC", u"OtherBMC"));

// With flag 2 the trace is the full one without LoadDefaults and the ApplyBootOrderDefaults write.
// The clear, its read-back, message 137 and the reboot are shared by both requests.
TEST_F (ResetOperationTest, OemIdDefaultsOnlySkipTheSettingsStep)
{
  InstallPlatform ();
  BmcFlag = 2;

  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (Log,
             (Texts{ "BMC read flag", "BMC clear flag", "BMC read flag", "ApplyOemIdDefaults", "GetMessageTable",
                     "RegisterMessage 137", "ReadSettingsVariable BmcSupportLevel", "Stall 2000000 after 2 lines" }));
  EXPECT_FALSE (Settings.Has (u"ApplyBootOrderDefaults"));
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
  EXPECT_EQ (Platform.Runtime.Resets.size (), 1u);
}

// WithDefaultsLoad and WithOemId choose which platform services are installed. Message is the
// four-digit id of the one POST message expected, and Console holds the exact lines printed, empty
// when the failure is told by the POST message alone.
struct DefaultsFailureCase {
  const char *Name;
  UINT8       Flag;
  bool        WithDefaultsLoad;
  bool        WithOemId;
  std::string Message;
  Texts       Console;
};

class DefaultsFailures : public ResetOperationTest, public ::testing::WithParamInterface<DefaultsFailureCase> {};

// The settings step decides the message: 138 when it fails, 137 when it succeeds or is not asked
// for, even if the OEM ID step then fails and the call returns an error. With both services
// missing the settings failure wins, so 0138 is recorded and no OEM ID line is printed.
TEST_P (DefaultsFailures, AreRecordedAndStopBeforeTheReboot)
{
  const DefaultsFailureCase &Case = GetParam ();
  InstallPlatform (Case.WithDefaultsLoad, Case.WithOemId);
  BmcFlag = Case.Flag;

  Outcome Result = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_NOT_FOUND);
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18, 0x17 })) << "the request is withdrawn first";
  // The flag is withdrawn before any default is applied, so a request that fails here is not found
  // again on the next boot and has to be made anew.
  EXPECT_EQ (BmcFlag, 0);
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_EQ (Narrow (Post.Registered[0].Id), Case.Message);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Case.Console);
  EXPECT_TRUE (Platform.Boot.StallCalls.empty ());
  EXPECT_TRUE (Platform.Runtime.Resets.empty ());
  EXPECT_TRUE (Settings.Reads.empty ()) << "the support level is asked only on the way to the reboot";
}

INSTANTIATE_TEST_SUITE_P (
  Protocols,
  DefaultsFailures,
  ::testing::Values (DefaultsFailureCase{ "DefaultsLoadMissing", 1, false, true, "0138", {} },
                     DefaultsFailureCase{ "BothMissing", 1, false, false, "0138", {} },
                     DefaultsFailureCase{ "OemIdMissing",
                                          1,
                                          true,
                                          false,
                                          "0137",
                                          { "ERROR: Failed to apply OEM ID default values: Not Found.\r\n" } },
                     DefaultsFailureCase{ "OemIdMissingForOemIdFlag",
                                          2,
                                          true,
                                          false,
                                          "0137",
                                          { "ERROR: Failed to apply OEM ID default values: Not Found.\r\n" } }),
  [] (const ::testing::TestParamInfo<DefaultsFailureCase> &Info) { return std::string (Info.param.Name); });

// The two steps are independent: a failed settings step does not skip the OEM ID step. Its status
// is kept, though, so the call still returns EFI_NOT_FOUND after the OEM ID defaults went through,
// and no reboot follows.
TEST_F (ResetOperationTest, SettingsFailureStillAppliesOemIdDefaults)
{
  InstallPlatform (false, true);
  BmcFlag = 1;
  EXPECT_EQ (CallReset (Publish ()).Status, EFI_NOT_FOUND);
  EXPECT_EQ (OemId.Calls.size (), 1u);
  EXPECT_FALSE (Settings.Has (u"ApplyBootOrderDefaults"));
}

// A read that fails, or delivers fewer bytes than the completion code and both
// results, is shown and ends the call; a short answer is never "no request".
struct ReadFailureCase {
  const char *Name;
  EFI_STATUS  Status;
  // Number of answer bytes the transport delivers. A complete answer has 3: completion code, first
  // result, flag. A length of 2 is the closest miss, with everything there but the flag itself.
  size_t      Length;
  const char *Console;
};

class FlagReadFailures : public ResetOperationTest, public ::testing::WithParamInterface<ReadFailureCase> {};

// BmcFlag is 1 throughout, so a real request is waiting behind each bad answer. Treating the
// answer as "no request" would return EFI_SUCCESS and hide it.
TEST_P (FlagReadFailures, ArePrintedAndNothingIsDone)
{
  const ReadFailureCase &Case = GetParam ();
  InstallPlatform ();
  BmcFlag    = 1;
  ReadStatus = Case.Status;
  ReadLength = Case.Length;

  Outcome Result = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Texts{ Case.Console });
  EXPECT_EQ (Log, Texts{ "BMC read flag" });
  // The cache must stay invalid, or a later call in the same boot would use a value that was never
  // delivered instead of asking the BMC again.
  EXPECT_EQ (mResetFlagValid, 0) << "nothing is cached";
  EXPECT_EQ (BmcFlag, 1) << "the request stays pending";
}

// The short answers come with EFI_SUCCESS or a warning, and EFI_ERROR is false for both. Only the
// length check can catch them, and it turns them into EFI_DEVICE_ERROR.
INSTANTIATE_TEST_SUITE_P (
  Answers,
  FlagReadFailures,
  ::testing::Values (ReadFailureCase{ "TransportError", EFI_DEVICE_ERROR, 3,
                                      "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" },
                     ReadFailureCase{ "NoByte", EFI_SUCCESS, 0,
                                      "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" },
                     ReadFailureCase{ "CompletionCodeOnly", EFI_SUCCESS, 1,
                                      "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" },
                     ReadFailureCase{ "NoFlagByte", EFI_SUCCESS, 2,
                                      "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" },
                     ReadFailureCase{ "ShortUnderAWarning", EFI_WARN_BUFFER_TOO_SMALL, 2,
                                      "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" }),
  [] (const ::testing::TestParamInfo<ReadFailureCase> &Info) { return std::string (Info.param.Name); });

// The clear counts only when the BMC, asked again, reports no request. Otherwise the
// "Could not clear" text is shown with the clear's failure (or, after a clear that
// succeeded, the read-back's) and nothing is applied, so a BMC that acknowledges the
// clear and keeps the flag cannot make each boot apply the defaults and reset.
struct WithdrawalCase {
  const char *Name;
  EFI_STATUS  ClearStatus;
  // Makes the BMC acknowledge the clear but hold on to its flag. A failing ClearStatus keeps the
  // flag without this, unless ClearTakenOnError is set.
  bool        ClearKeepsFlag;
  EFI_STATUS  ReadBackStatus;
  UINT8       ReadBackFirstResult;
  // Length of the read-back's answer only; the first read is always complete, as the request would
  // otherwise never be seen.
  size_t      ReadLength;
  EFI_STATUS  Expected;
  const char *Words;
  // What the BMC holds after the call: 1 means the next boot finds the request again, 0 means it
  // is gone although nothing was applied.
  UINT8       FlagAfter;
};

class UnconfirmedWithdrawal : public ResetOperationTest, public ::testing::WithParamInterface<WithdrawalCase> {};

// The cases differ in how the confirmation goes wrong, but the driver must treat them alike: stop
// before the first default and print one line, blaming the clear even when it was the read-back
// that failed.
TEST_P (UnconfirmedWithdrawal, IsAClearFailureAndNothingIsApplied)
{
  const WithdrawalCase &Case = GetParam ();
  InstallPlatform ();
  BmcFlag             = 1;
  ClearStatus         = Case.ClearStatus;
  ClearKeepsFlag      = Case.ClearKeepsFlag;
  ReadBackStatus      = Case.ReadBackStatus;
  ReadBackFirstResult = Case.ReadBackFirstResult;

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  ReadLength                                     = 3;
  // Only the read-back is cut short.
  Transport.Handler = [this, &Case] (const FakeIpmiTransport::Frame &Frame) {
    // The handler runs for each frame and has to set the length before Bmc builds the answer.
    // Cleared is still false at the first read, so that one gets its 3 bytes.
    ReadLength = Cleared ? Case.ReadLength : 3;
    return Bmc (Frame);
  };
  Outcome Result = CallReset (Protocol);
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, Case.Expected);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (),
             Texts{ std::string ("ERROR: Could not clear Varn 'Reset to Defaults' flag: ") + Case.Words + ".\r\n" });
  EXPECT_EQ (Log, (Texts{ "BMC read flag", "BMC clear flag", "BMC read flag" })) << "no defaults, no POST message";
  EXPECT_TRUE (Platform.Boot.StallCalls.empty ());
  EXPECT_TRUE (Platform.Runtime.Resets.empty ());
  EXPECT_EQ (BmcFlag, Case.FlagAfter);
}

// The status comes from the clear if it failed, else from the read-back, else it is
// EFI_DEVICE_ERROR. ClearAndReadBackFail therefore gives EFI_TIMEOUT and not EFI_NOT_READY, while
// AcknowledgedButKept has no failing status at all and ends as a device error.
INSTANTIATE_TEST_SUITE_P (
  BmcAnswers,
  UnconfirmedWithdrawal,
  ::testing::Values (
    // Acknowledged, flag kept: the reboot loop this closes.
    WithdrawalCase{ "AcknowledgedButKept", EFI_SUCCESS, true, EFI_SUCCESS, 0, 3, EFI_DEVICE_ERROR, "Device Error", 1 },
    WithdrawalCase{ "FailedAndKept", EFI_TIMEOUT, false, EFI_SUCCESS, 0, 3, EFI_TIMEOUT, "Time out", 1 },
    // The BMC took the clear but cannot say so: the request is gone.
    WithdrawalCase{ "ReadBackFails", EFI_SUCCESS, false, EFI_NOT_READY, 0, 3, EFI_NOT_READY, "Not Ready", 0 },
    WithdrawalCase{ "ReadBackUndelivered", EFI_SUCCESS, false, EFI_SUCCESS, 1, 3, EFI_DEVICE_ERROR, "Device Error", 0 },
    WithdrawalCase{ "ReadBackShort", EFI_SUCCESS, false, EFI_SUCCESS, 0, 2, EFI_DEVICE_ERROR, "Device Error", 0 },
    WithdrawalCase{ "ClearAndReadBackFail", EFI_TIMEOUT, false, EFI_NOT_READY, 0, 3, EFI_TIMEOUT, "Time out", 1 }),
  [] (const ::testing::TestParamInfo<WithdrawalCase> &Info) { return std::string (Info.param.Name); });

// A clear that reached the transport is read back whatever its status: a transport
// may fail it after the BMC took it. Taken: the request is carried out; not taken:
// the clear's failure is shown and nothing is applied, the request kept.
struct ClearStatusCase {
  const char *Name;
  EFI_STATUS  Status;
  // Whether the BMC drops the flag although the transport reports Status. Words is used only when
  // this is false, since a clear that was taken prints no error.
  bool        Taken;
  const char *Words;
};

class ClearStatuses : public ResetOperationTest, public ::testing::WithParamInterface<ClearStatusCase> {};

// The command sequence is checked before the branch because it must not depend on the outcome: the
// driver cannot know whether the clear was taken until it has asked.
TEST_P (ClearStatuses, AreReadBackAndDecidedByTheBmc)
{
  const ClearStatusCase &Case = GetParam ();
  InstallPlatform ();
  BmcFlag           = 1;
  ClearStatus       = Case.Status;
  ClearTakenOnError = Case.Taken;

  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18, 0x17 })) << "read, clear, read back";
  EXPECT_EQ (Result.Reset, Case.Taken);
  if (Case.Taken) {
    EXPECT_EQ (Log, kFullResetSteps);
    EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
    EXPECT_EQ (Platform.Runtime.Resets.size (), 1u) << "one reset";
    EXPECT_EQ (BmcFlag, 0);
  } else {
    EXPECT_EQ (Result.Status, Case.Status);
    EXPECT_EQ (Log, (Texts{ "BMC read flag", "BMC clear flag", "BMC read flag" })) << "nothing applied";
    EXPECT_EQ (Platform.ConOut.AsciiCalls (),
               Texts{ std::string ("ERROR: Could not clear Varn 'Reset to Defaults' flag: ") + Case.Words + ".\r\n" });
    EXPECT_EQ (BmcFlag, 1) << "the request kept";
  }
}

// Each status appears once taken and once not, so the same status leads to opposite results and
// only the BMC's answer can explain the difference. EFI_OUT_OF_RESOURCES is here because a
// transport can return it too; the driver may not take that value to mean the command was never
// sent.
INSTANTIATE_TEST_SUITE_P (
  TransportStatuses,
  ClearStatuses,
  ::testing::Values (ClearStatusCase{ "TimeOutTaken", EFI_TIMEOUT, true, "Time out" },
                     ClearStatusCase{ "TimeOutNotTaken", EFI_TIMEOUT, false, "Time out" },
                     ClearStatusCase{ "DeviceErrorTaken", EFI_DEVICE_ERROR, true, "Device Error" },
                     ClearStatusCase{ "DeviceErrorNotTaken", EFI_DEVICE_ERROR, false, "Device Error" },
                     ClearStatusCase{ "OutOfResourcesTaken", EFI_OUT_OF_RESOURCES, true, "Out of Resources" },
                     ClearStatusCase{ "OutOfResourcesNotTaken", EFI_OUT_OF_RESOURCES, false, "Out of Resources" },
                     ClearStatusCase{ "InvalidParameterTaken", EFI_INVALID_PARAMETER, true, "Invalid Parameter" },
                     ClearStatusCase{ "InvalidParameterNotTaken", EFI_INVALID_PARAMETER, false, "Invalid Parameter" }),
  [] (const ::testing::TestParamInfo<ClearStatusCase> &Info) { return std::string (Info.param.Name); });

// A read-back that reports the other request value although the BMC cleared the
// flag: counted as a clear that did not hold, so nothing is applied and the request
// the BMC withdrew is lost, under the same text as a BMC that kept it.
class ReadBackOfTheOtherValue : public ResetOperationTest, public ::testing::WithParamInterface<UINT8> {};

TEST_P (ReadBackOfTheOtherValue, LosesTheRequestUnderTheClearText)
{
  InstallPlatform ();
  BmcFlag        = GetParam ();
  // Swaps the two requests: 3 - 1 is 2 and 3 - 2 is 1. A driver that only checked whether the
  // read-back equals the flag it first read would take this for a clear that held.
  ReadBackFlag   = 3 - GetParam ();
  Outcome Result = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (),
             Texts{ "ERROR: Could not clear Varn 'Reset to Defaults' flag: Device Error.\r\n" });
  EXPECT_EQ (Log, (Texts{ "BMC read flag", "BMC clear flag", "BMC read flag" })) << "nothing applied";
  EXPECT_EQ (BmcFlag, 0) << "withdrawn on the BMC: lost";
}

INSTANTIATE_TEST_SUITE_P (Flags, ReadBackOfTheOtherValue, ::testing::Values (1, 2));

// The counterpart of the OutOfResources cases above: the same status, but from the driver's own
// allocation before the transport is called. The BMC cannot have seen the clear, so there is
// nothing to read back and the request waits for the next boot.
TEST_F (ResetOperationTest, ClearThatNeverLeftTheHostIsNotReadBack)
{
  InstallPlatform ();
  BmcFlag                                        = 1;
  // Publishing comes before FailAllocation so that nothing it allocates is counted, and the third
  // allocation is really the clear's.
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  // The read's two buffers, then the clear's first.
  Platform.Boot.Pool.FailAllocation (3);

  Outcome Result = CallReset (Protocol);
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (),
             Texts{ "ERROR: Could not clear Varn 'Reset to Defaults' flag: Out of Resources.\r\n" });
  EXPECT_EQ (Log, Texts{ "BMC read flag" }) << "no clear, no read-back, nothing applied";
  EXPECT_EQ (BmcFlag, 1);
}

// Memory running out after the clear: the settings step's device path fails it (138,
// no reboot, the request already withdrawn); a POST message text that cannot be had
// is an assertion report and no message, the reboot as usual.
struct AllocationCase {
  const char *Name;
  // Which pool allocation fails, counted from the FailAllocation call. A new allocation anywhere
  // earlier in the driver's path shifts these numbers.
  UINTN       Nth;
  bool        Reset;
  // The id of the expected POST message, or null when none can be registered.
  const char *Message;
};

class AllocationFailuresAfterTheClear : public ResetOperationTest,
                                        public ::testing::WithParamInterface<AllocationCase> {};

// Three commands with two buffers each use up allocations 1 to 6. The seventh is the settings
// step's device path, whose loss stops the reboot, and the eighth is the message text, whose loss
// does not.
TEST_P (AllocationFailuresAfterTheClear, AreRecordedOrReported)
{
  const AllocationCase &Case = GetParam ();
  InstallPlatform ();
  BmcFlag                                        = 1;
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  Platform.Boot.Pool.FailAllocation (Case.Nth);

  Outcome Result = CallReset (Protocol);
  EXPECT_EQ (Result.Reset, Case.Reset);
  // A reset that happens never returns to the caller, so the status then stays at EFI_SUCCESS and
  // says nothing more.
  EXPECT_EQ (Result.Status, Case.Reset ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES);
  ASSERT_EQ (Post.Registered.size (), Case.Message != nullptr ? 1u : 0u);
  if (Case.Message != nullptr) {
    EXPECT_EQ (Narrow (Post.Registered[0].Id), Case.Message);
    EXPECT_TRUE (Debug ().Assertions.empty ());
  } else {
    // The description is the asserted expression with NULL already expanded, so this text changes
    // if the variable is renamed or NULL is defined differently.
    EXPECT_EQ (Debug ().Descriptions (), std::vector<std::string>{ "FinalMsg != ((void *) 0)" });
  }
  EXPECT_EQ (BmcFlag, 0) << "withdrawn before the failure";
}

// The read's, the clear's and the read-back's two buffers each come first.
INSTANTIATE_TEST_SUITE_P (Allocations,
                          AllocationFailuresAfterTheClear,
                          ::testing::Values (AllocationCase{ "SettingsDevicePath", 7, false, "0138" },
                                             AllocationCase{ "MessageText", 8, true, nullptr }),
                          [] (const ::testing::TestParamInfo<AllocationCase> &Info) {
                            return std::string (Info.param.Name);
                          });

// Repeats the taken clear for flag 2 and looks at where the failure is told: the debug output
// names the clear's status, while the console shows only the reboot notice.
TEST_F (ResetOperationTest, ClearWhoseAnswerFailedCountsWhenTheBmcReportsTheFlagGone)
{
  InstallPlatform ();
  BmcFlag           = 2;
  ClearStatus       = EFI_TIMEOUT;
  ClearTakenOnError = true;

  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18, 0x17 }));
  EXPECT_EQ (OemId.Calls.size (), 1u);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice) << "the request was carried out: no error on the console";
  EXPECT_EQ (
    Debug ().Texts (),
    std::vector<std::string>{ "Reset to Defaults flag clear failed: Time out; the BMC reports the flag cleared.\r\n" });
}

// Only the settings and POST services are installed, so there is no way to reach the BMC. Unlike a
// failed read, this prints nothing and only returns EFI_NOT_FOUND.
TEST_F (ResetOperationTest, MissingTransportEndsTheCallSilently)
{
  Settings.Install (Platform.Boot);
  Post.Install (Platform.Boot);
  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (Result.Status, EFI_NOT_FOUND);
  EXPECT_TRUE (Log.empty ());
  EXPECT_TRUE (Platform.ConOut.Calls.empty ());
}

// The first call reads 2, caches it and clears the BMC. The second call still acts on the cached 2
// although the BMC now holds 0, so it applies the OEM ID defaults again. If the read-back used the
// cache, it would see 2 and report the clear as failed.
TEST_F (ResetOperationTest, SecondCallUsesTheCachedFlagAndOnlyClearsAndReadsBack)
{
  InstallPlatform ();
  BmcFlag                                        = 2;
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  // The first reset comes back, so the second call is not the boot after it.
  Platform.Runtime.ResetThrows = false;
  EXPECT_EQ (CallReset (Protocol).Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (BmcFlag, 0) << "cleared on the BMC";

  // Drops the first call's frames, so the subcommands checked below are the second call's alone.
  Transport.Frames.clear ();
  EXPECT_EQ (CallReset (Protocol).Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x18, 0x17 })) << "the read-back asks the BMC, past the cache";
  EXPECT_EQ (OemId.Calls.size (), 2u);
  EXPECT_EQ (Platform.Runtime.Resets.size (), 2u);
}

// Only the third InstallPlatform argument differs from the full reset. The message is a record of
// the defaults, not a condition for the reboot, so the notice and the reset must still come.
TEST_F (ResetOperationTest, FailedPostMessageDoesNotStopTheReboot)
{
  InstallPlatform (true, true, false);
  BmcFlag = 1;
  EXPECT_TRUE (CallReset (Publish ()).Reset);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
}

// ResetSystem is not meant to return. When it does, the driver must not report success for a
// reboot that did not happen, nor try again: one reset is recorded and the caller gets
// EFI_DEVICE_ERROR.
TEST_F (ResetOperationTest, ResetThatReturnsIsReportedAsAFailure)
{
  InstallPlatform ();
  BmcFlag                      = 2;
  Platform.Runtime.ResetThrows = false;
  Outcome Result               = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (Platform.Runtime.Resets.size (), 1u);
}

}
