// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/DebugRecorder.h"

extern "C" {
#include <Library/DebugLib.h>
#include <Library/PrintLib.h>
}

extern "C" {

// Routes the DebugLib calls of the code under test into the shared recorder, where tests read them
// back. Only messages whose level shares a bit with the recorder's Level are kept.
VOID EFIAPI DebugPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, ...)
{
  if ((ErrorLevel & Debug ().Level) == 0) {
    return;
  }
  // Longer messages are cut to 255 characters and a NUL.
  CHAR8   Buffer[256];
  VA_LIST Marker;
  VA_START (Marker, Format);
  AsciiVSPrint (Buffer, sizeof (Buffer), Format, Marker);
  VA_END (Marker);
  Debug ().Messages.push_back ({ ErrorLevel, Buffer });
}

VOID EFIAPI DebugAssert (IN CONST CHAR8 *FileName, IN UINTN LineNumber, IN CONST CHAR8 *Description)
{
  // Recording returns to the caller, so code after a failed ASSERT keeps running.
  Debug ().Assertions.push_back ({ FileName, LineNumber, Description });
}

BOOLEAN EFIAPI DebugAssertEnabled (VOID)
{
  return Debug ().AssertEnabled ? TRUE : FALSE;
}

BOOLEAN EFIAPI DebugPrintEnabled (VOID)
{
  return Debug ().PrintEnabled ? TRUE : FALSE;
}

BOOLEAN EFIAPI DebugPrintLevelEnabled (IN CONST UINTN ErrorLevel)
{
  return TRUE;
}
}
