/** @file
  The console printers' module buffers and steps: the line width, the line and format
  buffers, the wrap steps, the serial console found last and the variable reader.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_CONSOLE_TEXT_LIB_INTERNAL_H_
#define QUOR_CONSOLE_TEXT_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/ConsoleTextLib.h>


// Longest console line the line buffer holds, without its CR LF and NUL.
#define CONSOLE_TEXT_MAX_LINE_WIDTH 256

// Width of a console line; 0 turns wrapping off (texts go out unchanged).
extern UINT32 mLineWidth;
// The line being output: up to CONSOLE_TEXT_MAX_LINE_WIDTH characters, CR, LF, NUL.
extern CHAR16 mLineBuffer[CONSOLE_TEXT_MAX_LINE_WIDTH + 3];
// The formatted text of ConsolePrint: at most 255 characters and a NUL.
extern CHAR16 mPrintBuffer[256];

// Steps of the wrap printer: output the first Count characters of Text as one line
// (with CR LF when AppendCrLf), and output the first line of a text longer than the
// width, returning the index of the last character consumed.
VOID EFIAPI  EmitConsoleLine (IN CONST CHAR16 *Text, IN UINTN Count, IN BOOLEAN AppendCrLf);
UINTN EFIAPI BreakConsoleLine (IN CONST CHAR16 *Text, IN UINTN LastBlank);

// The serial console: the console-out device whose "ConOut" instance passes through a
// UART. Its Simple Text Output interface, as the last PrintToSerialConsole found it.
extern EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *mSerialTextOut;

// A pool buffer with the variable's data, or NULL when it is missing or no pool is
// left; *Size is the data size, 0 when the read failed after the size probe. The
// caller frees the buffer with FreePool.
VOID *EFIAPI ReadVariableToPool (IN CONST CHAR16 *Name, IN CONST EFI_GUID *Guid, OUT UINTN *Size);


#ifdef __cplusplus
}
#endif

#endif
