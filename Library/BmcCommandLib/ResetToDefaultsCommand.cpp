/** @file
  The OEM Reset-to-Defaults flag command (NetFn 0x30, command 0xA9): read, clear and
  set the one-byte request flag the BMC holds.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

#include "BmcCommandLibInternal.h"

extern "C" {
#include <Library/DebugLib.h>
#include <Library/PcdLib.h>
}

namespace {

// Response sizes of the sub-commands: the BMC answers a read with more bytes.
constexpr UINT8 kReadResponseSize  = 7;
constexpr UINT8 kOtherResponseSize = 6;

}

extern "C" {

EFI_STATUS EFIAPI SendResetToDefaultsCommand (IN QUOR_IPMI_TRANSPORT_PROTOCOL *Transport,
                                              IN UINT8                         SubCommand,
                                              IN UINT8                         Parameter,
                                              OUT UINT8                       *FirstResult,
                                              OUT UINT8                       *SecondResult)
{
  return SendResetToDefaultsCommandEx (Transport, SubCommand, Parameter, FirstResult, SecondResult, 0, nullptr);
}

EFI_STATUS EFIAPI SendResetToDefaultsCommandEx (IN QUOR_IPMI_TRANSPORT_PROTOCOL *Transport,
                                                IN UINT8                         SubCommand,
                                                IN UINT8                         Parameter,
                                                OUT UINT8                       *FirstResult,
                                                OUT UINT8                       *SecondResult,
                                                IN UINT8                         Options,
                                                OUT BOOLEAN *Sent                OPTIONAL)
{
  BOOLEAN NotAsked;
  if (Sent == nullptr) {
    Sent = &NotAsked;
  }
  *Sent = FALSE;
  if (Transport == nullptr || FirstResult == nullptr || SecondResult == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  UINT8 ResponseSize;
  UINT8 ParameterByte;
  switch (SubCommand) {
    case RESET_TO_DEFAULTS_SUBCOMMAND_READ:
      ResponseSize  = kReadResponseSize;
      ParameterByte = 0;
      break;
    case RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR:
      ResponseSize  = kOtherResponseSize;
      ParameterByte = 0;
      break;
    case RESET_TO_DEFAULTS_SUBCOMMAND_SET:
      ResponseSize  = kOtherResponseSize;
      ParameterByte = Parameter;
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }

  BmcCommandFrame Frame (IPMI_NETFN_OEM, IPMI_CMD_OEM_RESET_TO_DEFAULTS, sizeof (RESET_TO_DEFAULTS_FLAG_REQUEST),
                         ResponseSize);
  EFI_STATUS      Status = Frame.Allocate ();
  if (EFI_ERROR (Status)) {
    return Status;
  }

  auto *Request       = reinterpret_cast<RESET_TO_DEFAULTS_FLAG_REQUEST *> (Frame.Request ());
  Request->SubCommand = SubCommand;
  Request->Parameter  = ParameterByte;

  Status = Frame.Send (Transport);
  *Sent  = TRUE;
  // A read that delivers less than the completion code and both results has not
  // told the flag: it fails like any other read, so the zeroed buffer is never
  // taken for "delivered, no request".
  if (!EFI_ERROR (Status) && SubCommand == RESET_TO_DEFAULTS_SUBCOMMAND_READ &&
      Frame.Delivered () < sizeof (RESET_TO_DEFAULTS_FLAG_RESPONSE)) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults flag read delivered %d bytes of %d.\n", Frame.Delivered (),
            (INT32)sizeof (RESET_TO_DEFAULTS_FLAG_RESPONSE)));
    Status = EFI_DEVICE_ERROR;
  }
  if (!EFI_ERROR (Status)) {
    // The completion code is not examined.
    const auto *Response = reinterpret_cast<const RESET_TO_DEFAULTS_FLAG_RESPONSE *> (Frame.Response ());
    *FirstResult         = Response->FirstResult;
    *SecondResult        = Response->SecondResult;
  }

  // Consulted after every flag command. The CMOS-init check belongs to a delivered
  // flag (a read that succeeded with a first result of 0) only: after a failed call
  // the failure stands and no stale byte is acted on, and where the caller keeps no
  // flag (a clear, a set, an undelivered read) consuming the BMC's CMOS-init flag
  // would lose its request. The frame's buffers are still held while it runs.
  if (IsCmosInitFlagCheckEnabled () && SubCommand == RESET_TO_DEFAULTS_SUBCOMMAND_READ &&
      (Options & RESET_TO_DEFAULTS_COMMAND_FLAG_ONLY) == 0 && !EFI_ERROR (Status) && *FirstResult == 0) {
    if (*SecondResult == RESET_TO_DEFAULTS_FLAG_FULL) {
      mFullResetFlagSeen = 1;
    }
    Status = GetBmcCmosInitFlag (SecondResult);
  }
  return Status;
}

BOOLEAN EFIAPI IsCmosInitFlagCheckEnabled (VOID)
{
  return FixedPcdGetBool (PcdCmosInitFlagCheckEnabled);
}
}
