/** @file
  The test bed's platform settings: settings variables kept as non-volatile UEFI
  variables under the caller's vendor GUID. On its first boot the platform starts
  from a customised set, so that a return to defaults is visible afterwards.

  Every boot it gives the shell its options (the shell's variable ShellOpt, volatile):
  it starts without its five-second countdown, so that a host that boots to it, as
  the BMC's powered hosts do, is at its prompt at once.

  Load options: BmcSupportLevel=TEXT stores that settings variable (e.g. OpenBMC);
  SettingsStoreFull makes the variable store answer every later write of a settings
  variable as a full store does, as a platform whose store ran full finds it.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Library/BaseMemoryLib.h>
#include <Protocol/PlatformSettings.h>
#include <Guid/ShellVariableGuid.h>
}

namespace {

EFI_STATUS EFIAPI ReadSettingsVariable (IN PLATFORM_SETTINGS_PROTOCOL *This,
                                        IN CONST EFI_GUID             *VendorGuid,
                                        IN CONST CHAR16               *Name,
                                        IN UINTN                       Selector,
                                        IN OUT UINT16                 *DataSize,
                                        OUT VOID                      *Data)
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

EFI_STATUS EFIAPI WriteSettingsVariable (IN PLATFORM_SETTINGS_PROTOCOL *This,
                                         IN CONST EFI_GUID             *VendorGuid,
                                         IN CONST CHAR16               *Name,
                                         IN UINTN                       Selector,
                                         IN UINT16                      DataSize,
                                         IN VOID                       *Data)
{
  if (VendorGuid == nullptr || Name == nullptr || (DataSize != 0 && Data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Status = gRT->SetVariable ((CHAR16 *)Name, (EFI_GUID *)VendorGuid,
                                        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, DataSize, Data);
  TestBedLog ("SETTINGS write %s size=%u status=%r", Name, (UINT32)DataSize, Status);
  return Status;
}

PLATFORM_SETTINGS_PROTOCOL mPlatformSettingsProtocol = { 0x00010000, ReadSettingsVariable, nullptr, nullptr,
                                                         WriteSettingsVariable };

// The customised set a freshly provisioned test machine starts from.
VOID SeedCustomisedSettings ()
{
  UINT8 Seeded = 0;
  UINTN Size   = sizeof (Seeded);
  if (!EFI_ERROR (
        gRT->GetVariable (QUOR_TEXT ("SettingsSeeded"), &gQuorTestBedVariableGuid, nullptr, &Size, &Seeded))) {
    return;
  }
  UINT16 BootTimeout = 30;
  TestBedWriteSetting (QUOR_TEXT ("BootTimeout"), sizeof (BootTimeout), &BootTimeout);
  TestBedWriteSettingText (QUOR_TEXT ("SetupLanguage"), QUOR_TEXT ("fr-FR"));
  TestBedWriteSettingText (QUOR_TEXT ("OemId"), QUOR_TEXT ("CUSTOM"));
  Seeded = 1;
  gRT->SetVariable (QUOR_TEXT ("SettingsSeeded"), &gQuorTestBedVariableGuid,
                    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof (Seeded), &Seeded);
  TestBedLog ("SETTINGS seeded customised settings");
}

// From now on the variable store answers every write of a settings variable as a
// full store does (EFI_OUT_OF_RESOURCES), for every caller of gRT->SetVariable.
// Filling OVMF's store for real takes tens of seconds under TCG, and its own
// boot-time writes then hold up the next boot for minutes.
EFI_SET_VARIABLE mStoreSetVariable = nullptr;

EFI_STATUS EFIAPI
FullStoreSetVariable (IN CHAR16 *Name, IN EFI_GUID *VendorGuid, IN UINT32 Attributes, IN UINTN DataSize, IN VOID *Data)
{
  if (VendorGuid != nullptr && CompareGuid (VendorGuid, &gPlatformSettingsVariableGuid) && DataSize != 0 &&
      (Attributes & EFI_VARIABLE_NON_VOLATILE) != 0) {
    return EFI_OUT_OF_RESOURCES;
  }
  return mStoreSetVariable (Name, VendorGuid, Attributes, DataSize, Data);
}

VOID MakeSettingsStoreFull ()
{
  mStoreSetVariable = gRT->SetVariable;
  gRT->SetVariable  = FullStoreSetVariable;
  gRT->Hdr.CRC32    = 0;
  gBS->CalculateCrc32 (gRT, gRT->Hdr.HeaderSize, &gRT->Hdr.CRC32);
  TestBedLog ("SETTINGS variable store full for settings writes from now on");
}

}  // namespace

extern "C" {

// The shell reads its options from ShellOpt as a command line whose first word is
// taken for its own name.
VOID SetShellOptions ()
{
  EFI_STATUS Status = gRT->SetVariable (QUOR_TEXT ("ShellOpt"), &gShellVariableGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS,
                                        sizeof (u"Shell.efi -delay 0"), QUOR_TEXT ("Shell.efi -delay 0"));
  if (EFI_ERROR (Status)) {
    TestBedLog ("SETTINGS ShellOpt not set status=%r", Status);
  }
}

EFI_STATUS EFIAPI PlatformSettingsEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  SeedCustomisedSettings ();
  SetShellOptions ();
  if (TestBedHasOption (ImageHandle, QUOR_TEXT ("SettingsStoreFull"))) {
    MakeSettingsStoreFull ();
  }

  CHAR16 Level[32];
  if (TestBedGetOption (ImageHandle, QUOR_TEXT ("BmcSupportLevel"), Level, ARRAY_SIZE (Level))) {
    TestBedWriteSettingText (QUOR_TEXT ("BmcSupportLevel"), Level);
    TestBedLog ("SETTINGS BmcSupportLevel=%s", Level);
  }

  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gPlatformSettingsProtocolGuid, &mPlatformSettingsProtocol,
                                                 nullptr);
}
}
