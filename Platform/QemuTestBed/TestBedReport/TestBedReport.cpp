/** @file
  Reports the platform's state for the scenarios: the settings variables that a
  return to defaults changes, and the component that last asked for the defaults.

  Load options: device-path=NAME also prints the global variable NAME (a device
  path, e.g. ConOut) in the text form of device paths, one "REPORT NAME=PATH" line
  an instance.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseMemoryLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiLib.h>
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

// The global variable Name, a multi-instance device path, one line an instance.
VOID ReportDevicePath (CONST CHAR16 *Name)
{
  EFI_DEVICE_PATH_PROTOCOL *Whole = nullptr;
  if (EFI_ERROR (GetEfiGlobalVariable2 (Name, (VOID **)&Whole, nullptr)) || Whole == nullptr) {
    TestBedLog ("REPORT %s=<absent>", Name);
    return;
  }
  PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Owner (Whole);
  EFI_DEVICE_PATH_PROTOCOL            *Remaining = Whole;
  UINTN                                Size;
  while (Remaining != nullptr) {
    PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Instance (GetNextDevicePathInstance (&Remaining, &Size));
    if (Instance.IsNull ()) {
      break;
    }
    PoolBuffer<CHAR16> Text (ConvertDevicePathToText (Instance.Get (), FALSE, FALSE));
    TestBedLog ("REPORT %s=%s", Name, Text.IsNull () ? QUOR_TEXT ("<no text>") : Text.Get ());
  }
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

  CHAR16 Variable[32];
  if (TestBedGetOption (ImageHandle, QUOR_TEXT ("device-path"), Variable, ARRAY_SIZE (Variable))) {
    ReportDevicePath (Variable);
  }
  return EFI_SUCCESS;
}
}
