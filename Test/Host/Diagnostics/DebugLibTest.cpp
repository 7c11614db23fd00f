// Debug prints and assertion reports on both UARTs: level filtering at the call
// site and at run time, the 255-character cut, and the action after a report that
// the property mask chooses.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "DiagnosticsFixture.h"

extern "C" {
#include <Library/BaseLib.h>
#include <Library/DebugLib.h>
#include "DebugPrintLevelLibInternal.h"
#include "DebugSerialPortLibInternal.h"
}
#include <algorithm>
#include <string>

namespace {

// PrintLib writes each line feed of a format as CR LF, so every text ends in CR LF on
// the lines.
const std::string kReportPrefix = "ASSERT [QuorIpmiResetToDefaultsDxe] ";

class DebugLibTest : public DiagnosticsTest {
protected:
  DebugLibTest () { Board.PresetUarts (0x03, 1, true); }

  // The run-time level, settled from the debug-level HOB.
  void StartDebugLevel (UINT32 Level)
  {
    UseHobList (Hobs.DebugLevel (Level));
    DebugLevelConstructor (Platform.ImageHandle (), Platform.SystemTable ());
  }
  // What reached the lines; both UARTs always carry the same text.
  std::string Output ()
  {
    EXPECT_EQ (Board.UartA.Text (), Board.UartB.Text ());
    return Board.UartA.Text ();
  }
  static std::string Report (const char *File, UINTN Line, const char *Description)
  {
    return kReportPrefix + File + "(" + std::to_string (Line) + "): " + Description + "\r\n";
  }

  HobListBuilder Hobs;
};

struct LevelCase {
  UINT32 RuntimeLevel;
  UINTN  MessageLevel;
  bool   Written;
};

class DebugLevelFilterTest : public DebugLibTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P (DebugLevelFilterTest, MessageIsWrittenOnlyWhenItsLevelSharesABit)
{
  StartDebugLevel (GetParam ().RuntimeLevel);
  Platform.Bus.Log.clear ();

  DEBUG ((GetParam ().MessageLevel, "value %d from %a\n", 42, "here"));

  EXPECT_EQ (Output (), GetParam ().Written ? "value 42 from here\r\n" : "");
  if (!GetParam ().Written) {
    EXPECT_TRUE (AccessesIn (0x2F8, 0x3FF).empty ()) << "a dropped message touches no UART";
  }
}

INSTANTIATE_TEST_SUITE_P (Levels,
                          DebugLevelFilterTest,
                          ::testing::Values (LevelCase{ 0x80000000, DEBUG_INFO, false },
                                             LevelCase{ 0x80000000, DEBUG_ERROR, true },
                                             LevelCase{ 0x80000040, DEBUG_INFO, true },
                                             LevelCase{ 0x80000040, DEBUG_ERROR, true },
                                             LevelCase{ 0xFFFFFFFF, 0x100000000ULL, false },
                                             LevelCase{ 0, DEBUG_ERROR, false }));

// The fixed level mask is applied at the call site, before the run-time level.
TEST_F (DebugLibTest, FixedLevelMaskFiltersAtTheCallSite)
{
  StartDebugLevel (0xFFFFFFFF);
  _gPcd_FixedAtBuild_PcdFixedDebugPrintErrorLevel = DEBUG_ERROR;

  EXPECT_FALSE (DebugPrintLevelEnabled (DEBUG_INFO));
  EXPECT_TRUE (DebugPrintLevelEnabled (DEBUG_ERROR | DEBUG_INFO));
  DEBUG ((DEBUG_INFO, "info\n"));
  DEBUG ((DEBUG_ERROR, "error\n"));
  EXPECT_EQ (Output (), "error\r\n");

  _gPcd_FixedAtBuild_PcdFixedDebugPrintErrorLevel = 0xFFFFFFFF;
  EXPECT_FALSE (DebugPrintLevelEnabled (0xFFFFFFFF00000000ULL)) << "widened with zeros";
}

TEST_F (DebugLibTest, LongMessageIsCutAt255CharactersAndWrittenOnce)
{
  StartDebugLevel (DEBUG_ERROR);
  std::string Long (300, 'x');
  for (UINTN Index = 0; Index < Long.size (); Index++) {
    Long[Index] = (char)('a' + Index % 26);
  }
  Board.Pci.Accesses.clear ();

  DEBUG ((DEBUG_ERROR, "%a", Long.c_str ()));

  EXPECT_EQ (Output (), Long.substr (0, 255));
  UINTN Probes = 0;
  for (auto &Access : Board.Pci.Accesses) {
    Probes += Access.Port == 0xCF8 && Access.Value == 0x800000FC;
  }
  EXPECT_EQ (Probes, 1u) << "one SerialPortWrite for the whole message";
}

// The status assertion's first line is a debug print and follows the level; the
// report itself is written whatever the level.
TEST_F (DebugLibTest, StatusAssertionAtLevelZeroWritesOnlyTheReport)
{
  StartDebugLevel (0);
  EFI_STATUS Status = EFI_NOT_FOUND;

  UINTN Line = __LINE__ + 1;
  ASSERT_EFI_ERROR (Status);

  EXPECT_EQ (Output (), Report (__FILE__, Line, "!EFI_ERROR (Status)"));
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
  EXPECT_TRUE (Board.Marks.Marks.empty ());
}

TEST_F (DebugLibTest, StatusAssertionWithAllLevelsWritesStatusInWords)
{
  StartDebugLevel (0xFFFFFFFF);
  EFI_STATUS Status = EFI_NOT_FOUND;

  UINTN Line = __LINE__ + 1;
  ASSERT_EFI_ERROR (Status);

  EXPECT_EQ (Output (),
             "\r\nASSERT_EFI_ERROR (Status = Not Found)\r\n" + Report (__FILE__, Line, "!EFI_ERROR (Status)"));
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
}

// MdePkg's macros hand over status tests macro-expanded; the report shows each as
// written in the source, and any other text as it came.
TEST_F (DebugLibTest, ReportShowsStatusTestsAsWritten)
{
  StartDebugLevel (0);
  const struct {
    const char *Description;
    const char *Shown;
  } Cases[] = {
    { "!(((INTN)(RETURN_STATUS)(Status)) < 0)", "!EFI_ERROR (Status)" },
    { "Ready && !(((INTN)(RETURN_STATUS)(Other)) < 0) && Done", "Ready && !EFI_ERROR (Other) && Done" },
    { "(((INTN)(RETURN_STATUS)(Status)", "(((INTN)(RETURN_STATUS)(Status)" },
    { "Value != ((void *) 0)", "Value != ((void *) 0)" },
  };
  std::string Expected;
  for (const auto &Case : Cases) {
    DebugAssert ("File.cpp", 7, Case.Description);
    Expected += Report ("File.cpp", 7, Case.Shown);
  }
  EXPECT_EQ (Output (), Expected);
  EXPECT_EQ (Platform.Bus.Breakpoints, 4u);
}

TEST_F (DebugLibTest, SuccessAndWarningStatusesWriteNothing)
{
  StartDebugLevel (0xFFFFFFFF);
  for (EFI_STATUS Status :
       std::initializer_list<EFI_STATUS>{ EFI_SUCCESS, EFI_WARN_BUFFER_TOO_SMALL, EFI_WARN_STALE_DATA }) {
    ASSERT_EFI_ERROR (Status);
  }
  EXPECT_EQ (Output (), "");
  EXPECT_EQ (Platform.Bus.Breakpoints, 0u);
}

// Before the level's constructor has run, prints are dropped and reports written.
TEST_F (DebugLibTest, AssertionIsReportedBeforeTheLevelConstructor)
{
  int Value = 0;

  DEBUG ((DEBUG_ERROR, "dropped\n"));
  UINTN Line = __LINE__ + 1;
  ASSERT (Value != 0);

  EXPECT_EQ (Output (), Report (__FILE__, Line, "Value != 0"));
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
}

TEST_F (DebugLibTest, NullFormatRaisesItsOwnReportAndWritesNothingElse)
{
  StartDebugLevel (0xFFFFFFFF);

  DebugPrint (DEBUG_ERROR, nullptr);

  // The file is named as the firmware names it: by its name in the module's folder.
  std::string Text = Output ();
  EXPECT_EQ (Text.rfind (kReportPrefix + "DebugLib.cpp(", 0), 0u) << Text;
  EXPECT_NE (Text.find ("): Format != ((void *) 0)\r\n"), std::string::npos) << Text;
  EXPECT_EQ (Text.back (), '\n');
  EXPECT_EQ (std::count (Text.begin (), Text.end (), '\n'), 1);
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
}

struct PropertyCase {
  UINT8 Mask;
  UINTN Breakpoints;
  bool  DeadLoop;
};

class PropertyMaskTest : public DebugLibTest, public ::testing::WithParamInterface<PropertyCase> {};

// Bit 0x10 takes the breakpoint; bit 0x20 without it the marked dead loop.
TEST_P (PropertyMaskTest, ActionAfterReportFollowsTheMask)
{
  _gPcd_FixedAtBuild_PcdDebugPropertyMask = GetParam ().Mask;

  int   Answer = 41;
  UINTN Line   = __LINE__ + 1;
  ASSERT (Answer == 42);

  EXPECT_EQ (Output (), Report (__FILE__, Line, "Answer == 42"));
  EXPECT_EQ (Platform.Bus.Breakpoints, GetParam ().Breakpoints);
  if (GetParam ().DeadLoop) {
    ASSERT_EQ (Board.Marks.Marks.size (), 2u);
    EXPECT_EQ (Board.Marks.Marks[0].Value, 0x4C6F6F70u);
    EXPECT_EQ (Board.Marks.Marks[1].Value, 0x4C456E64u);
    EXPECT_GE (Platform.Bus.DeadLoopPasses, 1u);
  } else {
    EXPECT_TRUE (Board.Marks.Marks.empty ());
    EXPECT_EQ (Platform.Bus.DeadLoopPasses, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P (Masks,
                          PropertyMaskTest,
                          ::testing::Values (PropertyCase{ 0x1F, 1, false },
                                             PropertyCase{ 0x3F, 1, false },
                                             PropertyCase{ 0x11, 1, false },
                                             PropertyCase{ 0x2F, 0, true },
                                             PropertyCase{ 0x21, 0, true },
                                             PropertyCase{ 0x0F, 0, false }));

// The loop spins until the counter is written, between its two 32-bit marks.
TEST_F (DebugLibTest, DeadLoopSpinsUntilItsCounterIsWritten)
{
  Platform.Bus.OnDeadLoopPass = [this] (volatile UINTN *Counter) {
    if (Platform.Bus.DeadLoopPasses == 1000) {
      *Counter = 1;
    }
  };

  MarkedDeadLoop ();

  EXPECT_EQ (Platform.Bus.DeadLoopPasses, 1000u);
  ASSERT_EQ (Board.Marks.Marks.size (), 2u);
  for (auto &Mark : Board.Marks.Marks) {
    EXPECT_EQ (Mark.Port, 0xE8u);
    EXPECT_EQ (Mark.Width, 4u);
  }
  EXPECT_EQ (Board.Marks.Marks[0].Value, 0x4C6F6F70u);
  EXPECT_EQ (Board.Marks.Marks[0].DeadLoopPasses, 0u);
  EXPECT_EQ (Board.Marks.Marks[1].Value, 0x4C456E64u);
  EXPECT_EQ (Board.Marks.Marks[1].DeadLoopPasses, 1000u);
}

// With the enable bits clear the call sites evaluate nothing.
TEST_F (DebugLibTest, DisabledCallSitesEvaluateNothing)
{
  StartDebugLevel (0xFFFFFFFF);
  int  Evaluations = 0;
  auto Count       = [&] {
    Evaluations++;
    return FALSE;
  };

  _gPcd_FixedAtBuild_PcdDebugPropertyMask = 0x1E;
  ASSERT (Count ());
  EFI_STATUS Status = EFI_NOT_FOUND;
  ASSERT_EFI_ERROR (Status);
  _gPcd_FixedAtBuild_PcdDebugPropertyMask = 0x1D;
  DEBUG ((DEBUG_ERROR, "%d\n", Count ()));

  EXPECT_EQ (Evaluations, 0);
  EXPECT_EQ (Output (), "");
  EXPECT_EQ (Platform.Bus.Breakpoints, 0u);
}

// The list forms of a print: the same text, level filter and cut as DEBUG's.
VOID EFIAPI PrintThroughVaList (UINTN ErrorLevel, CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  DebugVPrint (ErrorLevel, Format, Marker);
  VA_END (Marker);
}

TEST_F (DebugLibTest, VaListAndBaseListPrintsWriteAsDebugPrintDoes)
{
  StartDebugLevel (DEBUG_ERROR);
  UINT64 Arguments[] = { 42, (UINT64)(UINTN) "here" };

  PrintThroughVaList (DEBUG_ERROR, "va %d from %a\n", 42, "here");
  PrintThroughVaList (DEBUG_INFO, "va dropped\n");
  DebugBPrint (DEBUG_ERROR, "base %d from %a\n", (BASE_LIST)Arguments);
  DebugBPrint (DEBUG_INFO, "base dropped\n", (BASE_LIST)Arguments);
  std::string Long (300, 'v');
  PrintThroughVaList (DEBUG_ERROR, "%a", Long.c_str ());

  EXPECT_EQ (Output (), "va 42 from here\r\nbase 42 from here\r\n" + Long.substr (0, 255));
}

TEST_F (DebugLibTest, NullFormatOfAListPrintIsReported)
{
  StartDebugLevel (0xFFFFFFFF);

  DebugBPrint (DEBUG_ERROR, nullptr, nullptr);

  std::string Text = Output ();
  EXPECT_EQ (Text.rfind (kReportPrefix + "DebugLib.cpp(", 0), 0u) << Text;
  EXPECT_NE (Text.find ("): Format != ((void *) 0)\r\n"), std::string::npos) << Text;
  EXPECT_EQ (Platform.Bus.Breakpoints, 1u);
}

TEST_F (DebugLibTest, ClearMemoryFillsWithTheBuildValueAndReportsAMissingBuffer)
{
  UINT8 Buffer[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };

  EXPECT_EQ (DebugClearMemory (Buffer + 1, 6), Buffer + 1);

  EXPECT_EQ (Bytes (Buffer, Buffer + 8), (Bytes{ 1, 0xAF, 0xAF, 0xAF, 0xAF, 0xAF, 0xAF, 8 }));
  EXPECT_EQ (Output (), "");
  EXPECT_EQ (DebugClearMemory (nullptr, 4), nullptr);
  EXPECT_NE (Output ().find ("): Buffer != ((void *) 0)\r\n"), std::string::npos) << Output ();
}

// DEBUG_CODE and DEBUG_CLEAR_MEMORY follow their bits of the property mask.
TEST_F (DebugLibTest, CodeAndClearMemoryFollowTheirMaskBits)
{
  struct Case {
    UINT8   Mask;
    BOOLEAN Code;
    BOOLEAN ClearMemory;
  };
  for (const Case &Row : { Case{ 0x1F, TRUE, TRUE }, Case{ 0x04, TRUE, FALSE }, Case{ 0x08, FALSE, TRUE },
                           Case{ 0x13, FALSE, FALSE }, Case{ 0xF3, FALSE, FALSE } }) {
    SCOPED_TRACE (Row.Mask);
    _gPcd_FixedAtBuild_PcdDebugPropertyMask = Row.Mask;
    EXPECT_EQ (DebugCodeEnabled (), Row.Code);
    EXPECT_EQ (DebugClearMemoryEnabled (), Row.ClearMemory);
    int Ran = 0;
    DEBUG_CODE_BEGIN ();
    Ran++;
    DEBUG_CODE_END ();
    EXPECT_EQ (Ran, Row.Code ? 1 : 0);
  }
}

// The constructor brings the whole output path up from power-on state.
TEST_F (DebugLibTest, ConstructorEnablesDecodeSuperIoAndUartsForOutput)
{
  Board.PresetUarts (0x00, 0, false);  // power-on state
  Board.Cmos.Ram[0x6F] = 0x06;
  StartDebugLevel (DEBUG_ERROR);

  EXPECT_EQ (DebugSerialPortLibConstructor (Platform.ImageHandle (), Platform.SystemTable ()), RETURN_SUCCESS);
  DEBUG ((DEBUG_ERROR, "up\n"));

  EXPECT_EQ (Board.LpcDecode (), 0x340B1010u);
  EXPECT_EQ (Board.Sio.Activation (3), 1);
  EXPECT_EQ (Board.Sio.Activation (2), 1);
  for (Uart16550 *Uart : { &Board.UartA, &Board.UartB }) {
    EXPECT_EQ (Uart->Divisor, 12);
    EXPECT_EQ (Uart->Text (), "up\r\n");
    ASSERT_FALSE (Uart->Transmitted.empty ());
    EXPECT_EQ (Uart->Transmitted[0].Divisor, 12);
  }
}

}
