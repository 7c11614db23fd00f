/** @file
  Unaligned access and 64-bit arithmetic helpers.
**/
#include <Library/BaseLib.h>

extern "C" {

// Assembles and splits integers one byte at a time, low byte first, so that a pointer needs no
// alignment: bytes 34 12 read as 0x1234. The 64-bit read joins two 32-bit reads, the second from
// four bytes further on. Multiplication and division use the plain 64-bit operators, and a divisor
// must not be zero.
UINT16 EFIAPI ReadUnaligned16 (IN CONST UINT16 *Buffer)
{
  CONST UINT8 *Bytes = (CONST UINT8 *)Buffer;
  return (UINT16)(Bytes[0] | (Bytes[1] << 8));
}

UINT32 EFIAPI ReadUnaligned32 (IN CONST UINT32 *Buffer)
{
  CONST UINT8 *Bytes = (CONST UINT8 *)Buffer;
  return (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16) | ((UINT32)Bytes[3] << 24);
}

UINT64 EFIAPI ReadUnaligned64 (IN CONST UINT64 *Buffer)
{
  CONST UINT32 *Halves = (CONST UINT32 *)Buffer;
  return (UINT64)ReadUnaligned32 (Halves) | ((UINT64)ReadUnaligned32 ((CONST UINT32 *)((CONST UINT8 *)Buffer + 4)) << 32);
}

UINT16 EFIAPI WriteUnaligned16 (OUT UINT16 *Buffer, IN UINT16 Value)
{
  UINT8 *Bytes = (UINT8 *)Buffer;
  Bytes[0] = (UINT8)Value;
  Bytes[1] = (UINT8)(Value >> 8);
  return Value;
}

UINT64 EFIAPI DivU64x32 (IN UINT64 Dividend, IN UINT32 Divisor)
{
  return Dividend / Divisor;
}

UINT32 EFIAPI ModU64x32 (IN UINT64 Dividend, IN UINT32 Divisor)
{
  return (UINT32)(Dividend % Divisor);
}

UINT64 EFIAPI DivU64x32Remainder (IN UINT64 Dividend, IN UINT32 Divisor, OUT UINT32 *Remainder OPTIONAL)
{
  // A caller that wants only the quotient may pass null here.
  if (Remainder != nullptr) {
    *Remainder = (UINT32)(Dividend % Divisor);
  }
  return Dividend / Divisor;
}

// The product is kept modulo 2^64, and a carry beyond that is lost without notice.
UINT64 EFIAPI MultU64x32 (IN UINT64 Multiplicand, IN UINT32 Multiplier)
{
  return Multiplicand * Multiplier;
}

}
