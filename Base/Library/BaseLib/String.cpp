/** @file
  CHAR16 and ASCII string functions.
**/
#include <Library/BaseLib.h>

extern "C" {

// Measures, compares, copies and joins NUL-terminated strings, relying on the terminator alone to
// stop each scan. Lengths count characters without the NUL, while sizes count bytes with it, so a
// CHAR16 "ab" has length 2 and size 6. Copying and appending take no capacity, so the destination
// must already have room for the result and its NUL.
UINTN EFIAPI StrLen (IN CONST CHAR16 *String)
{
  UINTN Length = 0;
  while (String[Length] != 0) {
    Length++;
  }
  return Length;
}

UINTN EFIAPI StrSize (IN CONST CHAR16 *String)
{
  return (StrLen (String) + 1) * sizeof (CHAR16);
}

INTN EFIAPI StrCmp (IN CONST CHAR16 *FirstString, IN CONST CHAR16 *SecondString)
{
  while (*FirstString != 0 && *FirstString == *SecondString) {
    FirstString++;
    SecondString++;
  }
  return (INTN)*FirstString - (INTN)*SecondString;
}

CHAR16 *EFIAPI StrCpy (OUT CHAR16 *Destination, IN CONST CHAR16 *Source)
{
  CHAR16 *Cursor = Destination;
  while (*Source != 0) {
    *Cursor++ = *Source++;
  }
  *Cursor = 0;
  return Destination;
}

CHAR16 *EFIAPI StrCat (IN OUT CHAR16 *Destination, IN CONST CHAR16 *Source)
{
  StrCpy (Destination + StrLen (Destination), Source);
  return Destination;
}

UINTN EFIAPI AsciiStrLen (IN CONST CHAR8 *String)
{
  UINTN Length = 0;
  while (String[Length] != 0) {
    Length++;
  }
  return Length;
}

UINTN EFIAPI AsciiStrSize (IN CONST CHAR8 *String)
{
  return AsciiStrLen (String) + 1;
}

INTN EFIAPI AsciiStrCmp (IN CONST CHAR8 *FirstString, IN CONST CHAR8 *SecondString)
{
  while (*FirstString != 0 && *FirstString == *SecondString) {
    FirstString++;
    SecondString++;
  }
  // Going through UINT8 orders bytes above 0x7F after ASCII even where CHAR8 is signed: 0xE9
  // against 0x41 gives 168.
  return (INTN)(UINT8)*FirstString - (INTN)(UINT8)*SecondString;
}

}
