/** @file
  Test-bed consumer of the Reset-to-Defaults protocol: the platform component that
  calls the driver during boot, reporting every call as a "CONSUMER ..." line on the
  console and the debugcon port.

  It locates the protocol, reports GetVersion, then runs its load options (a CHAR16
  string of words separated by blanks) in order; without options it runs "flag":

    flag    GetResetToDefaultsFlag: "CONSUMER flag status=<status> [value=<flag>]"
            (given twice, the second call shows the driver's cache)
    reset   ResetToDefaults; "CONSUMER reset status=<status>" when it returns (with a
            pending request it cold-resets instead)
    time    one GetResetToDefaultsFlag timed with the time-stamp counter, calibrated
            against gBS->Stall: "CONSUMER time status=<status> [value=<flag>] us=<n>"

  Exit status: EFI_SUCCESS once the protocol was found and every word was known;
  the LocateProtocol status or EFI_INVALID_PARAMETER otherwise.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/PrintLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/LoadedImage.h>
#include <Protocol/QuorIpmiResetToDefaults.h>
}

namespace {

constexpr UINTN kMaxWord = 16;

// Next word of Options into Word (cut to kMaxWord - 1 characters); FALSE at the end.
BOOLEAN NextWord (CONST CHAR16 **Cursor, CONST CHAR16 *End, CHAR8 *Word)
{
  CONST CHAR16 *Text = *Cursor;
  while (Text < End && (*Text == u' ' || *Text == u'\t')) {
    Text++;
  }
  if (Text >= End || *Text == 0) {
    return FALSE;
  }
  UINTN Length = 0;
  while (Text < End && *Text != 0 && *Text != u' ' && *Text != u'\t') {
    if (Length < kMaxWord - 1) {
      Word[Length++] = (*Text < 0x7F) ? (CHAR8)*Text : '?';
    }
    Text++;
  }
  Word[Length] = 0;
  *Cursor      = Text;
  return TRUE;
}

VOID ReportFlag (CONST CHAR8 *Label, EFI_STATUS Status, UINT8 Flag, CONST CHAR8 *Suffix)
{
  if (EFI_ERROR (Status)) {
    TestBedResult ("CONSUMER %a status=%r%a\n", Label, Status, Suffix);
  } else {
    TestBedResult ("CONSUMER %a status=%r value=%d%a\n", Label, Status, Flag, Suffix);
  }
}

EFI_STATUS RunWord (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol, CONST CHAR8 *Word)
{
  if (AsciiStrCmp (Word, "flag") == 0) {
    UINT8      Flag   = 0;
    EFI_STATUS Status = Protocol->GetResetToDefaultsFlag (Protocol, &Flag);
    ReportFlag ("flag", Status, Flag, "");
    return EFI_SUCCESS;
  }
  if (AsciiStrCmp (Word, "reset") == 0) {
    TestBedResult ("CONSUMER reset calling\n");
    EFI_STATUS Status = Protocol->ResetToDefaults (Protocol);
    TestBedResult ("CONSUMER reset status=%r\n", Status);
    return EFI_SUCCESS;
  }
  if (AsciiStrCmp (Word, "time") == 0) {
    UINT64     TicksPerMicrosecond = TestBedTscTicksPerMicrosecond ();
    UINT8      Flag                = 0;
    UINT64     Start               = AsmReadTsc ();
    EFI_STATUS Status              = Protocol->GetResetToDefaultsFlag (Protocol, &Flag);
    UINT64     Micros              = TestBedMicrosecondsSince (Start);
    CHAR8      Suffix[48];
    AsciiSPrint (Suffix, sizeof (Suffix), " us=%ld tsc-per-us=%ld", Micros, TicksPerMicrosecond);
    ReportFlag ("time", Status, Flag, Suffix);
    return EFI_SUCCESS;
  }
  TestBedResult ("CONSUMER argument-error word=%a\n", Word);
  return EFI_INVALID_PARAMETER;
}

}  // namespace

extern "C" {

EFI_STATUS EFIAPI ConsumerEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = nullptr;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid, nullptr, (VOID **)&Protocol);
  if (EFI_ERROR (Status)) {
    TestBedResult ("CONSUMER protocol status=%r\n", Status);
    return Status;
  }
  TestBedResult ("CONSUMER version=0x%08x\n", Protocol->GetVersion (Protocol));

  CONST CHAR16              *Options     = nullptr;
  CONST CHAR16              *End         = nullptr;
  EFI_LOADED_IMAGE_PROTOCOL *LoadedImage = nullptr;
  if (!EFI_ERROR (gBS->HandleProtocol (ImageHandle, &gEfiLoadedImageProtocolGuid, (VOID **)&LoadedImage)) &&
      LoadedImage->LoadOptions != nullptr) {
    Options = (CONST CHAR16 *)LoadedImage->LoadOptions;
    End     = Options + LoadedImage->LoadOptionsSize / sizeof (CHAR16);
  }

  CHAR8   Word[kMaxWord];
  BOOLEAN AnyWord = FALSE;
  Status          = EFI_SUCCESS;
  while (Options != nullptr && NextWord (&Options, End, Word)) {
    AnyWord = TRUE;
    if (EFI_ERROR (RunWord (Protocol, Word))) {
      Status = EFI_INVALID_PARAMETER;
    }
  }
  if (!AnyWord) {
    RunWord (Protocol, "flag");
  }
  return Status;
}
}
