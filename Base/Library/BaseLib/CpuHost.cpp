/** @file
  Processor functions of the host build, answered by the simulated platform.
**/
#include <Library/BaseLib.h>
#include <Library/HostSimulation.h>

extern "C" {

VOID EFIAPI CpuBreakpoint (VOID)
{
  HostCpuBreakpoint ();
}

VOID EFIAPI CpuPause (VOID)
{
}

VOID EFIAPI EnableInterrupts (VOID)
{
  HostSetInterruptState (TRUE);
}

VOID EFIAPI DisableInterrupts (VOID)
{
  HostSetInterruptState (FALSE);
}

BOOLEAN EFIAPI GetInterruptState (VOID)
{
  return HostGetInterruptState ();
}

UINT64 EFIAPI AsmReadTsc (VOID)
{
  return HostReadTsc ();
}

}
