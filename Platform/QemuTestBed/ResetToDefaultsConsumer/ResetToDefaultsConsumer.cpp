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
    bench   (or bench=N, N from 1 to 64, default 15) the latency of a ResetToDefaults
            call with no request pending against bare IPMI transactions: the first
            ResetToDefaults of the boot (the one that reads the flag from the BMC;
            it must come before any other word that reaches the driver, and the BMC
            must hold no request, or the call resets), a second one (answered from
            the driver's cache, for comparison), then N Get Device ID requests
            (NetFn 0x06, command 0x01) through the same IPMI transport, each timed:
              "CONSUMER bench reset status=<status> us=<n> ticks=<n>"
              "CONSUMER bench reset-cached status=<status> us=<n>"
              "CONSUMER bench get-device-id n=<N> failed=<n> median-us=<n>
               median-ticks=<n> min-us=<n> max-us=<n>"
              "CONSUMER bench ratio=<r.rrr> ratio-permille=<n> goal-permille=1100
               met=<yes|no>" (the first call over the median request, in ticks)

  Exit status: EFI_SUCCESS once the protocol was found and every word was known;
  the LocateProtocol status or EFI_INVALID_PARAMETER otherwise.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/PrintLib.h>
#include <Library/TestBedCommonLib.h>
#include <IndustryStandard/IpmiNetFnApp.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/LoadedImage.h>
#include <Protocol/QuorIpmiResetToDefaults.h>
#include <Protocol/QuorIpmiTransport.h>
}

namespace {

constexpr UINTN kMaxWord = 16;

// The bench: how many bare transactions by default and at most, and the goal for the
// first reset call over their median, in thousandths.
constexpr UINTN  kBenchDefaultCount = 15;
constexpr UINTN  kBenchMaxCount     = 64;
constexpr UINT64 kBenchGoalPermille = 1100;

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

// "bench" or "bench=N": the number of bare transactions, or 0 when the word is not one.
UINTN BenchCount (CONST CHAR8 *Word)
{
  CONST CHAR8 kBench[] = "bench";
  UINTN       Length   = sizeof (kBench) - 1;
  if (AsciiStrLen (Word) < Length || CompareMem (Word, kBench, Length) != 0) {
    return 0;
  }
  if (Word[Length] == 0) {
    return kBenchDefaultCount;
  }
  if (Word[Length] != '=' || Word[Length + 1] == 0) {
    return 0;
  }
  UINTN Count = 0;
  for (CONST CHAR8 *Digit = Word + Length + 1; *Digit != 0; Digit++) {
    if (*Digit < '0' || *Digit > '9' || Count > kBenchMaxCount) {
      return 0;
    }
    Count = Count * 10 + (UINTN)(*Digit - '0');
  }
  return Count <= kBenchMaxCount ? Count : 0;
}

UINT64 TicksToMicroseconds (UINT64 Ticks)
{
  return DivU64x32 (Ticks, (UINT32)TestBedTscTicksPerMicrosecond ());
}

// The first ResetToDefaults of the boot against Count bare Get Device ID
// transactions through the same transport.
VOID RunBench (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol, UINTN Count)
{
  TestBedTscTicksPerMicrosecond ();

  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = nullptr;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiTransportProtocolGuid, nullptr, (VOID **)&Transport);
  if (EFI_ERROR (Status)) {
    TestBedResult ("CONSUMER bench transport status=%r\n", Status);
    return;
  }

  UINT64 Start      = AsmReadTsc ();
  Status            = Protocol->ResetToDefaults (Protocol);
  UINT64 FirstTicks = AsmReadTsc () - Start;
  TestBedResult ("CONSUMER bench reset status=%r us=%ld ticks=%ld\n",
                 Status,
                 TicksToMicroseconds (FirstTicks),
                 FirstTicks);
  if (EFI_ERROR (Status)) {
    return;
  }
  // For comparison only: a later call, answered from the driver's flag cache.
  Start              = AsmReadTsc ();
  Status             = Protocol->ResetToDefaults (Protocol);
  UINT64 CachedTicks = AsmReadTsc () - Start;
  TestBedResult ("CONSUMER bench reset-cached status=%r us=%ld\n", Status, TicksToMicroseconds (CachedTicks));

  UINT64 Ticks[kBenchMaxCount];
  UINTN  Measured = 0;
  UINTN  Failed   = 0;
  for (UINTN Index = 0; Index < Count; Index++) {
    UINT8 Response[32];
    UINT8 ResponseSize = sizeof (Response);
    Start              = AsmReadTsc ();
    Status =
      Transport
        ->SendIpmiCommand (Transport, IPMI_NETFN_APP, 0, IPMI_APP_GET_DEVICE_ID, nullptr, 0, Response, &ResponseSize);
    UINT64 Elapsed = AsmReadTsc () - Start;
    if (EFI_ERROR (Status)) {
      Failed++;
      TestBedResult ("CONSUMER bench get-device-id index=%d status=%r\n", (UINT32)Index, Status);
      continue;
    }
    // Kept sorted: insertion into the measured prefix.
    UINTN Slot = Measured++;
    while (Slot > 0 && Ticks[Slot - 1] > Elapsed) {
      Ticks[Slot] = Ticks[Slot - 1];
      Slot--;
    }
    Ticks[Slot] = Elapsed;
  }
  if (Measured == 0) {
    TestBedResult ("CONSUMER bench get-device-id n=%d failed=%d\n", (UINT32)Count, (UINT32)Failed);
    return;
  }

  UINT64 Median = (Measured % 2 != 0) ? Ticks[Measured / 2] : (Ticks[Measured / 2 - 1] + Ticks[Measured / 2]) / 2;
  if (Median == 0) {
    Median = 1;
  }
  TestBedResult ("CONSUMER bench get-device-id n=%d failed=%d median-us=%ld median-ticks=%ld min-us=%ld max-us=%ld\n",
                 (UINT32)Count,
                 (UINT32)Failed,
                 TicksToMicroseconds (Median),
                 Median,
                 TicksToMicroseconds (Ticks[0]),
                 TicksToMicroseconds (Ticks[Measured - 1]));
  UINT64 Permille = (FirstTicks * 1000 + Median / 2) / Median;
  TestBedResult ("CONSUMER bench ratio=%ld.%03ld ratio-permille=%ld goal-permille=%ld met=%a\n",
                 Permille / 1000,
                 Permille % 1000,
                 Permille,
                 kBenchGoalPermille,
                 Permille <= kBenchGoalPermille ? "yes" : "no");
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
  UINTN BenchTransactions = BenchCount (Word);
  if (BenchTransactions != 0) {
    RunBench (Protocol, BenchTransactions);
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
