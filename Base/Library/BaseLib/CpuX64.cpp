/** @file
  Processor instructions: breakpoint, pause, interrupt flag and time-stamp counter.
**/
#include <Library/BaseLib.h>

extern "C" {

// Wraps x64 instructions so portable code can break into a debugger, control interrupts and read
// the time-stamp counter. Memory clobbers on the breakpoint and interrupt-flag writes keep the
// compiler from moving memory accesses across them.
VOID EFIAPI CpuBreakpoint (VOID)
{
  __asm__ __volatile__ ("int $3" ::: "memory");
}

VOID EFIAPI CpuPause (VOID)
{
  __asm__ __volatile__ ("pause");
}

VOID EFIAPI EnableInterrupts (VOID)
{
  __asm__ __volatile__ ("sti" ::: "memory");
}

VOID EFIAPI DisableInterrupts (VOID)
{
  __asm__ __volatile__ ("cli" ::: "memory");
}

BOOLEAN EFIAPI GetInterruptState (VOID)
{
  UINT64 Flags;
  __asm__ __volatile__ ("pushfq; popq %0" : "=r" (Flags));
  // Bit 9 of RFLAGS, 0x200, is the interrupt enable flag.
  return (Flags & 0x200) != 0 ? TRUE : FALSE;
}

UINT64 EFIAPI AsmReadTsc (VOID)
{
  UINT32 Low;
  UINT32 High;
  __asm__ __volatile__ ("rdtsc" : "=a" (Low), "=d" (High));
  // Widening High first keeps its bits; a 32-bit value cannot be shifted by 32.
  return ((UINT64)High << 32) | Low;
}

}
