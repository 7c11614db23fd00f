// The BMC-reset step before the reboot on a platform built with the firmware-reset
// option: table clear (only once a full-reset flag was seen), firmware-update reset,
// ten seconds for the BMC to come back, then the usual notice and cold reset.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "ResetPlatform.h"

extern "C" {
#include <HostPcd.h>
}


namespace {

class BmcResetBranch : public ResetPlatformTest {
protected:
  void SetUp () override
  {
    ResetPlatformTest::SetUp ();
    _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled = TRUE;
    InstallPlatform ();
    BmcFlag = 1;
  }

  // Commands other than the flag command, as "netfn/cmd: request".
  std::vector<std::string> MaintenanceFrames () const
  {
    std::vector<std::string> Sent;
    for (const auto &Frame : Transport.Frames) {
      if (Frame.Command == 0xA9) {
        continue;
      }
      std::string Text = std::to_string (Frame.NetFn) + "/" + std::to_string (Frame.Command) + ":";
      for (UINT8 Byte : Frame.Request) {
        Text += " " + std::to_string (Byte);
      }
      Sent.push_back (Text);
    }
    return Sent;
  }
};

TEST_F (BmcResetBranch, ClearsTablesResetsTheBmcAndWaitsBeforeTheNotice)
{
  mFullResetFlagSeen = 1;
  Outcome Result     = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (MaintenanceFrames (), (std::vector<std::string>{ "48/82: 82 83 84 0", "48/160: 4 0" }));
  EXPECT_EQ (Platform.Boot.StallCalls, (std::vector<UINTN>{ 10000000, 2000000 }));
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), (std::vector<std::string>{ "\r\n", "Rebooting ..." }));
}

TEST_F (BmcResetBranch, WithoutAFullResetFlagSeenOnlyTheFirmwareResetIsSent)
{
  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (MaintenanceFrames (), (std::vector<std::string>{ "48/160: 4 0" }));
}

TEST_F (BmcResetBranch, FailingMaintenanceCommandsDoNotStopTheReboot)
{
  mFullResetFlagSeen = 1;
  // The flag command answers as before; the BMC rejects the two maintenance commands.
  Transport.Handler = [this] (const FakeIpmiTransport::Frame &Frame) {
    if (Frame.Command != 0xA9) {
      return FakeIpmiTransport::Reply{ EFI_DEVICE_ERROR, { 0xC1 } };
    }
    return Bmc (Frame);
  };
  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (MaintenanceFrames ().size (), 2u);
  EXPECT_EQ (Platform.Boot.StallCalls, (std::vector<UINTN>{ 10000000, 2000000 }));
}

TEST_F (BmcResetBranch, OpenBmcTakesTheUsualPath)
{
  mFullResetFlagSeen = 1;
  Settings.StoreString (u"BmcSupportLevel", u"OpenBMC");
  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_TRUE (MaintenanceFrames ().empty ());
  EXPECT_EQ (Platform.Boot.StallCalls, std::vector<UINTN>{ 2000000 });
}

}
