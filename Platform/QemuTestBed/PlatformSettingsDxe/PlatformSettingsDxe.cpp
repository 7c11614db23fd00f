/** @file
  The test bed's platform settings: settings variables kept as non-volatile UEFI
  variables under the caller's vendor GUID. On its first boot the platform starts
  from a customised set, so that a return to defaults is visible afterwards.

  Load options: BmcSupportLevel=TEXT stores that settings variable (e.g. OpenBMC).
**/
#include <Uefi.h>
#include <Library/StandardModuleDescription.h>
#include <Protocol/PlatformSettings.h>

#include "TestBedLib.h"

namespace {

EFI_STATUS EFIAPI ReadSettingsVariable (IN PLATFORM_SETTINGS_PROTOCOL *This, IN CONST EFI_GUID *VendorGuid, IN CONST CHAR16 *Name,
                                        IN UINTN Selector, IN OUT UINT16 *DataSize, OUT VOID *Data)
{
  if (VendorGuid == nullptr || Name == nullptr || DataSize == nullptr || (*DataSize != 0 && Data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  // Never more than *DataSize bytes: a variable that does not fit is an error.
  UINTN      Size   = *DataSize;
  EFI_STATUS Status = gRT->GetVariable ((CHAR16 *)Name, (EFI_GUID *)VendorGuid, nullptr, &Size, Data);
  if (!EFI_ERROR (Status)) {
    *DataSize = (UINT16)Size;
  }
  return Status;
}

EFI_STATUS EFIAPI WriteSettingsVariable (IN PLATFORM_SETTINGS_PROTOCOL *This, IN CONST EFI_GUID *VendorGuid, IN CONST CHAR16 *Name,
                                         IN UINTN Selector, IN UINT16 DataSize, IN VOID *Data)
{
  if (VendorGuid == nullptr || Name == nullptr || (DataSize != 0 && Data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = gRT->SetVariable ((CHAR16 *)Name, (EFI_GUID *)VendorGuid,
                                        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, DataSize, Data);
  TestBedLog ("SETTINGS write %s size=%u status=%r", Name, (UINT32)DataSize, Status);
  return Status;
}

PLATFORM_SETTINGS_PROTOCOL mPlatformSettingsProtocol = {
  0x00010000, ReadSettingsVariable, nullptr, nullptr, WriteSettingsVariable
};

// The customised set a freshly provisioned test machine starts from.
VOID SeedCustomisedSettings ()
{
  UINT8 Seeded = 0;
  UINTN Size   = sizeof (Seeded);
  if (!EFI_ERROR (gRT->GetVariable ((CHAR16 *)u"SettingsSeeded", &gQuorTestBedVariableGuid, nullptr, &Size, &Seeded))) {
    return;
  }
  UINT16 BootTimeout = 30;
  TestBedWriteSetting (u"BootTimeout", sizeof (BootTimeout), &BootTimeout);
  TestBedWriteSettingText (u"SetupLanguage", u"fr-FR");
  TestBedWriteSettingText (u"OemId", u"CUSTOM");
  Seeded = 1;
  gRT->SetVariable ((CHAR16 *)u"SettingsSeeded", &gQuorTestBedVariableGuid,
                    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof (Seeded), &Seeded);
  TestBedLog ("SETTINGS seeded customised settings");
}

EFI_STATUS EFIAPI PlatformSettingsEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  SeedCustomisedSettings ();

  CHAR16 Level[32];
  if (TestBedGetOption (ImageHandle, u"BmcSupportLevel", Level, ARRAY_SIZE (Level))) {
    TestBedWriteSettingText (u"BmcSupportLevel", Level);
    TestBedLog ("SETTINGS BmcSupportLevel=%s", Level);
  }

  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gPlatformSettingsProtocolGuid, &mPlatformSettingsProtocol, nullptr);
}

}

#define PLATFORM_SETTINGS_DXE_FILE_GUID \
  { 0x2E6B7C11, 0x7D4A, 0x4E0F, { 0x8C, 0x61, 0x3A, 0x55, 0x10, 0x7B, 0x42, 0x01 } }
QUOR_STANDARD_MODULE_DESCRIPTION ("PlatformSettingsDxe", PLATFORM_SETTINGS_DXE_FILE_GUID, PlatformSettingsEntry)
