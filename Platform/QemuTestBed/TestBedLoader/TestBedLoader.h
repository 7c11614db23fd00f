/** @file
  The test-bed loader (\EFI\BOOT\BOOTX64.EFI on the test bed's FAT drive): runs the
  plan \testbed\plan.txt of its own volume, one step a line, and reports every step
  as one "TESTBED ..." line on the debugcon port and the console.

  Plan lines (words separated by blanks; '#' starts a comment; numbers are decimal or
  0x hexadecimal):

    cmos INDEX VALUE      write CMOS RAM byte INDEX (0-0x7F) through ports 0x70/0x71
    load NAME.efi         load and start \testbed\NAME.efi (a driver); its status
    load NAME.efi debugmask-conflict
                          the same, with a dummy EFI Debug Mask protocol installed
                          on the new image handle before it starts (so an image that
                          installs its own Debug Mask there fails to)
    run NAME.efi ARGS...  load and start an application; its load options are the
                          CHAR16 string of ARGS joined by single blanks (no image name)
    int3-counter          count breakpoints (vector 3) and resume after each
    breakpoint            execute one int3 (checks the counter)
    debugmask get NAME.efi
    debugmask set NAME.efi VALUE
                          GetDebugMask / SetDebugMask of the EFI Debug Mask protocol
                          on the image handle of the last "load NAME.efi" that
                          started; the status in words and the mask
    uart-divisors         the divisor latch and line control of the UARTs at 0x3F8
                          and 0x2F8 ("TESTBED uart 0x3F8 divisor=N lcr=0xNN")
    echo TEXT...          a marker line "TESTBED echo TEXT..."
    boot-limit N          shut down at once on boot N+1 and later (default 3); read
                          before the first step, wherever it stands
    shutdown              end the plan here

  After the last step (or "shutdown") the loader reports the breakpoint count and
  powers the VM off. The boot number comes from a non-volatile variable, so the boot
  after a cold reset reports "TESTBED boot=2".

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_TEST_BED_LOADER_H_
#define QUOR_TEST_BED_LOADER_H_

#include <QuorCxx.h>

#define PLAN_MAX_WORDS     16
#define PLAN_MAX_LINE      256
#define PLAN_MAX_FILE_SIZE 16384

// One plan line split into words (pointers into the line buffer).
typedef struct {
  UINTN  Number;
  UINTN  WordCount;
  CHAR8 *Words[PLAN_MAX_WORDS];
} PLAN_LINE;

// Reads \testbed\plan.txt of the volume this image was loaded from into Buffer
// (NUL-terminated). Returns the volume's device handle in *Device.
EFI_STATUS ReadPlanFile (IN EFI_HANDLE ImageHandle, OUT CHAR8 *Buffer, IN UINTN BufferSize, OUT EFI_HANDLE *Device);

// Takes the next line off *Cursor (the text is changed in place) and splits it.
// Returns FALSE at the end of the text. Lines with too many words keep the first
// PLAN_MAX_WORDS; *Overflow tells so.
BOOLEAN NextPlanLine (IN OUT CHAR8 **Cursor, IN OUT UINTN *LineNumber, OUT PLAN_LINE *Line, OUT BOOLEAN *Overflow);

// A decimal or 0x-hexadecimal number; FALSE when Text is not one or exceeds Max.
BOOLEAN ParseNumber (IN CONST CHAR8 *Text, IN UINT64 Max, OUT UINT64 *Value);

// Steps.
EFI_STATUS StepCmosWrite (IN UINT8 Index, IN UINT8 Value);
// StepStartImage flags: the image is a driver (it stays loaded and is remembered
// under its name for the debugmask steps); a dummy Debug Mask protocol goes on the
// image handle before the image starts.
#define START_IMAGE_DRIVER              0x01
#define START_IMAGE_DEBUG_MASK_CONFLICT 0x02

// Loads and starts \testbed\Name with Args as load options.
EFI_STATUS StepStartImage (IN EFI_HANDLE    Device,
                           IN CONST CHAR8  *Name,
                           IN CHAR8 *CONST *Args,
                           IN UINTN         ArgCount,
                           IN UINT32        Flags,
                           OUT BOOLEAN     *LoadFailed);
EFI_STATUS StepInstallBreakpointCounter (VOID);
UINTN      BreakpointCount (VOID);
// The Debug Mask protocol on the image handle of the last started driver Name.
// EFI_NOT_FOUND when no such driver was started.
EFI_STATUS StepGetDebugMask (IN CONST CHAR8 *Name, OUT UINTN *Mask);
EFI_STATUS StepSetDebugMask (IN CONST CHAR8 *Name, IN UINTN Mask);
// The divisor latch of the 16550 at Base, read with the divisor-latch access bit set
// for the moment of the read; *LineControl is the LCR as found (and restored).
VOID StepReadUartDivisor (IN UINTN Base, OUT UINT16 *Divisor, OUT UINT8 *LineControl);

#endif
