/** @file
  The image's DebugLib instance, the whole class: debug messages (variable argument,
  VA_LIST and BASE_LIST forms) and assertion reports formatted on the stack and
  written to the debug UARTs, filtered by the run-time level; DEBUG_CODE and
  DEBUG_CLEAR_MEMORY as the property mask selects them.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/DebugLib.h>

#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/DebugPrintErrorLevelLib.h>
#include "DebugSerialPortLibInternal.h"
#include <Library/PcdLib.h>
#include <Library/PrintLib.h>
}


namespace {

// At most 255 characters and the terminating zero; no pool memory at any TPL.
constexpr UINTN kMaxDebugMessageLength = 256;

BOOLEAN PropertySet (UINT8 Property)
{
  return (FixedPcdGet8 (PcdDebugPropertyMask) & Property) != 0 ? TRUE : FALSE;
}

VOID WriteText (CHAR8 *Text)
{
  SerialPortWrite ((UINT8 *)Text, AsciiStrLen (Text));
}

// MdePkg's assertion macros hand over a status test macro-expanded: the check
// "!EFI_ERROR (Status)" arrives as "!(((INTN)(RETURN_STATUS)(Status)) < 0)". The report
// shows such a test as it stands in the source.
constexpr CHAR8 kExpandedStatusTestStart[] = "(((INTN)(RETURN_STATUS)(";
constexpr CHAR8 kExpandedStatusTestEnd[]   = ")) < 0)";
constexpr CHAR8 kStatusTestStart[]         = "EFI_ERROR (";

BOOLEAN StartsWith (CONST CHAR8 *Text, CONST CHAR8 *Prefix, UINTN PrefixLength)
{
  return AsciiStrnCmp (Text, Prefix, PrefixLength) == 0 ? TRUE : FALSE;
}

// Copies Description to Buffer (at most BufferSize - 1 characters and a NUL) with
// every expanded status test written back as EFI_ERROR (...).
VOID RestoreStatusTests (IN CONST CHAR8 *Description, OUT CHAR8 *Buffer, IN UINTN BufferSize)
{
  constexpr UINTN kStartLength  = sizeof (kExpandedStatusTestStart) - 1;
  constexpr UINTN kEndLength    = sizeof (kExpandedStatusTestEnd) - 1;
  constexpr UINTN kStatusLength = sizeof (kStatusTestStart) - 1;

  UINTN Out = 0;
  while (*Description != '\0' && Out + 1 < BufferSize) {
    if (StartsWith (Description, kExpandedStatusTestStart, kStartLength)) {
      // The operand runs up to the end text; without one the text is copied as it is.
      CONST CHAR8 *Operand = Description + kStartLength;
      CONST CHAR8 *End     = Operand;
      while (*End != '\0' && !StartsWith (End, kExpandedStatusTestEnd, kEndLength)) {
        End++;
      }
      if (*End != '\0') {
        for (UINTN Index = 0; Index < kStatusLength && Out + 1 < BufferSize; Index++) {
          Buffer[Out++] = kStatusTestStart[Index];
        }
        for (CONST CHAR8 *Char = Operand; Char < End && Out + 1 < BufferSize; Char++) {
          Buffer[Out++] = *Char;
        }
        if (Out + 1 < BufferSize) {
          Buffer[Out++] = ')';
        }
        Description = End + kEndLength;
        continue;
      }
    }
    Buffer[Out++] = *Description++;
  }
  Buffer[Out] = '\0';
}

// Whether a message is to be formatted: a format is given (a missing one is
// reported, with the spelling of the assertion text whatever the compiler's NULL)
// and its level shares a bit with the run-time level.
BOOLEAN MessageWanted (UINTN ErrorLevel, CONST CHAR8 *Format)
{
  if (Format == nullptr) {
    if (DebugAssertEnabled ()) {
      DebugAssert (QUOR_SOURCE_FILE, DEBUG_LINE_NUMBER, "Format != ((void *) 0)");
    }
    return FALSE;
  }
  return (ErrorLevel & (UINTN)GetDebugPrintErrorLevel ()) != 0 ? TRUE : FALSE;
}

}

extern "C" {

EFI_STATUS EFIAPI DebugSerialPortLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  return SerialPortInitialize ();
}

VOID EFIAPI DebugPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, ...)
{
  VA_LIST Marker;
  VA_START (Marker, Format);
  DebugVPrint (ErrorLevel, Format, Marker);
  VA_END (Marker);
}

VOID EFIAPI DebugVPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, IN VA_LIST VaListMarker)
{
  if (!MessageWanted (ErrorLevel, Format)) {
    return;
  }
  CHAR8 Buffer[kMaxDebugMessageLength];
  AsciiVSPrint (Buffer, sizeof (Buffer), Format, VaListMarker);
  WriteText (Buffer);
}

VOID EFIAPI DebugBPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, IN BASE_LIST BaseListMarker)
{
  if (!MessageWanted (ErrorLevel, Format)) {
    return;
  }
  CHAR8 Buffer[kMaxDebugMessageLength];
  AsciiBSPrint (Buffer, sizeof (Buffer), Format, BaseListMarker);
  WriteText (Buffer);
}

VOID EFIAPI DebugAssert (IN CONST CHAR8 *FileName, IN UINTN LineNumber, IN CONST CHAR8 *Description)
{
  // Written whatever the run-time level is.
  CHAR8        SourceText[kMaxDebugMessageLength];
  CONST CHAR8 *Shown = Description;
  if (Description != nullptr) {
    RestoreStatusTests (Description, SourceText, sizeof (SourceText));
    Shown = SourceText;
  }
  CHAR8 Buffer[kMaxDebugMessageLength];
  AsciiSPrint (Buffer, sizeof (Buffer), "ASSERT [%a] %a(%d): %a\n", gEfiCallerBaseName, FileName, (UINT32)LineNumber,
               Shown);
  WriteText (Buffer);

  if (PropertySet (DEBUG_PROPERTY_ASSERT_BREAKPOINT_ENABLED)) {
    CpuBreakpoint ();
  } else if (PropertySet (DEBUG_PROPERTY_ASSERT_DEADLOOP_ENABLED)) {
    MarkedDeadLoop ();
  }
}

BOOLEAN EFIAPI DebugAssertEnabled (VOID)
{
  return PropertySet (DEBUG_PROPERTY_DEBUG_ASSERT_ENABLED);
}

BOOLEAN EFIAPI DebugPrintEnabled (VOID)
{
  return PropertySet (DEBUG_PROPERTY_DEBUG_PRINT_ENABLED);
}

VOID *EFIAPI DebugClearMemory (OUT VOID *Buffer, IN UINTN Length)
{
  if (Buffer == nullptr) {
    if (DebugAssertEnabled ()) {
      DebugAssert (QUOR_SOURCE_FILE, DEBUG_LINE_NUMBER, "Buffer != ((void *) 0)");
    }
    return Buffer;
  }
  return SetMem (Buffer, Length, FixedPcdGet8 (PcdDebugClearMemoryValue));
}

BOOLEAN EFIAPI DebugCodeEnabled (VOID)
{
  return PropertySet (DEBUG_PROPERTY_DEBUG_CODE_ENABLED);
}

BOOLEAN EFIAPI DebugClearMemoryEnabled (VOID)
{
  return PropertySet (DEBUG_PROPERTY_CLEAR_MEMORY_ENABLED);
}

BOOLEAN EFIAPI DebugPrintLevelEnabled (IN CONST UINTN ErrorLevel)
{
  return (ErrorLevel & (UINTN)FixedPcdGet32 (PcdFixedDebugPrintErrorLevel)) != 0 ? TRUE : FALSE;
}
}
