/** @file
  Module description of an image that links only the table libraries: its base name,
  file GUID, the constructor list (boot and runtime services tables) and an empty
  destructor list. The image provides ModuleEntry; pass the GUID as the name of a
  macro that expands to its initializer. Include it in exactly one source
  file of the image.
**/
#ifndef QUOR_STANDARD_MODULE_DESCRIPTION_H_
#define QUOR_STANDARD_MODULE_DESCRIPTION_H_

#include <Library/UefiDriverEntryPoint.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>

#define QUOR_STANDARD_MODULE_DESCRIPTION(BaseName, FileGuid, ModuleEntry)                  \
  extern "C" {                                                                           \
  CONST CHAR8  gEfiCallerBaseName[]     = BaseName;                                       \
  EFI_GUID     gEfiCallerIdGuid         = FileGuid;                                       \
  CONST UINT32 _gUefiDriverRevision     = 0;                                              \
  CONST UINT8  _gDriverUnloadImageCount = 0;                                              \
  VOID EFIAPI ProcessLibraryConstructorList (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) \
  {                                                                                      \
    UefiBootServicesTableLibConstructor (ImageHandle, SystemTable);                      \
    UefiRuntimeServicesTableLibConstructor (ImageHandle, SystemTable);                   \
  }                                                                                      \
  VOID EFIAPI ProcessLibraryDestructorList (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) \
  {                                                                                      \
  }                                                                                      \
  EFI_STATUS EFIAPI ProcessModuleEntryPointList (EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) \
  {                                                                                      \
    return ModuleEntry (ImageHandle, SystemTable);                                       \
  }                                                                                      \
  }

#endif
