/** @file
  The dead loop after an assertion report: marked on port 0xE8 when it begins and
  when a debugger has ended it by writing its counter. It has a name of its own:
  BaseLib's CpuDeadLoop, linked into the same image, is the unmarked one.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "DebugSerialPortLibInternal.h"
#include <Library/BaseLib.h>
#include <Library/IoLib.h>
}

#ifdef QUOR_HOST_BUILD
// The host simulation ends the loop through this hook, as a debugger would.
extern "C" VOID HostDeadLoopPass (volatile UINTN *Counter);
#endif

namespace {

constexpr UINTN  kMarkPort    = 0xE8;
constexpr UINT32 kLoopMark    = 0x4C6F6F70;  // "Loop"
constexpr UINT32 kLoopEndMark = 0x4C456E64;  // "LEnd"

}

extern "C" {

VOID EFIAPI MarkedDeadLoop (VOID)
{
  IoWrite32 (kMarkPort, kLoopMark);
  volatile UINTN Counter = 0;
  while (Counter == 0) {
#ifdef QUOR_HOST_BUILD
    HostDeadLoopPass (&Counter);
#endif
  }
  IoWrite32 (kMarkPort, kLoopEndMark);
}
}
