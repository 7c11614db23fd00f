// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/Uart16550.h"

namespace {

// Rate at a divisor of 1; other rates are this divided by the divisor, so 12 gives 9600.
constexpr UINT32 kInputRate   = 115200;  // 1.8432 MHz / 16
constexpr UINT64 kBitsPerByte = 10;      // start, 8 data, stop
constexpr UINT8  kLcrDlab     = 0x80;

}

// The bus is held by reference and must outlive the UART, since the clock is read from it.
Uart16550::Uart16550 (SimBus &Bus, UINTN Base, Options Settings) : mBus (Bus), mBase (Base), mOptions (Settings) {}

// Sets the fields directly, so nothing is added to Writes and queued bytes stay queued.
void Uart16550::Preset (UINT8 LineControl, UINT16 DivisorLatch, bool FifoEnabled)
{
  Lcr          = LineControl;
  Divisor      = DivisorLatch;
  FifosEnabled = FifoEnabled;
}

// A divisor of 0 is treated as 1.
UINT32 Uart16550::BaudRate () const
{
  return kInputRate / (Divisor == 0 ? 1 : Divisor);
}

UINT64 Uart16550::ByteTimeNs () const
{
  UINT64 Divisor64 = Divisor == 0 ? 1 : Divisor;
  // Adding half of kInputRate before dividing rounds to the nearest nanosecond: divisor 1 gives
  // 86806, divisor 12 gives 1041667. Even divisor 65535 keeps the product well inside 64 bits.
  return (kBitsPerByte * 1000000000ULL * Divisor64 + kInputRate / 2) / kInputRate;
}

UINTN Uart16550::Waiting () const
{
  UINTN Count = 0;
  // Start times never decrease along Transmitted, so the walk goes back from the newest byte and
  // stops at the first one that has started.
  for (auto It = Transmitted.rbegin (); It != Transmitted.rend () && It->StartNs > Now (); ++It) {
    Count++;
  }
  return Count;
}

bool Uart16550::TransmitterEmpty () const
{
  // Bytes are sent one after another, so the last entry is also the last to finish.
  return Transmitted.empty () || Transmitted.back ().DoneNs <= Now ();
}

UINT8 Uart16550::LineStatus () const
{
  // 0x20 returns as soon as no byte waits, even while one is still shifting; 0x40 needs that byte
  // finished too. An idle UART reads 0x60.
  return (UINT8)((HoldingEmpty () ? 0x20 : 0) | (TransmitterEmpty () ? 0x40 : 0));
}

std::string Uart16550::Text () const
{
  std::string Result;
  // A byte counts from the moment it is accepted, even if its start time is still ahead; bytes
  // cleared from the FIFO are gone from here.
  for (auto &Byte : Transmitted) {
    Result.push_back ((char)Byte.Value);
  }
  return Result;
}

// Selects by offset alone, so offset 0 mixes data bytes with divisor writes; the Dlab field in
// Writes tells them apart.
std::vector<UINT8> Uart16550::WritesTo (UINTN Offset) const
{
  std::vector<UINT8> Result;
  for (auto &Write : Writes) {
    if (Write.Offset == Offset) {
      Result.push_back (Write.Value);
    }
  }
  return Result;
}

// Sets Offset only on success. With a stride of 4, mBase + 20 is register 5, while mBase + 21
// falls between registers and is refused.
bool Uart16550::Decode (UINTN Address, UINTN Width, UINTN &Offset) const
{
  if (Width != 1 || Address < mBase || Address >= mBase + 8 * mOptions.Stride) {
    return false;
  }
  if ((Address - mBase) % mOptions.Stride != 0) {
    return false;
  }
  Offset = (Address - mBase) / mOptions.Stride;
  return true;
}

bool Uart16550::IoRead (UINTN Port, UINTN Width, UINT32 &Value)
{
  UINTN Offset;
  if (mOptions.Mmio || !Decode (Port, Width, Offset)) {
    return false;
  }
  Value = ReadRegister (Offset);
  return true;
}

bool Uart16550::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  UINTN Offset;
  if (mOptions.Mmio || !Decode (Port, Width, Offset)) {
    return false;
  }
  WriteRegister (Offset, (UINT8)Value);
  return true;
}

bool Uart16550::MmioRead (UINTN Address, UINTN Width, UINT32 &Value)
{
  UINTN Offset;
  if (!mOptions.Mmio || !Decode (Address, Width, Offset)) {
    return false;
  }
  Value = ReadRegister (Offset);
  return true;
}

bool Uart16550::MmioWrite (UINTN Address, UINTN Width, UINT32 Value)
{
  UINTN Offset;
  if (!mOptions.Mmio || !Decode (Address, Width, Offset)) {
    return false;
  }
  WriteRegister (Offset, (UINT8)Value);
  return true;
}

// A read can change state: each scripted IIR answer is used up by the read that gets it.
UINT8 Uart16550::ReadRegister (UINTN Offset)
{
  bool Dlab = (Lcr & kLcrDlab) != 0;
  switch (Offset) {
    case 0:
      return Dlab ? (UINT8)(Divisor & 0xFF) : 0x00;  // nothing is received
    case 1:
      return Dlab ? (UINT8)(Divisor >> 8) : Ier;
    case 2:
      if (!IirScript.empty ()) {
        UINT8 Answer = IirScript.front ();
        IirScript.erase (IirScript.begin ());
        return Answer;
      }
      return FifosEnabled ? 0xC1 : 0x01;  // no interrupt pending
    case 3:
      return Lcr;
    case 4:
      return Mcr;
    case 5:
      return LineStatus ();
    case 6:
      return MsrSource ? MsrSource () : Msr;
    default:
      return Scr;
  }
}

void Uart16550::WriteRegister (UINTN Offset, UINT8 Value)
{
  bool Dlab = (Lcr & kLcrDlab) != 0;
  // Logged before the write takes effect, so Dlab is the old setting even when this write changes
  // LCR, and bytes later lost to an overrun are logged too.
  Writes.push_back ({ Offset, Value, Dlab, Now () });
  switch (Offset) {
    case 0:
      if (Dlab) {
        // Replaces one half and keeps the other: 0x0001 becomes 0x000C when 0x0C is written.
        Divisor = (UINT16)((Divisor & 0xFF00) | Value);
      } else {
        Transmit (Value);
      }
      break;
    case 1:
      if (Dlab) {
        Divisor = (UINT16)((Divisor & 0x00FF) | (Value << 8));
      } else {
        Ier = Value & 0x0F;
      }
      break;
    case 2: {
      bool Enable = (Value & 0x01) != 0;
      // Changing the FIFO enable, or bit 2, empties the transmit FIFO; the shift
      // register keeps its byte.
      if (Enable != FifosEnabled || (Value & 0x04) != 0) {
        ClearTransmitFifo ();
      }
      // Stored only after the comparison above, which needs the previous setting.
      FifosEnabled = Enable;
      break;
    }
    case 3:
      Lcr = Value;
      break;
    case 4:
      Mcr = Value & 0x1F;
      break;
    case 7:
      Scr = Value;
      break;
    default:
      break;  // LSR and MSR are read-only
  }
}

void Uart16550::Transmit (UINT8 Value)
{
  // Counts waiting bytes only, not the one being shifted. From idle with a 16-byte FIFO, 17 writes
  // at one instant are accepted and the 18th is an overrun.
  UINTN Capacity = FifosEnabled ? mOptions.FifoSize : 1;
  if (Waiting () >= Capacity) {
    Overruns++;
    return;
  }
  UINT64 Start = Now ();
  // A byte starts when its predecessor ends. Two bytes written at time 0 with divisor 1 start at 0
  // and 86806.
  if (!Transmitted.empty () && Transmitted.back ().DoneNs > Start) {
    Start = Transmitted.back ().DoneNs;
  }
  // The end time is fixed here, so a later divisor change does not alter bytes already queued.
  Transmitted.push_back ({ Value, Now (), Start, Start + ByteTimeNs (), Divisor });
}

void Uart16550::ClearTransmitFifo ()
{
  // Removes from the newest end and stops at the first byte that has started, which still goes
  // out.
  while (!Transmitted.empty () && Transmitted.back ().StartNs > Now ()) {
    Transmitted.pop_back ();
    ClearedFromFifo++;
  }
}
