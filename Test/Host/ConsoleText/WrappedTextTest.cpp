// The word-wrapping console printer: line breaks, line ends and blanks as the console
// receives them, one OutputString call per line.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/HostTest.h"
#include "Sim/Char16.h"

extern "C" {
#include "ConsoleTextLibInternal.h"
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

using Lines = std::vector<std::string>;

// Feeds text to the console printer and compares each string the simulated console receives with
// an expected list. The printer's return value is checked as well: when wrapping it is the number
// of output calls, and it is 0 when there is no text, no console or no line width. The expected
// lines rest on a width of 79 characters, which the tests take from mLineWidth as it stands; the
// one test that changes it relies on Globals for the saved value. Small helpers build texts whose
// break positions can be worked out by hand.
class WrappedTextTest : public HostTest {
protected:
  SavedState Globals{ mLineWidth };
};

struct WrapCase {
  const char *Name;
  std::string Text;
  Lines       Calls;
};

std::string Repeat (char Letter, size_t Count)
{
  return std::string (Count, Letter);
}

// Words of ten letters, each followed by a blank.
std::string Words (size_t Count)
{
  std::string Text;
  for (size_t Index = 0; Index < Count; Index++) {
    // A word and its blank take 11 characters, so the blanks fall at indexes 10, 21, 32 and so on.
    Text += std::string (10, (char)('a' + Index)) + " ";
  }
  return Text;
}

std::string WithBlankAt (size_t Length, size_t Blank)
{
  std::string Text;
  for (size_t Index = 0; Index < Length; Index++) {
    // The letters run through the alphabet, so a character lost or repeated at a line break
    // changes the compared text, which a run of equal letters could hide.
    Text.push_back (Index == Blank ? ' ' : (char)('A' + Index % 26));
  }
  return Text;
}

class WrapCases : public WrappedTextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P (WrapCases, OutputsTheExpectedLines)
{
  const WrapCase &Case = GetParam ();
  std::u16string  Text = Widen (Case.Text);
  EXPECT_EQ (PrintWrappedText (Char16 (Text.c_str ())), Case.Calls.size ());
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), Case.Calls);
}

// The blank at index 70 ends the first line after 70 characters and is itself dropped; the
// remaining 29 start at index 71.
const std::string k100   = WithBlankAt (100, 70);
// Nine words make 99 characters, and cutting to 98 removes the final blank. Of the blanks left,
// the one at index 76 is the last within 79 columns, so the first line has 76 characters and the
// second starts at 77.
const std::string kWords = Words (9).substr (0, 98);

// Long words are cut at the width, so 200 letters give 79 + 79 + 42. A leading blank is a valid
// break point, which is why " " before a 100-letter word yields an empty first line. Blanks are
// dropped after a wrap but kept after a line feed, where they count as indentation. A carriage
// return is copied like other characters and the line feed still expands, so "\r\n" comes out as
// "\r\r\n".
INSTANTIATE_TEST_SUITE_P (
  Texts,
  WrapCases,
  ::testing::Values (
    WrapCase{ "RebootNotice", "\nRebooting ...", { "\r\n", "Rebooting ..." } },
    WrapCase{ "ErrorTextEndsInCrLf",
              "ERROR: Could not clear it: Not Found.\n",
              { "ERROR: Could not clear it: Not Found.\r\n" } },
    WrapCase{ "EmptyLineBetweenLineFeeds", "A\n\nB", { "A\r\n", "\r\n", "B" } },
    WrapCase{ "BreaksAtTheOnlyBlank", k100, { k100.substr (0, 70) + "\r\n", k100.substr (71) } },
    WrapCase{ "BreaksAtTheLastBlankThatFits", kWords, { kWords.substr (0, 76) + "\r\n", kWords.substr (77) } },
    WrapCase{ "CutsALongWordAtTheWidth",
              Repeat ('w', 200),
              { Repeat ('w', 79) + "\r\n", Repeat ('w', 79) + "\r\n", Repeat ('w', 42) } },
    WrapCase{ "ExactlyOneLine", Repeat ('x', 79), { Repeat ('x', 79) } },
    WrapCase{ "FullLineThenBlankDropsTheBlank", Repeat ('x', 79) + " ", { Repeat ('x', 79) + "\r\n" } },
    WrapCase{ "FullLineThenLineFeedGivesNoEmptyLine",
              Repeat ('x', 79) + "\nnext",
              { Repeat ('x', 79) + "\r\n", "next" } },
    WrapCase{ "LeadingBlankThenLongWord",
              " " + Repeat ('w', 100),
              { "\r\n", Repeat ('w', 79) + "\r\n", Repeat ('w', 21) } },
    WrapCase{ "BlanksDroppedAfterWrapKeptAfterLineFeed",
              Repeat ('x', 79) + "   bbb\n  ccc",
              { Repeat ('x', 79) + "\r\n", "bbb\r\n", "  ccc" } },
    WrapCase{ "IndentationAndTrailingBlankArePrinted", "  indented ", { "  indented " } },
    WrapCase{ "CarriageReturnAndTabAreCopied", "x\r\n\ty", { "x\r\r\n", "\ty" } },
    WrapCase{ "EmptyText", "", {} }),
  [] (const ::testing::TestParamInfo<WrapCase> &Info) { return std::string (Info.param.Name); });

TEST_F (WrappedTextTest, NothingIsPrintedWithoutTextOrConsole)
{
  EXPECT_EQ (PrintWrappedText (nullptr), 0u);
  Platform.SystemTable ()->ConOut = nullptr;
  EXPECT_EQ (PrintWrappedText (Char16 (u"text")), 0u);
  EXPECT_EQ (ConsolePrint (Char16 (u"text %d"), 1), 0u);
  Platform.SystemTable ()->ConOut = Platform.ConOut.Protocol ();
  EFI_SYSTEM_TABLE *SystemTable   = gST;
  // The console is back in place by now, so the missing system table alone must stop the output.
  // It is restored by hand because Globals in this fixture covers just mLineWidth.
  gST                             = nullptr;
  EXPECT_EQ (PrintWrappedText (Char16 (u"text")), 0u);
  gST = SystemTable;
  EXPECT_TRUE (Platform.ConOut.Calls.empty ());
}

TEST_F (WrappedTextTest, WidthZeroPassesTheTextUnchanged)
{
  mLineWidth          = 0;
  std::u16string Text = Widen (Repeat ('x', 100) + "\nmore\n");
  // The result is 0 even though one output call is made, and the line feeds stay as they are
  // instead of becoming "\r\n".
  EXPECT_EQ (PrintWrappedText (Char16 (Text.c_str ())), 0u);
  EXPECT_EQ (Platform.ConOut.Calls, std::vector<std::u16string>{ Text });
}

TEST_F (WrappedTextTest, OutputErrorsDoNotStopPrinting)
{
  Platform.ConOut.OutputStatus = EFI_DEVICE_ERROR;
  // Failed output calls still count toward the result, and the second line is attempted after the
  // first has failed.
  EXPECT_EQ (PrintWrappedText (Char16 (u"A\nB")), 2u);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), (Lines{ "A\r\n", "B" }));
}

TEST_F (WrappedTextTest, ConsolePrintFormatsStatusesInWords)
{
  // %r turns the status into words before wrapping, so the line break sees the final text.
  EXPECT_EQ (ConsolePrint (Char16 (u"ERROR: Could not read Varn 'Reset to Defaults' flag: %r.\n"), EFI_NOT_FOUND), 1u);
  EXPECT_EQ (Platform.ConOut.AsciiCalls (),
             Lines{ "ERROR: Could not read Varn 'Reset to Defaults' flag: Not Found.\r\n" });
}

TEST_F (WrappedTextTest, ConsolePrintCutsTheFormattedTextAt255Characters)
{
  std::u16string Long = Widen (Repeat ('a', 100) + Repeat ('b', 100) + Repeat ('c', 100));
  // Of the 300 characters 255 survive, which fill three lines of 79 (237 characters) and leave 18
  // for the fourth.
  EXPECT_EQ (ConsolePrint (Char16 (u"%s"), Long.c_str ()), 4u);
  std::string Kept = Narrow (Long.substr (0, 255));
  EXPECT_EQ (Platform.ConOut.AsciiCalls (), (Lines{ Kept.substr (0, 79) + "\r\n", Kept.substr (79, 79) + "\r\n",
                                                    Kept.substr (158, 79) + "\r\n", Kept.substr (237) }));
}

}
