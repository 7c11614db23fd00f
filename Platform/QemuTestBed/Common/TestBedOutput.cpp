/** @file
  Result lines on the debugcon port and the console.
**/
#include <Library/TestBedCommonLib.h>
#include <Library/IoLib.h>
#include <Library/PrintLib.h>
#include <Library/UefiBootServicesTableLib.h>

namespace {

constexpr UINTN kLineBufferSize = 256;

VOID ConsoleWrite (CONST CHAR8 *Text)
{
  if (gST == nullptr || gST->ConOut == nullptr) {
    return;
  }
  // Converted in pieces; a line feed becomes CR LF for the terminal.
  CHAR16 Wide[kLineBufferSize * 2 + 1];
  UINTN  Length = 0;
  for (; *Text != 0; Text++) {
    if (*Text == '\n') {
      Wide[Length++] = u'\r';
    }
    Wide[Length++] = (CHAR16)(UINT8)*Text;
    if (Length >= ARRAY_SIZE (Wide) - 2) {
      Wide[Length] = 0;
      gST->ConOut->OutputString (gST->ConOut, Wide);
      Length = 0;
    }
  }
  Wide[Length] = 0;
  if (Length != 0) {
    gST->ConOut->OutputString (gST->ConOut, Wide);
  }
}

}  // namespace

extern "C" {

VOID EFIAPI TestBedResultWrite (IN CONST CHAR8 *Text)
{
  for (; *Text != 0; Text++) {
    IoWrite8 (TEST_BED_RESULT_PORT, (UINT8)*Text);
  }
}

VOID EFIAPI TestBedResult (IN CONST CHAR8 *Format, ...)
{
  CHAR8   Line[kLineBufferSize];
  VA_LIST Marker;
  VA_START (Marker, Format);
  AsciiVSPrint (Line, sizeof (Line), Format, Marker);
  VA_END (Marker);
  TestBedResultWrite (Line);
  ConsoleWrite (Line);
}

VOID EFIAPI TestBedResultDebugCon (IN CONST CHAR8 *Format, ...)
{
  CHAR8   Line[kLineBufferSize];
  VA_LIST Marker;
  VA_START (Marker, Format);
  AsciiVSPrint (Line, sizeof (Line), Format, Marker);
  VA_END (Marker);
  TestBedResultWrite (Line);
}

}
