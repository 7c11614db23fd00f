#include <Uefi.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Library/IoLib.h>
extern "C" {
CONST CHAR8 gEfiCallerBaseName[] = "Hello";
EFI_GUID gEfiCallerIdGuid = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
VOID EFIAPI ProcessLibraryConstructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable) {
  UefiBootServicesTableLibConstructor (ImageHandle, SystemTable);
  UefiRuntimeServicesTableLibConstructor (ImageHandle, SystemTable);
}
VOID EFIAPI ProcessLibraryDestructorList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable) {}
EFI_STATUS EFIAPI ProcessModuleEntryPointList (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable) {
  gST->ConOut->OutputString (gST->ConOut, (CHAR16 *)u"Hello from C++\r\n");
  const char *m = "HELLO-DEBUGCON\n";
  for (; *m; m++) IoWrite8 (0x402, (UINT8)*m);
  gRT->ResetSystem (EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}
}
