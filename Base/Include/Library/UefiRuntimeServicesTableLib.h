/** @file
  gRT, filled by the library constructor.
**/
#ifndef QUOR_UEFI_RUNTIME_SERVICES_TABLE_LIB_H_
#define QUOR_UEFI_RUNTIME_SERVICES_TABLE_LIB_H_

#include <Uefi.h>

QUOR_EXTERN_C_BEGIN

extern EFI_RUNTIME_SERVICES  *gRT;

EFI_STATUS EFIAPI UefiRuntimeServicesTableLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

QUOR_EXTERN_C_END

#endif
