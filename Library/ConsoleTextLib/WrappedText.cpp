/** @file
  The word-wrapping console printer. Lines break at the last blank that fits, or at
  the width when a word is longer than a line; line feeds become CR LF; every line is
  one OutputString call on gST->ConOut. Printing uses module buffers only.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "ConsoleTextLibInternal.h"
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/PrintLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

// Index that stands for "no blank seen in this line"; real blanks lie below the width.
constexpr UINTN kNoBlank = CONSOLE_TEXT_MAX_LINE_WIDTH;

constexpr CHAR16 kBlank          = 0x0020;
constexpr CHAR16 kLineFeed       = 0x000A;
constexpr CHAR16 kCarriageReturn = 0x000D;

}

extern "C" {

UINT32 mLineWidth = 79;
CHAR16 mLineBuffer[CONSOLE_TEXT_MAX_LINE_WIDTH + 3];
CHAR16 mPrintBuffer[256];

UINT32 EFIAPI ConsolePrint (IN CONST CHAR16 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  UnicodeVSPrint (mPrintBuffer, sizeof (mPrintBuffer), Format, Marker);
  VA_END (Marker);
  // PrintLib writes each line feed of the format as CR LF; the wrapping printer makes
  // its own CR LF of a line feed, so the text goes to it with plain line feeds.
  UINTN Out = 0;
  for (UINTN In = 0; mPrintBuffer[In] != 0; In++) {
    if (mPrintBuffer[In] == kCarriageReturn && mPrintBuffer[In + 1] == kLineFeed) {
      continue;
    }
    mPrintBuffer[Out++] = mPrintBuffer[In];
  }
  mPrintBuffer[Out] = 0;
  return PrintWrappedText (mPrintBuffer);
}

VOID EFIAPI EmitConsoleLine (IN CONST CHAR16 *Text, IN UINTN Count, IN BOOLEAN AppendCrLf)
{
  CopyMem (mLineBuffer, Text, Count * sizeof (CHAR16));
  if (AppendCrLf) {
    mLineBuffer[Count++] = kCarriageReturn;
    mLineBuffer[Count++] = kLineFeed;
  }
  mLineBuffer[Count] = 0;
  gST->ConOut->OutputString (gST->ConOut, mLineBuffer);
}

UINTN EFIAPI BreakConsoleLine (IN CONST CHAR16 *Text, IN UINTN LastBlank)
{
  UINTN Width = mLineWidth;

  // The line is full right before a blank or line feed: print it whole; the caller
  // steps over that character.
  if (Text[Width] == kBlank || Text[Width] == kLineFeed) {
    EmitConsoleLine (Text, Width, TRUE);
    return Width;
  }
  // One word fills the line: cut it at the width without losing a character.
  if (LastBlank == kNoBlank) {
    EmitConsoleLine (Text, Width, TRUE);
    return Width - 1;
  }
  // End the line before its last blank; the caller steps over the blank.
  EmitConsoleLine (Text, LastBlank, TRUE);
  return LastBlank;
}

UINT32 EFIAPI PrintWrappedText (IN CONST CHAR16 *Text)
{
  if (Text == nullptr || gST == nullptr || gST->ConOut == nullptr) {
    return 0;
  }
  if (mLineWidth == 0) {
    gST->ConOut->OutputString (gST->ConOut, const_cast<CHAR16 *> (Text));
    return 0;
  }

  UINT32 Lines = 0;
  for (;;) {
    UINTN Length = StrLen (Text);
    if (Length == 0) {
      return Lines;
    }

    // Scan one line; each of the three outputs ends the scan and moves Text on.
    UINTN LastBlank = kNoBlank;
    for (UINTN Index = 0; Index < mLineWidth && Index < Length; Index++) {
      if (Text[Index] == kBlank) {
        LastBlank = Index;
      } else if (Text[Index] == kLineFeed) {
        EmitConsoleLine (Text, Index, TRUE);
        Lines++;
        Text += Index + 1;
        break;
      }

      if (Index == Length - 1) {
        EmitConsoleLine (Text, Index + 1, FALSE);
        Lines++;
        Text += Index + 1;
        break;
      }

      if (Index == mLineWidth - 1) {
        UINTN Consumed = BreakConsoleLine (Text, LastBlank);
        Lines++;
        Text += Consumed + 1;
        // A line that follows a wrap starts at its first non-blank.
        while (*Text == kBlank) {
          Text++;
        }
        break;
      }
    }
  }
}
}
