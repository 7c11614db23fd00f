// SerialPortWrite throughput on the simulated UART pair: debug-message-sized writes
// (255 bytes) at the rate CMOS selects, measured per UART from the first start bit
// to the last stop bit, and given as a share of the line rate.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/DiagnosticsBoard.h"

#include "DebugSerialPortLibInternal.h"
#include <Library/PcdLib.h>
#include <cstdio>
#include <vector>


namespace {

struct Setting {
  UINT8  Cmos;
  UINT32 LineRate;
  UINTN  Writes;
};

bool Measure (const Setting &Run)
{
  SimBus           Bus;
  DiagnosticsBoard Board (Bus);
  Board.Cmos.Ram[0x6F] = Run.Cmos;
  if (SerialPortInitialize () != RETURN_SUCCESS) {
    std::printf ("SerialPortInitialize failed\n");
    return false;
  }

  std::vector<UINT8> Message (255);
  for (UINTN Index = 0; Index < Message.size (); Index++) {
    Message[Index] = (UINT8)(' ' + Index % 95);
  }
  UINT64 Begin = Bus.NowNs;
  for (UINTN Write = 0; Write < Run.Writes; Write++) {
    if (SerialPortWrite (Message.data (), Message.size ()) != Message.size ()) {
      std::printf ("short write\n");
      return false;
    }
    Bus.Log.clear ();  // keeps the access record small
  }
  UINT64 CallsNs = Bus.NowNs - Begin;
  UINT8  Flush   = 0;
  SerialPortWrite (&Flush, 0);

  for (Uart16550 *Uart : { &Board.UartA, &Board.UartB }) {
    UINT64 Bytes  = Uart->Transmitted.size ();
    UINT64 LineNs = Uart->Transmitted.back ().DoneNs - Uart->Transmitted.front ().StartNs;
    double Rate   = (double)Bytes * 10.0 * 1e9 / (double)LineNs;
    std::printf ("UART 0x%03llX at %6u bit/s: %6llu bytes in %8.4f s line time (%8.4f s in calls), "
                 "%9.1f bit/s = %.4f of line rate, overruns %llu\n",
                 (unsigned long long)Uart->Base (), Run.LineRate, (unsigned long long)Bytes, LineNs / 1e9,
                 CallsNs / 1e9, Rate, Rate / Run.LineRate, (unsigned long long)Uart->Overruns);
  }
  return true;
}

}

int main ()
{
  std::printf ("SerialPortWrite throughput, 255-byte writes, bus access %llu ns\n",
               (unsigned long long)SimBus ().AccessNs);
  const Setting Runs[] = { { 0x00, 115200, 64 }, { 0x06, 9600, 16 } };
  for (auto &Run : Runs) {
    if (!Measure (Run)) {
      return 1;
    }
  }
  return 0;
}
