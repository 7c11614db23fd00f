/** @file
  Internal interface of the print library: the formatting core shared by the ASCII
  and CHAR16 entry points, and the status names that %r prints.
**/
#ifndef QUOR_PRINT_INTERNAL_H_
#define QUOR_PRINT_INTERNAL_H_

#include <Uefi/UefiBaseType.h>

namespace PrintLibInternal {

// Formats Format into Buffer, a buffer of BufferSize bytes of CharT characters, and
// NUL-terminates it; output that does not fit is dropped. Returns the number of
// characters stored, without the NUL. Instantiated for CHAR8 and CHAR16.
template <typename CharT>
UINTN FormatToBuffer (CharT *Buffer, UINTN BufferSize, const CharT *Format, VA_LIST Marker);

// The words of a status ("Not Found"), or nullptr when the status has no name.
const CHAR8 *StatusName (EFI_STATUS Status);

}

#endif
