// The image's entry sequence as the DXE dispatcher runs it: library constructors in
// their order, the module entry point, the destructors after a failed entry.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/DiagnosticsBoard.h"
#include "Driver/DriverState.h"
#include "Sim/HostTest.h"

#include <gmock/gmock.h>

#include <HostPcd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern "C" {
#include "BmcCommandLibInternal.h"
#include "DebugPrintLevelLibInternal.h"
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Library/UefiRuntimeServicesTableLib.h>
}
#include "QuorIpmiResetToDefaultsDxe.h"

namespace {

class ImageEntryTest : public HostTest {
protected:
  void SetUp () override
  {
    // The loader's view: the tables are filled by the image's own constructors.
    gImageHandle = nullptr;
    gST          = nullptr;
    gBS          = nullptr;
    gRT          = nullptr;
  }

  void SetCmosLevel (UINT32 Level)
  {
    for (UINTN Index = 0; Index < 4; Index++) {
      Board.Cmos.Ram[0x7A + Index] = (UINT8)(Level >> (8 * Index));
    }
  }

  EFI_STATUS Enter () { return _ModuleEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()); }

  DriverState      Driver;
  SavedState       DebugLevelGlobals{ mDebugLevel, mDebugLevelSettled, mDebugLevelSystemTable };
  DiagnosticsBoard Board{ Platform.Bus };
};

TEST_F (ImageEntryTest, ConstructorsRunInOrderThenTheProtocolIsPublished)
{
  SetCmosLevel (0x80000040);
  Board.Cmos.Ram[0x6F] = 0x06;  // 9600 bit/s

  ASSERT_EQ (Enter (), EFI_SUCCESS);

  // First the level (CMOS 0x7A-0x7D), then the serial port (CMOS 0x6F, then the UARTs).
  std::vector<UINT8> Reads (Board.Cmos.Reads.begin (), Board.Cmos.Reads.end ());
  EXPECT_EQ (Reads, (std::vector<UINT8>{ 0x7A, 0x7B, 0x7C, 0x7D, 0x6F }));
  EXPECT_EQ (mDebugLevel, 0x80000040u);
  EXPECT_EQ (Board.UartA.Divisor, 12);
  EXPECT_EQ (Board.UartB.Divisor, 12);
  EXPECT_EQ (Board.LpcDecode (), 0x340B1010u);

  // The tables, then the two protocols: Debug Mask on the image handle, ours on a new one.
  EXPECT_EQ (gImageHandle, Platform.ImageHandle ());
  EXPECT_EQ (gBS, Platform.Boot.Table ());
  EXPECT_EQ (gRT, Platform.Runtime.Table ());
  EXPECT_EQ (Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid), &mDebugMaskInterface);
  EXPECT_EQ (Platform.Boot.ProtocolCount (Platform.ImageHandle ()), 1u);
  ASSERT_NE (mResetToDefaultsPrivate.Handle, nullptr);
  EXPECT_EQ (Platform.Boot.Find (mResetToDefaultsPrivate.Handle, gQuorIpmiResetToDefaultsProtocolGuid),
             &mResetToDefaultsPrivate.Protocol);
  EXPECT_EQ (Platform.Bus.Breakpoints, 0u);
}

TEST_F (ImageEntryTest, DebugTextOfTheImageReachesBothUarts)
{
  SetCmosLevel (0x80000040);
  ASSERT_EQ (Enter (), EFI_SUCCESS);
  EXPECT_EQ (GetIpmiTransport (), nullptr);
  EXPECT_EQ (Board.UartA.Text (), "Error !!! Unable to locate QuorIpmiTransportProtocolGuid.\r\n");
  EXPECT_EQ (Board.UartB.Text (), Board.UartA.Text ());
}

TEST_F (ImageEntryTest, LevelZeroWritesOnlyAssertionReports)
{
  SetCmosLevel (0);
  ASSERT_EQ (Enter (), EFI_SUCCESS);
  EXPECT_EQ (GetIpmiTransport (), nullptr);
  // A second image start: the protocol is already there.
  ASSERT_EQ (QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()), EFI_SUCCESS);
  EXPECT_THAT (Board.UartA.Text (),
               ::testing::MatchesRegex ("ASSERT \\[QuorIpmiResetToDefaultsDxe\\] "
                                        "QuorIpmiResetToDefaultsDxe\\.cpp\\([0-9]+\\): "
                                        "&gQuorIpmiResetToDefaultsProtocolGuid already installed in database\r\n"));
  EXPECT_EQ (Board.UartB.Text (), Board.UartA.Text ());
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
}

TEST_F (ImageEntryTest, FailedEntryRunsTheDestructors)
{
  Platform.Boot.InstallFailures[gQuorIpmiResetToDefaultsProtocolGuid] = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ (Enter (), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid), nullptr);
  EXPECT_EQ (Platform.Bus.Breakpoints, 0u) << "the entry's own failure raises no assertion";
}

TEST_F (ImageEntryTest, AFailingConstructorIsReportedAndTheSequenceGoesOn)
{
  SetCmosLevel (0x80000000);
  Platform.Boot.InstallFailures[gEfiDebugMaskProtocolGuid] = EFI_OUT_OF_RESOURCES;
  ASSERT_EQ (Enter (), EFI_SUCCESS);
  // The report is made before the UARTs are programmed; the breakpoint follows it.
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
  EXPECT_EQ (Board.UartA.Divisor, 1);
  EXPECT_NE (mResetToDefaultsPrivate.Handle, nullptr);
}

// The serial port's set-up fails (no usable UART: a device list this build does not
// support): its constructor's status assertion has no UART to write to, but the
// breakpoint follows, and the tables and the protocol come all the same.
TEST_F (ImageEntryTest, AFailingSerialPortSetUpIsAssertedAndTheSequenceGoesOn)
{
  SetCmosLevel (0x80000000);
  _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[0] = 0x1C;
  Board.PresetUarts (0x03, 12, true);

  ASSERT_EQ (Enter (), EFI_SUCCESS);

  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
  EXPECT_TRUE (Board.UartA.Writes.empty ());
  EXPECT_TRUE (Board.UartB.Writes.empty ());
  EXPECT_EQ (Board.UartA.Divisor, 12) << "the UARTs are left as they were";
  EXPECT_EQ (gBS, Platform.Boot.Table ());
  EXPECT_EQ (gRT, Platform.Runtime.Table ());
  EXPECT_EQ (Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid), &mDebugMaskInterface);
  ASSERT_NE (mResetToDefaultsPrivate.Handle, nullptr);
  EXPECT_EQ (Platform.Boot.Find (mResetToDefaultsPrivate.Handle, gQuorIpmiResetToDefaultsProtocolGuid),
             &mResetToDefaultsPrivate.Protocol);
}

// The functions that one of an AutoGen.c's lists calls, in order.
std::vector<std::string> ListedCalls (const char *Path, const std::string &List)
{
  std::ifstream            File (Path);
  std::vector<std::string> Calls;
  std::string              Line;
  bool                     InList = false;
  const std::regex         Call ("^\\s+(?:Status = |return )(\\w+) \\(ImageHandle, SystemTable\\);");
  while (std::getline (File, Line)) {
    if (!InList) {
      InList = Line.rfind (List + " (", 0) == 0;
    } else if (Line == "}") {
      break;
    } else {
      std::smatch Match;
      if (std::regex_search (Line, Match, Call)) {
        Calls.push_back (Match[1]);
      }
    }
  }
  return Calls;
}

// The image lists the host runs (written from Test/Host/Edk2Host/CMakeLists.txt) are
// those of the firmware build's AutoGen.c, when a firmware build is there.
TEST (ImageListsTest, AreThoseOfTheFirmwareAutoGen)
{
  if (!std::ifstream (QUOR_FIRMWARE_AUTOGEN_C)) {
    GTEST_SKIP () << "no firmware build: " << QUOR_FIRMWARE_AUTOGEN_C;
  }
  for (const char *List :
       { "ProcessLibraryConstructorList", "ProcessLibraryDestructorList", "ProcessModuleEntryPointList" }) {
    SCOPED_TRACE (List);
    EXPECT_EQ (ListedCalls (QUOR_HOST_IMAGE_LISTS_C, List), ListedCalls (QUOR_FIRMWARE_AUTOGEN_C, List));
  }
  EXPECT_EQ (ListedCalls (QUOR_HOST_IMAGE_LISTS_C, "ProcessLibraryConstructorList").size (), 4u);
}

}
