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

// Writes Text as it stands to the debugcon port.
VOID DebugConWrite (CONST CHAR8 *Text)
{
  for (; *Text != 0; Text++) {
    IoWrite8 (TEST_BED_RESULT_PORT, (UINT8)*Text);
  }
}

// One result line to the debugcon port (bare line feeds, ended by one) and, if asked,
// to the console.
VOID FormatResult (BOOLEAN AlsoConsole, BOOLEAN EndLine, CONST CHAR8 *Format, VA_LIST Marker)
{
  CHAR8 Line[kLineBufferSize];
  AsciiVSPrint (Line, sizeof (Line), Format, Marker);
  BareLineFeeds (Line);
  DebugConWrite (Line);
  if (EndLine) {
    DebugConWrite ("\n");
  }
  if (AlsoConsole) {
    ConsoleWrite (Line);
  }
}

}  // namespace

extern "C" {

VOID EFIAPI TestBedResult (IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  FormatResult (TRUE, FALSE, Format, Marker);
  VA_END (Marker);
}

VOID EFIAPI TestBedLog (IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  FormatResult (FALSE, TRUE, Format, Marker);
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
