// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimBus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <HostSimulation.h>

// Routes port and memory accesses to attached device models and keeps a log and a simulated clock.
// The extern "C" functions at the end find the bus through Current and call its read and write
// methods, which wrap the matching device callback in a lambda for Access. Access does the timing,
// masking, dispatch and recording for all four kinds. Devices are held as plain pointers, so they
// must outlive their use by the bus or be detached first.
SimBus *SimBus::Current = nullptr;

SimBus::SimBus ()
{
  Current = this;
  HostBaseLibUseSimulation ();
}

SimBus::~SimBus ()
{
  // A bus constructed later has taken over Current, and destroying the older one must not
  // disconnect it.
  if (Current == this) {
    Current = nullptr;
  }
}

void SimBus::Detach (BusDevice *Device)
{
  // Drops every occurrence of the pointer, so a device attached twice is gone after one call; an
  // unknown device changes nothing.
  mDevices.erase (std::remove (mDevices.begin (), mDevices.end (), Device), mDevices.end ());
}

namespace {

UINT32 AllOnes (UINTN Width)
{
  // Width 1 gives 0xFF and width 2 gives 0xFFFF; from 4 up a constant is used, because shifting a
  // 32-bit value by 32 is undefined.
  return Width >= 4 ? 0xFFFFFFFFu : (UINT32)((1u << (Width * 8)) - 1);
}

}

// One read or write on the bus: timed, offered to the devices in order until one
// claims it, and recorded. A read nobody claims gives all ones.
template <typename Claim>
UINT32 SimBus::Access (BusAccessKind Kind, UINTN Address, UINTN Width, UINT32 Value, Claim Claimed)
{
  NowNs += AccessNs;
  bool Read = Kind == BusAccessKind::IoRead || Kind == BusAccessKind::MmioRead;
  Value     = Read ? AllOnes (Width) : Value & AllOnes (Width);
  // A write is logged before dispatch, so accesses a device makes in response follow it in the
  // log; a read must wait until its value is known.
  if (!Read) {
    Log.push_back ({ Kind, Address, Width, Value, NowNs });
  }
  for (BusDevice *Device : mDevices) {
    // Each device gets a fresh copy, so whatever a device stores without claiming the access is
    // dropped.
    UINT32 Answer = Value;
    if (Claimed (*Device, Answer)) {
      Value = Read ? Answer & AllOnes (Width) : Value;
      break;
    }
  }
  if (Read) {
    Log.push_back ({ Kind, Address, Width, Value, NowNs });
  }
  return Value;
}

UINT32 SimBus::IoRead (UINTN Port, UINTN Width)
{
  return Access (BusAccessKind::IoRead, Port, Width, 0,
                 [&] (BusDevice &Device, UINT32 &Answer) { return Device.IoRead (Port, Width, Answer); });
}

void SimBus::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  Access (BusAccessKind::IoWrite, Port, Width, Value,
          [&] (BusDevice &Device, UINT32 &Written) { return Device.IoWrite (Port, Width, Written); });
}

UINT32 SimBus::MmioRead (UINTN Address, UINTN Width)
{
  return Access (BusAccessKind::MmioRead, Address, Width, 0,
                 [&] (BusDevice &Device, UINT32 &Answer) { return Device.MmioRead (Address, Width, Answer); });
}

void SimBus::MmioWrite (UINTN Address, UINTN Width, UINT32 Value)
{
  Access (BusAccessKind::MmioWrite, Address, Width, Value,
          [&] (BusDevice &Device, UINT32 &Written) { return Device.MmioWrite (Address, Width, Written); });
}

std::vector<BusAccess> SimBus::AccessesTo (UINTN Address) const
{
  std::vector<BusAccess> Result;
  for (auto &Access : Log) {
    if (Access.Address == Address) {
      Result.push_back (Access);
    }
  }
  return Result;
}

std::vector<BusAccess> SimBus::IoWritesTo (UINTN Port) const
{
  std::vector<BusAccess> Result;
  for (auto &Access : Log) {
    if (Access.Kind == BusAccessKind::IoWrite && Access.Address == Port) {
      Result.push_back (Access);
    }
  }
  return Result;
}

// What the host build of IoLib and BaseLib calls.
extern "C" {

static SimBus &Bus ()
{
  if (SimBus::Current == nullptr) {
    // The failure does not stop the test, so a usable bus must still be returned.
    ADD_FAILURE () << "hardware access without a simulated bus";
    static SimBus Fallback;
    return Fallback;
  }
  return *SimBus::Current;
}

UINT32 HostIoRead (UINTN Port, UINTN Width)
{
  return Bus ().IoRead (Port, Width);
}
VOID HostIoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  Bus ().IoWrite (Port, Width, Value);
}
UINT32 HostMmioRead (UINTN Address, UINTN Width)
{
  return Bus ().MmioRead (Address, Width);
}
VOID HostMmioWrite (UINTN Address, UINTN Width, UINT32 Value)
{
  Bus ().MmioWrite (Address, Width, Value);
}

VOID HostUnsupportedAccess (CONST CHAR8 *Function)
{
  ADD_FAILURE () << Function << ": the simulated bus has no model for this access";
}

VOID HostCpuBreakpoint (VOID)
{
  Bus ().Breakpoints++;
  if (Bus ().OnBreakpoint) {
    Bus ().OnBreakpoint ();
  }
}

VOID HostDeadLoopPass (volatile UINTN *Counter)
{
  Bus ().DeadLoopPasses++;
  // An installed hook takes over the counter completely; the default exit below then does not
  // happen.
  if (Bus ().OnDeadLoopPass) {
    Bus ().OnDeadLoopPass (Counter);
  } else {
    *Counter = 1;
  }
}

BOOLEAN HostGetInterruptState (VOID)
{
  return Bus ().InterruptsEnabled;
}
VOID HostSetInterruptState (BOOLEAN Enabled)
{
  Bus ().InterruptsEnabled = Enabled;
}
UINT64 HostReadTsc (VOID)
{
  // The counter runs at one tick per simulated nanosecond, and reading it does not advance it.
  return Bus ().NowNs;
}
}
