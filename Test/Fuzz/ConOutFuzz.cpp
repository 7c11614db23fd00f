/** @file
  Fuzz target: the "ConOut" variable as the serial-console notice reads it, any
  bytes, read into a pool buffer of exactly its size, also with a read that fails
  after the size probe. A graphics console and a terminal on a UART are installed.
  The notice reaches one device once and unchanged, or nothing is printed and the
  call fails; data without a UART node never prints.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "SerialConsole/ConsolePaths.h"

extern "C" {
#include <Library/ConsoleTextLib.h>
}

namespace {

const std::u16string kNotice = u"\r\nIssuing BMC FW Update Reset \r\n\n";

// Whether the bytes hold a UART node header (type 3, subtype 14) anywhere.
bool MentionsUart (const std::vector<UINT8> &Data)
{
  for (size_t Index = 0; Index + 1 < Data.size (); Index++) {
    if (Data[Index] == MESSAGING_DEVICE_PATH && Data[Index + 1] == MSG_UART_DP) {
      return true;
    }
  }
  return false;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput          Input (Data, Size);
  UINT8              Mode   = Input.Byte ();
  std::vector<UINT8> ConOut = Input.Rest ();

  SimPlatform Platform;
  ClearDebugRecord ();
  mSerialTextOut = nullptr;
  {
    ConsoleDevices Consoles (Platform.Boot);
    SimConsole    *Screen = nullptr;
    SimConsole    *Serial = nullptr;
    if ((Mode & 0x04) == 0) {
      Screen = &Consoles.Add (ConsolePath::Graphics ());
      Serial = &Consoles.Add (ConsolePath::Terminal (0));
    }
    bool Present = (Mode & 0x02) == 0;
    if (Present) {
      SetConOut (Platform.Runtime, ConOut);
    }
    if ((Mode & 0x01) != 0) {
      Platform.Runtime.FailReadAfterProbe = EFI_DEVICE_ERROR;
    }

    EFI_STATUS Status = PrintToSerialConsole ((CONST CHAR16 *)kNotice.c_str ());

    size_t Printed = 0;
    bool   Whole   = true;
    for (SimConsole *Console : { Screen, Serial, &Platform.ConOut }) {
      if (Console != nullptr) {
        Printed += Console->Calls.size ();
        for (const auto &Call : Console->Calls) {
          Whole = Whole && Call == kNotice;
        }
      }
    }
    FUZZ_CHECK (Status == EFI_SUCCESS || Status == EFI_UNSUPPORTED || Status == EFI_NOT_FOUND, "status %#llx",
                (unsigned long long)Status);
    FUZZ_CHECK (Platform.ConOut.Calls.empty (), "the whole console is not written");
    FUZZ_CHECK (Printed == (Status == EFI_SUCCESS ? 1u : 0u) && Whole, "%zu prints for status %#llx", Printed,
                (unsigned long long)Status);
    if (!Present || !MentionsUart (ConOut) || (Mode & 0x01) != 0) {
      FUZZ_CHECK (Status == EFI_UNSUPPORTED, "no serial console named, yet status %#llx", (unsigned long long)Status);
    }
    if (Status == EFI_SUCCESS && Serial != nullptr && Serial->Calls.size () == 1) {
      FUZZ_CHECK (mSerialTextOut == Serial->Protocol (), "the device printed on is the one kept");
    }
    mSerialTextOut = nullptr;
  }
  CheckNoAssertion ();
  CheckPlatformClean (Platform);
  return 0;
}
