// A return to defaults asked for by the BMC's CMOS-init flag (the platform's
// CMOS-init check on): the first flag read takes the flag from the VEEPROM, so the
// request lives on in that boot only.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "MaintenanceCommands/BmcModel.h"
#include "ResetPlatform.h"

extern "C" {
#include <HostPcd.h>
}

namespace {

using Texts = std::vector<std::string>;

class CmosInitRequest : public ResetPlatformTest {
protected:
  void SetUp () override
  {
    ResetPlatformTest::SetUp ();
    _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = TRUE;
    InstallPlatform ();
    // The flag command as the reset platform's BMC answers it (no flag of its own),
    // the FRU commands as the VEEPROM model does; FailFrames fail (1 = the first).
    Transport.Handler = [this] (const FakeIpmiTransport::Frame &Frame) {
      if (std::find (FailFrames.begin (), FailFrames.end (), Transport.Frames.size ()) != FailFrames.end ()) {
        return FakeIpmiTransport::Reply{ EFI_DEVICE_ERROR, { 0xD5 } };
      }
      return Frame.Command == 0xA9 ? Bmc (Frame) : Veeprom.Answer (Frame);
    };
  }

  std::vector<std::string> Sent () const { return BmcModel::Describe (Transport.Frames); }

  BmcModel           Veeprom;
  std::vector<UINTN> FailFrames;
};

// The first read: flag, region, flag byte, its clear.
const Texts kFirstRead = { "flag 17", "read FF8 08", "read FF7 01", "write FF7 00" };

TEST_F (CmosInitRequest, IsCarriedOutAndTheReadBackAsksTheFlagCommandOnly)
{
  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  Texts Expected = kFirstRead;
  Expected.insert (Expected.end (), { "flag 18", "flag 17" });
  EXPECT_EQ (Sent (), Expected) << "no VEEPROM read after the clear";
  EXPECT_EQ (Settings.Value (u"ApplyBootOrderDefaults"), Bytes{ 1 }) << "a full return to defaults";
}

// The read-back's VEEPROM reads used to fail the read-back and lose the request.
TEST_F (CmosInitRequest, VeepromTroubleAfterTheClearCannotLoseIt)
{
  FailFrames     = { 7, 8 };
  Outcome Result = CallReset (Publish ());
  EXPECT_TRUE (Result.Reset);
  EXPECT_EQ (Sent ().size (), 6u);
}

// The clear refused and the read-back failing: the CMOS-init flag is already taken,
// so nothing on the BMC asks again. Documented as lost; the order of the commands
// (the flag taken by the read, before the clear) is the platform's.
TEST_F (CmosInitRequest, IsLostWhenTheClearAndTheReadBackFail)
{
  FailFrames     = { 5, 6 };
  Outcome Result = CallReset (Publish ());
  EXPECT_FALSE (Result.Reset);
  EXPECT_EQ (Result.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (),
             Texts{ "ERROR: Could not clear Varn 'Reset to Defaults' flag: Device Error.\r\n" });
  EXPECT_EQ (Veeprom.Veeprom[BmcModel::kFlagOffset], 0x00) << "the CMOS-init flag taken";
  EXPECT_EQ (BmcFlag, 0) << "and no flag of the command's own";
  EXPECT_TRUE (OemId.Calls.empty ());
}

}
