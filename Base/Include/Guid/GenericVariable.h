/** @file
  Generic variable GUID: names the debug-level HOB and the "EFIDebug" variable.
**/
#ifndef QUOR_GENERIC_VARIABLE_GUID_H_
#define QUOR_GENERIC_VARIABLE_GUID_H_

#include <Uefi/UefiBaseType.h>

#define EFI_GENERIC_VARIABLE_GUID \
  { 0x59D1C24F, 0x50F1, 0x401A, { 0xB1, 0x01, 0xF3, 0x3E, 0x0D, 0xAE, 0xD4, 0x43 } }

QUOR_EXTERN_C_BEGIN
extern EFI_GUID gEfiGenericVariableGuid;
QUOR_EXTERN_C_END

#endif
