/** @file
  The reset operation: reads the BMC's request flag, withdraws the request on the BMC,
  applies the requested defaults, records the outcome as a POST message and, when all
  went well, announces the reboot and cold-resets the machine.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "QuorIpmiResetToDefaultsDxe.h"

#include <Library/BmcCommandLib.h>
#include <Library/ConsoleTextLib.h>
#include <Library/DebugLib.h>
#include <Library/QuorRegisterPostMessageLib.h>
#include <Library/SettingsVariableLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
}

namespace {

// POST messages that record the outcome.
constexpr UINT32 kPostMessageDefaultsApplied        = 137;
constexpr UINT32 kPostMessageSettingsDefaultsFailed = 138;

// Time for the operator to read the reboot notice, in microseconds.
constexpr UINTN kRebootNoticeDelay = 2000000;
// Time the BMC takes to come back from its firmware-update reset, in microseconds.
constexpr UINTN kBmcResetDelay = 10000000;

// The BMC's own preparation for the reboot, by its support level: a BMC that asks
// for it clears its tables and resets its firmware; both statuses are ignored.
VOID PrepareBmcForReboot (IN UINT32 BmcSupportLevel)
{
  if (BmcSupportLevel != BMC_SUPPORT_LEVEL_FIRMWARE_RESET) {
    return;
  }
  SendBmcClearTablesCommand ();
  SendBmcFirmwareUpdateReset ();
  gBS->Stall (kBmcResetDelay);
}

// Reads the flag again, past the cache: EFI_SUCCESS when the BMC delivers a flag that
// is no request, EFI_DEVICE_ERROR when it still reports one or delivers none, or the
// failed read's status. The flag command alone: the BMC's CMOS-init flag was taken
// by the first read, and a failure to read it again must not lose the request.
EFI_STATUS ConfirmRequestWithdrawn (IN QUOR_IPMI_TRANSPORT_PROTOCOL *Transport)
{
  UINT8      Delivered = 0;
  UINT8      Flag      = 0;
  EFI_STATUS Status = SendResetToDefaultsCommandEx (Transport, RESET_TO_DEFAULTS_SUBCOMMAND_READ, 0, &Delivered, &Flag,
                                                    RESET_TO_DEFAULTS_COMMAND_FLAG_ONLY, nullptr);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  if (Delivered != 0 || Flag == RESET_TO_DEFAULTS_FLAG_FULL || Flag == RESET_TO_DEFAULTS_FLAG_OEM_ID) {
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

}

extern "C" {

EFI_STATUS EFIAPI ResetToDefaults (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiTransportProtocolGuid, nullptr, (VOID **)&Transport);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // A read that succeeds without delivering a flag leaves it 0: no request.
  UINT8 Flag = 0;
  Status     = GetResetToDefaultsFlag (&mResetToDefaultsPrivate.Protocol, &Flag);
  if (EFI_ERROR (Status)) {
    ConsolePrint (QUOR_TEXT ("ERROR: Could not read Varn 'Reset to Defaults' flag: %r.\n"), Status);
    return Status;
  }
  if (Flag != RESET_TO_DEFAULTS_FLAG_FULL && Flag != RESET_TO_DEFAULTS_FLAG_OEM_ID) {
    // Only a flag the BMC delivered tells that no request is pending.
    if (mResetFlagValid != 0) {
      ForgetRebootForRequest ();
    }
    return EFI_SUCCESS;
  }

  // Withdraw the request before applying anything, so that a failure below does not
  // leave it pending for the next boot; and apply only once the BMC, asked again,
  // reports it withdrawn, so that a BMC that acknowledges the clear but keeps the
  // flag cannot make every boot apply the defaults and reset. A clear whose answer
  // failed or was lost still counts when the BMC reports the flag gone: it took it.
  // Whether the clear reached the transport is told by the sender, not guessed from
  // its status: a transport may fail a clear the BMC took with any status. A clear
  // that never left the host is not asked about: a flag gone then was withdrawn by
  // someone else.
  //
  // A request reported again on the boots after the reset made for one, before the
  // BMC has reported none, means the BMC did not keep the clear. It gets no second
  // reset: nothing is sent, applied or registered, the request stays pending on the
  // BMC until it is withdrawn there, and the first boot without a request lifts the
  // guard.
  EFI_STATUS ClearStatus = EFI_ALREADY_STARTED;
  if (IsRebootForRequestRecorded ()) {
    DEBUG (
      (DEBUG_ERROR, "Reset to Defaults flag %d reported again after the reset made for it; no second reset.\n", Flag));
    Status = ClearStatus;
  } else {
    UINT8   FirstResult;
    UINT8   SecondResult;
    BOOLEAN ClearSent = FALSE;
    ClearStatus       = SendResetToDefaultsCommandEx (Transport, RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR, 0, &FirstResult,
                                                      &SecondResult, 0, &ClearSent);
    Status            = ClearStatus;
    if (ClearSent) {
      Status = ConfirmRequestWithdrawn (Transport);
    }
  }
  if (EFI_ERROR (Status)) {
    if (EFI_ERROR (ClearStatus)) {
      Status = ClearStatus;
    }
    ConsolePrint (QUOR_TEXT ("ERROR: Could not clear Varn 'Reset to Defaults' flag: %r.\n"), Status);
    return Status;
  }
  if (EFI_ERROR (ClearStatus)) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults flag clear failed: %r; the BMC reports the flag cleared.\n", ClearStatus));
  }

  EFI_STATUS SettingsStatus = EFI_SUCCESS;
  EFI_STATUS OemIdStatus    = EFI_SUCCESS;
  if (Flag == RESET_TO_DEFAULTS_FLAG_FULL) {
    SettingsStatus = ApplySettingsDefaults ();
  }
  OemIdStatus = ApplyOemIdDefaults ();

  if (EFI_ERROR (SettingsStatus)) {
    (VOID) RegisterPostMessage (kPostMessageSettingsDefaultsFailed);
    return SettingsStatus;
  }
  (VOID) RegisterPostMessage (kPostMessageDefaultsApplied);

  if (EFI_ERROR (OemIdStatus)) {
    ConsolePrint (QUOR_TEXT ("ERROR: Failed to apply OEM ID default values: %r.\n"), OemIdStatus);
    return OemIdStatus;
  }

  UINT32 BmcSupportLevel = GetBmcSupportLevel ();
  RecordRebootForRequest (Flag);
  PrepareBmcForReboot (BmcSupportLevel);

  PrintWrappedText (QUOR_TEXT ("\nRebooting ..."));
  gBS->Stall (kRebootNoticeDelay);
  gRT->ResetSystem (EfiResetCold, EFI_SUCCESS, 0, nullptr);

  // A reset that comes back has not happened.
  ForgetRebootForRequest ();
  return EFI_DEVICE_ERROR;
}
}
