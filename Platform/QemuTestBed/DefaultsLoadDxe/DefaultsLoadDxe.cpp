/** @file
  The test bed's defaults-load service: restores the platform's setup defaults in the
  settings variables and records which component asked (its device path). A write
  that fails (a full or refusing variable store) ends the restore with its status,
  which the caller gets and the console shows.

  Load option: write-pause-ms=N pauses N milliseconds between the first settings
  write and the next, so that a power cut can be placed amid the restore.

  A QEMU started with the fw_cfg file opt/com.quor.testbed/without-defaults-load
  (scripts/run-flash --without-defaults-load) gets a platform without the service:
  the entry installs nothing and fails, and restoring the setup defaults fails.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Protocol/DefaultsLoad.h>
#include <Library/DevicePathLib.h>
#include <Protocol/DevicePath.h>
}

namespace {

constexpr CONST CHAR8 *kLeftOutFile = "opt/com.quor.testbed/without-defaults-load";

UINTN mWritePauseMs = 0;

EFI_STATUS EFIAPI LoadDefaults (IN DEFAULTS_LOAD_PROTOCOL *This, IN EFI_DEVICE_PATH_PROTOCOL *Requester, IN UINTN Flags)
{
  UINT16     BootTimeout = 5;
  EFI_STATUS Status      = TestBedWriteSetting (QUOR_TEXT ("BootTimeout"), sizeof (BootTimeout), &BootTimeout);
  if (!EFI_ERROR (Status) && mWritePauseMs != 0) {
    TestBedLog ("DEFAULTS load wrote BootTimeout, pausing %u ms", (UINT32)mWritePauseMs);
    gBS->Stall (mWritePauseMs * 1000);
  }
  if (!EFI_ERROR (Status)) {
    Status = TestBedWriteSettingText (QUOR_TEXT ("SetupLanguage"), QUOR_TEXT ("en-US"));
  }
  if (EFI_ERROR (Status)) {
    TestBedLog ("DEFAULTS load failed status=%r", Status);
    TestBedPrint (QUOR_TEXT ("Platform: setup defaults not restored: %r.\r\n"), Status);
    return Status;
  }

  UINTN Size = Requester == nullptr ? 0 : GetDevicePathSize (Requester);
  if (Size != 0) {
    // Only a record of who asked: the defaults are in place whether or not it fits.
    EFI_STATUS Recorded =
      gRT->SetVariable (QUOR_TEXT ("DefaultsRequester"), &gQuorTestBedVariableGuid,
                        EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Size, Requester);
    if (EFI_ERROR (Recorded)) {
      TestBedLog ("DEFAULTS requester not recorded status=%r", Recorded);
    }
  }
  CONST VENDOR_DEVICE_PATH *Vendor = (CONST VENDOR_DEVICE_PATH *)Requester;
  if (Size != 0 && Vendor->Header.Type == HARDWARE_DEVICE_PATH && Vendor->Header.SubType == HW_VENDOR_DP) {
    TestBedLog ("DEFAULTS load requester=VenHw(%g) size=%u flags=%u", &Vendor->Guid, (UINT32)Size, (UINT32)Flags);
  } else {
    TestBedLog ("DEFAULTS load requester=unknown size=%u flags=%u", (UINT32)Size, (UINT32)Flags);
  }
  TestBedPrint (QUOR_TEXT ("Platform: setup defaults restored.\r\n"));
  return EFI_SUCCESS;
}

DEFAULTS_LOAD_PROTOCOL mDefaultsLoadProtocol = { LoadDefaults };

}  // namespace

extern "C" {

EFI_STATUS EFIAPI DefaultsLoadEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  if (TestBedFirmwareConfigHas (kLeftOutFile)) {
    TestBedLog ("DEFAULTS service left out (fw_cfg %a)", kLeftOutFile);
    return EFI_UNSUPPORTED;
  }
  TestBedGetNumberOption (ImageHandle, QUOR_TEXT ("write-pause-ms"), &mWritePauseMs);
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gDefaultsLoadProtocolGuid, &mDefaultsLoadProtocol, nullptr);
}
}
