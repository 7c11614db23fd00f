/** @file
  The simulated hardware bus: I/O ports and memory-mapped registers dispatched to
  device models, every access recorded, a simulated clock, the breakpoint and the
  dead loop of the processor.

  A device claims an access by returning true; an I/O read nobody claims reads all
  ones, as on a real bus with no device behind the address.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_BUS_H_
#define QUOR_SIM_BUS_H_

extern "C" {
#include <Uefi.h>
}
#include <functional>
#include <vector>

class SimBus;

class BusDevice {
public:
  virtual ~BusDevice () = default;
  virtual bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) { return false; }
  virtual bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) { return false; }
  virtual bool MmioRead (UINTN Address, UINTN Width, UINT32 &Value) { return false; }
  virtual bool MmioWrite (UINTN Address, UINTN Width, UINT32 Value) { return false; }
};

enum class BusAccessKind { IoRead, IoWrite, MmioRead, MmioWrite };

struct BusAccess {
  BusAccessKind Kind;
  UINTN         Address;
  UINTN         Width;
  UINT32        Value;
  UINT64        TimeNs;
};

class SimBus {
public:
  SimBus ();
  ~SimBus ();

  void Attach (BusDevice *Device) { mDevices.push_back (Device); }
  void Detach (BusDevice *Device);

  UINT32 IoRead (UINTN Port, UINTN Width);
  void   IoWrite (UINTN Port, UINTN Width, UINT32 Value);
  UINT32 MmioRead (UINTN Address, UINTN Width);
  void   MmioWrite (UINTN Address, UINTN Width, UINT32 Value);

  // Every access in order.
  std::vector<BusAccess> Log;
  // The accesses to one port (I/O) or address (MMIO).
  std::vector<BusAccess> AccessesTo (UINTN Address) const;
  std::vector<BusAccess> IoWritesTo (UINTN Port) const;

  // Simulated time: each bus access takes AccessNs; Stall advances it too.
  UINT64 NowNs    = 0;
  UINT64 AccessNs = 1000;
  void   Advance (UINT64 Ns) { NowNs += Ns; }

  // The processor: interrupt flag, breakpoints taken, dead-loop passes.
  BOOLEAN InterruptsEnabled = TRUE;
  UINTN   Breakpoints       = 0;
  UINTN   DeadLoopPasses    = 0;
  // Called on every pass of the dead loop; the default ends it after one pass.
  std::function<void (volatile UINTN *)> OnDeadLoopPass;
  // Called on every breakpoint.
  std::function<void ()> OnBreakpoint;

  static SimBus *Current;

private:
  template <typename Claim>
  UINT32 Access (BusAccessKind Kind, UINTN Address, UINTN Width, UINT32 Value, Claim Claimed);

  std::vector<BusDevice *> mDevices;
};

#endif
