/** @file
  Pool buffers in boot-services data through gBS.
**/
#include <Library/MemoryAllocationLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/UefiBootServicesTableLib.h>

extern "C" {

// Wraps the boot services pool calls so that failure shows as a null pointer instead of a status.
// The zeroing and copying variants build on the plain allocation and touch the buffer only when it
// succeeded. gBS must be set before any of them runs.
VOID *EFIAPI AllocatePool (IN UINTN AllocationSize)
{
  VOID *Buffer = nullptr;
  if (EFI_ERROR (gBS->AllocatePool (EfiBootServicesData, AllocationSize, &Buffer))) {
    return nullptr;
  }
  return Buffer;
}

VOID *EFIAPI AllocateZeroPool (IN UINTN AllocationSize)
{
  VOID *Buffer = AllocatePool (AllocationSize);
  if (Buffer != nullptr) {
    ZeroMem (Buffer, AllocationSize);
  }
  return Buffer;
}

// Buffer must have at least AllocationSize readable bytes.
VOID *EFIAPI AllocateCopyPool (IN UINTN AllocationSize, IN CONST VOID *Buffer)
{
  VOID *Copy = AllocatePool (AllocationSize);
  if (Copy != nullptr) {
    CopyMem (Copy, Buffer, AllocationSize);
  }
  return Copy;
}

VOID EFIAPI FreePool (IN VOID *Buffer)
{
  gBS->FreePool (Buffer);
}

}
