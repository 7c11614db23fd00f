/** @file
  The kind of BMC firmware the machine runs, as the "BmcSupportLevel" settings
  variable names it.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/PcdLib.h>
#include "SettingsVariableLibInternal.h"
}

// A platform whose BMC (other than OpenBMC) takes the OEM table-clear and
// firmware-update reset commands before the host reboots to defaults.

extern "C" {

UINT32 EFIAPI GetBmcSupportLevel (VOID)
{
  if (IsSettingsVariableEqual (QUOR_TEXT ("BmcSupportLevel"), QUOR_TEXT ("OpenBMC"), nullptr)) {
    return BMC_SUPPORT_LEVEL_OPENBMC;
  }
  return FixedPcdGetBool (PcdBmcFirmwareResetEnabled) ? BMC_SUPPORT_LEVEL_FIRMWARE_RESET : BMC_SUPPORT_LEVEL_OTHER;
}
}
