/** @file
  Memory copy, fill and compare with EDK2 BaseMemoryLib names and semantics.
**/
#ifndef QUOR_BASE_MEMORY_LIB_H_
#define QUOR_BASE_MEMORY_LIB_H_

#include <Uefi/UefiBaseType.h>

/* Declares the C-linkage primitives for raw buffers and GUIDs; lengths are in bytes. */
QUOR_EXTERN_C_BEGIN

VOID   *EFIAPI CopyMem (OUT VOID *DestinationBuffer, IN CONST VOID *SourceBuffer, IN UINTN Length);
/* Length comes before Value, the reverse of memset; swapped arguments can still compile because
   both are integers. */
VOID   *EFIAPI SetMem (OUT VOID *Buffer, IN UINTN Length, IN UINT8 Value);
VOID   *EFIAPI ZeroMem (OUT VOID *Buffer, IN UINTN Length);
INTN    EFIAPI CompareMem (IN CONST VOID *DestinationBuffer, IN CONST VOID *SourceBuffer, IN UINTN Length);
BOOLEAN EFIAPI CompareGuid (IN CONST GUID *Guid1, IN CONST GUID *Guid2);
GUID   *EFIAPI CopyGuid (OUT GUID *DestinationGuid, IN CONST GUID *SourceGuid);

QUOR_EXTERN_C_END

#endif
