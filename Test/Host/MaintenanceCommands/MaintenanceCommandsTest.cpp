// The BMC maintenance commands against a modelled BMC: their frames, the VEEPROM
// region and CMOS-init flag, failures, and the notices on the serial console.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "MaintenanceCommands/BmcModel.h"
#include "SerialConsole/ConsolePaths.h"

extern "C" {
#include "BmcCommandLibInternal.h"
#include <Library/ConsoleTextLib.h>
#include <Library/DebugLib.h>
}

namespace {

// Runs the BMC maintenance command functions against a modelled BMC and compares what they send,
// return and print. The fixture attaches the model to a fake IPMI transport, publishes that
// transport and names a serial terminal in ConOut; a test then calls a command and reads the
// recorded frames, debug messages, console calls and pool history. Two parameterised suites drive
// the commands through one function-pointer signature, one for the frame of a successful call and
// one for failures at a chosen frame or allocation. The remaining tests change the VEEPROM bytes
// or the reply handler to follow one command through its branches. mFullResetFlagSeen is shared
// state: the table clear is refused until it is set.
class MaintenanceCommandTest : public HostTest {
protected:
  void SetUp () override
  {
    Bmc.Attach (Transport);
    // The handle is kept because uninstalling the protocol later, to test a missing transport,
    // needs it.
    TransportHandle = Transport.Install (Platform.Boot);
    // A serial terminal and the graphics console, as a server's "ConOut" has them.
    Consoles.Add (ConsolePath::Graphics ());
    // Serial is a member and so exists before SetUp runs; the variable therefore names a terminal
    // that is already there.
    SetConOut (Platform.Runtime, ConsolePath::ConOut ({ ConsolePath::Graphics (), ConsolePath::Terminal (0) }));
  }

  // Turns frames into short texts: a request of FE F7 0F 01 reads as "read FF7 01", the offset
  // being sent low byte first and followed by the count.
  std::vector<std::string> Sent () const { return BmcModel::Describe (Transport.Frames); }

  // Declared first among these members, so it is constructed before and destroyed after the
  // transport, the model and the consoles.
  SavedState        Globals{ mIpmiTransport, mFullResetFlagSeen, mSerialTextOut };
  FakeIpmiTransport Transport;
  EFI_HANDLE        TransportHandle = nullptr;
  BmcModel          Bmc;
  ConsoleDevices    Consoles{ Platform.Boot };
  // Must stay below Consoles: members are initialised in declaration order, and this reference
  // comes from a call on Consoles.
  SimConsole       &Serial = Consoles.Add (ConsolePath::Terminal (0));
};

// Each command through one call; Out is the region or flag byte of those that have one.
struct CommandCase {
  const char *Name;
  // One signature for all commands lets a table row hold any of them; commands without a result
  // byte go through adapters that ignore the pointer.
  EFI_STATUS (*Call)
  (UINT8 *Out);
  UINT8 NetFn;
  UINT8 Command;
  Bytes Request;
  // Counts the completion code too: 10 for the region read is the code, the count and eight data
  // bytes, and 2 for the flag clear is the code and the count written.
  UINT8 ResponseSize;
};

// Readable test names in ctest.
void PrintTo (const CommandCase &Case, std::ostream *Out)
{
  *Out << Case.Name;
}

// Leaves the caller's byte untouched, which is why the rows of this command expect the initial 0
// after a failure.
EFI_STATUS ClearTables (UINT8 *)
{
  return SendBmcClearTablesCommand ();
}
EFI_STATUS FirmwareUpdateReset (UINT8 *)
{
  return SendBmcFirmwareUpdateReset ();
}
EFI_STATUS VerifyRegion (UINT8 *Out)
{
  return VerifyVeepromCommonRegion (Out);
}
EFI_STATUS ClearCmosInitFlag (UINT8 *)
{
  return ClearBmcCmosInitFlag ();
}
EFI_STATUS GetCmosInitFlag (UINT8 *Out)
{
  return GetBmcCmosInitFlag (Out);
}

// Adds the row parameter to the common fixture, so each row starts with a newly built BMC,
// transport and console.
class MaintenanceCommandFrames : public MaintenanceCommandTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P (MaintenanceCommandFrames, SendsTheCommandsFrame)
{
  const CommandCase &Case = GetParam ();
  // Without this the ClearTables row would end in EFI_UNSUPPORTED before any frame; it is set for
  // all rows to keep the body uniform.
  mFullResetFlagSeen      = 1;
  UINT8 Out               = 0;
  ASSERT_EQ (Case.Call (&Out), EFI_SUCCESS);
  // An assertion rather than an expectation, because the next line indexes the first frame.
  ASSERT_EQ (Transport.Frames.size (), 1u);
  const auto &Frame = Transport.Frames[0];
  EXPECT_EQ (Frame.NetFn, Case.NetFn);
  EXPECT_EQ (Frame.Lun, 0);
  EXPECT_EQ (Frame.Command, Case.Command);
  EXPECT_EQ (Frame.Request, Case.Request);
  EXPECT_EQ (Frame.OfferedResponseSize, Case.ResponseSize);
  // Compares as many zero bytes as the row's response size, so stale pool contents cannot pass for
  // an answer when the BMC returns fewer bytes than offered.
  EXPECT_EQ (Frame.ResponseBufferOnEntry, Bytes (Case.ResponseSize, 0)) << "response buffer must be zero-filled";
  EXPECT_TRUE (Debug ().Messages.empty ());
}

// GetBmcCmosInitFlag has no row here because it sends up to three frames and the test demands
// exactly one. The table clear carries "RST" with its terminating NUL, four bytes in all.
INSTANTIATE_TEST_SUITE_P (
  Commands,
  MaintenanceCommandFrames,
  ::testing::Values (CommandCase{ "ClearTables", ClearTables, 0x30, 0x52, { 'R', 'S', 'T', 0x00 }, 1 },
                     CommandCase{ "FirmwareUpdateReset", FirmwareUpdateReset, 0x30, 0xA0, { 0x04, 0x00 }, 1 },
                     CommandCase{ "VerifyRegion", VerifyRegion, 0x0A, 0x11, { 0xFE, 0xF8, 0x0F, 0x08 }, 10 },
                     CommandCase{ "ClearCmosInitFlag", ClearCmosInitFlag, 0x0A, 0x12, { 0xFE, 0xF7, 0x0F, 0x00 }, 2 }),
  [] (const auto &Info) { return std::string (Info.param.Name); });

// One failure of each command frame, GetBmcCmosInitFlag at each of its three frames.
struct FailureCase {
  const char *Name;
  EFI_STATUS (*Call)
  (UINT8 *Out);
  UINTN       Frame;        // the frame of the row, 1 = the first
  UINTN       Allocations;  // pool buffers taken up to and including that frame's
  const char *Message;      // debug message when that frame's transport call fails
  // The caller's byte starts at 0, so a 1 here shows that the command wrote its result before the
  // failing frame.
  UINT8       OutAfterFailure;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FailureCase.
void PrintTo (const FailureCase &Case, std::ostream *Out)
{
  *Out << Case.Name;
}

// Lets every row, including the table clear, get as far as its transport call or allocation.
class MaintenanceCommandFailures : public MaintenanceCommandTest, public ::testing::WithParamInterface<FailureCase> {
protected:
  void SetUp () override
  {
    // The override hides the base version; without this call neither the transport nor ConOut
    // would be set up.
    MaintenanceCommandTest::SetUp ();
    mFullResetFlagSeen = 1;
  }
};

TEST_P (MaintenanceCommandFailures, TransportErrorIsReturnedWithTheCompletionCodeInTheDebugOutput)
{
  const FailureCase &Case = GetParam ();
  // Frames before this one succeed. For GetFlagAtFlagRead the region read goes through, the second
  // frame fails and the flag clear is not sent.
  Bmc.FailFrame           = Case.Frame;
  UINT8 Out               = 0;
  EXPECT_EQ (Case.Call (&Out), EFI_DEVICE_ERROR);
  EXPECT_EQ (Transport.Frames.size (), Case.Frame) << "nothing is sent after the failure";
  // The list must match exactly, so a failing inner step is reported once: GetBmcCmosInitFlag adds
  // no message of its own to that of the region check.
  EXPECT_EQ (Debug ().Texts (), std::vector<std::string> ({ Case.Message }));
  EXPECT_EQ (Debug ().Messages[0].Level, (UINTN)DEBUG_ERROR);
  EXPECT_EQ (Out, Case.OutAfterFailure);
}

TEST_P (MaintenanceCommandFailures, MissingTransportIsAProtocolErrorAndSendsNothing)
{
  const FailureCase &Case = GetParam ();
  // Removes the protocol after SetUp published it, so the lookup inside the command finds nothing.
  ASSERT_EQ (Platform.Boot.Uninstall (TransportHandle, gQuorIpmiTransportProtocolGuid, Transport.Protocol ()),
             EFI_SUCCESS);
  UINT8 Out = 0;
  EXPECT_EQ (Case.Call (&Out), EFI_PROTOCOL_ERROR);
  EXPECT_TRUE (Transport.Frames.empty ());
  // Matters for the firmware-update reset: it must find the transport before it announces
  // anything.
  EXPECT_TRUE (Serial.Calls.empty ()) << "nothing on the serial console";
  EXPECT_EQ (Debug ().Texts (),
             std::vector<std::string> ({ "Error !!! Unable to locate QuorIpmiTransportProtocolGuid.\r\n" }));
  // The result byte stays at its initial value here even for the row that expects 1 after a failed
  // flag clear, since no flag was read.
  EXPECT_EQ (Out, 0);
}

TEST_P (MaintenanceCommandFailures, ExhaustedPoolKeepsTheFrameFromBeingSent)
{
  const FailureCase &Case = GetParam ();
  // Refuses each buffer in turn. GetFlagAtFlagClear takes seven: three for the region read, two
  // for the flag read and two for the clear, so refusing the fourth leaves one frame sent and
  // refusing the sixth leaves two.
  for (UINTN Nth = 1; Nth <= Case.Allocations; Nth++) {
    Transport.Frames.clear ();
    Platform.Boot.Pool.FailAllocation (Nth);
    UINT8 Out = 0;
    EXPECT_EQ (Case.Call (&Out), EFI_OUT_OF_RESOURCES) << "allocation " << Nth;
    // Less-than suits every buffer up to the row's frame, because a refusal at an earlier frame
    // stops the command sooner.
    EXPECT_LT (Transport.Frames.size (), Case.Frame) << "allocation " << Nth;
    // A refused later buffer must not leak the earlier ones: when the second is refused, the first
    // has to be returned.
    EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 0u) << "allocation " << Nth;
  }
  // The firmware-update reset takes its buffers before it prints, so an exhausted pool leaves no
  // announcement of a reset that was not sent.
  EXPECT_TRUE (Serial.Calls.empty ());
}

// The allocation counts of the three GetFlag rows are cumulative, 3, then 3 + 2 = 5, then 5 + 2 =
// 7. The last row expects 1 because the flag is reported before the clear is attempted.
INSTANTIATE_TEST_SUITE_P (
  Commands,
  MaintenanceCommandFailures,
  ::testing::Values (FailureCase{ "ClearTables", ClearTables, 1, 2,
                                  "BMC clear tables command failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "FirmwareUpdateReset", FirmwareUpdateReset, 1, 2,
                                  "BMC Firmware update reset failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "VerifyRegion", VerifyRegion, 1, 3,
                                  "BMC verify VEEPROM common region failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "ClearCmosInitFlag", ClearCmosInitFlag, 1, 2,
                                  "BMC Clear CMOS init flag failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "GetFlagAtRegionRead", GetCmosInitFlag, 1, 3,
                                  "BMC verify VEEPROM common region failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "GetFlagAtFlagRead", GetCmosInitFlag, 2, 5,
                                  "BMC Get CMOS init flag failed with Completion Code: 0xD5.\r\n", 0 },
                     FailureCase{ "GetFlagAtFlagClear", GetCmosInitFlag, 3, 7,
                                  "BMC Clear CMOS init flag failed with Completion Code: 0xD5.\r\n", 1 }),
  [] (const auto &Info) { return std::string (Info.param.Name); });

// The flag is left unset here. The refusal has to come before the protocol lookup, any allocation
// and any debug output, and each expectation rules out one of these.
TEST_F (MaintenanceCommandTest, ClearTablesNeedsAFullResetSeen)
{
  EXPECT_EQ (SendBmcClearTablesCommand (), EFI_UNSUPPORTED);
  EXPECT_TRUE (Platform.Boot.LocateProtocolCalls.empty ());
  EXPECT_TRUE (Transport.Frames.empty ());
  EXPECT_TRUE (Debug ().Messages.empty ());
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());
}

TEST_F (MaintenanceCommandTest, FirmwareUpdateResetAnnouncesItselfOnTheSerialConsole)
{
  const std::string kIssuing            = "\r\nIssuing BMC FW Update Reset \r\n\n";
  UINTN             AnnouncedBeforeSend = 0;
  // Samples the number of serial calls at the moment the frame arrives; a value of 1 proves that
  // the notice was written before the reset was sent.
  Transport.Handler                     = [&] (const FakeIpmiTransport::Frame &) {
    AnnouncedBeforeSend = Serial.Calls.size ();
    return FakeIpmiTransport::Reply{ EFI_SUCCESS, { 0x00 } };
  };
  EXPECT_EQ (SendBmcFirmwareUpdateReset (), EFI_SUCCESS);
  EXPECT_EQ (AnnouncedBeforeSend, 1u);
  EXPECT_EQ (Serial.AsciiCalls (), std::vector<std::string> ({ kIssuing }));

  // Drops the first run's notice so that the second comparison sees only the failing run.
  Serial.Calls.clear ();
  Transport.Handler = [] (const FakeIpmiTransport::Frame &) {
    // A completion code other than the model's 0xD5 shows that the debug text takes its number
    // from the reply, and EFI_TIMEOUT shows that the status is passed on unchanged.
    return FakeIpmiTransport::Reply{ EFI_TIMEOUT, { 0xC3 } };
  };
  EXPECT_EQ (SendBmcFirmwareUpdateReset (), EFI_TIMEOUT);
  EXPECT_EQ (Serial.AsciiCalls (), std::vector<std::string> ({ kIssuing, "\r\nBMC FW Update Reset Failed \r\n\n" }));
  EXPECT_EQ (Debug ().Texts (),
             std::vector<std::string> ({ "BMC Firmware update reset failed with Completion Code: 0xC3.\r\n" }));
  EXPECT_TRUE (Platform.ConOut.Calls.empty ()) << "only the serial console is written";
}

TEST_F (MaintenanceCommandTest, ResetStillGoesOutWithoutASerialConsole)
{
  // Overwrites the value from SetUp. The terminal device still exists but ConOut no longer names
  // it, so the command has no serial console to write to and must send the reset all the same.
  Platform.Runtime.SetVariable (u"ConOut", gEfiGlobalVariableGuid, ConsolePath::ConOut ({ ConsolePath::Graphics () }));
  EXPECT_EQ (SendBmcFirmwareUpdateReset (), EFI_SUCCESS);
  EXPECT_EQ (Sent (), std::vector<std::string> ({ "OEM A0" }));
}

// The marker is read from the FRU data, after the completion code and the count.
TEST_F (MaintenanceCommandTest, RegionHoldsTheMarkerOnlyWhenCommonAndANulWereRead)
{
  // The first seven bytes decide, so 0xA7 in the eighth is accepted. The last row returns just
  // those seven, marker complete, and still counts as unmarked because fewer than the requested
  // eight arrived.
  const struct {
    const char *What;
    Bytes       Region;
    UINTN       Returned;  // bytes the BMC returns of the eight
    bool        Marked;
  } Cases[] = {
    { "COMMON, NUL, any byte", { 'C', 'O', 'M', 'M', 'O', 'N', 0, 0xA7 }, 8, true },
    { "COMMON, NUL, NUL", { 'C', 'O', 'M', 'M', 'O', 'N', 0, 0 }, 8, true },
    { "a seventh letter", { 'C', 'O', 'M', 'M', 'O', 'N', 'S', 0 }, 8, false },
    { "lower case", { 'c', 'o', 'm', 'm', 'o', 'n', 0, 0 }, 8, false },
    { "erased", Bytes (8, 0xFF), 8, false },
    { "short read", { 'C', 'O', 'M', 'M', 'O', 'N', 0, 0 }, 7, false },
  };
  for (const auto &Row : Cases) {
    Bmc.SetRegion (Row.Region);
    Bmc.ShortReads[BmcModel::kRegionOffset] = Row.Returned;
    // An arbitrary value that is neither 0 nor 1, so that a byte left alone can be told from one
    // written as 0.
    UINT8 RegionInvalid                     = 0x77;
    EXPECT_EQ (VerifyVeepromCommonRegion (&RegionInvalid), EFI_SUCCESS) << Row.What;
    EXPECT_EQ (RegionInvalid, Row.Marked ? 0x77 : 1) << Row.What << ": only a missing marker is written";

    // Without the marker the flag byte (set) is neither read nor acted on.
    Transport.Frames.clear ();
    // Set anew for each row, since a marked row ends with the flag cleared in the VEEPROM.
    Bmc.Veeprom[BmcModel::kFlagOffset] = 0xCC;
    UINT8 Flag                         = 0;
    EXPECT_EQ (GetBmcCmosInitFlag (&Flag), EFI_SUCCESS) << Row.What;
    EXPECT_EQ (Flag, Row.Marked ? 1 : 0) << Row.What;
    // Three frames are the region read, the flag read and the flag clear; one is the region read
    // alone.
    EXPECT_EQ (Sent ().size (), Row.Marked ? 3u : 1u) << Row.What;
    Transport.Frames.clear ();
  }
}

TEST_F (MaintenanceCommandTest, SetCmosInitFlagIsReportedAndClearedOnTheBmc)
{
  // Only 0xCC counts as set; the near miss 0xCD does not. In the last row the VEEPROM does hold
  // 0xCC, but no byte is returned, so it must not be taken as set.
  const struct {
    UINT8 FlagByte;
    UINTN Returned;  // bytes the BMC returns of the one
    UINT8 FlagAfter;
  } Cases[] = {
    { 0xCC, 1, 1 },
    { 0x00, 1, 2 },
    { 0xCD, 1, 2 },
    { 0xCC, 0, 2 },  // nothing read
  };
  for (const auto &Row : Cases) {
    Transport.Frames.clear ();
    Bmc.Veeprom[BmcModel::kFlagOffset]    = Row.FlagByte;
    Bmc.ShortReads[BmcModel::kFlagOffset] = Row.Returned;
    // Starts at 2 so that "not set" is seen to leave the caller's byte as it was: the command
    // writes 1 for a set flag and nothing otherwise.
    UINT8 Flag                            = 2;
    EXPECT_EQ (GetBmcCmosInitFlag (&Flag), EFI_SUCCESS);
    EXPECT_EQ (Flag, Row.FlagAfter) << (int)Row.FlagByte;
    if (Row.FlagAfter == 1) {
      EXPECT_EQ (Sent (), std::vector<std::string> ({ "read FF8 08", "read FF7 01", "write FF7 00" }));
      EXPECT_EQ (Transport.Frames[2].OfferedResponseSize, 2);
      EXPECT_EQ (Bmc.Veeprom[BmcModel::kFlagOffset], 0x00);
    } else {
      EXPECT_EQ (Sent (), std::vector<std::string> ({ "read FF8 08", "read FF7 01" })) << (int)Row.FlagByte;
      // A value that is not the set flag is left in place, not tidied to 0.
      EXPECT_EQ (Bmc.Veeprom[BmcModel::kFlagOffset], Row.FlagByte);
    }
  }
  // Looks at the last row's frames: the flag read offers three bytes, for the completion code, the
  // count and the flag.
  EXPECT_EQ (Transport.Frames[1].OfferedResponseSize, 3);
  EXPECT_EQ (Transport.Frames[1].Request, Bytes ({ 0xFE, 0xF7, 0x0F, 0x01 }));
}

}
