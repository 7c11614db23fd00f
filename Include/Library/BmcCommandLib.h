/** @file
  BMC commands of the driver: the OEM Reset-to-Defaults flag command and the BMC
  maintenance commands that prepare the BMC for the reboot after a return to defaults.
  Each is sent in one command frame through the platform's IPMI transport.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_BMC_COMMAND_LIB_H_
#define QUOR_BMC_COMMAND_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Protocol/QuorIpmiTransport.h>


// Sub-commands of the Reset-to-Defaults flag command.
#define RESET_TO_DEFAULTS_SUBCOMMAND_READ   0x17
#define RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR  0x18
#define RESET_TO_DEFAULTS_SUBCOMMAND_SET    0x19

EFI_STATUS EFIAPI SendResetToDefaultsCommand (
  IN  QUOR_IPMI_TRANSPORT_PROTOCOL  *Transport,
  IN  UINT8                         SubCommand,
  IN  UINT8                         Parameter,
  OUT UINT8                         *FirstResult,
  OUT UINT8                         *SecondResult
  );

// Maintenance commands sent before the reboot on a BMC that takes a firmware reset.
EFI_STATUS EFIAPI SendBmcClearTablesCommand (VOID);
EFI_STATUS EFIAPI SendBmcFirmwareUpdateReset (VOID);


#ifdef __cplusplus
}
#endif

#endif
