/** @file
  Helpers shared by the test-bed loader, consumer and KCS transport: result lines on
  QEMU's isa-debugcon port and the console, and time measured with the time-stamp
  counter.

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

#define TEST_BED_RESULT_PORT  0x402

// Writes Text as it stands to the debugcon port.
VOID EFIAPI TestBedResultWrite (IN CONST CHAR8 *Text);

// Formats with PrintLib (at most 255 characters) and writes the text to the debugcon
// port and, when a console is there, to gST->ConOut ("\n" becomes "\r\n").
VOID EFIAPI TestBedResult (IN CONST CHAR8 *Format, ...);

// As TestBedResult, but to the debugcon port only.
VOID EFIAPI TestBedResultDebugCon (IN CONST CHAR8 *Format, ...);

// Time-stamp counter ticks per microsecond, measured once against gBS->Stall (10 ms)
// and kept; never 0.
UINT64 EFIAPI TestBedTscTicksPerMicrosecond (VOID);

// Microseconds elapsed since StartTsc (an AsmReadTsc value).
UINT64 EFIAPI TestBedMicrosecondsSince (IN UINT64 StartTsc);

#ifdef __cplusplus
}
#endif

#endif
