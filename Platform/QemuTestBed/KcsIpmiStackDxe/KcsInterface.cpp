/** @file
  KCS write phase, read phase and error exit as the IPMI v2.0 system interface
  defines them, with every wait for IBF or OBF bounded.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "KcsInterface.h"

extern "C" {
#include <Library/BaseLib.h>
#include <Library/IoLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

constexpr UINT8 kStatusObf = BIT0;  // output buffer full: a byte for the host
constexpr UINT8 kStatusIbf = BIT1;  // input buffer full: the BMC has not taken the last byte

enum KcsState : UINT8 {
  KcsStateIdle  = 0,
  KcsStateRead  = 1,
  KcsStateWrite = 2,
  KcsStateError = 3,
};

constexpr UINT8 kControlGetStatusAbort = 0x60;
constexpr UINT8 kControlWriteStart     = 0x61;
constexpr UINT8 kControlWriteEnd       = 0x62;
constexpr UINT8 kControlRead           = 0x68;

constexpr UINTN kPollStepUs     = 10;
constexpr UINTN kErrorExitTries = 3;

KcsState StateOf (UINT8 Status)
{
  return (KcsState)((Status >> 6) & 0x3);
}

// Polls until (status & Mask) == Wanted, for at most Bound microseconds of elapsed
// time and never beyond the transaction budget. The status is read once more after
// the time is up, so a slow Stall cannot turn a change that came in time into a
// time-out.
EFI_STATUS WaitFor (UINT8 Mask, UINT8 Wanted, UINT64 Bound, KCS_BUDGET *Budget, UINT8 *Status)
{
  UINT64 Deadline = KcsNowUs () + Bound;
  if (Deadline > Budget->DeadlineUs) {
    Deadline = Budget->DeadlineUs;
  }
  for (;;) {
    *Status = IoRead8 (KCS_STATUS_PORT);
    if ((*Status & Mask) == Wanted) {
      return EFI_SUCCESS;
    }
    UINT64 Now = KcsNowUs ();
    if (Now >= Deadline) {
      return EFI_TIMEOUT;
    }
    UINT64 Left = Deadline - Now;
    gBS->Stall ((UINTN)(Left < kPollStepUs ? Left : kPollStepUs));
  }
}

EFI_STATUS WaitIbfClear (UINT64 Bound, KCS_BUDGET *Budget, UINT8 *Status)
{
  return WaitFor (kStatusIbf, 0, Bound, Budget, Status);
}

EFI_STATUS WaitObfSet (UINT64 Bound, KCS_BUDGET *Budget, UINT8 *Status)
{
  return WaitFor (kStatusObf, kStatusObf, Bound, Budget, Status);
}

VOID ClearObf (VOID)
{
  if ((IoRead8 (KCS_STATUS_PORT) & kStatusObf) != 0) {
    IoRead8 (KCS_DATA_PORT);
  }
}

// Waits until the BMC has taken the byte just written and checks that the interface
// stays in the write state.
EFI_STATUS AcceptedInWriteState (KCS_BUDGET *Budget)
{
  UINT8      Status;
  EFI_STATUS Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
  if (EFI_ERROR (Result)) {
    return Result;
  }
  if (StateOf (Status) != KcsStateWrite) {
    return EFI_DEVICE_ERROR;
  }
  ClearObf ();
  return EFI_SUCCESS;
}

EFI_STATUS WritePhase (CONST UINT8 *Request, UINTN RequestLength, KCS_BUDGET *Budget)
{
  UINT8      Status;
  EFI_STATUS Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
  if (EFI_ERROR (Result)) {
    return Result;
  }
  ClearObf ();
  IoWrite8 (KCS_COMMAND_PORT, kControlWriteStart);
  Result = AcceptedInWriteState (Budget);
  if (EFI_ERROR (Result)) {
    return Result;
  }
  for (UINTN Index = 0; Index + 1 < RequestLength; Index++) {
    IoWrite8 (KCS_DATA_PORT, Request[Index]);
    Result = AcceptedInWriteState (Budget);
    if (EFI_ERROR (Result)) {
      return Result;
    }
  }
  IoWrite8 (KCS_COMMAND_PORT, kControlWriteEnd);
  Result = AcceptedInWriteState (Budget);
  if (EFI_ERROR (Result)) {
    return Result;
  }
  IoWrite8 (KCS_DATA_PORT, Request[RequestLength - 1]);
  return EFI_SUCCESS;
}

// Far beyond any KCS message; a response that goes on past it never ends.
constexpr UINTN kRunawayResponseBytes = 1024;

EFI_STATUS ReadPhase (UINT8 *Response, UINTN ResponseCapacity, UINTN *ResponseLength, KCS_BUDGET *Budget)
{
  // The first byte may take the BMC's whole response wait; the waits for IBF and
  // for OBF before it share that wait.
  KCS_BUDGET First = KcsBudget (KCS_RESPONSE_WAIT_US);
  if (First.DeadlineUs > Budget->DeadlineUs) {
    First = *Budget;
  }
  KCS_BUDGET *Wait  = &First;
  UINT64      Bound = KCS_RESPONSE_WAIT_US;
  *ResponseLength   = 0;
  for (;;) {
    UINT8      Status;
    EFI_STATUS Result = WaitIbfClear (Bound, Wait, &Status);
    if (EFI_ERROR (Result)) {
      return *ResponseLength == 0 ? EFI_NO_RESPONSE : Result;
    }
    KcsState State = StateOf (Status);
    if (State != KcsStateRead && State != KcsStateIdle) {
      return EFI_DEVICE_ERROR;
    }
    Result = WaitObfSet (Bound, Wait, &Status);
    if (EFI_ERROR (Result)) {
      return *ResponseLength == 0 ? EFI_NO_RESPONSE : Result;
    }
    UINT8 Byte = IoRead8 (KCS_DATA_PORT);
    if (State == KcsStateIdle) {
      // The byte after the last one is a dummy that ends the transfer.
      return EFI_SUCCESS;
    }
    if (*ResponseLength < ResponseCapacity) {
      Response[*ResponseLength] = Byte;
    }
    (*ResponseLength)++;
    // A BMC that never ends its response: give up instead of reading forever.
    if (*ResponseLength > kRunawayResponseBytes) {
      return EFI_DEVICE_ERROR;
    }
    IoWrite8 (KCS_DATA_PORT, kControlRead);
    Wait  = Budget;
    Bound = KCS_BYTE_WAIT_US;
  }
}

}  // namespace

UINT64 KcsNowUs (VOID)
{
  return DivU64x32 (AsmReadTsc (), (UINT32)TestBedTscTicksPerMicrosecond ());
}

KCS_BUDGET KcsBudget (IN UINT64 LimitUs)
{
  KCS_BUDGET Budget = { KcsNowUs () + LimitUs };
  return Budget;
}

UINT64 KcsRemainingUs (IN CONST KCS_BUDGET *Budget)
{
  UINT64 Now = KcsNowUs ();
  return Now < Budget->DeadlineUs ? Budget->DeadlineUs - Now : 0;
}

UINT8 KcsReadStatus (VOID)
{
  return IoRead8 (KCS_STATUS_PORT);
}

EFI_STATUS KcsTransfer (IN CONST UINT8    *Request,
                        IN UINTN           RequestLength,
                        OUT UINT8         *Response,
                        IN UINTN           ResponseCapacity,
                        OUT UINTN         *ResponseLength,
                        IN OUT KCS_BUDGET *Budget)
{
  *ResponseLength = 0;
  if (RequestLength < 2) {
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS Result = WritePhase (Request, RequestLength, Budget);
  if (EFI_ERROR (Result)) {
    return Result;
  }
  return ReadPhase (Response, ResponseCapacity, ResponseLength, Budget);
}

EFI_STATUS KcsErrorExit (OUT UINT8 *ErrorCode, IN OUT KCS_BUDGET *Budget)
{
  EFI_STATUS Result = EFI_DEVICE_ERROR;
  *ErrorCode        = 0;
  for (UINTN Try = 0; Try < kErrorExitTries; Try++) {
    UINT8 Status;
    Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    IoWrite8 (KCS_COMMAND_PORT, kControlGetStatusAbort);
    Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    ClearObf ();
    IoWrite8 (KCS_DATA_PORT, 0x00);
    Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    if (StateOf (Status) != KcsStateRead) {
      Result = EFI_DEVICE_ERROR;
      continue;
    }
    Result = WaitObfSet (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    *ErrorCode = IoRead8 (KCS_DATA_PORT);
    IoWrite8 (KCS_DATA_PORT, kControlRead);
    Result = WaitIbfClear (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    if (StateOf (Status) != KcsStateIdle) {
      Result = EFI_DEVICE_ERROR;
      continue;
    }
    Result = WaitObfSet (KCS_BYTE_WAIT_US, Budget, &Status);
    if (EFI_ERROR (Result)) {
      continue;
    }
    IoRead8 (KCS_DATA_PORT);
    return EFI_SUCCESS;
  }
  return Result;
}
