/** @file
  Fuzz target: operator texts through the word-wrapping printer, as a ready text
  (PrintWrappedText) and as a formatted argument (ConsolePrint), at any line width
  the line buffer allows. Every character other than a blank or line feed reaches
  the console once and in order, no line exceeds the width, the result counts the
  OutputString calls, and printing takes no pool memory.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include <string>

extern "C" {
#include <Library/ConsoleTextLib.h>
}

namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kLf    = u'\n';
constexpr char16_t kCr    = u'\r';

// Mostly letters, blanks and line ends; 0xFF takes the next two bytes as any
// character but NUL.
std::u16string TextOf (FuzzInput &Input)
{
  static const char16_t kCommon[] = u"  \n\r\tab-cd.ef";
  std::u16string        Text;
  while (!Input.Empty ()) {
    UINT8 Byte = Input.Byte ();
    if (Byte == 0xFF) {
      char16_t Wide = Input.Word ();
      Text.push_back (Wide == 0 ? u'x' : Wide);
    } else {
      Text.push_back (kCommon[Byte % (sizeof (kCommon) / sizeof (kCommon[0]) - 1)]);
    }
  }
  return Text;
}

// What the printer must show of Text: all but blanks and line feeds.
std::u16string Visible (const std::u16string &Text)
{
  std::u16string Kept;
  for (char16_t Char : Text) {
    if (Char != kBlank && Char != kLf) {
      Kept.push_back (Char);
    }
  }
  return Kept;
}

// ConsolePrint's text: cut to 255 characters, each CR LF pair made a line feed.
std::u16string AsFormatted (const std::u16string &Text)
{
  std::u16string Cut = Text.substr (0, 255);
  std::u16string Out;
  for (size_t Index = 0; Index < Cut.size (); Index++) {
    if (Cut[Index] == kCr && Index + 1 < Cut.size () && Cut[Index + 1] == kLf) {
      continue;
    }
    Out.push_back (Cut[Index]);
  }
  return Out;
}

void CheckWrapped (const std::u16string &Text, UINT32 Width, UINT32 Lines, const std::vector<std::u16string> &Calls)
{
  if (Width == 0) {
    FUZZ_CHECK (Lines == 0 && Calls.size () == 1 && Calls[0] == Text, "wrapping off: the text once, unchanged");
    return;
  }
  FUZZ_CHECK (Lines == Calls.size (), "%u lines reported, %zu printed", Lines, Calls.size ());
  std::u16string Shown;
  for (size_t Index = 0; Index < Calls.size (); Index++) {
    std::u16string Line = Calls[Index];
    // A line holds no line feed of its own, so a trailing CR LF is the printer's.
    bool Ended = Line.size () >= 2 && Line.compare (Line.size () - 2, 2, u"\r\n") == 0;
    if (Ended) {
      Line.resize (Line.size () - 2);
    }
    FUZZ_CHECK (Line.find (kLf) == std::u16string::npos, "line %zu holds a line feed", Index);
    FUZZ_CHECK (Line.size () <= Width, "line %zu of %zu characters, width %u", Index, Line.size (), Width);
    FUZZ_CHECK (Ended || Index + 1 == Calls.size (), "line %zu of %zu without a line end", Index, Calls.size ());
    Shown += Visible (Line);
  }
  FUZZ_CHECK (Shown == Visible (Text), "characters lost, added or reordered (%zu shown, %zu in the text)",
              Shown.size (), Visible (Text).size ());
  FUZZ_CHECK (Text.empty () == Calls.empty (), "a text is printed, nothing else");
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Mode = Input.Byte ();
  // The driver's width, or any other the line buffer holds (0: wrapping off).
  UINT32 Width = 79;
  if ((Mode & 0x80) != 0) {
    Width = Input.Byte () + ((Mode & 0x01) != 0 ? 1 : 0);
  }
  bool           Formatted = (Mode & 0x40) != 0;
  std::u16string Text      = TextOf (Input);

  SimPlatform Platform;
  ClearDebugRecord ();
  mLineWidth = Width;
  UINT32 Lines;
  if (Formatted) {
    Lines = ConsolePrint ((CONST CHAR16 *)u"%s", (CONST CHAR16 *)Text.c_str ());
    Text  = AsFormatted (Text);
  } else {
    Lines = PrintWrappedText ((CONST CHAR16 *)Text.c_str ());
  }
  mLineWidth = 79;

  CheckWrapped (Text, Width, Lines, Platform.ConOut.Calls);
  FUZZ_CHECK (Platform.Boot.Pool.History ().empty (), "printing allocated pool memory");
  CheckNoAssertion ();
  CheckPlatformClean (Platform);
  return 0;
}
