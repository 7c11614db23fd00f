/*
 * Prints a greeting on the console and the debug port, then powers the machine off.
 */
#include <Uefi.h>
#include <Library/StandardModuleDescription.h>
#include <Library/IoLib.h>

static EFI_STATUS EFIAPI HelloEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  gST->ConOut->OutputString (gST->ConOut, (CHAR16 *)u"Hello from C++\r\n");
  for (const char *m = "HELLO-DEBUGCON\n"; *m != 0; m++) {
    IoWrite8 (0x402, (UINT8)*m);
  }
  // ResetSystem does not return, so the return below only satisfies the entry point's signature.
  gRT->ResetSystem (EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}

#define HELLO_FILE_GUID { 0x11111111, 0x2222, 0x3333, { 4, 5, 6, 7, 8, 9, 10, 11 } }
QUOR_STANDARD_MODULE_DESCRIPTION ("Hello", HELLO_FILE_GUID, HelloEntry)
