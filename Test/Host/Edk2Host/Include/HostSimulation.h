/** @file
  What the host's library instances (IoLib, the processor functions of BaseLib) hand
  to the simulated platform of Test/Host/Sim, which defines these functions. They use
  the host's own calling convention.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_HOST_SIMULATION_H_
#define QUOR_HOST_SIMULATION_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Base.h>

// Port and register accesses of 1, 2 or 4 bytes on the simulated bus.
UINT32 HostIoRead (UINTN Port, UINTN Width);
VOID   HostIoWrite (UINTN Port, UINTN Width, UINT32 Value);
UINT32 HostMmioRead (UINTN Address, UINTN Width);
VOID   HostMmioWrite (UINTN Address, UINTN Width, UINT32 Value);
// An access the simulated bus has no model for; the running test fails.
VOID HostUnsupportedAccess (CONST CHAR8 *Function);

// The simulated processor.
VOID HostCpuBreakpoint (VOID);
// Called inside the dead loop with its counter so that a test can end the loop.
VOID    HostDeadLoopPass (volatile UINTN *Counter);
BOOLEAN HostGetInterruptState (VOID);
VOID    HostSetInterruptState (BOOLEAN Enabled);
UINT64  HostReadTsc (VOID);

// Routes BaseLib's interrupt-state functions (UnitTestHostBaseLib's hooks) to the
// simulated processor.
VOID HostBaseLibUseSimulation (VOID);

#ifdef __cplusplus
}
#endif

#endif
