// The CMOS-init check of the flag command, off as built by default and switched on,
// against a modelled BMC whose VEEPROM holds the marker and a set CMOS-init flag.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "MaintenanceCommands/BmcModel.h"

extern "C" {
#include "BmcCommandLibInternal.h"
#include <HostPcd.h>
}

// The image's build setting; the tests switch it.

namespace {

class FlagCommandCmosInitTest : public HostTest {
protected:
  void SetUp () override
  {
    Bmc.Attach (Transport);
    Transport.Install (Platform.Boot);
  }


  static void EnableCheck () { _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = TRUE; }

  EFI_STATUS Send (UINT8 SubCommand)
  {
    return SendResetToDefaultsCommand (Transport.Protocol (), SubCommand, 0, &First, &Second);
  }

  std::vector<std::string> Sent () const { return BmcModel::Describe (Transport.Frames); }

  SavedState        Globals{ mIpmiTransport, mFullResetFlagSeen, mSerialTextOut };
  FakeIpmiTransport Transport;
  BmcModel          Bmc;
  UINT8             First  = 0xEE;
  UINT8             Second = 0xEE;
};

TEST_F (FlagCommandCmosInitTest, IsOffAsBuiltByDefault)
{
  EXPECT_EQ (IsCmosInitFlagCheckEnabled (), FALSE);
  Bmc.FlagReply = { 0x00, 0x00, 0x01 };
  EXPECT_EQ (Send (0x17), EFI_SUCCESS);
  EXPECT_EQ (Sent (), std::vector<std::string> ({ "flag 17" }));
  EXPECT_EQ (Second, 1);
  EXPECT_EQ (mFullResetFlagSeen, 0);
  EXPECT_EQ (Bmc.Veeprom[BmcModel::kFlagOffset], 0xCC);
}

TEST_F (FlagCommandCmosInitTest, SetCmosInitFlagTurnsAReadFlagIntoAFullReset)
{
  const struct {
    const char              *What;
    UINT8                    Flag;      // read from the BMC
    bool                     Marked;    // the VEEPROM holds the region marker
    UINT8                    FlagByte;  // CMOS-init flag in the VEEPROM
    UINT8                    Second;
    UINT8                    FullResetSeen;
    std::vector<std::string> Sent;
  } Cases[] = {
    { "no request, flag set", 0, true, 0xCC, 1, 0, { "flag 17", "read FF8 08", "read FF7 01", "write FF7 00" } },
    { "partial request, flag set", 2, true, 0xCC, 1, 0, { "flag 17", "read FF8 08", "read FF7 01", "write FF7 00" } },
    { "full request, flag clear", 1, true, 0x00, 1, 1, { "flag 17", "read FF8 08", "read FF7 01" } },
    { "no request, no marker", 0, false, 0xCC, 0, 0, { "flag 17", "read FF8 08" } },
  };
  EnableCheck ();
  for (const auto &Row : Cases) {
    Transport.Frames.clear ();
    mFullResetFlagSeen = 0;
    Bmc.SetRegion (Row.Marked ? Bytes ({ 'C', 'O', 'M', 'M', 'O', 'N', 0, 0 }) : Bytes (8, 0));
    Bmc.Veeprom[BmcModel::kFlagOffset] = Row.FlagByte;
    Bmc.FlagReply                      = { 0x00, 0x00, Row.Flag };
    EXPECT_EQ (Send (0x17), EFI_SUCCESS) << Row.What;
    EXPECT_EQ (First, 0) << Row.What;
    EXPECT_EQ (Second, Row.Second) << Row.What;
    EXPECT_EQ (mFullResetFlagSeen, Row.FullResetSeen) << Row.What;
    EXPECT_EQ (Sent (), Row.Sent) << Row.What;
    EXPECT_EQ (Bmc.Veeprom[BmcModel::kFlagOffset], Row.Sent.size () == 4 ? 0x00 : Row.FlagByte) << Row.What;
  }
}

// Only a delivered flag is checked: not after a failed call (no byte came back, and
// the failure stands), not after a read whose first result says no flag was
// delivered, and not after the sub-commands whose results the callers do not keep.
TEST_F (FlagCommandCmosInitTest, LeavesTheBmcFlagAloneWithoutADeliveredFlag)
{
  const struct {
    const char *What;
    UINT8       SubCommand;
    EFI_STATUS  Status;
    Bytes       Reply;  // every second result that comes back is 1
  } Cases[] = {
    { "failed read", 0x17, EFI_DEVICE_ERROR, { 0xFF } },
    { "undelivered read", 0x17, EFI_SUCCESS, { 0x00, 0x01, 0x01 } },
    { "clear", 0x18, EFI_SUCCESS, { 0x00, 0x00, 0x01 } },
    { "set", 0x19, EFI_SUCCESS, { 0x00, 0x00, 0x01 } },
  };
  EnableCheck ();
  for (const auto &Row : Cases) {
    Transport.Frames.clear ();
    Transport.Replies.push_back ({ Row.Status, Row.Reply });
    Second = 1;  // what a failed read leaves for the check to act on
    EXPECT_EQ (Send (Row.SubCommand), Row.Status) << Row.What;
    EXPECT_EQ (Transport.Frames.size (), 1u) << Row.What << ": no FRU command follows";
    EXPECT_EQ (Second, 1) << Row.What;
    EXPECT_EQ (mFullResetFlagSeen, 0) << Row.What;
  }
  EXPECT_EQ (Bmc.Veeprom[BmcModel::kFlagOffset], 0xCC);
}

TEST_F (FlagCommandCmosInitTest, StatusOfTheCheckReplacesThatOfTheRead)
{
  EnableCheck ();
  Bmc.FlagReply = { 0x00, 0x00, 0x02 };
  Bmc.FailFrame = 2;  // the region read
  EXPECT_EQ (Send (0x17), EFI_DEVICE_ERROR);
  EXPECT_EQ (Second, 2) << "the flag as read";

  // A warning of the read gives way to the success of the check.
  Transport.Frames.clear ();
  Bmc.FailFrame = 0;
  Transport.Replies.push_back ({ EFI_WARN_STALE_DATA, { 0x00, 0x00, 0x00 } });
  EXPECT_EQ (Send (0x17), EFI_SUCCESS);
  EXPECT_EQ (Second, 1);
}

}
