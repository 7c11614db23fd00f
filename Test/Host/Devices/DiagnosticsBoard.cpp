// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/DiagnosticsBoard.h"

// Assembles the simulated devices and connects them to a bus that the board does not own. The
// constructor fills in PCI identities and the P2SB base address before attaching the devices, and
// the destructor detaches them because the bus holds pointers to members of this object. The
// functions must be added before their registers are written, since the configuration space drops
// writes to absent ones.
DiagnosticsBoard::DiagnosticsBoard (SimBus &HostBus, Uart16550::Options UartOptions)
    : Bus (HostBus), UartA (HostBus, 0x3F8, UartOptions), UartB (HostBus, 0x2F8, UartOptions), Pci (HostBus),
      Sideband (kSidebandBase), Marks (HostBus)
{
  Pci.AddFunction (0, 0, 0);   // host bridge
  Pci.AddFunction (0, 31, 0);  // LPC bridge
  Pci.AddFunction (0, 31, 1);  // P2SB
  Pci.Write32 (0, 0, 0, 0x00, 0x59108086);
  Pci.Write32 (0, 31, 0, 0x00, 0xA3038086);
  Pci.Write32 (0, 31, 1, 0x00, 0xA3208086);
  Pci.Write32 (0, 31, 1, 0x10, kP2sbBar);
  for (BusDevice *Device : std::initializer_list<BusDevice *>{ &UartA, &UartB, &Cmos, &Pci, &Sideband, &Sio, &Marks }) {
    Bus.Attach (Device);
  }
}

DiagnosticsBoard::~DiagnosticsBoard ()
{
  for (BusDevice *Device : std::initializer_list<BusDevice *>{ &UartA, &UartB, &Cmos, &Pci, &Sideband, &Sio, &Marks }) {
    Bus.Detach (Device);
  }
}

void DiagnosticsBoard::PresetUarts (UINT8 LineControl, UINT16 Divisor, bool FifoEnabled)
{
  UartA.Preset (LineControl, Divisor, FifoEnabled);
  UartB.Preset (LineControl, Divisor, FifoEnabled);
}

void DiagnosticsBoard::RemoveSuperIo ()
{
  // The flag makes a second call do nothing.
  if (mSioAttached) {
    Bus.Detach (&Sio);
    mSioAttached = false;
  }
}
