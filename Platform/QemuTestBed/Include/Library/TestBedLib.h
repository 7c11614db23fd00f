/** @file
  Shared by the test-bed components: result lines on the debug console port (read by
  the scenarios), console text for the operator, load options, and the settings the
  platform keeps.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_TEST_BED_LIB_H_
#define QUOR_TEST_BED_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>

// Vendor GUID of the test bed's own non-volatile records (the package DEC's
// gQuorTestBedVariableGuid).
extern EFI_GUID gQuorTestBedVariableGuid;

// Formats an ASCII line and writes it, with its line end, to the debug console port.
VOID EFIAPI TestBedLog (IN CONST CHAR8 *Format, ...);
// Formats a text and prints it on the console (gST->ConOut).
VOID EFIAPI TestBedPrint (IN CONST CHAR16 *Format, ...);

// Finds "Key=Value" among the image's blank-separated load options and copies the
// value (at most ValueCount - 1 characters). FALSE when absent.
BOOLEAN EFIAPI TestBedGetOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Key, OUT CHAR16 *Value, IN UINTN ValueCount);
// Whether a bare word is among the load options.
BOOLEAN EFIAPI TestBedHasOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Word);

// Settings variables of the platform: non-volatile UEFI variables under the
// platform settings vendor GUID.
EFI_STATUS EFIAPI TestBedWriteSetting (IN CONST CHAR16 *Name, IN UINTN Size, IN CONST VOID *Data);
EFI_STATUS EFIAPI TestBedReadSetting (IN CONST CHAR16 *Name, IN OUT UINTN *Size, OUT VOID *Data);
EFI_STATUS EFIAPI TestBedWriteSettingText (IN CONST CHAR16 *Name, IN CONST CHAR16 *Text);

#ifdef __cplusplus
}
#endif

#endif
