/** @file
  Result lines on the debugcon port and the console, and console text.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/IoLib.h>
#include <Library/PrintLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

constexpr UINTN kLineBufferSize = 256;

VOID ConsoleWrite (CONST CHAR8 *Text)
{
  if (gST == nullptr || gST->ConOut == nullptr) {
    return;
  }
  // Converted in pieces; a line feed becomes CR LF for the terminal.
  CHAR16 Wide[kLineBufferSize * 2 + 1];
  UINTN  Length = 0;
  for (; *Text != 0; Text++) {
    if (*Text == '\n') {
      Wide[Length++] = u'\r';
    }
    Wide[Length++] = (CHAR16)(UINT8)*Text;
    if (Length >= ARRAY_SIZE (Wide) - 2) {
      Wide[Length] = 0;
      gST->ConOut->OutputString (gST->ConOut, Wide);
      Length = 0;
    }
  }
  Wide[Length] = 0;
  if (Length != 0) {
    gST->ConOut->OutputString (gST->ConOut, Wide);
  }
}

// PrintLib writes every line feed of a format as CR LF; result lines end in a bare
// line feed, as the scenarios read debugcon.log (the console gets its CR back).
VOID BareLineFeeds (CHAR8 *Text)
{
  CHAR8 *Kept = Text;
  for (; *Text != 0; Text++) {
    if (Text[0] != '\r' || Text[1] != '\n') {
      *Kept++ = *Text;
    }
  }
  *Kept = 0;
}

// Where a result line goes and how its line ends are written.
enum class ResultForm {
  DebugConAndConsole,  // bare line feeds, also on the console
  DebugCon,            // bare line feeds
  DebugConLine,        // the text as formatted, then a line feed
};

// One result line to the debugcon port and, for the first form, to the console.
VOID FormatResult (ResultForm Form, CONST CHAR8 *Format, VA_LIST Marker)
{
  CHAR8 Line[kLineBufferSize];
  AsciiVSPrint (Line, sizeof (Line), Format, Marker);
  if (Form == ResultForm::DebugConLine) {
    TestBedResultWrite (Line);
    TestBedResultWrite ("\n");
    return;
  }
  BareLineFeeds (Line);
  TestBedResultWrite (Line);
  if (Form == ResultForm::DebugConAndConsole) {
    ConsoleWrite (Line);
  }
}

}  // namespace

extern "C" {

VOID EFIAPI TestBedResultWrite (IN CONST CHAR8 *Text)
{
  for (; *Text != 0; Text++) {
    IoWrite8 (TEST_BED_RESULT_PORT, (UINT8)*Text);
  }
}

VOID EFIAPI TestBedResult (IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  FormatResult (ResultForm::DebugConAndConsole, Format, Marker);
  VA_END (Marker);
}

VOID EFIAPI TestBedResultDebugCon (IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  FormatResult (ResultForm::DebugCon, Format, Marker);
  VA_END (Marker);
}

VOID EFIAPI TestBedLog (IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  FormatResult (ResultForm::DebugConLine, Format, Marker);
  VA_END (Marker);
}

VOID EFIAPI TestBedPrint (IN CONST CHAR16 *Format, ...)
{
  CHAR16  Text[kLineBufferSize];
  VA_LIST Marker;
  VA_START (Marker, Format);
  UnicodeVSPrint (Text, sizeof (Text), Format, Marker);
  VA_END (Marker);
  if (gST != nullptr && gST->ConOut != nullptr) {
    gST->ConOut->OutputString (gST->ConOut, Text);
  }
}
}
