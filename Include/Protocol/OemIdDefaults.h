/** @file
  OEM-ID defaults protocol: restores the OEM identification settings to their defaults.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_OEM_ID_DEFAULTS_PROTOCOL_H_
#define QUOR_OEM_ID_DEFAULTS_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define OEM_ID_DEFAULTS_PROTOCOL_GUID \
  { 0xE8DEEEB0, 0x8804, 0x4CB9, { 0xA2, 0x29, 0x08, 0xD4, 0xF3, 0xB5, 0x9E, 0x12 } }
// clang-format on

typedef struct _OEM_ID_DEFAULTS_PROTOCOL OEM_ID_DEFAULTS_PROTOCOL;

// Restores the OEM identification defaults; the status is the outcome.
typedef EFI_STATUS (EFIAPI *OEM_ID_APPLY_DEFAULTS) (IN OEM_ID_DEFAULTS_PROTOCOL *This);

// The record carries nineteen platform services ahead of the defaults entry.
#define OEM_ID_DEFAULTS_RESERVED_SLOTS 19

struct _OEM_ID_DEFAULTS_PROTOCOL {
  VOID                 *Reserved[OEM_ID_DEFAULTS_RESERVED_SLOTS];
  OEM_ID_APPLY_DEFAULTS ApplyOemIdDefaults;
};

STATIC_ASSERT (OFFSET_OF (OEM_ID_DEFAULTS_PROTOCOL, ApplyOemIdDefaults) == 0x98, "OEM-ID protocol layout");

extern EFI_GUID gOemIdDefaultsProtocolGuid;


#ifdef __cplusplus
}
#endif

#endif
