/** @file
  Operator texts on the console. ConsolePrint and PrintWrappedText write to the whole
  system console (gST->ConOut), word-wrapped into lines of the console's width, each
  line feed turned into CR LF and every line handed to OutputString on its own.
  PrintToSerialConsole writes to the serial console only.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_CONSOLE_TEXT_LIB_H_
#define QUOR_CONSOLE_TEXT_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// Formats Format (PrintLib syntax, %r for a status in words) and prints it wrapped.
// Returns the number of lines output.
UINT32 EFIAPI ConsolePrint (IN CONST CHAR16 *Format, ...);

// Prints Text wrapped; returns the number of OutputString calls made for it, 0 when
// wrapping is off or there is no console.
UINT32 EFIAPI PrintWrappedText (IN CONST CHAR16 *Text);

// Prints Text unchanged on the serial console only. EFI_UNSUPPORTED when "ConOut" is
// missing, not a valid device path or names no UART console; otherwise the status
// of the lookups or of OutputString.
EFI_STATUS EFIAPI PrintToSerialConsole (IN CONST CHAR16 *Text);


#ifdef __cplusplus
}
#endif

#endif
