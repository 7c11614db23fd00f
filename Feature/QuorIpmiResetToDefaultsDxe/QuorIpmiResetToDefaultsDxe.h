/** @file
  The driver's private definitions: the published record, the flag cache and the
  operations behind the protocol.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_IPMI_RESET_TO_DEFAULTS_DXE_H_
#define QUOR_IPMI_RESET_TO_DEFAULTS_DXE_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Protocol/QuorIpmiResetToDefaults.h>


// "RTDi" in memory order: marks the record in memory (for a debugger, or a component
// that finds it from the protocol with BASE_CR). The operations themselves use the
// module's one record and never turn This back into it.
#define RESET_TO_DEFAULTS_PRIVATE_SIGNATURE SIGNATURE_32 ('R', 'T', 'D', 'i')

// The protocol's record: its signature, the handle it is installed on, the interface.
typedef struct {
  UINTN                                Signature;
  EFI_HANDLE                           Handle;
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL Protocol;
} RESET_TO_DEFAULTS_PRIVATE;

extern RESET_TO_DEFAULTS_PRIVATE mResetToDefaultsPrivate;
// The flag cache: the last value read from the BMC, and whether a read delivered it.
extern UINT8 mResetFlagValue;
extern UINT8 mResetFlagValid;

EFI_STATUS EFIAPI QuorIpmiResetToDefaultsEntryPoint (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

UINT32 EFIAPI     GetVersion (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This);
EFI_STATUS EFIAPI GetResetToDefaultsFlag (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This, OUT UINT8 *Flag);
EFI_STATUS EFIAPI ResetToDefaults (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This);

// The reboot guard: the non-volatile variable, under the module's file GUID, that
// holds the flag of the request the last cold reset was made for (one byte), until a
// boot whose BMC reports no request removes it.
#define RESET_TO_DEFAULTS_REBOOT_RECORD_NAME "RebootRecord"

BOOLEAN EFIAPI IsRebootForRequestRecorded (VOID);
VOID EFIAPI    RecordRebootForRequest (IN UINT8 Flag);
VOID EFIAPI    ForgetRebootForRequest (VOID);

// Defaults appliers.
EFI_STATUS EFIAPI ApplySettingsDefaults (VOID);
EFI_STATUS EFIAPI ApplyOemIdDefaults (VOID);


#ifdef __cplusplus
}
#endif

#endif
