/** @file
  RTC CMOS RAM behind index port 0x70 and data port 0x71. Bit 7 of the index is the
  NMI mask and does not address the RAM.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_CMOS_RAM_H_
#define QUOR_DEVICES_CMOS_RAM_H_

#include "Sim/SimBus.h"

#include <array>
#include <vector>

class CmosRam : public BusDevice {
public:
  std::array<UINT8, 128> Ram{};
  UINT8                  Index     = 0;
  bool                   NmiMasked = false;
  // Raw values written to port 0x70, and the RAM indexes read through port 0x71.
  std::vector<UINT8> IndexWrites;
  std::vector<UINT8> Reads;

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override;
  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;
};

#endif
