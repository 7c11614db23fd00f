/** @file
  EFI Debug Mask protocol: reads and changes an image's debug print level.
**/
#ifndef QUOR_DEBUG_MASK_PROTOCOL_H_
#define QUOR_DEBUG_MASK_PROTOCOL_H_

#include <Uefi.h>

QUOR_EXTERN_C_BEGIN

#define EFI_DEBUG_MASK_PROTOCOL_GUID \
  { 0x4C8A2451, 0xC207, 0x405B, { 0x96, 0x94, 0x99, 0xEA, 0x13, 0x25, 0x13, 0x41 } }

#define EFI_DEBUG_MASK_REVISION  0x00010000

typedef struct _EFI_DEBUG_MASK_PROTOCOL EFI_DEBUG_MASK_PROTOCOL;

typedef EFI_STATUS (EFIAPI *EFI_GET_DEBUG_MASK)(
  IN     EFI_DEBUG_MASK_PROTOCOL  *This,
  IN OUT UINTN                    *CurrentDebugMask
  );

typedef EFI_STATUS (EFIAPI *EFI_SET_DEBUG_MASK)(
  IN EFI_DEBUG_MASK_PROTOCOL  *This,
  IN UINTN                    NewDebugMask
  );

/* Member order is part of the binary interface: callers reach GetDebugMask at offset 8 and
   SetDebugMask at offset 16, so an insertion or swap would break images built separately. */
struct _EFI_DEBUG_MASK_PROTOCOL {
  INT64               Revision;
  EFI_GET_DEBUG_MASK  GetDebugMask;
  EFI_SET_DEBUG_MASK  SetDebugMask;
};

/* One 8-byte revision plus two 8-byte pointers; with 4-byte pointers the sum is 16, so a 32-bit
   build stops here. */
QUOR_STATIC_ASSERT (sizeof (EFI_DEBUG_MASK_PROTOCOL) == 24, "Debug Mask record");

extern EFI_GUID gEfiDebugMaskProtocolGuid;

QUOR_EXTERN_C_END

#endif
