/** @file
  Application image entry: library constructors, the module entry point, then the
  library destructors.
**/
#include <Library/UefiDriverEntryPoint.h>

extern "C" {

EFI_STATUS EFIAPI _ModuleEntryPoint (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ProcessLibraryConstructorList (ImageHandle, SystemTable);
  EFI_STATUS Status = ProcessModuleEntryPointList (ImageHandle, SystemTable);
  ProcessLibraryDestructorList (ImageHandle, SystemTable);
  return Status;
}

}
