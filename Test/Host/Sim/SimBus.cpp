#include "Sim/SimBus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <Library/HostSimulation.h>

SimBus *SimBus::Current = nullptr;

SimBus::SimBus ()
{
  Current = this;
}

SimBus::~SimBus ()
{
  if (Current == this) {
    Current = nullptr;
  }
}

void SimBus::Detach (BusDevice *Device)
{
  mDevices.erase (std::remove (mDevices.begin (), mDevices.end (), Device), mDevices.end ());
}

namespace {

UINT32 AllOnes (UINTN Width)
{
  return Width >= 4 ? 0xFFFFFFFFu : (UINT32)((1u << (Width * 8)) - 1);
}

}

UINT32 SimBus::IoRead (UINTN Port, UINTN Width)
{
  NowNs       += AccessNs;
  UINT32 Value = AllOnes (Width);
  for (BusDevice *Device : mDevices) {
    UINT32 Answer = 0;
    if (Device->IoRead (Port, Width, Answer)) {
      Value = Answer & AllOnes (Width);
      break;
    }
  }
  Log.push_back ({ BusAccessKind::IoRead, Port, Width, Value, NowNs });
  return Value;
}

void SimBus::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  NowNs += AccessNs;
  Value &= AllOnes (Width);
  Log.push_back ({ BusAccessKind::IoWrite, Port, Width, Value, NowNs });
  for (BusDevice *Device : mDevices) {
    if (Device->IoWrite (Port, Width, Value)) {
      break;
    }
  }
}

UINT32 SimBus::MmioRead (UINTN Address, UINTN Width)
{
  NowNs       += AccessNs;
  UINT32 Value = AllOnes (Width);
  for (BusDevice *Device : mDevices) {
    UINT32 Answer = 0;
    if (Device->MmioRead (Address, Width, Answer)) {
      Value = Answer & AllOnes (Width);
      break;
    }
  }
  Log.push_back ({ BusAccessKind::MmioRead, Address, Width, Value, NowNs });
  return Value;
}

void SimBus::MmioWrite (UINTN Address, UINTN Width, UINT32 Value)
{
  NowNs += AccessNs;
  Value &= AllOnes (Width);
  Log.push_back ({ BusAccessKind::MmioWrite, Address, Width, Value, NowNs });
  for (BusDevice *Device : mDevices) {
    if (Device->MmioWrite (Address, Width, Value)) {
      break;
    }
  }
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
    ADD_FAILURE () << "hardware access without a simulated bus";
    static SimBus Fallback;
    return Fallback;
  }
  return *SimBus::Current;
}

UINT32 HostIoRead (UINTN Port, UINTN Width)                   { return Bus ().IoRead (Port, Width); }
VOID   HostIoWrite (UINTN Port, UINTN Width, UINT32 Value)    { Bus ().IoWrite (Port, Width, Value); }
UINT32 HostMmioRead (UINTN Address, UINTN Width)              { return Bus ().MmioRead (Address, Width); }
VOID   HostMmioWrite (UINTN Address, UINTN Width, UINT32 Value) { Bus ().MmioWrite (Address, Width, Value); }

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
  if (Bus ().OnDeadLoopPass) {
    Bus ().OnDeadLoopPass (Counter);
  } else {
    *Counter = 1;
  }
}

BOOLEAN HostGetInterruptState (VOID)            { return Bus ().InterruptsEnabled; }
VOID    HostSetInterruptState (BOOLEAN Enabled) { Bus ().InterruptsEnabled = Enabled; }
UINT64  HostReadTsc (VOID)                      { return Bus ().NowNs; }

}
