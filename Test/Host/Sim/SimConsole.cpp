// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimConsole.h"
#include "Sim/Char16.h"

#include <cstring>

// Stands in for a text output device by collecting the strings sent to it. The constructor zeroes
// the protocol, so entries other than OutputString stay null, and stores the owner beside it for
// the static callback to find.
SimConsole::SimConsole ()
{
  std::memset (&mProtocol, 0, sizeof (mProtocol));
  mProtocol.Interface.OutputString = OutputString;
  mProtocol.Owner                  = this;
}

EFI_STATUS EFIAPI SimConsole::OutputString (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String)
{
  // The cast holds only while Interface is the first member of Record, since both then share one
  // address.
  SimConsole *Self = reinterpret_cast<Record *> (This)->Owner;
  Self->Calls.push_back (U16 (String));
  return Self->OutputStatus;
}

std::u16string SimConsole::Text () const
{
  std::u16string All;
  for (auto &Call : Calls) {
    All += Call;
  }
  return All;
}

std::string SimConsole::AsciiText () const
{
  return Narrow (Text ());
}

std::vector<std::string> SimConsole::AsciiCalls () const
{
  std::vector<std::string> Result;
  for (auto &Call : Calls) {
    Result.push_back (Narrow (Call));
  }
  return Result;
}

std::string Narrow (const std::u16string &Text)
{
  std::string Result;
  for (char16_t Character : Text) {
    Result.push_back (Character < 0x80 ? (char)Character : '?');
  }
  return Result;
}

std::u16string Widen (const std::string &Text)
{
  std::u16string Result;
  // Going through unsigned char keeps 0xE9 as 0x00E9; a signed char would extend it to 0xFFE9.
  for (unsigned char Character : Text) {
    Result.push_back ((char16_t)Character);
  }
  return Result;
}
