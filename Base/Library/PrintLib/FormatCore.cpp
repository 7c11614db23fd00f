/** @file
  The formatting core of the print library, one template for ASCII and CHAR16
  output: directives are parsed, their argument taken from the argument list, and
  the text stored with its padding into a buffer that is never overrun.
**/
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>

#include "PrintInternal.h"

namespace PrintLibInternal {

namespace {

constexpr CHAR8 mHexDigits[] = "0123456789ABCDEF";
constexpr CHAR8 mNullString[] = "<null string>";
constexpr CHAR8 mNullGuid[]   = "<null guid>";

// Widths beyond this cannot matter (every buffer is smaller); the bound keeps the
// width arithmetic from overflowing.
constexpr UINTN kMaxWidth = 0x10000;

// Room for the longest text a conversion builds itself: a GUID (36 characters).
constexpr UINTN kScratchSize = 40;

// The output buffer: keeps one place for the NUL and drops what does not fit.
template <typename CharT>
class OutputBuffer {
public:
  OutputBuffer (CharT *Buffer, UINTN Capacity) : mBuffer (Buffer), mLimit (Capacity - 1) {}

  bool IsFull () const { return mCount >= mLimit; }

  // Stores one CHAR16 code unit; ASCII output keeps its low byte.
  void Put (UINT32 Character)
  {
    if (mCount < mLimit) {
      mBuffer[mCount++] = static_cast<CharT>(Character);
    }
  }

  void Repeat (UINT32 Character, UINTN Count)
  {
    for (; Count > 0 && !IsFull (); Count--) {
      Put (Character);
    }
  }

  UINTN Finish ()
  {
    mBuffer[mCount] = 0;
    return mCount;
  }

private:
  CharT *mBuffer;
  UINTN  mLimit;
  UINTN  mCount = 0;
};

// Flags, width and size of one directive.
struct Directive {
  bool   LeftJustify = false;
  bool   ZeroPad     = false;
  bool   Long        = false;
  UINTN  Width       = 0;
};

// The text of one conversion before padding, in ASCII or CHAR16 characters.
struct FieldText {
  const CHAR8  *Ascii   = nullptr;
  const CHAR16 *Wide    = nullptr;
  UINTN         Length  = 0;
  CHAR8         Sign    = 0;      // '-' in front of a negative number
  bool          Numeric = false;  // the '0' flag pads it with zeros
};

FieldText AsciiField (const CHAR8 *Text)
{
  FieldText Field;
  Field.Ascii  = Text != nullptr ? Text : mNullString;
  Field.Length = AsciiStrLen (Field.Ascii);
  return Field;
}

FieldText WideField (const CHAR16 *Text)
{
  if (Text == nullptr) {
    return AsciiField (nullptr);
  }
  FieldText Field;
  Field.Wide   = Text;
  Field.Length = StrLen (Text);
  return Field;
}

// Writes Value in Radix at the end of Scratch and describes those digits.
FieldText NumberField (CHAR8 (&Scratch)[kScratchSize], UINT64 Value, UINT32 Radix, bool Negative)
{
  UINTN Start = kScratchSize;
  do {
    Scratch[--Start] = mHexDigits[Value % Radix];
    Value /= Radix;
  } while (Value != 0);

  FieldText Field;
  Field.Ascii   = &Scratch[Start];
  Field.Length  = kScratchSize - Start;
  Field.Sign    = Negative ? '-' : 0;
  Field.Numeric = true;
  return Field;
}

// Writes exactly Digits hexadecimal digits of Value at Text.
CHAR8 *PutHex (CHAR8 *Text, UINT64 Value, UINTN Digits)
{
  for (UINTN Index = Digits; Index > 0; Index--) {
    Text[Index - 1] = mHexDigits[Value & 0xF];
    Value >>= 4;
  }
  return Text + Digits;
}

// 8-4-4-4-12 upper-case hexadecimal, the registry form of a GUID.
FieldText GuidField (CHAR8 (&Scratch)[kScratchSize], const GUID *Source)
{
  if (Source == nullptr) {
    return AsciiField (mNullGuid);
  }
  GUID Guid;
  CopyMem (&Guid, Source, sizeof (Guid));  // the GUID may sit unaligned in a record
  CHAR8 *Text = Scratch;
  Text    = PutHex (Text, Guid.Data1, 8);
  *Text++ = '-';
  Text    = PutHex (Text, Guid.Data2, 4);
  *Text++ = '-';
  Text    = PutHex (Text, Guid.Data3, 4);
  *Text++ = '-';
  for (UINTN Index = 0; Index < 8; Index++) {
    if (Index == 2) {
      *Text++ = '-';
    }
    Text = PutHex (Text, Guid.Data4[Index], 2);
  }

  FieldText Field;
  Field.Ascii  = Scratch;
  Field.Length = (UINTN)(Text - Scratch);
  return Field;
}

template <typename CharT>
void PutField (OutputBuffer<CharT> &Out, const Directive &Conversion, const FieldText &Field)
{
  UINTN Length = Field.Length + (Field.Sign != 0 ? 1 : 0);
  UINTN Pad    = Conversion.Width > Length ? Conversion.Width - Length : 0;
  bool  Zeros  = Conversion.ZeroPad && Field.Numeric && !Conversion.LeftJustify;

  if (!Conversion.LeftJustify && !Zeros) {
    Out.Repeat (' ', Pad);
  }
  if (Field.Sign != 0) {
    Out.Put ((UINT8)Field.Sign);
  }
  if (Zeros) {
    Out.Repeat ('0', Pad);
  }
  for (UINTN Index = 0; Index < Field.Length && !Out.IsFull (); Index++) {
    Out.Put (Field.Ascii != nullptr ? (UINT32)(UINT8)Field.Ascii[Index] : (UINT32)Field.Wide[Index]);
  }
  if (Conversion.LeftJustify) {
    Out.Repeat (' ', Pad);
  }
}

}

template <typename CharT>
UINTN FormatToBuffer (CharT *Buffer, UINTN BufferSize, const CharT *Format, VA_LIST Marker)
{
  UINTN Capacity = BufferSize / sizeof (CharT);
  if (Buffer == nullptr || Capacity == 0) {
    return 0;
  }
  OutputBuffer<CharT> Out (Buffer, Capacity);
  if (Format == nullptr) {
    return Out.Finish ();
  }

  VA_LIST Args;
  VA_COPY (Args, Marker);
  CHAR8  Scratch[kScratchSize];
  CHAR16 Character[1];

  while (*Format != 0 && !Out.IsFull ()) {
    if (*Format != '%') {
      Out.Put (*Format++);
      continue;
    }

    // Flags, width and size may come in any order, as in EDK2.
    const CharT *Start = Format++;
    Directive    Conversion;
    for (;; Format++) {
      CharT Flag = *Format;
      if (Flag == '-') {
        Conversion.LeftJustify = true;
      } else if (Flag == '0' && Conversion.Width == 0) {
        Conversion.ZeroPad = true;
      } else if (Flag >= '0' && Flag <= '9') {
        Conversion.Width = Conversion.Width * 10 + (UINTN)(Flag - '0');
        Conversion.Width = Conversion.Width < kMaxWidth ? Conversion.Width : kMaxWidth;
      } else if (Flag == '*') {
        // Read as 32 bits: right for an int or a UINTN argument alike.
        UINTN Width = VA_ARG (Args, UINT32);
        Conversion.Width  = Width < kMaxWidth ? Width : kMaxWidth;
      } else if (Flag == 'l' || Flag == 'L') {
        Conversion.Long = true;
      } else {
        break;
      }
    }

    FieldText Field;
    switch (*Format) {
      case 'a':
        Field = AsciiField (VA_ARG (Args, const CHAR8 *));
        break;
      case 's':
        Field = WideField (VA_ARG (Args, const CHAR16 *));
        break;
      case 'c':
        // A CHAR16 argument arrives promoted to int.
        Character[0] = (CHAR16)VA_ARG (Args, UINT32);
        Field.Wide   = Character;
        Field.Length = 1;
        break;
      case 'd': {
        INT64 Value = Conversion.Long ? VA_ARG (Args, INT64) : (INT64)VA_ARG (Args, INT32);
        Field = NumberField (Scratch, Value < 0 ? 0 - (UINT64)Value : (UINT64)Value, 10, Value < 0);
        break;
      }
      case 'u':
        Field = NumberField (Scratch, Conversion.Long ? VA_ARG (Args, UINT64) : VA_ARG (Args, UINT32), 10, false);
        break;
      case 'X':
        // EDK2: %X is %x padded with zeros; both print upper-case digits.
        Conversion.ZeroPad = true;
        [[fallthrough]];
      case 'x':
        Field = NumberField (Scratch, Conversion.Long ? VA_ARG (Args, UINT64) : VA_ARG (Args, UINT32), 16, false);
        break;
      case 'p':
        Conversion.ZeroPad = true;
        Conversion.Width   = Conversion.Width > 16 ? Conversion.Width : 16;
        Field = NumberField (Scratch, (UINT64)(UINTN)VA_ARG (Args, const VOID *), 16, false);
        break;
      case 'g':
        Field = GuidField (Scratch, VA_ARG (Args, const GUID *));
        break;
      case 'r': {
        EFI_STATUS   Status = VA_ARG (Args, EFI_STATUS);
        const CHAR8 *Name   = StatusName (Status);
        Field = Name != nullptr ? AsciiField (Name) : NumberField (Scratch, Status, 16, false);
        break;
      }
      case '%':
        Out.Put ('%');
        Format++;
        continue;
      default:
        // Not a directive of this library: the text is printed as it stands.
        while (Start < Format && !Out.IsFull ()) {
          Out.Put (*Start++);
        }
        if (*Format != 0) {
          Out.Put (*Format++);
        }
        continue;
    }
    Format++;
    PutField (Out, Conversion, Field);
  }

  VA_END (Args);
  return Out.Finish ();
}

template UINTN FormatToBuffer<CHAR8> (CHAR8 *Buffer, UINTN BufferSize, const CHAR8 *Format, VA_LIST Marker);
template UINTN FormatToBuffer<CHAR16> (CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format, VA_LIST Marker);

}
