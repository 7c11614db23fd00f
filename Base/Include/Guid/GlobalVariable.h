/** @file
  The UEFI global variable vendor GUID ("ConOut", "BootOrder", ...).
**/
#ifndef QUOR_GLOBAL_VARIABLE_GUID_H_
#define QUOR_GLOBAL_VARIABLE_GUID_H_

#include <Uefi/UefiBaseType.h>

#define EFI_GLOBAL_VARIABLE \
  { 0x8BE4DF61, 0x93CA, 0x11D2, { 0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C } }

QUOR_EXTERN_C_BEGIN
extern EFI_GUID gEfiGlobalVariableGuid;
QUOR_EXTERN_C_END

#endif
