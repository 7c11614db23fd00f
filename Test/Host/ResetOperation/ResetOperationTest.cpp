// The reset operation end to end: what the BMC, the platform protocols, the console
// and the machine see for each flag and each failure.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "ResetPlatform.h"

namespace {

using Texts = std::vector<std::string>;

class ResetOperationTest : public ResetPlatformTest {};

// The steps of a full reset as the platform sees them, through the reboot.
const Texts kFullResetSteps = {
  "BMC read flag", "BMC clear flag",
  "LoadDefaults", "WriteSettingsVariable ApplyBootOrderDefaults", "ApplyOemIdDefaults",
  "GetMessageTable", "RegisterMessage 137",
  "ReadSettingsVariable BmcSupportLevel",
  "Stall 2000000 after 2 lines"
};

const Texts kRebootNotice = { "\r\n", "Rebooting ..." };

struct NoRequestCase {
  const char *Name;
  UINT8       FirstResult;
  UINT8       Flag;
};

class NoRequest : public ResetOperationTest, public ::testing::WithParamInterface<NoRequestCase> {};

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

INSTANTIATE_TEST_SUITE_P (Flags, NoRequest, ::testing::Values (NoRequestCase{ "Zero", 0, 0 }, NoRequestCase{ "Three", 0, 3 }, NoRequestCase{ "AllOnes", 0, 0xFF },
                                                               // A read whose first result is not 0 delivers no flag, whatever its second byte says.
                                                               NoRequestCase{ "UndeliveredFullReset", 1, 1 }, NoRequestCase{ "UndeliveredOemIdDefaults", 0x80, 2 }),
                          [] (const ::testing::TestParamInfo<NoRequestCase> &Info) { return std::string (Info.param.Name); });

// The BMC support level is asked before the reboot; what it answers today changes nothing.
class FullReset : public ResetOperationTest, public ::testing::WithParamInterface<const char16_t *> {};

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
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18 }));
  EXPECT_EQ (Transport.Frames[1].Request, (Bytes{ 0x18, 0x00, 0x00, 0x00 }));
  EXPECT_EQ (Settings.Value (u"ApplyBootOrderDefaults"), Bytes{ 1 });
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_EQ (Narrow (Post.Registered[0].Message), "0137: Defaults loaded");
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
  EXPECT_EQ (Platform.Boot.StallCalls, std::vector<UINTN>{ 2000000 });
  ASSERT_EQ (Platform.Runtime.Resets.size (), 1u);
  EXPECT_EQ (Platform.Runtime.Resets[0].Type, EfiResetCold);
  EXPECT_TRUE (Debug ().Assertions.empty ());
}

INSTANTIATE_TEST_SUITE_P (BmcSupportLevels, FullReset, ::testing::Values (nullptr, u"OpenBMC", u"OtherBMC"));

TEST_F (ResetOperationTest, OemIdDefaultsOnlySkipTheSettingsStep)
{
  InstallPlatform ();
  BmcFlag = 2;

  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (Log, (Texts{ "BMC read flag", "BMC clear flag", "ApplyOemIdDefaults", "GetMessageTable", "RegisterMessage 137",
                          "ReadSettingsVariable BmcSupportLevel", "Stall 2000000 after 2 lines" }));
  EXPECT_FALSE (Settings.Has (u"ApplyBootOrderDefaults"));
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
  EXPECT_EQ (Platform.Runtime.Resets.size (), 1u);
}

struct DefaultsFailureCase {
  const char *Name;
  UINT8       Flag;
  bool        WithDefaultsLoad;
  bool        WithOemId;
  std::string Message;
  Texts       Console;
};

class DefaultsFailures : public ResetOperationTest, public ::testing::WithParamInterface<DefaultsFailureCase> {};

TEST_P (DefaultsFailures, AreRecordedAndStopBeforeTheReboot)
{
  const DefaultsFailureCase &Case = GetParam ();
  InstallPlatform (Case.WithDefaultsLoad, Case.WithOemId);
  BmcFlag = Case.Flag;

  Outcome Result = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_NOT_FOUND);
  EXPECT_EQ (SubCommandsSent (), (Bytes{ 0x17, 0x18 })) << "the request is withdrawn first";
  EXPECT_EQ (BmcFlag, 0);
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_EQ (Narrow (Post.Registered[0].Id), Case.Message);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Case.Console);
  EXPECT_TRUE (Platform.Boot.StallCalls.empty ());
  EXPECT_TRUE (Platform.Runtime.Resets.empty ());
  EXPECT_TRUE (Settings.Reads.empty ()) << "the support level is asked only on the way to the reboot";
}

INSTANTIATE_TEST_SUITE_P (Protocols, DefaultsFailures, ::testing::Values (DefaultsFailureCase{ "DefaultsLoadMissing", 1, false, true, "0138", {} }, DefaultsFailureCase{ "BothMissing", 1, false, false, "0138", {} }, DefaultsFailureCase{ "OemIdMissing", 1, true, false, "0137", { "ERROR: Failed to apply OEM ID default values: Not Found.\r\n" } }, DefaultsFailureCase{ "OemIdMissingForOemIdFlag", 2, true, false, "0137", { "ERROR: Failed to apply OEM ID default values: Not Found.\r\n" } }),
                          [] (const ::testing::TestParamInfo<DefaultsFailureCase> &Info) { return std::string (Info.param.Name); });

TEST_F (ResetOperationTest, SettingsFailureStillAppliesOemIdDefaults)
{
  InstallPlatform (false, true);
  BmcFlag = 1;
  EXPECT_EQ (CallReset (Publish ()).Status, EFI_NOT_FOUND);
  EXPECT_EQ (OemId.Calls.size (), 1u);
  EXPECT_FALSE (Settings.Has (u"ApplyBootOrderDefaults"));
}

TEST_F (ResetOperationTest, FlagReadFailureIsPrinted)
{
  InstallPlatform ();
  BmcFlag    = 1;
  ReadStatus = EFI_DEVICE_ERROR;

  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (Result.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Texts{ "ERROR: Could not read Varn 'Reset to Defaults' flag: Device Error.\r\n" });
  EXPECT_EQ (Log, Texts{ "BMC read flag" });
}

TEST_F (ResetOperationTest, FlagClearFailureIsPrintedAndNothingIsApplied)
{
  InstallPlatform ();
  BmcFlag     = 1;
  ClearStatus = EFI_TIMEOUT;

  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (Result.Status, EFI_TIMEOUT);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Texts{ "ERROR: Could not clear Varn 'Reset to Defaults' flag: Time out.\r\n" });
  EXPECT_EQ (Log, (Texts{ "BMC read flag", "BMC clear flag" }));
  EXPECT_TRUE (Post.Registered.empty ());
}

TEST_F (ResetOperationTest, MissingTransportEndsTheCallSilently)
{
  Settings.Install (Platform.Boot);
  Post.Install (Platform.Boot);
  Outcome Result = CallReset (Publish ());
  EXPECT_EQ (Result.Status, EFI_NOT_FOUND);
  EXPECT_TRUE (Log.empty ());
  EXPECT_TRUE (Platform.ConOut.Calls.empty ());
}

TEST_F (ResetOperationTest, SecondCallUsesTheCachedFlagAndOnlyClears)
{
  InstallPlatform ();
  BmcFlag                                        = 2;
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  EXPECT_TRUE (CallReset (Protocol).Reset);
  EXPECT_EQ (BmcFlag, 0) << "cleared on the BMC";

  Transport.Frames.clear ();
  EXPECT_TRUE (CallReset (Protocol).Reset);
  EXPECT_EQ (SubCommandsSent (), Bytes{ 0x18 });
  EXPECT_EQ (OemId.Calls.size (), 2u);
  EXPECT_EQ (Platform.Runtime.Resets.size (), 2u);
}

TEST_F (ResetOperationTest, FailedPostMessageDoesNotStopTheReboot)
{
  InstallPlatform (true, true, false);
  BmcFlag = 1;
  EXPECT_TRUE (CallReset (Publish ()).Reset);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), kRebootNotice);
}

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
