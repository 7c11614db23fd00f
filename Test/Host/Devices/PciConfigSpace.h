/** @file
  PCI configuration mechanism 1: the address latch at 0xCF8 and the data window at
  0xCFC-0xCFF. Functions that are not present read all ones and ignore writes. Each
  access records the processor's interrupt flag, so tests can see that nothing could
  have come between an address write and its data access.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_PCI_CONFIG_SPACE_H_
#define QUOR_DEVICES_PCI_CONFIG_SPACE_H_

#include "Sim/SimBus.h"

#include <array>
#include <map>
#include <tuple>
#include <vector>

class PciConfigSpace : public BusDevice {
public:
  using Location = std::tuple<UINT8, UINT8, UINT8>;  // bus, device, function
  struct Access {
    UINTN  Port;
    bool   Write;
    UINTN  Width;
    UINT32 Value;
    bool   InterruptsEnabled;
  };

  explicit PciConfigSpace (SimBus &Bus) : mBus (Bus) {}

  // Adds a function with zeroed configuration space (or returns the present one).
  void   AddFunction (UINT8 Bus, UINT8 Device, UINT8 Function);
  void   RemoveFunction (UINT8 Bus, UINT8 Device, UINT8 Function);
  bool   Present (UINT8 Bus, UINT8 Device, UINT8 Function) const;
  UINT8  Read8 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register) const;
  UINT32 Read32 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register) const;
  void   Write8 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register, UINT8 Value);
  void   Write32 (UINT8 Bus, UINT8 Device, UINT8 Function, UINTN Register, UINT32 Value);

  UINT32 AddressLatch = 0;
  // Every access to 0xCF8 and 0xCFC-0xCFF, in order.
  std::vector<Access> Accesses;

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override;
  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;

private:
  std::array<UINT8, 256> *Selected (UINTN Port, UINTN &Register);

  SimBus                                    &mBus;
  std::map<Location, std::array<UINT8, 256>> mFunctions;
};

#endif
