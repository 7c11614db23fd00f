/** @file
  Reset-to-Defaults protocol: lets a platform component ask whether the BMC requested
  a return to factory defaults and carry the request out.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_H_
#define QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_GUID \
  { 0x4CBC1281, 0xD138, 0x4C26, { 0xAD, 0xB8, 0xED, 0x77, 0x07, 0x3F, 0xC1, 0x9D } }
// clang-format on

// Version that GetVersion reports: 1.0.0.0.
#define QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_VERSION 0x01000000

typedef struct _QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL;

// The protocol's version, QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_VERSION; This is not used.
typedef UINT32 (EFIAPI *QUOR_RESET_TO_DEFAULTS_GET_VERSION) (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This);

/**
  Reads the BMC's flag and, when a return to defaults is pending, withdraws it on
  the BMC and reads it back; once the BMC reports no request it applies the
  defaults, registers POST message 137 (138 when the settings defaults failed),
  prints "Rebooting ..." and cold-resets.

  @param[in] This  The protocol (not used).

  @retval EFI_SUCCESS       No request is pending; nothing changed.
  @retval EFI_DEVICE_ERROR  The cold reset came back; or the BMC, asked again after
                            the clear, still reported the request or delivered no
                            flag (no defaults applied).
  @retval Other             The status of the failed step: the transport lookup or
                            the flag read (nothing changed), the withdrawal (the
                            clear's failure, or the read-back's when the clear
                            succeeded; no defaults applied), or the defaults (the
                            request is already withdrawn). Failures are shown on
                            the console.
**/
typedef EFI_STATUS (EFIAPI *QUOR_RESET_TO_DEFAULTS_RESET) (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This);

/**
  Reads the BMC's one-byte request flag (1 full reset, 2 OEM-ID defaults only); the
  first flag the BMC delivers is kept and answered from then on.

  @param[in]  This  The protocol (not used).
  @param[out] Flag  The flag.

  @retval EFI_SUCCESS            *Flag written, or the BMC delivered no flag (*Flag
                                 unchanged, not kept).
  @retval EFI_INVALID_PARAMETER  Flag is NULL.
  @retval Other                  The status of the transport lookup or the flag read
                                 (EFI_DEVICE_ERROR for an answer too short to hold
                                 the flag); *Flag unchanged.
**/
typedef EFI_STATUS (EFIAPI *QUOR_RESET_TO_DEFAULTS_GET_FLAG) (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This,
                                                              OUT UINT8                               *Flag);

struct _QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL {
  QUOR_RESET_TO_DEFAULTS_GET_VERSION GetVersion;
  QUOR_RESET_TO_DEFAULTS_RESET       ResetToDefaults;
  QUOR_RESET_TO_DEFAULTS_GET_FLAG    GetResetToDefaultsFlag;
};

STATIC_ASSERT (OFFSET_OF (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL, ResetToDefaults) == 8, "protocol layout");
STATIC_ASSERT (OFFSET_OF (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL, GetResetToDefaultsFlag) == 16, "protocol layout");
STATIC_ASSERT (sizeof (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL) == 24, "protocol layout");

extern EFI_GUID gQuorIpmiResetToDefaultsProtocolGuid;


#ifdef __cplusplus
}
#endif

#endif
