/** @file
  A Simple Text Output device that records every OutputString call.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_CONSOLE_H_
#define QUOR_SIM_CONSOLE_H_

extern "C" {
#include <Uefi.h>
}
#include <string>
#include <vector>

class SimConsole {
public:
  SimConsole ();

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Protocol () { return &mProtocol.Interface; }

  // One entry per OutputString call, as the device received it.
  std::vector<std::u16string> Calls;
  // Status every OutputString answers.
  EFI_STATUS OutputStatus = EFI_SUCCESS;

  std::u16string Text () const;
  // The recorded text narrowed to ASCII, for readable assertions.
  std::string              AsciiText () const;
  std::vector<std::string> AsciiCalls () const;

private:
  struct Record {
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Interface;
    SimConsole                     *Owner;
  };
  static EFI_STATUS EFIAPI OutputString (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *This, CHAR16 *String);
  Record                   mProtocol;
};

std::string    Narrow (const std::u16string &Text);
std::u16string Widen (const std::string &Text);

#endif
