/** @file
  PI hand-off blocks: the generic header and the GUID extension HOB.
**/
#ifndef QUOR_PI_HOB_H_
#define QUOR_PI_HOB_H_

#include <Uefi/UefiBaseType.h>

QUOR_EXTERN_C_BEGIN

#define EFI_HOB_TYPE_HANDOFF             0x0001
#define EFI_HOB_TYPE_GUID_EXTENSION      0x0004
#define EFI_HOB_TYPE_UNUSED              0xFFFE
#define EFI_HOB_TYPE_END_OF_HOB_LIST     0xFFFF

typedef struct {
  UINT16  HobType;
  UINT16  HobLength;
  UINT32  Reserved;
} EFI_HOB_GENERIC_HEADER;

typedef struct {
  EFI_HOB_GENERIC_HEADER  Header;
  EFI_GUID                Name;
} EFI_HOB_GUID_TYPE;

QUOR_STATIC_ASSERT (sizeof (EFI_HOB_GENERIC_HEADER) == 8, "HOB header");
QUOR_STATIC_ASSERT (sizeof (EFI_HOB_GUID_TYPE) == 24, "GUID HOB header");

// Configuration table entry that points to the HOB list.
#define EFI_HOB_LIST_GUID \
  { 0x7739F24C, 0x93D7, 0x11D4, { 0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D } }

extern EFI_GUID gEfiHobListGuid;

QUOR_EXTERN_C_END

#endif
