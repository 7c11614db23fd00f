// The reboot guard: one reset per request, whatever the BMC reports on the boots
// after it, and never a request blocked after a boot that saw none.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "ResetPlatform.h"

// The module's file GUID, under which the guard keeps its record.
extern "C" GUID gEfiCallerIdGuid;

namespace {

using Texts = std::vector<std::string>;

const std::u16string kRecord = u"" RESET_TO_DEFAULTS_REBOOT_RECORD_NAME;

class RebootGuardTest : public ResetPlatformTest {
protected:
  // The next boot of the same machine: the image loads afresh (an empty flag cache),
  // the variable store and the BMC keep what they hold.
  void NextBoot ()
  {
    mResetFlagValue = 0;
    mResetFlagValid = 0;
    Cleared         = false;
    Log.clear ();
    Transport.Frames.clear ();
    Platform.ConOut.Calls.clear ();
  }

  bool Recorded () const { return Platform.Runtime.HasVariable (kRecord, gEfiCallerIdGuid); }

  // A BMC whose clear holds for the read-back only: the next boot finds the request.
  void BmcForgetsTheClear () { BmcFlag = 1; }
};

TEST_F (RebootGuardTest, RequestReportedAgainAfterItsResetGetsNoSecondOne)
{
  InstallPlatform ();
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  BmcFlag                                        = 1;
  ASSERT_TRUE (CallReset (Protocol).Reset);
  EXPECT_EQ (Platform.Runtime.GetVariable (kRecord, gEfiCallerIdGuid), Bytes{ 1 }) << "the flag the reset was made for";

  // Boots after it, until the BMC reports no request: no clear, no defaults, no POST
  // message, no reset; the request stays pending on the BMC.
  for (int Boot = 2; Boot <= 4; ++Boot) {
    NextBoot ();
    BmcForgetsTheClear ();
    Outcome Result = CallReset (Protocol);
    EXPECT_FALSE (Result.Reset) << "boot " << Boot;
    EXPECT_EQ (Result.Status, EFI_ALREADY_STARTED);
    EXPECT_EQ (Log, Texts{ "BMC read flag" });
    EXPECT_EQ (Platform.ConOut.AsciiCalls (),
               Texts{ "ERROR: Could not clear Varn 'Reset to Defaults' flag: Already started.\r\n" });
    EXPECT_EQ (BmcFlag, 1);
    EXPECT_TRUE (Recorded ());
  }
  EXPECT_EQ (Platform.Runtime.Resets.size (), 1u) << "one reset over four boots";
  EXPECT_EQ (Post.Registered.size (), 1u) << "137 once, for the boot that applied the defaults";
  EXPECT_EQ (OemId.Calls.size (), 1u);
  EXPECT_EQ (Debug ().Texts ().back (),
             "Reset to Defaults flag 1 reported again after the reset made for it; no second reset.\r\n");
}

// Only a flag the BMC delivered lifts the guard: a failed read or an undelivered flag
// tells nothing, a delivered "no request" does; the next request is carried out.
struct QuietBootCase {
  const char *Name;
  EFI_STATUS  ReadStatus;
  UINT8       FirstResult;
  UINT8       Flag;
  bool        Lifted;
};

class QuietBoots : public RebootGuardTest, public ::testing::WithParamInterface<QuietBootCase> {};

TEST_P (QuietBoots, LiftTheGuardOnlyWhenTheBmcReportsNoRequest)
{
  const QuietBootCase &Case = GetParam ();
  InstallPlatform ();
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  BmcFlag                                        = 2;
  ASSERT_TRUE (CallReset (Protocol).Reset);

  NextBoot ();
  BmcFlag         = Case.Flag;
  ReadStatus      = Case.ReadStatus;
  ReadFirstResult = Case.FirstResult;
  EXPECT_FALSE (CallReset (Protocol).Reset);
  EXPECT_EQ (Recorded (), !Case.Lifted);

  NextBoot ();
  ReadStatus      = EFI_SUCCESS;
  ReadFirstResult = 0;
  BmcFlag         = 1;
  Outcome Result  = CallReset (Protocol);
  EXPECT_EQ (Result.Reset, Case.Lifted) << "a new request after a quiet boot is carried out";
  EXPECT_EQ (Platform.Runtime.Resets.size (), Case.Lifted ? 2u : 1u);
  EXPECT_TRUE (Recorded ());
}

INSTANTIATE_TEST_SUITE_P (Reads,
                          QuietBoots,
                          ::testing::Values (QuietBootCase{ "NoRequest", EFI_SUCCESS, 0, 0, true },
                                             QuietBootCase{ "AnotherValue", EFI_SUCCESS, 0, 3, true },
                                             QuietBootCase{ "Undelivered", EFI_SUCCESS, 1, 0, false },
                                             QuietBootCase{ "ReadFails", EFI_TIMEOUT, 0, 0, false }),
                          [] (const ::testing::TestParamInfo<QuietBootCase> &Info) {
                            return std::string (Info.param.Name);
                          });

TEST_F (RebootGuardTest, BootsThatMakeNoResetWriteNoRecord)
{
  InstallPlatform (false, true);
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  EXPECT_EQ (CallReset (Protocol).Status, EFI_SUCCESS);
  EXPECT_FALSE (Recorded ()) << "a quiet boot writes nothing";

  // A request that fails before the reset (no defaults-load service: 138).
  NextBoot ();
  BmcFlag = 1;
  EXPECT_EQ (CallReset (Protocol).Status, EFI_NOT_FOUND);
  EXPECT_FALSE (Recorded ());
}

TEST_F (RebootGuardTest, ResetThatComesBackLeavesNoRecord)
{
  InstallPlatform ();
  BmcFlag                      = 2;
  Platform.Runtime.ResetThrows = false;
  EXPECT_EQ (CallReset (Publish ()).Status, EFI_DEVICE_ERROR);
  EXPECT_FALSE (Recorded ());
}

TEST_F (RebootGuardTest, RecordThatCannotBeWrittenDoesNotStopTheReset)
{
  InstallPlatform ();
  BmcFlag                            = 1;
  Platform.Runtime.SetVariableStatus = EFI_OUT_OF_RESOURCES;
  EXPECT_TRUE (CallReset (Publish ()).Reset);
  EXPECT_FALSE (Recorded ());
  EXPECT_EQ (Debug ().Texts ().back (), "Reset to Defaults reboot record not written: Out of Resources.\r\n");
}

TEST_F (RebootGuardTest, RecordOfAnotherSizeStillGuards)
{
  InstallPlatform ();
  Platform.Runtime.SetVariable (kRecord, gEfiCallerIdGuid, { 1, 2, 3 },
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS);
  BmcFlag = 1;
  EXPECT_EQ (CallReset (Publish ()).Status, EFI_ALREADY_STARTED);
  EXPECT_TRUE (Platform.Runtime.Resets.empty ());
}

}
