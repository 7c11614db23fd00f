/** @file
  Loader entry: counts the boot, runs the plan and powers the VM off.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "TestBedLoader.h"

extern "C" {
#include <Library/BaseLib.h>
#include <Library/PrintLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
}

// The non-volatile boot counter, under the test bed's vendor GUID.
#define BOOT_COUNT_VARIABLE_NAME "TestBedBootCount"

namespace {

// Drives a whole boot: it counts the boot, reads the plan, finds the boot limit, then runs the
// plan line by line until it ends or says "shutdown". Each of these ways out goes through
// PowerOff, which prints the closing reports. The limit has to be found before the first line
// runs, because splitting a line overwrites the plan text. RunLine matches a line by its command
// and word count and hands the work to the Step functions.
constexpr UINT64 kDefaultBootLimit = 3;

CHAR8 mPlan[PLAN_MAX_FILE_SIZE];
// As large as mPlan, so the copy of a terminated plan fits with its NUL.
CHAR8 mPlanScan[PLAN_MAX_FILE_SIZE];

BOOLEAN WordIs (CONST CHAR8 *Word, CONST CHAR8 *Expected)
{
  return AsciiStrCmp (Word, Expected) == 0;
}

// Adds one to the boot counter variable and returns the new value (1 on the first
// boot of a fresh variable store).
UINT32 CountBoot (VOID)
{
  UINT32     Count = 0;
  UINTN      Size  = sizeof (Count);
  UINT32     Attributes;
  EFI_STATUS Status =
    gRT->GetVariable (QUOR_TEXT (BOOT_COUNT_VARIABLE_NAME), &gQuorTestBedVariableGuid, &Attributes, &Size, &Count);
  // A missing variable or one of another size starts the count again, so this boot becomes 1.
  if (EFI_ERROR (Status) || Size != sizeof (Count)) {
    Count = 0;
  }
  Count++;
  Status = gRT->SetVariable (QUOR_TEXT (BOOT_COUNT_VARIABLE_NAME), &gQuorTestBedVariableGuid,
                             EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                             sizeof (Count), &Count);
  // A failed write does not stop the boot. The new number is still used, but the stored one stays:
  // with 1 in the store, this boot and the next both count as 2.
  if (EFI_ERROR (Status)) {
    TestBedResult ("TESTBED boot-counter status=%r\n", Status);
  }
  return Count;
}

// The "boot-limit N" line, wherever it stands; the default otherwise.
UINT64 BootLimit (CONST CHAR8 *Plan)
{
  // The scan splits its own copy; the plan itself is split when it runs.
  UINTN Index = 0;
  for (; Plan[Index] != 0; Index++) {
    mPlanScan[Index] = Plan[Index];
  }
  mPlanScan[Index] = 0;

  UINT64    Limit      = kDefaultBootLimit;
  CHAR8    *Cursor     = mPlanScan;
  UINTN     LineNumber = 0;
  PLAN_LINE Line;
  BOOLEAN   Overflow;
  // The scan does not stop at "shutdown", and the last valid line wins: "boot-limit 5" followed by
  // "boot-limit 2" gives 2. A number above 1000 leaves the limit as it was. Overflow needs no
  // test, since such a line has 16 words, not 2.
  while (NextPlanLine (&Cursor, &LineNumber, &Line, &Overflow)) {
    UINT64 Value;
    if (Line.WordCount == 2 && WordIs (Line.Words[0], "boot-limit") && ParseNumber (Line.Words[1], 1000, &Value)) {
      Limit = Value;
    }
  }
  return Limit;
}

VOID PowerOff (VOID)
{
  // Reported before the reset, which does not return. The count stays 0 unless an "int3-counter"
  // step registered the handler.
  TestBedResult ("TESTBED int3 count=%d\n", (UINT32)BreakpointCount ());
  TestBedResult ("TESTBED shutdown\n");
  gRT->ResetSystem (EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
}

// Runs one line; FALSE ends the plan.
BOOLEAN RunLine (EFI_HANDLE Device, PLAN_LINE *Line)
{
  // The caller passes only lines with at least one word. Words past WordCount are not set, so each
  // test below checks the count before it looks at a further word. A line that matches no form
  // completely falls through to the plan-error report at the end.
  CONST CHAR8 *Command = Line->Words[0];
  UINT64       Start   = AsmReadTsc ();

  if (WordIs (Command, "shutdown") && Line->WordCount == 1) {
    return FALSE;
  }
  if (WordIs (Command, "boot-limit") && Line->WordCount == 2) {
    UINT64 Limit;
    // The limit was already applied before the first step; here the number is only checked, so
    // that a bad one is reported as a plan error.
    if (ParseNumber (Line->Words[1], 1000, &Limit)) {
      return TRUE;
    }
  }
  if (WordIs (Command, "echo")) {
    CHAR8 Text[PLAN_MAX_LINE];
    UINTN Length = 0;
    for (UINTN Index = 1; Index < Line->WordCount; Index++) {
      // The return value leaves out the NUL and is bounded by the space left, so Length stays
      // below sizeof (Text) and a long line is cut. "echo a b" builds " a b".
      Length += AsciiSPrint (Text + Length, sizeof (Text) - Length, " %a", Line->Words[Index]);
    }
    // Needed for an "echo" without words, where nothing has written to Text yet.
    Text[Length] = 0;
    TestBedLog ("TESTBED echo%a", Text);
    return TRUE;
  }
  if (WordIs (Command, "cmos") && Line->WordCount == 3) {
    UINT64 Index;
    UINT64 Value;
    // The two maxima make the casts to UINT8 below lossless.
    if (ParseNumber (Line->Words[1], 0x7F, &Index) && ParseNumber (Line->Words[2], 0xFF, &Value)) {
      EFI_STATUS Status = StepCmosWrite ((UINT8)Index, (UINT8)Value);
      TestBedResult ("TESTBED cmos index=0x%02x value=0x%02x status=%r\n", (UINT32)Index, (UINT32)Value, Status);
      return TRUE;
    }
  }
  BOOLEAN IsLoad   = WordIs (Command, "load");
  BOOLEAN Conflict = IsLoad && Line->WordCount == 3 && WordIs (Line->Words[2], "debugmask-conflict");
  if ((IsLoad && (Line->WordCount == 2 || Conflict)) || (WordIs (Command, "run") && Line->WordCount >= 2)) {
    UINT32     Flags    = (IsLoad ? START_IMAGE_DRIVER : 0) | (Conflict ? START_IMAGE_DEBUG_MASK_CONFLICT : 0);
    // "run" has at least two words here, so this cannot wrap: "run a.efi x y" has four words and
    // passes two arguments, starting at Words[2].
    UINTN      ArgCount = IsLoad ? 0 : Line->WordCount - 2;
    BOOLEAN    LoadFailed;
    EFI_STATUS Status = StepStartImage (Device, Line->Words[1], &Line->Words[2], ArgCount, Flags, &LoadFailed);
    // The time runs from the top of RunLine, so it covers loading the image and its whole run.
    // "(not loaded)" tells a status from before the image was loaded from one that came later.
    TestBedResult ("TESTBED %a %a%a status=%r%a us=%ld\n", Command, Line->Words[1],
                   Conflict ? " debugmask-conflict" : "", Status, LoadFailed ? " (not loaded)" : "",
                   TestBedMicrosecondsSince (Start));
    return TRUE;
  }
  if (WordIs (Command, "debugmask") && Line->WordCount == 3 && WordIs (Line->Words[1], "get")) {
    UINTN      Mask   = 0;
    EFI_STATUS Status = StepGetDebugMask (Line->Words[2], &Mask);
    if (EFI_ERROR (Status)) {
      TestBedResult ("TESTBED debugmask get %a status=%r\n", Line->Words[2], Status);
    } else {
      TestBedResult ("TESTBED debugmask get %a status=%r mask=0x%lx\n", Line->Words[2], Status, (UINT64)Mask);
    }
    return TRUE;
  }
  if (WordIs (Command, "debugmask") && Line->WordCount == 4 && WordIs (Line->Words[1], "set")) {
    UINT64 Value;
    // The maximum is the full 64-bit range, so only text that is not a number or does not fit 64
    // bits is refused.
    if (ParseNumber (Line->Words[3], 0xFFFFFFFFFFFFFFFFULL, &Value)) {
      EFI_STATUS Status = StepSetDebugMask (Line->Words[2], (UINTN)Value);
      TestBedResult ("TESTBED debugmask set %a value=0x%lx status=%r\n", Line->Words[2], Value, Status);
      return TRUE;
    }
  }
  if (WordIs (Command, "uart-divisors") && Line->WordCount == 1) {
    // Both read before either is reported: the report goes out on these UARTs.
    constexpr UINTN kUartBases[] = { 0x3F8, 0x2F8 };
    UINT16          Divisors[ARRAY_SIZE (kUartBases)];
    UINT8           LineControls[ARRAY_SIZE (kUartBases)];
    for (UINTN Index = 0; Index < ARRAY_SIZE (kUartBases); Index++) {
      StepReadUartDivisor (kUartBases[Index], &Divisors[Index], &LineControls[Index]);
    }
    for (UINTN Index = 0; Index < ARRAY_SIZE (kUartBases); Index++) {
      TestBedResult ("TESTBED uart 0x%x divisor=%d lcr=0x%02x\n", (UINT32)kUartBases[Index], (UINT32)Divisors[Index],
                     (UINT32)LineControls[Index]);
    }
    return TRUE;
  }
  if (WordIs (Command, "breakpoint") && Line->WordCount == 1) {
    CpuBreakpoint ();
    // Reached only if the exception handler in place returns, as the one from "int3-counter" does.
    TestBedResult ("TESTBED breakpoint resumed\n");
    return TRUE;
  }
  if (WordIs (Command, "int3-counter") && Line->WordCount == 1) {
    TestBedResult ("TESTBED int3-counter status=%r\n", StepInstallBreakpointCounter ());
    return TRUE;
  }
  // The plan goes on after a bad line; only "shutdown" returns FALSE.
  TestBedResult ("TESTBED plan-error line=%d unknown or malformed: %a\n", (UINT32)Line->Number, Command);
  return TRUE;
}

}  // namespace

extern "C" {

EFI_STATUS EFIAPI TestBedLoaderEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  TestBedTscTicksPerMicrosecond ();
  // Counted before the plan is read, so a boot whose plan cannot be read counts too.
  UINT32 Boot = CountBoot ();
  TestBedResult ("TESTBED boot=%d\n", Boot);

  EFI_HANDLE Device = nullptr;
  EFI_STATUS Status = ReadPlanFile (ImageHandle, mPlan, sizeof (mPlan), &Device);
  TestBedResult ("TESTBED plan status=%r\n", Status);
  if (EFI_ERROR (Status)) {
    PowerOff ();
    return Status;
  }

  UINT64 Limit = BootLimit (mPlan);
  // With the default of 3, boots 1 to 3 run the plan and boot 4 stops here. This ends the loop of
  // a plan that resets the machine on every boot.
  if (Boot > Limit) {
    TestBedResult ("TESTBED boot-limit=%ld reached\n", Limit);
    PowerOff ();
    return EFI_ABORTED;
  }

  CHAR8    *Cursor     = mPlan;
  UINTN     LineNumber = 0;
  PLAN_LINE Line;
  BOOLEAN   Overflow;
  while (NextPlanLine (&Cursor, &LineNumber, &Line, &Overflow)) {
    // The line is skipped as a whole, not run with its first 16 words.
    if (Overflow) {
      TestBedResult ("TESTBED plan-error line=%d more than %d words\n", (UINT32)Line.Number, PLAN_MAX_WORDS);
      continue;
    }
    // Empty and comment lines are not run but still count, so reported line numbers match the
    // file.
    if (Line.WordCount != 0 && !RunLine (Device, &Line)) {
      break;
    }
  }
  TestBedResult ("TESTBED plan done\n");
  PowerOff ();
  return EFI_SUCCESS;
}
}
