/** @file
  Fuzz target: the hardware the debug serial port meets, as the platform hook and the
  serial-port library see it. From the input: CMOS byte 0x6F (the baud selection),
  the P2SB present or hidden with the sideband decode copies' earlier contents, the
  LPC bridge's earlier decode, the Super I/O present or not with the activation
  values of its two serial devices, each UART as earlier firmware left it (line
  control, divisor, FIFOs; the second UART's FIFOs on) or unprogrammed, the
  platform probe byte (strict FIFO
  mode), the first UART's answers to the FIFO check (its IIR), and the texts written
  (flushes among them). Within the contract the UARTs drain at their programmed rate
  and take 16 bytes into their FIFOs.

  Checked: the decode and Super I/O set-up that the hook promises, both UARTs at
  8N1 and the divisor of the CMOS byte (a UART that already was is left untouched),
  and each write's result and the bytes on both lines, worked out alongside from the
  FIFO answers.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Devices/DiagnosticsBoard.h"

#include <deque>
#include <string>

extern "C" {
#include <Library/PlatformHookLib.h>
#include <Library/SerialPortLib.h>
}

namespace {

constexpr UINTN  kChunk        = 16;
constexpr UINTN  kMaxWritten   = 600;
constexpr UINT32 kRangesMask   = 0x1377;
constexpr UINT32 kEnablesMask  = 0x000F;
constexpr UINT16 kDivisors[]   = { 1, 2, 6, 12 };
constexpr UINT8  kLineControl  = 0x03;
constexpr UINT8  kProbeStrict  = 4;
constexpr UINT8  kIirFifoState = 0xC0;

// A UART as the input leaves it: unprogrammed, or preset (often already as wanted).
struct UartPreset {
  bool   Preset;
  UINT8  LineControl;
  UINT16 Divisor;
  bool   Fifos;
};

UartPreset TakePreset (FuzzInput &Input, UINT16 Wanted)
{
  UINT8      Kind = Input.Byte ();
  UartPreset Preset{ (Kind & 0x01) != 0, 0, 0, (Kind & 0x02) != 0 };
  // Bits 6-7 of the line control do not take part in the comparison.
  Preset.LineControl = (Kind & 0x04) != 0 ? (UINT8)(kLineControl | (Kind & 0x40)) : Input.Byte ();
  Preset.Divisor     = (Kind & 0x08) != 0 ? Wanted : Input.Word ();
  return Preset;
}

bool Matches (const UartPreset &Preset, UINT16 Wanted)
{
  return Preset.Preset && (Preset.LineControl & 0x3F) == kLineControl && Preset.Divisor == Wanted;
}

void CheckProgrammed (Uart16550 &Uart, const UartPreset &Preset, UINT16 Wanted, const char *Name)
{
  FUZZ_CHECK ((Uart.Lcr & 0xBF) == kLineControl, "%s: LCR %#x", Name, Uart.Lcr);
  FUZZ_CHECK (Uart.Divisor == Wanted, "%s: divisor %u, CMOS asks %u", Name, Uart.Divisor, Wanted);
  if (Matches (Preset, Wanted)) {
    FUZZ_CHECK (Uart.WritesTo (2).empty () && Uart.WritesTo (4).empty (), "%s: already set, FCR or MCR written", Name);
    FUZZ_CHECK (Uart.Lcr == (UINT8)(Preset.LineControl & 0x7F), "%s: LCR %#x, was %#x", Name, Uart.Lcr,
                Preset.LineControl);
  } else {
    FUZZ_CHECK ((Uart.Lcr & 0x40) == 0 && Uart.FifosEnabled && Uart.Mcr == 0, "%s: reprogrammed LCR %#x MCR %#x", Name,
                Uart.Lcr, Uart.Mcr);
  }
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     BaudByte = Input.Byte ();
  UINT8     Board    = Input.Byte ();
  UINT16    Wanted   = kDivisors[(BaudByte & 0x06) >> 1];

  SimPlatform      Platform;
  DiagnosticsBoard Hardware (Platform.Bus);
  Hardware.Cmos.Ram[0x6F] = BaudByte;

  bool   P2sb          = (Board & 0x01) == 0;
  bool   SuperIo       = (Board & 0x02) == 0;
  UINT32 Ranges        = Input.Dword ();
  UINT32 Enables       = Input.Dword ();
  UINT8  Activation[2] = { Input.Byte (), Input.Byte () };  // devices 3 and 2
  // Half the time a value of exactly 1, the one that counts as active.
  for (UINT8 &Value : Activation) {
    Value = (Value & 0x80) != 0 ? 1 : (UINT8)(Value & 0x7F);
  }
  Hardware.Sideband.DecodeRanges = Ranges;
  Hardware.Sideband.IoEnables    = Enables;
  Hardware.Pci.Write32 (0, 31, 0, 0x80, Input.Dword ());
  Hardware.Sio.Register (3, 0x30) = Activation[0];
  Hardware.Sio.Register (2, 0x30) = Activation[1];
  if (!P2sb) {
    Hardware.HideP2sb ();
  }
  if (!SuperIo) {
    Hardware.RemoveSuperIo ();
  }
  UartPreset Presets[2] = { TakePreset (Input, Wanted), TakePreset (Input, Wanted) };
  // Only the first UART's FIFOs are asked about before a chunk: a second UART that
  // earlier firmware left at the wanted settings with its FIFOs off (kept as it is)
  // would drop the bytes of a chunk beyond its holding register.
  Presets[1].Fifos    = true;
  Uart16550 *Uarts[2] = { &Hardware.UartA, &Hardware.UartB };
  for (int Index = 0; Index < 2; Index++) {
    if (Presets[Index].Preset) {
      Uarts[Index]->Preset (Presets[Index].LineControl, Presets[Index].Divisor, Presets[Index].Fifos);
    }
  }
  bool Strict = (Board & 0x04) != 0;
  Hardware.SetPlatformProbe (Strict ? kProbeStrict : Input.Byte ());
  Strict = Hardware.Pci.Read8 (0, 0, 0, 0xFC) == kProbeStrict;
  // The first UART's answers to the FIFO check. Any of them may say "FIFOs off"; one
  // that says they are on is a UART whose FIFOs are on (reprogrammed, left on, or
  // switched on by strict mode), as the contract of the check has it.
  bool              FifosOn = !Matches (Presets[0], Wanted) || Presets[0].Fifos || Strict;
  std::deque<UINT8> IirAnswers;
  for (UINTN Count = Input.Byte () % 8; Count > 0; Count--) {
    UINT8 Answer = Input.Byte ();
    IirAnswers.push_back (FifosOn ? Answer : (UINT8)(Answer & ~kIirFifoState));
  }
  Hardware.UartA.IirScript.assign (IirAnswers.begin (), IirAnswers.end ());

  // The hook and the initialisation.
  FUZZ_CHECK (SerialPortInitialize () == RETURN_SUCCESS, "SerialPortInitialize fails");
  FUZZ_CHECK (Hardware.LpcDecode () == 0x340B1010, "LPC decode %#x", Hardware.LpcDecode ());
  if (P2sb) {
    FUZZ_CHECK (Hardware.Sideband.DecodeRanges == ((Ranges & ~kRangesMask) | 0x1010), "decode ranges %#x from %#x",
                Hardware.Sideband.DecodeRanges, Ranges);
    FUZZ_CHECK (Hardware.Sideband.IoEnables == ((Enables & ~kEnablesMask) | 0x000B), "I/O enables %#x from %#x",
                Hardware.Sideband.IoEnables, Enables);
  } else {
    FUZZ_CHECK (Hardware.Sideband.WriteAddresses.empty (), "sideband written without a P2SB");
  }
  if (SuperIo) {
    bool Active = Activation[0] == 1 || Activation[1] == 1;
    FUZZ_CHECK (Hardware.Sio.SelectedDevice == 2, "logical device %u left selected", Hardware.Sio.SelectedDevice);
    if (Active) {
      FUZZ_CHECK (Hardware.Sio.Activation (3) == Activation[0] && Hardware.Sio.Activation (2) == Activation[1],
                  "an active serial device, yet the Super I/O was configured");
    } else {
      FUZZ_CHECK (Hardware.Sio.Activation (3) == 1 && Hardware.Sio.IoBase (3) == 0x3F8 && Hardware.Sio.Irq (3) == 4,
                  "device 3 not set up as COM A");
      FUZZ_CHECK (Hardware.Sio.Activation (2) == 1 && Hardware.Sio.IoBase (2) == 0x2F8 && Hardware.Sio.Irq (2) == 3,
                  "device 2 not set up as COM B");
    }
  }
  CheckProgrammed (Hardware.UartA, Presets[0], Wanted, "UART 0x3F8");
  CheckProgrammed (Hardware.UartB, Presets[1], Wanted, "UART 0x2F8");

  // The writes: a length byte (0 a flush), then the text; the expected outcome from
  // the FIFO answers the first UART gives at the start of each chunk. In strict FIFO
  // mode every call with bytes first clears the first UART's FIFOs, and with them
  // what an earlier call left there unsent: those bytes never reach that line.
  FUZZ_CHECK (SerialPortWrite (nullptr, 10) == 0, "NULL buffer");
  std::string ExpectedA = Hardware.UartA.Text ();
  std::string ExpectedB = Hardware.UartB.Text ();
  UINTN       Written   = 0;
  while (!Input.Empty () && Written < kMaxWritten) {
    std::vector<UINT8> Text    = Input.Take (Input.Byte ());
    UINTN              Cleared = Hardware.UartA.ClearedFromFifo;
    UINTN              Result  = SerialPortWrite (Text.data (), Text.size ());
    Written += Text.size ();
    Cleared = Hardware.UartA.ClearedFromFifo - Cleared;
    FUZZ_CHECK (Cleared == 0 || (Strict && !Text.empty ()), "%zu bytes cleared from the FIFO", (size_t)Cleared);
    FUZZ_CHECK (Cleared <= ExpectedA.size (), "more bytes cleared than written");
    ExpectedA.resize (ExpectedA.size () - Cleared);
    UINTN Sent  = 0;
    bool  Whole = true;
    for (UINTN Start = 0; Start < Text.size (); Start += kChunk) {
      UINT8 Fifo = Hardware.UartA.FifosEnabled ? kIirFifoState : 0;
      if (!IirAnswers.empty ()) {
        Fifo = IirAnswers.front ();
        IirAnswers.pop_front ();
      }
      Fifo &= kIirFifoState;
      if (Fifo == 0 || (Strict && Fifo != kIirFifoState)) {
        Whole = false;
        break;
      }
      Sent += Text.size () - Start < kChunk ? Text.size () - Start : kChunk;
    }
    FUZZ_CHECK (Result == (Whole ? Text.size () : 0), "wrote %zu bytes, result %zu, expected %zu", Text.size (),
                (size_t)Result, Whole ? Text.size () : (size_t)0);
    ExpectedA.append (Text.begin (), Text.begin () + Sent);
    ExpectedB.append (Text.begin (), Text.begin () + Sent);
    FUZZ_CHECK (Hardware.UartA.Text () == ExpectedA, "0x3F8 carries %zu bytes, expected %zu",
                Hardware.UartA.Text ().size (), ExpectedA.size ());
    FUZZ_CHECK (Hardware.UartB.Text () == ExpectedB, "0x2F8 carries %zu bytes, expected %zu",
                Hardware.UartB.Text ().size (), ExpectedB.size ());
  }
  FUZZ_CHECK (Hardware.UartA.Overruns == 0 && Hardware.UartB.Overruns == 0, "a byte written into a full FIFO");

  CheckPlatformClean (Platform);
  return 0;
}
