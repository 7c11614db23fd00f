/** @file
  GUIDs of the UEFI protocols that only the test-bed images name.
**/
#include <Uefi.h>
#include <Protocol/SimpleFileSystem.h>

extern "C" {

EFI_GUID gEfiSimpleFileSystemProtocolGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
EFI_GUID gEfiFileInfoGuid                 = EFI_FILE_INFO_ID;

}
