/** @file
  Reports the platform's state for the scenarios: the settings variables that a
  return to defaults changes, and the component that last asked for the defaults.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseMemoryLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Protocol/DevicePath.h>
}

namespace {

VOID ReportText (CONST CHAR16 *Name)
{
  CHAR16 Text[64];
  UINTN  Size = sizeof (Text) - sizeof (CHAR16);
  ZeroMem (Text, sizeof (Text));
  if (EFI_ERROR (TestBedReadSetting (Name, &Size, Text))) {
    TestBedLog ("REPORT %s=<absent>", Name);
  } else {
    TestBedLog ("REPORT %s=%s", Name, Text);
  }
}

VOID ReportNumber (CONST CHAR16 *Name)
{
  UINT8 Bytes[8] = {};
  UINTN Size     = sizeof (Bytes);
  if (EFI_ERROR (TestBedReadSetting (Name, &Size, Bytes))) {
    TestBedLog ("REPORT %s=<absent>", Name);
    return;
  }
  UINT64 Value = 0;
  for (UINTN Index = Size; Index > 0; Index--) {
    Value = (Value << 8) | Bytes[Index - 1];
  }
  TestBedLog ("REPORT %s=%lu size=%u", Name, Value, (UINT32)Size);
}

}  // namespace

extern "C" {

EFI_STATUS EFIAPI TestBedReportEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ReportNumber (QUOR_TEXT ("BootTimeout"));
  ReportText (QUOR_TEXT ("SetupLanguage"));
  ReportText (QUOR_TEXT ("OemId"));
  ReportNumber (QUOR_TEXT ("ApplyBootOrderDefaults"));
  ReportText (QUOR_TEXT ("BmcSupportLevel"));

  UINT8 Requester[64];
  UINTN Size = sizeof (Requester);
  if (EFI_ERROR (
        gRT->GetVariable (QUOR_TEXT ("DefaultsRequester"), &gQuorTestBedVariableGuid, nullptr, &Size, Requester)) ||
      Size < sizeof (VENDOR_DEVICE_PATH)) {
    TestBedLog ("REPORT DefaultsRequester=<absent>");
  } else {
    TestBedLog ("REPORT DefaultsRequester=VenHw(%g) size=%u", &((VENDOR_DEVICE_PATH *)Requester)->Guid, (UINT32)Size);
  }
  return EFI_SUCCESS;
}
}
