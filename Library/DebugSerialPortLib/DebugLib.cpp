/** @file
  The image's DebugLib instance: debug messages and assertion reports formatted on
  the stack and written to the debug UARTs, filtered by the run-time level.
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/DebugLib.h>

#include <Library/BaseLib.h>
#include <Library/DebugPrintErrorLevelLib.h>
#include <Library/DebugSerialPortLib.h>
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

}

extern "C" {

EFI_STATUS EFIAPI DebugSerialPortLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  return SerialPortInitialize ();
}

VOID EFIAPI DebugPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, ...)
{
  // Reported with the spelling of the assertion text, whatever the compiler's NULL.
  if (Format == nullptr) {
    if (DebugAssertEnabled ()) {
      DebugAssert (__FILE__, __LINE__, "Format != ((void *) 0)");
    }
    return;
  }
  if ((ErrorLevel & (UINTN)GetDebugPrintErrorLevel ()) == 0) {
    return;
  }

  CHAR8   Buffer[kMaxDebugMessageLength];
  VA_LIST Marker;
  VA_START (Marker, Format);
  AsciiVSPrint (Buffer, sizeof (Buffer), Format, Marker);
  VA_END (Marker);
  WriteText (Buffer);
}

VOID EFIAPI DebugAssert (IN CONST CHAR8 *FileName, IN UINTN LineNumber, IN CONST CHAR8 *Description)
{
  // Written whatever the run-time level is.
  CHAR8 Buffer[kMaxDebugMessageLength];
  AsciiSPrint (Buffer, sizeof (Buffer), "ASSERT [%a] %a(%d): %a\n", gEfiCallerBaseName, FileName,
               (UINT32)LineNumber, Description);
  WriteText (Buffer);

  if (PropertySet (DEBUG_PROPERTY_ASSERT_BREAKPOINT_ENABLED)) {
    CpuBreakpoint ();
  } else if (PropertySet (DEBUG_PROPERTY_ASSERT_DEADLOOP_ENABLED)) {
    CpuDeadLoop ();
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

BOOLEAN EFIAPI DebugPrintLevelEnabled (IN CONST UINTN ErrorLevel)
{
  return (ErrorLevel & (UINTN)FixedPcdGet32 (PcdFixedDebugPrintErrorLevel)) != 0 ? TRUE : FALSE;
}

}
