/** @file
  Memory copy, fill and compare.
**/
#include <Library/BaseMemoryLib.h>

extern "C" {

// Copies, fills and compares raw memory byte by byte, with no alignment demands. Zeroing and the
// GUID helpers are thin layers over the fill, copy and compare loops. A zero length touches no
// memory, and the copy accepts overlapping buffers.
VOID *EFIAPI CopyMem (OUT VOID *DestinationBuffer, IN CONST VOID *SourceBuffer, IN UINTN Length)
{
  // Without volatile the compiler may turn the loops into a memcpy or memmove call, which this
  // library sends back to CopyMem, recursing without end.
  volatile UINT8 *Destination = (volatile UINT8 *)DestinationBuffer;
  CONST UINT8    *Source      = (CONST UINT8 *)SourceBuffer;
  if (Destination == Source || Length == 0) {
    return DestinationBuffer;
  }
  // Going upward is right unless the destination starts inside the source. With Destination =
  // Source + 2 and Length 4, an upward copy would overwrite Source[2] before reading it, so that
  // case runs from the last byte down.
  if (Destination < Source || Destination >= Source + Length) {
    for (UINTN Index = 0; Index < Length; Index++) {
      Destination[Index] = Source[Index];
    }
  } else {
    for (UINTN Index = Length; Index > 0; Index--) {
      Destination[Index - 1] = Source[Index - 1];
    }
  }
  return DestinationBuffer;
}

VOID *EFIAPI SetMem (OUT VOID *Buffer, IN UINTN Length, IN UINT8 Value)
{
  // Volatile for the same reason as in CopyMem, here against a memset call.
  volatile UINT8 *Bytes = (volatile UINT8 *)Buffer;
  for (UINTN Index = 0; Index < Length; Index++) {
    Bytes[Index] = Value;
  }
  return Buffer;
}

VOID *EFIAPI ZeroMem (OUT VOID *Buffer, IN UINTN Length)
{
  return SetMem (Buffer, Length, 0);
}

INTN EFIAPI CompareMem (IN CONST VOID *DestinationBuffer, IN CONST VOID *SourceBuffer, IN UINTN Length)
{
  CONST UINT8 *First  = (CONST UINT8 *)DestinationBuffer;
  CONST UINT8 *Second = (CONST UINT8 *)SourceBuffer;
  for (UINTN Index = 0; Index < Length; Index++) {
    if (First[Index] != Second[Index]) {
      return (INTN)First[Index] - (INTN)Second[Index];
    }
  }
  return 0;
}

BOOLEAN EFIAPI CompareGuid (IN CONST GUID *Guid1, IN CONST GUID *Guid2)
{
  return CompareMem (Guid1, Guid2, sizeof (GUID)) == 0 ? TRUE : FALSE;
}

GUID *EFIAPI CopyGuid (OUT GUID *DestinationGuid, IN CONST GUID *SourceGuid)
{
  CopyMem (DestinationGuid, SourceGuid, sizeof (GUID));
  return DestinationGuid;
}

}
