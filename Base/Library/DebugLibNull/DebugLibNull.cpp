/** @file
  A DebugLib instance that writes nothing, for images built without diagnostics.
**/
#include <Library/DebugLib.h>

extern "C" {

VOID EFIAPI DebugPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, ...)
{
}

VOID EFIAPI DebugAssert (IN CONST CHAR8 *FileName, IN UINTN LineNumber, IN CONST CHAR8 *Description)
{
}

BOOLEAN EFIAPI DebugAssertEnabled (VOID)
{
  return FALSE;
}

BOOLEAN EFIAPI DebugPrintEnabled (VOID)
{
  return FALSE;
}

BOOLEAN EFIAPI DebugPrintLevelEnabled (IN CONST UINTN ErrorLevel)
{
  return FALSE;
}

}
