/** @file
  Saving and restoring the interrupt state around short critical sequences.
**/
#include <Library/BaseLib.h>

extern "C" {

BOOLEAN EFIAPI SaveAndDisableInterrupts (VOID)
{
  BOOLEAN State = GetInterruptState ();
  DisableInterrupts ();
  return State;
}

BOOLEAN EFIAPI SetInterruptState (IN BOOLEAN InterruptState)
{
  if (InterruptState) {
    EnableInterrupts ();
  } else {
    DisableInterrupts ();
  }
  return InterruptState;
}

}
