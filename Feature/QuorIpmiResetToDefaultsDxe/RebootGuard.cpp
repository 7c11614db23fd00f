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

constexpr UINT32 kRebootRecordAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

CHAR16 *RebootRecordName ()
{
  return QUOR_TEXT (RESET_TO_DEFAULTS_REBOOT_RECORD_NAME);
}

}

extern "C" {

BOOLEAN EFIAPI IsRebootForRequestRecorded (OUT UINT8 *Flag)
{
  UINT8      Recorded = 0;
  UINTN      Size     = sizeof (Recorded);
  EFI_STATUS Status =
    gRT->GetVariable (RebootRecordName (), &gEfiCallerIdGuid, nullptr, &Size, &Recorded);
  // A record of another size (or one that cannot be read whole) still stands for a
  // reset made: only a boot without a request removes it.
  if (Status == EFI_BUFFER_TOO_SMALL || (!EFI_ERROR (Status) && Size != sizeof (Recorded))) {
    Recorded = 0;
    Status   = EFI_SUCCESS;
  }
  if (EFI_ERROR (Status)) {
    return FALSE;
  }
  *Flag = Recorded;
  return TRUE;
}

VOID EFIAPI RecordRebootForRequest (IN UINT8 Flag)
{
  EFI_STATUS Status = gRT->SetVariable (RebootRecordName (), &gEfiCallerIdGuid,
                                        kRebootRecordAttributes, sizeof (Flag), &Flag);
  // The reset goes ahead all the same: the request has been carried out.
  if (EFI_ERROR (Status)) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults reboot record not written: %r.\n", Status));
  }
}

VOID EFIAPI ForgetRebootForRequest (VOID)
{
  UINT8 Recorded;
  if (!IsRebootForRequestRecorded (&Recorded)) {
    return;
  }
  EFI_STATUS Status =
    gRT->SetVariable (RebootRecordName (), &gEfiCallerIdGuid, kRebootRecordAttributes, 0, nullptr);
  if (EFI_ERROR (Status)) {
    DEBUG ((DEBUG_ERROR, "Reset to Defaults reboot record not removed: %r.\n", Status));
  }
}
}
