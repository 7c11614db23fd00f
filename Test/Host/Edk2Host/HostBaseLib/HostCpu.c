/** @file
  The processor functions of BaseLib that MdePkg gives in inline assembly
  (X64/GccInline.c), answered by the simulated processor, and the routing of
  UnitTestHostBaseLib's interrupt-state hooks to it.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <Base.h>
#include <Library/BaseLib.h>
#include <Library/UnitTestHostBaseLib.h>
#include <HostSimulation.h>

VOID EFIAPI CpuBreakpoint (VOID)
{
  HostCpuBreakpoint ();
}

VOID EFIAPI CpuPause (VOID) {}

// A compiler barrier, as MdePkg's GCC form is.
VOID EFIAPI MemoryFence (VOID)
{
  __asm__ __volatile__("" ::: "memory");
}

// The simulated clock in nanoseconds.
UINT64
EFIAPI
AsmReadTsc (VOID)
{
  return HostReadTsc ();
}

// Only the interrupt flag (bit 9) is simulated.
UINTN
EFIAPI
AsmReadEflags (VOID)
{
  return HostGetInterruptState () ? BIT9 : 0;
}

STATIC
VOID EFIAPI HostEnableInterrupts (VOID)
{
  HostSetInterruptState (TRUE);
}

STATIC
VOID EFIAPI HostDisableInterrupts (VOID)
{
  HostSetInterruptState (FALSE);
}

// Interrupts open for a moment and are closed again.
STATIC
VOID EFIAPI HostEnableDisableInterrupts (VOID)
{
  HostSetInterruptState (TRUE);
  HostSetInterruptState (FALSE);
}

STATIC
BOOLEAN
EFIAPI
HostInterruptState (VOID)
{
  return HostGetInterruptState ();
}

VOID HostBaseLibUseSimulation (VOID)
{
  gUnitTestHostBaseLib.Common->EnableInterrupts        = HostEnableInterrupts;
  gUnitTestHostBaseLib.Common->DisableInterrupts       = HostDisableInterrupts;
  gUnitTestHostBaseLib.Common->EnableDisableInterrupts = HostEnableDisableInterrupts;
  gUnitTestHostBaseLib.Common->GetInterruptState       = HostInterruptState;
}
