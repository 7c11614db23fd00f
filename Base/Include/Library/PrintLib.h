/** @file
  Bounded formatting with EDK2 PrintLib names and semantics.

  Conversions: %a (ASCII string), %s (CHAR16 string), %c (CHAR16 character), %d, %u,
  %x, %X (hexadecimal, upper case), %g (GUID pointer), %r (EFI_STATUS in words), %%.
  Flags: '-' (left-justify), '0' (zero-pad), 'l'/'L' (64-bit argument), width digits
  or '*'. Integers are 32-bit unless 'l' is given, as in EDK2. BufferSize is in bytes;
  the output is always NUL-terminated and cut to fit. Returns the number of
  characters produced, without the terminating NUL.
**/
#ifndef QUOR_PRINT_LIB_H_
#define QUOR_PRINT_LIB_H_

#include <Uefi/UefiBaseType.h>

QUOR_EXTERN_C_BEGIN

UINTN EFIAPI UnicodeVSPrint (OUT CHAR16 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR16 *FormatString, IN VA_LIST Marker);
UINTN EFIAPI UnicodeSPrint (OUT CHAR16 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR16 *FormatString, ...);
UINTN EFIAPI AsciiVSPrint (OUT CHAR8 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR8 *FormatString, IN VA_LIST Marker);
UINTN EFIAPI AsciiSPrint (OUT CHAR8 *StartOfBuffer, IN UINTN BufferSize, IN CONST CHAR8 *FormatString, ...);

QUOR_EXTERN_C_END

#endif
