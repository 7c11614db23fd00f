/** @file
  The reboot guard: one request costs the host at most one reset. Just before the
  cold reset made for a request, a non-volatile variable of the driver's own (under
  its file GUID, beside no platform setting) records the flag it was made for. A boot
  that finds the BMC still reporting a request while the record is there makes no
  second reset; the first boot whose BMC delivers no request removes it. The record
  is written after the defaults are applied, so no defaults load can remove it before
  the reset it stands for.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "QuorIpmiResetToDefaultsDxe.h"

#include <Library/DebugLib.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Library/UefiRuntimeServicesTableLib.h>
}

namespace {

// Writes the record (Size 1) or removes it (Size 0).
EFI_STATUS SetRebootRecord (IN UINTN Size, IN UINT8 *Flag)
{
  return gRT->SetVariable (QUOR_TEXT (RESET_TO_DEFAULTS_REBOOT_RECORD_NAME), &gEfiCallerIdGuid,
                           EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, Size, Flag);
}

}

extern "C" {

BOOLEAN EFIAPI IsRebootForRequestRecorded (VOID)
{
  UINT8 Flag;
  UINTN Size = sizeof (Flag);
  // A record of another size still stands for a reset made: only a boot without a
  // request removes it.
  EFI_STATUS Status =
    gRT->GetVariable (QUOR_TEXT (RESET_TO_DEFAULTS_REBOOT_RECORD_NAME), &gEfiCallerIdGuid, nullptr, &Size, &Flag);
  return !EFI_ERROR (Status) || Status == EFI_BUFFER_TOO_SMALL;
}

VOID EFIAPI RecordRebootForRequest (IN UINT8 Flag)
{
  // The reset goes ahead all the same: the request has been carried out.
  EFI_STATUS Status = SetRebootRecord (sizeof (Flag), &Flag);
  if (EFI_ERROR (Status)) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults reboot record not written: %r.\n", Status));
  }
}

VOID EFIAPI ForgetRebootForRequest (VOID)
{
  // Removing a record that is not there changes nothing in the store.
  EFI_STATUS Status = SetRebootRecord (0, nullptr);
  if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults reboot record not removed: %r.\n", Status));
  }
}
}
