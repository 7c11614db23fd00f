/** @file
  The diagnostics hardware of the platform on one simulated bus: both UARTs, CMOS,
  PCI configuration (host bridge, LPC bridge, P2SB), the sideband decode registers,
  the Super I/O and port 0xE8. Power-on state: UARTs unprogrammed, P2SB present with
  its sideband window at kSidebandBase, Super I/O serial devices inactive.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_DIAGNOSTICS_BOARD_H_
#define QUOR_DEVICES_DIAGNOSTICS_BOARD_H_

#include "Devices/CmosRam.h"
#include "Devices/PciConfigSpace.h"
#include "Devices/PostCodePort.h"
#include "Devices/SidebandRegisters.h"
#include "Devices/SuperIo.h"
#include "Devices/Uart16550.h"

class DiagnosticsBoard {
public:
  static constexpr UINTN  kSidebandBase = 0xFD000000;
  static constexpr UINT32 kP2sbBar      = 0xFD000004;  // a 64-bit memory BAR's low dword

  DiagnosticsBoard (SimBus &HostBus, Uart16550::Options UartOptions = Uart16550::Options ());
  ~DiagnosticsBoard ();
  DiagnosticsBoard (const DiagnosticsBoard &)            = delete;
  DiagnosticsBoard &operator= (const DiagnosticsBoard &) = delete;

  // Host bridge register 0xFC.
  void SetPlatformProbe (UINT8 Value) { Pci.Write8 (0, 0, 0, 0xFC, Value); }
  // Hides the P2SB: its configuration space reads all ones.
  void   HideP2sb () { Pci.RemoveFunction (0, 31, 1); }
  UINT32 LpcDecode () const { return Pci.Read32 (0, 31, 0, 0x80); }
  // Both UARTs as earlier firmware left them programmed.
  void PresetUarts (UINT8 LineControl, UINT16 Divisor, bool FifoEnabled);
  // Removes the Super I/O from the bus: its ports read all ones.
  void RemoveSuperIo ();

  SimBus           &Bus;
  Uart16550         UartA;
  Uart16550         UartB;
  CmosRam           Cmos;
  PciConfigSpace    Pci;
  SidebandRegisters Sideband;
  SuperIo           Sio;
  PostCodePort      Marks;

private:
  bool mSioAttached = true;
};

#endif
