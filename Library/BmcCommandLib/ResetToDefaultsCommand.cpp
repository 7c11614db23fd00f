/** @file
  The OEM Reset-to-Defaults flag command (NetFn 0x30, command 0xA9): read, clear and
  set the one-byte request flag the BMC holds.
**/
#include <QuorCxx.h>

extern "C" {
#include "BmcCommandLibInternal.h"
#include <Library/PcdLib.h>
}

// Whether a set CMOS-init flag in the BMC's VEEPROM turns a flag read into a full
// reset; off unless the platform's build turns it on.

namespace {

constexpr UINT8 kFlagCommandRequestSize = 4;

}

extern "C" {

EFI_STATUS EFIAPI SendResetToDefaultsCommand (
  IN  QUOR_IPMI_TRANSPORT_PROTOCOL  *Transport,
  IN  UINT8                         SubCommand,
  IN  UINT8                         Parameter,
  OUT UINT8                         *FirstResult,
  OUT UINT8                         *SecondResult
  )
{
  if (Transport == nullptr || FirstResult == nullptr || SecondResult == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  // Built on every call: the transport may write the delivered size into it.
  IPMI_COMMAND_DESCRIPTOR Descriptor = { IPMI_NETFN_OEM, 0, IPMI_CMD_OEM_RESET_TO_DEFAULTS, kFlagCommandRequestSize, 0 };
  UINT8                   ParameterByte;
  switch (SubCommand) {
    case RESET_TO_DEFAULTS_SUBCOMMAND_READ:
      Descriptor.ResponseSize = 7;
      ParameterByte           = 0;
      break;
    case RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR:
      Descriptor.ResponseSize = 6;
      ParameterByte           = 0;
      break;
    case RESET_TO_DEFAULTS_SUBCOMMAND_SET:
      Descriptor.ResponseSize = 6;
      ParameterByte           = Parameter;
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }

  UINT8      *Request;
  UINT8      *Response;
  EFI_STATUS Status = AllocateCommandBuffers (&Descriptor, &Request, &Response);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Request[0] = SubCommand;
  Request[1] = ParameterByte;
  Request[2] = 0;
  Request[3] = 0;

  Status = Transport->SendIpmiCommand (Transport, Descriptor.NetFn, Descriptor.Lun, Descriptor.Command,
                                       Request, Descriptor.RequestSize, Response, &Descriptor.ResponseSize);
  if (!EFI_ERROR (Status)) {
    // Byte 0 is the completion code and is not examined.
    *FirstResult  = Response[1];
    *SecondResult = Response[2];
  }

  // Consulted after every flag command. The CMOS-init check belongs to a delivered
  // flag (a read that succeeded with a first result of 0) only: after a failed call
  // the failure stands and no stale byte is acted on, and where the caller keeps no
  // flag (a clear, a set, an undelivered read) consuming the BMC's CMOS-init flag
  // would lose its request.
  if (IsCmosInitFlagCheckEnabled () && SubCommand == RESET_TO_DEFAULTS_SUBCOMMAND_READ && !EFI_ERROR (Status) &&
      *FirstResult == 0) {
    if (*SecondResult == 1) {
      mFullResetFlagSeen = 1;
    }
    Status = GetBmcCmosInitFlag (SecondResult);
  }

  FreeCommandBuffer (Request);
  FreeCommandBuffer (Response);
  return Status;
}

BOOLEAN EFIAPI IsCmosInitFlagCheckEnabled (VOID)
{
  return FixedPcdGetBool (PcdCmosInitFlagCheckEnabled);
}

}
