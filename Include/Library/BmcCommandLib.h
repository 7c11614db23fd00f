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
#define RESET_TO_DEFAULTS_SUBCOMMAND_READ  0x17
#define RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR 0x18
#define RESET_TO_DEFAULTS_SUBCOMMAND_SET   0x19

// The BMC's "Reset to Defaults" flag: the two values that request a return to
// defaults; any other value is no request.
#define RESET_TO_DEFAULTS_FLAG_FULL   1
#define RESET_TO_DEFAULTS_FLAG_OEM_ID 2

/**
  Sends one Reset-to-Defaults flag command (NetFn 0x30, command 0xA9) through
  Transport: SubCommand, the parameter byte, 0, 0.

  @param[in]  Transport     The IPMI transport to send through.
  @param[in]  SubCommand    RESET_TO_DEFAULTS_SUBCOMMAND_READ, _CLEAR or _SET.
  @param[in]  Parameter     The flag value a _SET stores; a read or clear sends 0.
  @param[out] FirstResult   Response byte 1; after a read, 0 when the BMC delivered
                            its flag.
  @param[out] SecondResult  Response byte 2; after a read, the flag (1 full reset, 2
                            OEM-ID defaults only).

  @retval EFI_SUCCESS            Sent; both results written. The completion code in
                                 response byte 0 is not examined.
  @retval EFI_DEVICE_ERROR       A read whose answer was shorter than the completion
                                 code and both results (the size the transport wrote
                                 back into its ResponseSize; a transport that writes
                                 none back is taken to have filled the buffer);
                                 neither result written.
  @retval EFI_INVALID_PARAMETER  A NULL pointer or another sub-command; nothing sent.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command buffers; nothing sent.
  @retval Other                  The transport's status. A warning counts as success
                                 (results written); after an error both results keep
                                 what the caller had there.

  On a platform built with PcdCmosInitFlagCheckEnabled, a read that delivered its
  flag also consults the BMC's CMOS-init flag: a set one makes *SecondResult 1, and
  the status of those VEEPROM commands is returned. No buffer is left behind.
**/
EFI_STATUS EFIAPI SendResetToDefaultsCommand (IN QUOR_IPMI_TRANSPORT_PROTOCOL *Transport,
                                              IN UINT8                         SubCommand,
                                              IN UINT8                         Parameter,
                                              OUT UINT8                       *FirstResult,
                                              OUT UINT8                       *SecondResult);

// Options of SendResetToDefaultsCommandEx.
// The flag command alone: a read does not consult the BMC's CMOS-init flag (a
// read-back that only confirms a clear must not consume or depend on it).
#define RESET_TO_DEFAULTS_COMMAND_FLAG_ONLY 0x01

/**
  SendResetToDefaultsCommand with options, telling whether the frame went to the
  transport. A transport may fail a command after the BMC acted on it, with any
  status, so only the sender can say whether the BMC may have seen it.

  @param[in]  Options  0, or RESET_TO_DEFAULTS_COMMAND_FLAG_ONLY.
  @param[out] Sent     Optional. TRUE once the request was handed to the transport's
                       SendIpmiCommand, whatever its status; FALSE when the command
                       ended before (a refused argument, no pool for its buffers).

  The other parameters and the statuses are those of SendResetToDefaultsCommand.
**/
EFI_STATUS EFIAPI SendResetToDefaultsCommandEx (IN QUOR_IPMI_TRANSPORT_PROTOCOL *Transport,
                                                IN UINT8                         SubCommand,
                                                IN UINT8                         Parameter,
                                                OUT UINT8                       *FirstResult,
                                                OUT UINT8                       *SecondResult,
                                                IN UINT8                         Options,
                                                OUT BOOLEAN *Sent                OPTIONAL);

/**
  Asks the BMC to clear its tables (NetFn 0x30, command 0x52, request "RST" and a
  NUL), sent before the reboot on a BMC that takes a firmware reset. Only after a flag
  read saw a full reset with the CMOS-init check on.

  @retval EFI_SUCCESS           Sent; the completion code is not examined.
  @retval EFI_UNSUPPORTED       No full reset was seen; nothing looked up or sent.
  @retval EFI_PROTOCOL_ERROR    No IPMI transport is installed; nothing sent.
  @retval EFI_OUT_OF_RESOURCES  No pool for the command buffers; nothing sent.
  @retval Other                 The transport's status; an error is written to the
                                debug output with the completion code.
**/
EFI_STATUS EFIAPI SendBmcClearTablesCommand (VOID);

/**
  Resets the BMC's firmware (NetFn 0x30, command 0xA0, request 0x04 0x00), announced
  on the serial console before it is sent, and its failure after.

  @retval EFI_SUCCESS           Sent; the completion code is not examined.
  @retval EFI_PROTOCOL_ERROR    No IPMI transport is installed; nothing sent or shown.
  @retval EFI_OUT_OF_RESOURCES  No pool for the command buffers; nothing sent or shown.
  @retval Other                 The transport's status; an error is written to the
                                debug output with the completion code and shown on the
                                serial console.
**/
EFI_STATUS EFIAPI SendBmcFirmwareUpdateReset (VOID);


#ifdef __cplusplus
}
#endif

#endif
