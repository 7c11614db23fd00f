/** @file
  String, arithmetic and processor functions with EDK2 BaseLib names and semantics.
**/
#ifndef QUOR_BASE_LIB_H_
#define QUOR_BASE_LIB_H_

#include <Base.h>

/* Declares C-linkage helpers for strings, unaligned memory, 64-bit arithmetic and processor
   control, so C and C++ callers link to the same symbols. */
QUOR_EXTERN_C_BEGIN

UINTN   EFIAPI StrLen (IN CONST CHAR16 *String);
/* Counts bytes including the terminator, so a two-character string gives 6 where StrLen gives 2. */
UINTN   EFIAPI StrSize (IN CONST CHAR16 *String);
INTN    EFIAPI StrCmp (IN CONST CHAR16 *FirstString, IN CONST CHAR16 *SecondString);
/* No destination size is passed, so the caller must provide room for the terminator too. */
CHAR16 *EFIAPI StrCpy (OUT CHAR16 *Destination, IN CONST CHAR16 *Source);
CHAR16 *EFIAPI StrCat (IN OUT CHAR16 *Destination, IN CONST CHAR16 *Source);
UINTN   EFIAPI AsciiStrLen (IN CONST CHAR8 *String);
UINTN   EFIAPI AsciiStrSize (IN CONST CHAR8 *String);
INTN    EFIAPI AsciiStrCmp (IN CONST CHAR8 *FirstString, IN CONST CHAR8 *SecondString);

UINT16 EFIAPI ReadUnaligned16 (IN CONST UINT16 *Buffer);
UINT32 EFIAPI ReadUnaligned32 (IN CONST UINT32 *Buffer);
UINT64 EFIAPI ReadUnaligned64 (IN CONST UINT64 *Buffer);
UINT16 EFIAPI WriteUnaligned16 (OUT UINT16 *Buffer, IN UINT16 Value);

UINT64 EFIAPI DivU64x32 (IN UINT64 Dividend, IN UINT32 Divisor);
UINT32 EFIAPI ModU64x32 (IN UINT64 Dividend, IN UINT32 Divisor);
UINT64 EFIAPI DivU64x32Remainder (IN UINT64 Dividend, IN UINT32 Divisor, OUT UINT32 *Remainder OPTIONAL);
UINT64 EFIAPI MultU64x32 (IN UINT64 Multiplicand, IN UINT32 Multiplier);

VOID    EFIAPI CpuBreakpoint (VOID);
VOID    EFIAPI CpuDeadLoop (VOID);
VOID    EFIAPI CpuPause (VOID);
VOID    EFIAPI EnableInterrupts (VOID);
VOID    EFIAPI DisableInterrupts (VOID);
BOOLEAN EFIAPI GetInterruptState (VOID);
BOOLEAN EFIAPI SaveAndDisableInterrupts (VOID);
/* Pass back what SaveAndDisableInterrupts returned, so that nested critical sections do not enable
   interrupts too early. */
BOOLEAN EFIAPI SetInterruptState (IN BOOLEAN InterruptState);
UINT64  EFIAPI AsmReadTsc (VOID);

QUOR_EXTERN_C_END

#endif
