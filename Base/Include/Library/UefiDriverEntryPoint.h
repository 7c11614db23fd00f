/** @file
  Image entry with the library constructor and destructor sequence. The module
  description of each image defines the three Process... lists, its base name and
  its file GUID.
**/
#ifndef QUOR_UEFI_DRIVER_ENTRY_POINT_H_
#define QUOR_UEFI_DRIVER_ENTRY_POINT_H_

#include <Uefi.h>

QUOR_EXTERN_C_BEGIN

extern CONST CHAR8  gEfiCallerBaseName[];
extern EFI_GUID     gEfiCallerIdGuid;
extern CONST UINT32 _gUefiDriverRevision;
extern CONST UINT8  _gDriverUnloadImageCount;

EFI_STATUS EFIAPI _ModuleEntryPoint (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

VOID       EFIAPI ProcessLibraryConstructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);
VOID       EFIAPI ProcessLibraryDestructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);
EFI_STATUS EFIAPI ProcessModuleEntryPointList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

QUOR_EXTERN_C_END

#endif
