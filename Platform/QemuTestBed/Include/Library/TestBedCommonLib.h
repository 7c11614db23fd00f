/** @file
  Shared by the test-bed components: result lines on QEMU's isa-debugcon port and the
  console, console text, time measured with the time-stamp counter, load options,
  QEMU's firmware configuration files, and the settings the platform keeps.

  Result lines are what the scenario scripts read: one line per event, written to the
  debugcon port (0x402, captured by QEMU into debugcon.log) and mirrored on ConOut
  (which OVMF shows on both serial ports).

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_TEST_BED_COMMON_LIB_H_
#define QUOR_TEST_BED_COMMON_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>

#define TEST_BED_RESULT_PORT 0x402

// Formats with PrintLib (at most 255 characters) and writes the text to the debugcon
// port and, when a console is there, to gST->ConOut ("\n" becomes "\r\n").
VOID EFIAPI TestBedResult (IN CONST CHAR8 *Format, ...);

// Formats an ASCII line as TestBedResult does and writes it, ended by a line feed,
// to the debugcon port only.
VOID EFIAPI TestBedLog (IN CONST CHAR8 *Format, ...);
// Formats a text and prints it on the console (gST->ConOut).
VOID EFIAPI TestBedPrint (IN CONST CHAR16 *Format, ...);

// Time-stamp counter ticks per microsecond, measured once against gBS->Stall (10 ms)
// and kept; never 0.
UINT64 EFIAPI TestBedTscTicksPerMicrosecond (VOID);

// Microseconds elapsed since StartTsc (an AsmReadTsc value).
UINT64 EFIAPI TestBedMicrosecondsSince (IN UINT64 StartTsc);

// Writes "PLATFORM time at=POINT tsc=N" to the debugcon port: the time-stamp counter
// as read now. Under QEMU's -icount the counter advances one a guest instruction.
VOID EFIAPI TestBedTimeStamp (IN CONST CHAR8 *Point);

// Vendor GUID of the test bed's own non-volatile records (the package DEC's
// gQuorTestBedVariableGuid).
extern EFI_GUID gQuorTestBedVariableGuid;

// Finds "Key=Value" among the image's blank-separated load options and copies the
// value (at most ValueCount - 1 characters). FALSE when absent.
BOOLEAN EFIAPI TestBedGetOption (IN EFI_HANDLE    ImageHandle,
                                 IN CONST CHAR16 *Key,
                                 OUT CHAR16      *Value,
                                 IN UINTN         ValueCount);
// Finds "Key=N" among the load options, N a decimal number; FALSE when absent or not
// a number.
BOOLEAN EFIAPI TestBedGetNumberOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Key, OUT UINTN *Value);
// Whether a bare word is among the load options.
BOOLEAN EFIAPI TestBedHasOption (IN EFI_HANDLE ImageHandle, IN CONST CHAR16 *Word);

// Whether QEMU's firmware configuration (fw_cfg, I/O ports 0x510/0x511) lists a file
// of that name (-fw_cfg name=NAME,...); FALSE when there is no fw_cfg device.
BOOLEAN EFIAPI TestBedFirmwareConfigHas (IN CONST CHAR8 *Name);

// Settings variables of the platform: non-volatile UEFI variables under the
// platform settings vendor GUID.
EFI_STATUS EFIAPI TestBedWriteSetting (IN CONST CHAR16 *Name, IN UINTN Size, IN CONST VOID *Data);
EFI_STATUS EFIAPI TestBedReadSetting (IN CONST CHAR16 *Name, IN OUT UINTN *Size, OUT VOID *Data);
EFI_STATUS EFIAPI TestBedWriteSettingText (IN CONST CHAR16 *Name, IN CONST CHAR16 *Text);

#ifdef __cplusplus
}
#endif

#endif
