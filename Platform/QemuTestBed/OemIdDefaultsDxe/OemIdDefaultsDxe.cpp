/** @file
  The test bed's OEM-ID defaults service: restores the OEM identification setting
  and reports a write that fails (a full or refusing variable store) to its caller
  and on the console.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/OemIdDefaults.h>
}

namespace {

EFI_STATUS EFIAPI ApplyOemIdDefaults (IN OEM_ID_DEFAULTS_PROTOCOL *This)
{
  EFI_STATUS Status = TestBedWriteSettingText (QUOR_TEXT ("OemId"), QUOR_TEXT ("QUOR"));
  TestBedLog ("OEMID defaults applied status=%r", Status);
  if (EFI_ERROR (Status)) {
    TestBedPrint (QUOR_TEXT ("Platform: OEM ID defaults not restored: %r.\r\n"), Status);
  } else {
    TestBedPrint (QUOR_TEXT ("Platform: OEM ID defaults restored.\r\n"));
  }
  return Status;
}

OEM_ID_DEFAULTS_PROTOCOL mOemIdDefaultsProtocol = { {}, ApplyOemIdDefaults };

}  // namespace

extern "C" {

EFI_STATUS EFIAPI OemIdDefaultsEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_HANDLE Handle = nullptr;
  return gBS->InstallMultipleProtocolInterfaces (&Handle, &gOemIdDefaultsProtocolGuid, &mOemIdDefaultsProtocol,
                                                 nullptr);
}
}
