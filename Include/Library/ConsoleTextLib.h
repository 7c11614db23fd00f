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


/**
  Formats a text and prints it on the console, wrapped.

  @param[in] Format  PrintLib format (%r prints a status in words), then its
                     arguments. The text is cut at 255 characters.

  @return The number of lines handed to OutputString; 0 without a console. Takes no
          pool; a console that cannot show the text changes nothing else.
**/
UINT32 EFIAPI ConsolePrint (IN CONST CHAR16 *Format, ...);

/**
  Prints a text on the console, wrapped at the console width.

  @param[in] Text  The NUL-terminated text; each line feed becomes CR LF.

  @return The number of OutputString calls made for it: 0 when wrapping is off (the
          text then goes out unchanged) or when there is no console or text.
**/
UINT32 EFIAPI PrintWrappedText (IN CONST CHAR16 *Text);

/**
  Prints a text unchanged on the serial console only: the console-out device whose
  "ConOut" instance passes through a UART.

  @param[in] Text  The NUL-terminated text.

  @retval EFI_SUCCESS      Printed.
  @retval EFI_UNSUPPORTED  "ConOut" is missing, is not a valid device path or names
                           no UART console; nothing printed.
  @retval Other            The status of the device lookup or of OutputString.

  Every pool buffer it takes is released before it returns.
**/
EFI_STATUS EFIAPI PrintToSerialConsole (IN CONST CHAR16 *Text);


#ifdef __cplusplus
}
#endif

#endif
