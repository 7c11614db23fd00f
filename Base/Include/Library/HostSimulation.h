/** @file
  What the host build of IoLib and BaseLib hands to the simulated platform. Only the
  host build declares these; the test harness defines them.
**/
#ifndef QUOR_HOST_SIMULATION_H_
#define QUOR_HOST_SIMULATION_H_

#include <Base.h>

#ifdef QUOR_HOST_BUILD
QUOR_EXTERN_C_BEGIN
UINT32  HostIoRead (UINTN Port, UINTN Width);
VOID    HostIoWrite (UINTN Port, UINTN Width, UINT32 Value);
UINT32  HostMmioRead (UINTN Address, UINTN Width);
VOID    HostMmioWrite (UINTN Address, UINTN Width, UINT32 Value);
VOID    HostCpuBreakpoint (VOID);
// Called inside the dead loop with its counter so that a test can end the loop.
VOID    HostDeadLoopPass (volatile UINTN *Counter);
BOOLEAN HostGetInterruptState (VOID);
VOID    HostSetInterruptState (BOOLEAN Enabled);
UINT64  HostReadTsc (VOID);
QUOR_EXTERN_C_END
#endif

#endif
