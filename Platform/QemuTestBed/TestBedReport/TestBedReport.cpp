/** @file
  Reports the platform's state for the scenarios: the settings variables that a
  return to defaults changes, and the component that last asked for the defaults.
**/
#include <Uefi.h>
#include <Library/BaseMemoryLib.h>
#include <Library/StandardModuleDescription.h>
#include <Protocol/DevicePath.h>

#include "TestBedLib.h"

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

EFI_STATUS EFIAPI TestBedReportEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  ReportNumber (u"BootTimeout");
  ReportText (u"SetupLanguage");
  ReportText (u"OemId");
  ReportNumber (u"ApplyBootOrderDefaults");
  ReportText (u"BmcSupportLevel");

  UINT8 Requester[64];
  UINTN Size = sizeof (Requester);
  if (EFI_ERROR (gRT->GetVariable ((CHAR16 *)u"DefaultsRequester", &gQuorTestBedVariableGuid, nullptr, &Size, Requester)) ||
      Size < sizeof (VENDOR_DEVICE_PATH)) {
    TestBedLog ("REPORT DefaultsRequester=<absent>");
  } else {
    TestBedLog ("REPORT DefaultsRequester=VenHw(%g) size=%u", &((VENDOR_DEVICE_PATH *)Requester)->Guid, (UINT32)Size);
  }
  return EFI_SUCCESS;
}

}

#define TEST_BED_REPORT_FILE_GUID \
  { 0x2E6B7C11, 0x7D4A, 0x4E0F, { 0x8C, 0x61, 0x3A, 0x55, 0x10, 0x7B, 0x42, 0x05 } }
QUOR_STANDARD_MODULE_DESCRIPTION ("TestBedReport", TEST_BED_REPORT_FILE_GUID, TestBedReportEntry)
