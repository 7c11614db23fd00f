/** @file
  The DMI unit's copies of the LPC decode registers in the P2SB sideband window:
  decode ranges at base + 0xEF2770 and I/O enables at base + 0xEF2774 (32-bit).

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_SIDEBAND_REGISTERS_H_
#define QUOR_DEVICES_SIDEBAND_REGISTERS_H_

#include "Sim/SimBus.h"

#include <vector>

class SidebandRegisters : public BusDevice {
public:
  static constexpr UINTN kDecodeRangesOffset = 0xEF2770;
  static constexpr UINTN kIoEnablesOffset    = 0xEF2774;

  explicit SidebandRegisters (UINTN SidebandBase) : Base (SidebandBase) {}

  UINTN  Base;
  UINT32 DecodeRanges = 0;
  UINT32 IoEnables    = 0;
  // Addresses written, in order.
  std::vector<UINTN> WriteAddresses;

  bool MmioRead (UINTN Address, UINTN Width, UINT32 &Value) override;
  bool MmioWrite (UINTN Address, UINTN Width, UINT32 Value) override;

private:
  UINT32 *Register (UINTN Address, UINTN Width);
};

#endif
