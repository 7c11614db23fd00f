// The print library: conversions, flags and widths in both character widths, the
// status names of %r, and output cut to the caller's buffer.
#include <gtest/gtest.h>

#include <Library/PrintLib.h>
#include <string>
#include <vector>

namespace {

std::string Ascii (const CHAR8 *Format, ...)
{
  CHAR8   Buffer[256];
  VA_LIST Marker;
  VA_START (Marker, Format);
  UINTN Count = AsciiVSPrint (Buffer, sizeof (Buffer), Format, Marker);
  VA_END (Marker);
  EXPECT_EQ (Count, std::string (Buffer).size ()) << "count returned for \"" << Format << "\"";
  return Buffer;
}

std::u16string Unicode (const CHAR16 *Format, ...)
{
  CHAR16  Buffer[256];
  VA_LIST Marker;
  VA_START (Marker, Format);
  UINTN Count = UnicodeVSPrint (Buffer, sizeof (Buffer), Format, Marker);
  VA_END (Marker);
  EXPECT_EQ (Count, std::u16string (Buffer).size ());
  return Buffer;
}

std::string Narrow (const std::u16string &Text)
{
  return std::string (Text.begin (), Text.end ());
}

const GUID kGlobalVariable = { 0x8BE4DF61, 0x93CA, 0x11D2, { 0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C } };

struct Case {
  std::string Actual;
  std::string Expected;
};

void ExpectAll (const std::vector<Case> &Cases)
{
  for (size_t Index = 0; Index < Cases.size (); Index++) {
    EXPECT_EQ (Cases[Index].Actual, Cases[Index].Expected) << "case " << Index;
  }
}

TEST (PrintLibTest, AsciiConversions)
{
  ExpectAll ({
    { Ascii ("plain text, 100%% sure"), "plain text, 100% sure" },
    // 32-bit integers unless 'l' is given; %d sign-extends a 32-bit value.
    { Ascii ("%d %d %d", 0, -5, 2147483647), "0 -5 2147483647" },
    { Ascii ("%d|%u", (INT32)0x80000000, 0xFFFFFFFFu), "-2147483648|4294967295" },
    { Ascii ("%d", 0xFFFFFFFFu), "-1" },
    { Ascii ("%ld|%Lu", (INT64)(-9223372036854775807LL - 1), 18446744073709551615ULL),
      "-9223372036854775808|18446744073709551615" },
    { Ascii ("%x|%x|%lx", 0x80000000u, 0xabcu, 0x123456789ABCDEF0ULL), "80000000|ABC|123456789ABCDEF0" },
    // Without 'l' only the low 32 bits of a 64-bit argument count; the list stays in step.
    { Ascii ("%x %x", 0x1122334455667788ULL, 7u), "55667788 7" },
    // Widths and flags.
    { Ascii ("[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42), "[   42][42   ][00042][-0042]" },
    { Ascii ("[%-05d][%2d][%08x][%4X][%X]", 7, 12345, 0x1Fu, 0xABu, 0xABu), "[7    ][12345][0000001F][00AB][AB]" },
    { Ascii ("[%*d][%-*a][%0*x]", 6, 1, 4, "ab", 3, 0xFu), "[     1][ab  ][00F]" },
    { Ascii ("[%016lx]", 0xDEADULL), "[000000000000DEAD]" },
    // Strings and characters; CHAR16 text is narrowed.
    { Ascii ("%a-%s-%c", "ascii", u"wide", u'Z'), "ascii-wide-Z" },
    { Ascii ("[%6a][%-6s][%3c]", "ab", u"cd", u'e'), "[    ab][cd    ][  e]" },
    { Ascii ("%a|%s", (const CHAR8 *)nullptr, (const CHAR16 *)nullptr), "<null string>|<null string>" },
    // GUIDs and pointers.
    { Ascii ("%g", &kGlobalVariable), "8BE4DF61-93CA-11D2-AA0D-00E098032B8C" },
    { Ascii ("%p", (VOID *)0x1234), "0000000000001234" },
    // Anything this library does not know is printed as it stands.
    { Ascii ("%q %-5q end%"), "%q %-5q end%" },
  });
}

TEST (PrintLibTest, StatusNames)
{
  ExpectAll ({
    { Ascii ("%r", EFI_SUCCESS), "Success" },
    { Ascii ("%r", EFI_NOT_FOUND), "Not Found" },
    { Ascii ("%r", EFI_INVALID_PARAMETER), "Invalid Parameter" },
    { Ascii ("%r", EFI_LOAD_ERROR), "Load Error" },
    { Ascii ("%r", EFI_MEDIA_CHANGED), "Media changed" },
    { Ascii ("%r", EFI_TIMEOUT), "Time out" },
    { Ascii ("%r", EFI_END_OF_FILE), "End of File" },
    { Ascii ("%r", EFI_HTTP_ERROR), "HTTP Error" },
    { Ascii ("%r", EFI_WARN_UNKNOWN_GLYPH), "Warning Unknown Glyph" },
    { Ascii ("%r", EFI_WARN_BUFFER_TOO_SMALL), "Warning Buffer Too Small" },
    { Ascii ("%r", EFI_WARN_STALE_DATA), "Warning Stale Data" },
    // Codes without a name, among them the gaps of the list, print in hexadecimal.
    { Ascii ("%r", 0x8000000000000063ULL), "8000000000000063" },
    { Ascii ("%r", ENCODE_ERROR (29)), "800000000000001D" },
    { Ascii ("%r", ENCODE_ERROR (0)), "8000000000000000" },
    { Ascii ("%r", EFI_NOT_AVAILABLE_YET), "8000000020000002" },
    { Ascii ("%r", ENCODE_WARNING (6)), "6" },
    { Ascii ("[%-12r][%10r]", EFI_NOT_FOUND, EFI_ABORTED), "[Not Found   ][   Aborted]" },
    { Narrow (Unicode (u"Status = %r", EFI_BUFFER_TOO_SMALL)), "Status = Buffer Too Small" },
  });
}

TEST (PrintLibTest, UnicodeConversions)
{
  EXPECT_EQ (Unicode (u"%a and %s, %c%c", "ascii", u"wide \u00e9", u'\u2603', u'!'), u"ascii and wide \u00e9, \u2603!");
  EXPECT_EQ (Unicode (u"[%-4d][%04X][%lu]", -3, 0xBEEFu, 10000000000ULL), u"[-3  ][BEEF][10000000000]");
  EXPECT_EQ (Unicode (u"%g|%s", &kGlobalVariable, (const CHAR16 *)nullptr),
             u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C|<null string>");
  // ASCII bytes above 0x7F widen without sign extension.
  EXPECT_EQ (Unicode (u"%a", "\xE9"), u"\u00e9");
}

// Output is cut to the buffer size in bytes, NUL-terminated, and nothing beyond the
// buffer is touched (the buffers are exactly sized heap blocks).
TEST (PrintLibTest, CutsOutputToTheBuffer)
{
  std::u16string Long (300, u'w');
  std::vector<CHAR16> Wide (256, 0xAAAA);
  EXPECT_EQ (UnicodeSPrint (Wide.data (), 512, u"%s", Long.c_str ()), 255u);
  EXPECT_EQ (std::u16string (Wide.data ()), Long.substr (0, 255));

  std::string Text (300, 'a');
  std::vector<CHAR8> Narrow (256, 'x');
  EXPECT_EQ (AsciiSPrint (Narrow.data (), Narrow.size (), "%a", Text.c_str ()), 255u);
  EXPECT_EQ (std::string (Narrow.data ()), Text.substr (0, 255));

  // Cut inside padding, inside a number and inside plain text.
  struct {
    UINTN        Size;
    std::string  Expected;
  } const Sizes[] = { { 4, "   " }, { 7, "   -00" }, { 12, "   -0042 ab" }, { 1, "" } };
  for (const auto &Row : Sizes) {
    std::vector<CHAR8> Exact (Row.Size, 'x');
    UINTN Count = AsciiSPrint (Exact.data (), Exact.size (), "%3a%05d abc", "", -42);
    EXPECT_EQ (std::string (Exact.data ()), Row.Expected) << "size " << Row.Size;
    EXPECT_EQ (Count, Row.Expected.size ());
  }

  // An odd byte count holds whole characters only; a zero size writes nothing.
  std::vector<CHAR16> Small (2, 0xAAAA);
  EXPECT_EQ (UnicodeSPrint (Small.data (), 5, u"xyz"), 1u);
  EXPECT_EQ (Small[0], u'x');
  EXPECT_EQ (Small[1], 0);
  CHAR8 Untouched = 'x';
  EXPECT_EQ (AsciiSPrint (&Untouched, 0, "abc"), 0u);
  EXPECT_EQ (Untouched, 'x');
}

}
