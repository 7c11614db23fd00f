/** @file
  Settings variables of the platform settings protocol, all under
  gPlatformSettingsVariableGuid, and the BMC support level derived from them.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SETTINGS_VARIABLE_LIB_H_
#define QUOR_SETTINGS_VARIABLE_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Protocol/PlatformSettings.h>


// Support levels reported by GetBmcSupportLevel.
#define BMC_SUPPORT_LEVEL_OPENBMC 1
// A BMC that takes the OEM table-clear and firmware-update reset before a reboot.
#define BMC_SUPPORT_LEVEL_FIRMWARE_RESET 2
#define BMC_SUPPORT_LEVEL_OTHER          3

/**
  Compares a settings variable with expected bytes.

  @param[in] Name          The variable's name, under gPlatformSettingsVariableGuid.
  @param[in] Expected      The expected bytes.
  @param[in] ExpectedSize  Their size; NULL: Expected is a CHAR16 string compared
                           with its terminating NUL.

  @retval TRUE   The variable exists and holds exactly the expected bytes.
  @retval FALSE  Otherwise, also for a NULL argument, a missing settings protocol, a
                 failed read or no pool; nothing is written.
**/
BOOLEAN EFIAPI IsSettingsVariableEqual (IN CONST CHAR16              *Name,
                                        IN CONST VOID                *Expected,
                                        IN CONST UINT16 *ExpectedSize OPTIONAL);

/**
  Stores DataSize bytes under the name, under gPlatformSettingsVariableGuid.

  @param[in] Name      The variable's name (CHAR16, NUL-terminated).
  @param[in] Data      The bytes to store.
  @param[in] DataSize  Their number.

  @retval EFI_SUCCESS            Stored (warnings of the protocol count as success).
  @retval EFI_INVALID_PARAMETER  Name or Data is NULL; nothing stored.
  @retval Other                  The status of the protocol lookup (nothing stored) or
                                 of its write.
**/
EFI_STATUS EFIAPI SetSettingsVariable (IN CONST CHAR16 *Name, IN VOID *Data, IN UINT16 DataSize);

/**
  The BMC's support level, from the "BmcSupportLevel" settings variable.

  @return BMC_SUPPORT_LEVEL_OPENBMC when it holds "OpenBMC"; otherwise
          BMC_SUPPORT_LEVEL_OTHER, or BMC_SUPPORT_LEVEL_FIRMWARE_RESET on a platform
          built with PcdBmcFirmwareResetEnabled. Nothing is written.
**/
UINT32 EFIAPI GetBmcSupportLevel (VOID);


#ifdef __cplusplus
}
#endif

#endif
