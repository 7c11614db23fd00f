/** @file
  Defaults-load protocol: restores the platform's setup settings to their defaults.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEFAULTS_LOAD_PROTOCOL_H_
#define QUOR_DEFAULTS_LOAD_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define DEFAULTS_LOAD_PROTOCOL_GUID \
  { 0x040D2B3F, 0x0FAE, 0x47D7, { 0x9D, 0x6C, 0xBF, 0xA2, 0x88, 0x26, 0xA5, 0x55 } }
// clang-format on

typedef struct _DEFAULTS_LOAD_PROTOCOL DEFAULTS_LOAD_PROTOCOL;

// Restores the platform's setup defaults. Requester is the device path of the
// component that asks; Flags is 0. The status is the outcome of the restore.
typedef EFI_STATUS (EFIAPI *DEFAULTS_LOAD_LOAD) (IN DEFAULTS_LOAD_PROTOCOL   *This,
                                                 IN EFI_DEVICE_PATH_PROTOCOL *Requester,
                                                 IN UINTN                     Flags);

struct _DEFAULTS_LOAD_PROTOCOL {
  DEFAULTS_LOAD_LOAD LoadDefaults;
};

extern EFI_GUID gDefaultsLoadProtocolGuid;


#ifdef __cplusplus
}
#endif

#endif
