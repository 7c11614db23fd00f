/** @file
  A Super I/O at index port 0x4E and data port 0x4F: register 0x07 selects the
  logical device; 0x30 (activate), 0x60/0x61 (I/O base) and 0x70 (IRQ) belong to the
  selected device. Every port write is logged.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_SUPER_IO_H_
#define QUOR_DEVICES_SUPER_IO_H_

#include "Sim/SimBus.h"

#include <map>
#include <vector>

class SuperIo : public BusDevice {
public:
  struct PortWrite {
    UINTN Port;
    UINT8 Value;
  };
  struct ConfigWrite {
    UINT8 Device;  // logical device selected at the time
    UINT8 Register;
    UINT8 Value;
  };

  UINT8                    Index          = 0;
  UINT8                    SelectedDevice = 0;
  std::vector<PortWrite>   WriteLog;
  std::vector<ConfigWrite> ConfigWrites;

  // A logical device's register (0x30 and up); absent ones read 0.
  UINT8 &Register (UINT8 Device, UINT8 Offset) { return mDevices[Device][Offset]; }
  UINT8  Activation (UINT8 Device) { return Register (Device, 0x30); }
  UINT16 IoBase (UINT8 Device) { return (UINT16)((Register (Device, 0x60) << 8) | Register (Device, 0x61)); }
  UINT8  Irq (UINT8 Device) { return Register (Device, 0x70); }

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override;
  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;

private:
  std::map<UINT8, UINT8>                  mGlobal;
  std::map<UINT8, std::map<UINT8, UINT8>> mDevices;
};

#endif
