/** @file
  The library-class entry points: CHAR16 and ASCII output over the one core.
**/
#include <Library/PrintLib.h>

#include "PrintInternal.h"

using PrintLibInternal::FormatToBuffer;

extern "C" {

// Passes each call to the shared formatting core, which picks its CHAR8 or CHAR16 form from the
// buffer type. BufferSize is in bytes, so 20 bytes hold 9 CHAR16 characters and the NUL. The core
// walks a copy of Marker, leaving the caller to end its own list.
UINTN EFIAPI UnicodeVSPrint (OUT CHAR16 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR16 *FormatString, IN VA_LIST Marker)
{
  return FormatToBuffer (StartOfBuffer, BufferSize, FormatString, Marker);
}

UINTN EFIAPI UnicodeSPrint (OUT CHAR16 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR16 *FormatString, ...)
{
  VA_LIST Marker;
  VA_START (Marker, FormatString);
  // The count is held in a local so that VA_END runs before the return.
  UINTN Count = FormatToBuffer (StartOfBuffer, BufferSize, FormatString, Marker);
  VA_END (Marker);
  return Count;
}

UINTN EFIAPI AsciiVSPrint (OUT CHAR8 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR8 *FormatString, IN VA_LIST Marker)
{
  return FormatToBuffer (StartOfBuffer, BufferSize, FormatString, Marker);
}

UINTN EFIAPI AsciiSPrint (OUT CHAR8 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR8 *FormatString, ...)
{
  VA_LIST Marker;
  VA_START (Marker, FormatString);
  UINTN Count = FormatToBuffer (StartOfBuffer, BufferSize, FormatString, Marker);
  VA_END (Marker);
  return Count;
}

}
