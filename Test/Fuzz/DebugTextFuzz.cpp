/** @file
  Fuzz target: the debug output of the image on both UARTs. From the input: the
  run-time level, from a debug-level HOB or from CMOS bytes 0x7A-0x7D; then debug
  messages (a level and a text) and assertion reports (a file name, a line and an
  expression text, which may hold the expanded form of a status test). Texts are
  printable ASCII, as the image's own are.

  Checked: a message goes out exactly when its level shares a bit with the run-time
  level, as its text and CR LF, cut to 255 characters; a report goes out whatever the
  level, as "ASSERT [QuorIpmiResetToDefaultsDxe] FILE(LINE): " and the expression
  (its status tests as written in the source), cut likewise; both UARTs carry the
  same bytes; nothing is allocated.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Devices/DiagnosticsBoard.h"
#include "Devices/HobListBuilder.h"

#include <string>

extern "C" {
#include <Library/DebugLib.h>
#include <Library/SerialPortLib.h>
#include "DebugPrintLevelLibInternal.h"
}

namespace {

constexpr UINTN kMaxLine   = 255;
constexpr UINTN kMaxOutput = 2000;

const char kExpandedStart[] = "(((INTN)(RETURN_STATUS)(";
const char kExpandedEnd[]   = ")) < 0)";

// Printable ASCII from the input, with the pieces of an expanded status test spliced
// in where the input asks for them.
std::string TakeText (FuzzInput &Input, UINTN Length)
{
  std::string Text;
  while (Text.size () < Length && !Input.Empty ()) {
    UINT8 Byte = Input.Byte ();
    if (Byte == 0xFE) {
      Text += kExpandedStart;
    } else if (Byte == 0xFF) {
      Text += kExpandedEnd;
    } else {
      Text += (char)(0x20 + Byte % 0x5F);
    }
  }
  return Text;
}

std::string Cut (const std::string &Line)
{
  return Line.substr (0, kMaxLine);
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Source = Input.Byte ();
  UINT32    Level  = Input.Dword ();

  SimPlatform      Platform;
  DiagnosticsBoard Hardware (Platform.Bus);
  Hardware.PresetUarts (0x03, 1, true);
  HobListBuilder Hobs;
  if ((Source & 0x01) != 0) {
    Platform.SetConfigurationTable ({ Hobs.DebugLevel (Level).End ().Entry () });
    // CMOS bytes that must not be taken.
    for (UINTN Byte = 0; Byte < 4; Byte++) {
      Hardware.Cmos.Ram[0x7A + Byte] = (UINT8) ~(Level >> (8 * Byte));
    }
  } else {
    Platform.SetConfigurationTable ({ Hobs.End ().Entry () });
    for (UINTN Byte = 0; Byte < 4; Byte++) {
      Hardware.Cmos.Ram[0x7A + Byte] = (UINT8)(Level >> (8 * Byte));
    }
  }
  mDebugLevel            = 0;
  mDebugLevelSettled     = FALSE;
  mDebugLevelSystemTable = nullptr;
  mPresetDebugLevel      = 0;
  mPresetDebugLevelWord  = 0;
  FUZZ_CHECK (DebugLevelConstructor (Platform.ImageHandle (), Platform.SystemTable ()) == EFI_SUCCESS, "constructor");
  FUZZ_CHECK (SerialPortInitialize () == RETURN_SUCCESS, "serial port");
  FUZZ_CHECK (GetDebugPrintErrorLevel () == Level, "level %#x, the %s says %#x", GetDebugPrintErrorLevel (),
              (Source & 0x01) != 0 ? "HOB" : "CMOS", Level);

  std::string Expected;
  UINTN       Breakpoints = 0;
  while (!Input.Empty () && Expected.size () < kMaxOutput) {
    UINT8 Kind = Input.Byte ();
    if ((Kind & 0x01) == 0) {
      UINTN       MessageLevel = (UINTN)Input.Dword () | ((Kind & 0x02) != 0 ? (UINTN)Input.Dword () << 32 : 0);
      std::string Text         = TakeText (Input, Input.Byte ());
      DebugPrint (MessageLevel, "%a\n", Text.c_str ());
      if ((MessageLevel & Level) != 0) {
        Expected += Cut (Text + "\r\n");
      }
    } else {
      std::string File        = TakeText (Input, Input.Byte () % 64);
      UINTN       Line        = Input.Word ();
      std::string Description = TakeText (Input, Input.Byte ());
      size_t      Before      = Hardware.UartA.Text ().size ();
      DebugAssert (File.c_str (), Line, Description.c_str ());
      std::string Report = Hardware.UartA.Text ().substr (Before);
      std::string Prefix = Cut ("ASSERT [QuorIpmiResetToDefaultsDxe] " + File + "(" + std::to_string (Line) + "): ");
      FUZZ_CHECK (Report.compare (0, Prefix.size (), Prefix) == 0, "report '%s'", Report.c_str ());
      if (Description.find (kExpandedStart) == std::string::npos) {
        FUZZ_CHECK (Report == Cut (Prefix + Description + "\r\n"), "report '%s' of '%s'", Report.c_str (),
                    Description.c_str ());
      } else {
        FUZZ_CHECK (Report.size () <= kMaxLine, "report of %zu characters", Report.size ());
        FUZZ_CHECK (Report.size () == kMaxLine || Report.compare (Report.size () - 2, 2, "\r\n") == 0,
                    "report '%s' not ended", Report.c_str ());
        // A test written back is never longer than its expanded form.
        FUZZ_CHECK (Report.size () <= Cut (Prefix + Description + "\r\n").size (), "report longer than its text");
      }
      Expected += Report;
      Breakpoints++;
    }
    FUZZ_CHECK (Hardware.UartA.Text () == Expected, "0x3F8 carries '%s', expected '%s'",
                Hardware.UartA.Text ().c_str (), Expected.c_str ());
    FUZZ_CHECK (Hardware.UartB.Text () == Expected, "0x2F8 carries other bytes than 0x3F8");
  }
  FUZZ_CHECK (Platform.Bus.Breakpoints <= Breakpoints, "%zu breakpoints for %zu reports",
              (size_t)Platform.Bus.Breakpoints, (size_t)Breakpoints);

  FUZZ_CHECK (DebugLevelDestructor (Platform.ImageHandle (), Platform.SystemTable ()) == EFI_SUCCESS, "destructor");
  mDebugLevelSystemTable = nullptr;
  mDebugLevelSettled     = FALSE;
  CheckPlatformClean (Platform);
  return 0;
}
