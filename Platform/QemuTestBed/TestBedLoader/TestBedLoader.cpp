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

// What a step made of a line: done (the plan goes on), the plan ends here, or the
// line's words do not make the step.
enum STEP_RESULT { StepDone, StepEndsPlan, StepMalformed };

STEP_RESULT RunShutdown (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  return StepEndsPlan;
}

// Read before the first step (BootLimit); here only checked.
STEP_RESULT RunBootLimit (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  UINT64 Limit;
  return ParseNumber (Line->Words[1], 1000, &Limit) ? StepDone : StepMalformed;
}

STEP_RESULT RunEcho (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  CHAR8 Text[PLAN_MAX_LINE];
  UINTN Length = 0;
  for (UINTN Index = 1; Index < Line->WordCount; Index++) {
    Length += AsciiSPrint (Text + Length, sizeof (Text) - Length, " %a", Line->Words[Index]);
  }
  Text[Length] = 0;
  TestBedLog ("TESTBED echo%a", Text);
  return StepDone;
}

STEP_RESULT RunCmos (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  UINT64 Index;
  UINT64 Value;
  if (!ParseNumber (Line->Words[1], 0x7F, &Index) || !ParseNumber (Line->Words[2], 0xFF, &Value)) {
    return StepMalformed;
  }
  EFI_STATUS Status = StepCmosWrite ((UINT8)Index, (UINT8)Value);
  TestBedResult ("TESTBED cmos index=0x%02x value=0x%02x status=%r\n", (UINT32)Index, (UINT32)Value, Status);
  return StepDone;
}

// "load NAME.efi [debugmask-conflict]" and "run NAME.efi ARGS...".
STEP_RESULT RunImage (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  BOOLEAN IsLoad   = WordIs (Line->Words[0], "load");
  BOOLEAN Conflict = IsLoad && Line->WordCount == 3;
  if (Conflict && !WordIs (Line->Words[2], "debugmask-conflict")) {
    return StepMalformed;
  }
  UINT32     Flags    = (IsLoad ? START_IMAGE_DRIVER : 0) | (Conflict ? START_IMAGE_DEBUG_MASK_CONFLICT : 0);
  UINTN      ArgCount = IsLoad ? 0 : Line->WordCount - 2;
  BOOLEAN    LoadFailed;
  EFI_STATUS Status = StepStartImage (Device, Line->Words[1], &Line->Words[2], ArgCount, Flags, &LoadFailed);
  TestBedResult ("TESTBED %a %a%a status=%r%a us=%ld\n", Line->Words[0], Line->Words[1],
                 Conflict ? " debugmask-conflict" : "", Status, LoadFailed ? " (not loaded)" : "",
                 TestBedMicrosecondsSince (Start));
  return StepDone;
}

// "debugmask get NAME.efi" and "debugmask set NAME.efi VALUE".
STEP_RESULT RunDebugMask (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  if (Line->WordCount == 3 && WordIs (Line->Words[1], "get")) {
    UINTN      Mask   = 0;
    EFI_STATUS Status = StepGetDebugMask (Line->Words[2], &Mask);
    if (EFI_ERROR (Status)) {
      TestBedResult ("TESTBED debugmask get %a status=%r\n", Line->Words[2], Status);
    } else {
      TestBedResult ("TESTBED debugmask get %a status=%r mask=0x%lx\n", Line->Words[2], Status, (UINT64)Mask);
    }
    return StepDone;
  }
  UINT64 Value;
  if (Line->WordCount == 4 && WordIs (Line->Words[1], "set") &&
      ParseNumber (Line->Words[3], 0xFFFFFFFFFFFFFFFFULL, &Value)) {
    EFI_STATUS Status = StepSetDebugMask (Line->Words[2], (UINTN)Value);
    TestBedResult ("TESTBED debugmask set %a value=0x%lx status=%r\n", Line->Words[2], Value, Status);
    return StepDone;
  }
  return StepMalformed;
}

STEP_RESULT RunUartDivisors (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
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
  return StepDone;
}

STEP_RESULT RunBreakpoint (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  CpuBreakpoint ();
  TestBedResult ("TESTBED breakpoint resumed\n");
  return StepDone;
}

STEP_RESULT RunInt3Counter (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start)
{
  TestBedResult ("TESTBED int3-counter status=%r\n", StepInstallBreakpointCounter ());
  return StepDone;
}

// The plan's steps: the first word, the word counts a line of it may have (the
// command included), and what runs it. TestBedLoader.h tells what each does.
struct PLAN_STEP {
  CONST CHAR8 *Command;
  UINTN        MinWords;
  UINTN        MaxWords;
  STEP_RESULT (*Run) (EFI_HANDLE Device, PLAN_LINE *Line, UINT64 Start);
};

constexpr PLAN_STEP mPlanSteps[] = {
  { "shutdown", 1, 1, RunShutdown },
  { "boot-limit", 2, 2, RunBootLimit },
  { "echo", 1, PLAN_MAX_WORDS, RunEcho },
  { "cmos", 3, 3, RunCmos },
  { "load", 2, 3, RunImage },
  { "run", 2, PLAN_MAX_WORDS, RunImage },
  { "debugmask", 3, 4, RunDebugMask },
  { "uart-divisors", 1, 1, RunUartDivisors },
  { "breakpoint", 1, 1, RunBreakpoint },
  { "int3-counter", 1, 1, RunInt3Counter },
};

// Runs one line; FALSE ends the plan.
BOOLEAN RunLine (EFI_HANDLE Device, PLAN_LINE *Line)
{
  UINT64 Start = AsmReadTsc ();
  for (CONST PLAN_STEP &Step : mPlanSteps) {
    if (!WordIs (Line->Words[0], Step.Command)) {
      continue;
    }
    STEP_RESULT Result = Line->WordCount >= Step.MinWords && Line->WordCount <= Step.MaxWords
                           ? Step.Run (Device, Line, Start)
                           : StepMalformed;
    if (Result != StepMalformed) {
      return Result == StepDone ? TRUE : FALSE;
    }
    break;
  }
  TestBedResult ("TESTBED plan-error line=%d unknown or malformed: %a\n", (UINT32)Line->Number, Line->Words[0]);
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
