/** @file
  Module description of QuorIpmiResetToDefaultsDxe: the order in which the
  constructors and destructors of its libraries run around the module entry point.
  Its identity and build settings are in BuildSettings.cpp.
**/
#include "QuorIpmiResetToDefaultsDxe.h"

#include <Library/DebugLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Library/DebugPrintLevelLib.h>
#include <Library/DebugSerialPortLib.h>

extern "C" {

VOID EFIAPI ProcessLibraryConstructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_STATUS Status;

  Status = DebugLevelConstructor (ImageHandle, SystemTable);
  ASSERT_EFI_ERROR (Status);

  Status = DebugSerialPortLibConstructor ();
  ASSERT_EFI_ERROR (Status);

  Status = UefiBootServicesTableLibConstructor (ImageHandle, SystemTable);
  ASSERT_EFI_ERROR (Status);

  Status = UefiRuntimeServicesTableLibConstructor (ImageHandle, SystemTable);
  ASSERT_EFI_ERROR (Status);
  (VOID)Status;
}

VOID EFIAPI ProcessLibraryDestructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_STATUS Status = DebugLevelDestructor (ImageHandle, SystemTable);
  ASSERT_EFI_ERROR (Status);
  (VOID)Status;
}

EFI_STATUS EFIAPI ProcessModuleEntryPointList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  return QuorIpmiResetToDefaultsEntryPoint (ImageHandle, SystemTable);
}

}
