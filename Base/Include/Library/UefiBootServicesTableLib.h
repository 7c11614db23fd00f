/** @file
  gImageHandle, gST and gBS, filled by the library constructor.
**/
#ifndef QUOR_UEFI_BOOT_SERVICES_TABLE_LIB_H_
#define QUOR_UEFI_BOOT_SERVICES_TABLE_LIB_H_

#include <Uefi.h>

QUOR_EXTERN_C_BEGIN

extern EFI_HANDLE         gImageHandle;
extern EFI_SYSTEM_TABLE   *gST;
extern EFI_BOOT_SERVICES  *gBS;

EFI_STATUS EFIAPI UefiBootServicesTableLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

QUOR_EXTERN_C_END

#endif
