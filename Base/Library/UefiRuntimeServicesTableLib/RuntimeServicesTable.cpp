/** @file
  The runtime services global.
**/
#include <Library/UefiRuntimeServicesTableLib.h>

extern "C" {

// Null until the constructor below runs; code that runs earlier must not dereference this pointer.
EFI_RUNTIME_SERVICES *gRT = nullptr;

EFI_STATUS EFIAPI UefiRuntimeServicesTableLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  gRT = SystemTable->RuntimeServices;
  return EFI_SUCCESS;
}

}
