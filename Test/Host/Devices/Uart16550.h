/** @file
  A 16550 UART on the simulated bus: divisor latch under DLAB, FIFO control and
  identification, line and modem control, and a transmitter that sends each byte in
  10 bit times at the programmed rate, so that line status follows the clock.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_UART16550_H_
#define QUOR_DEVICES_UART16550_H_

#include "Sim/SimBus.h"

#include <functional>
#include <string>
#include <vector>

class Uart16550 : public BusDevice {
public:
  struct Options {
    UINTN FifoSize = 16;     // transmit FIFO depth while FIFOs are enabled
    UINTN Stride   = 1;      // register spacing
    bool  Mmio     = false;  // registers in memory space instead of I/O space
  };
  struct TransmittedByte {
    UINT8  Value;
    UINT64 WrittenNs;  // THR write
    UINT64 StartNs;    // moved into the shift register
    UINT64 DoneNs;     // last (stop) bit sent
    UINT16 Divisor;
  };
  struct RegisterWrite {
    UINTN  Offset;
    UINT8  Value;
    bool   Dlab;  // LCR bit 7 at the time of the write
    UINT64 TimeNs;
  };

  Uart16550 (SimBus &Bus, UINTN Base) : Uart16550 (Bus, Base, Options ()) {}
  Uart16550 (SimBus &Bus, UINTN Base, Options Settings);

  // The state earlier firmware left behind.
  void Preset (UINT8 LineControl, UINT16 DivisorLatch, bool FifoEnabled);

  UINTN  Base () const { return mBase; }
  UINT32 BaudRate () const;
  UINT64 ByteTimeNs () const;
  // Bytes waiting in the FIFO (not yet in the shift register).
  UINTN Waiting () const;
  bool  HoldingEmpty () const { return Waiting () == 0; }
  bool  TransmitterEmpty () const;
  UINT8 LineStatus () const;
  // What went out on the line, as text.
  std::string Text () const;

  // Registers.
  UINT8  Lcr          = 0x00;
  UINT8  Mcr          = 0x00;
  UINT8  Ier          = 0x00;
  UINT8  Scr          = 0x00;
  UINT8  Msr          = 0xB0;  // DCD, DSR, CTS: a far end that takes data
  UINT16 Divisor      = 0;
  bool   FifosEnabled = false;
  // Answers for the next IIR reads, in order, before the modelled value.
  std::vector<UINT8> IirScript;
  // When set, answers MSR reads instead of Msr (e.g. a far end that becomes ready).
  std::function<UINT8 ()> MsrSource;
  void                    SetFifoSize (UINTN Bytes) { mOptions.FifoSize = Bytes; }

  // What happened.
  std::vector<TransmittedByte> Transmitted;
  std::vector<RegisterWrite>   Writes;
  UINTN                        Overruns        = 0;  // THR writes into a full FIFO: lost
  UINTN                        ClearedFromFifo = 0;  // bytes discarded by an FCR transmit-FIFO clear
  // Writes to one register offset (e.g. the FCR), in order.
  std::vector<UINT8> WritesTo (UINTN Offset) const;

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override;
  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;
  bool MmioRead (UINTN Address, UINTN Width, UINT32 &Value) override;
  bool MmioWrite (UINTN Address, UINTN Width, UINT32 Value) override;

private:
  bool   Decode (UINTN Address, UINTN Width, UINTN &Offset) const;
  UINT8  ReadRegister (UINTN Offset);
  void   WriteRegister (UINTN Offset, UINT8 Value);
  void   Transmit (UINT8 Value);
  void   ClearTransmitFifo ();
  UINT64 Now () const { return mBus.NowNs; }

  SimBus &mBus;
  UINTN   mBase;
  Options mOptions;
};

#endif
