/** @file
  Driver image entry: library constructors, the module entry point, and the library
  destructors when the module entry point fails. No minimum UEFI revision is asked
  and no unload handler is installed.
**/
#include <Library/UefiDriverEntryPoint.h>

extern "C" {

EFI_STATUS EFIAPI _ModuleEntryPoint (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ProcessLibraryConstructorList (ImageHandle, SystemTable);

  EFI_STATUS Status = ProcessModuleEntryPointList (ImageHandle, SystemTable);
  if (EFI_ERROR (Status)) {
    ProcessLibraryDestructorList (ImageHandle, SystemTable);
  }
  return Status;
}

}
