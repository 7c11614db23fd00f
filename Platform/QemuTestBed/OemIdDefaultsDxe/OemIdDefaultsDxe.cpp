/** @file
  The test bed's OEM-ID defaults service: restores the OEM identification setting.
**/
#include <Uefi.h>
#include <Library/StandardModuleDescription.h>
#include <Protocol/OemIdDefaults.h>

#include "TestBedLib.h"

namespace {

EFI_STATUS EFIAPI ApplyOemIdDefaults (IN OEM_ID_DEFAULTS_PROTOCOL *This)
{
  EFI_STATUS Status = TestBedWriteSettingText (u"OemId", u"QUOR");
  TestBedLog ("OEMID defaults applied status=%r", Status);
  TestBedPrint (u"Platform: OEM ID defaults restored.\r\n");
  return Status;
}

OEM_ID_DEFAULTS_PROTOCOL mOemIdDefaultsProtocol = { {}, ApplyOemIdDefaults };

EFI_STATUS EFIAPI OemIdDefaultsEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gOemIdDefaultsProtocolGuid, &mOemIdDefaultsProtocol, nullptr);
}

}

#define OEM_ID_DEFAULTS_DXE_FILE_GUID \
  { 0x2E6B7C11, 0x7D4A, 0x4E0F, { 0x8C, 0x61, 0x3A, 0x55, 0x10, 0x7B, 0x42, 0x03 } }
QUOR_STANDARD_MODULE_DESCRIPTION ("OemIdDefaultsDxe", OEM_ID_DEFAULTS_DXE_FILE_GUID, OemIdDefaultsEntry)
