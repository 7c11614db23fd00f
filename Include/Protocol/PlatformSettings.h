/** @file
  Platform settings protocol: named settings variables under a vendor GUID.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_PLATFORM_SETTINGS_PROTOCOL_H_
#define QUOR_PLATFORM_SETTINGS_PROTOCOL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// clang-format off
#define PLATFORM_SETTINGS_PROTOCOL_GUID \
  { 0x85A3C2A8, 0x0B8A, 0x41D9, { 0x91, 0x53, 0x14, 0x47, 0xAC, 0x37, 0x5E, 0xFF } }
// clang-format on

// Vendor GUID of every settings variable the driver touches.
// clang-format off
#define PLATFORM_SETTINGS_VARIABLE_GUID \
  { 0xDB4B9AA9, 0x459A, 0x488C, { 0xA3, 0xE6, 0x07, 0xE6, 0x3C, 0xF2, 0x03, 0x08 } }
// clang-format on

typedef struct _PLATFORM_SETTINGS_PROTOCOL PLATFORM_SETTINGS_PROTOCOL;

// Reads a settings variable into Data. Fails when it does not exist or does not fit
// into *DataSize bytes; on success *DataSize is the variable's size.
typedef EFI_STATUS (EFIAPI *PLATFORM_SETTINGS_READ) (IN PLATFORM_SETTINGS_PROTOCOL *This,
                                                     IN CONST EFI_GUID             *VendorGuid,
                                                     IN CONST CHAR16               *Name,
                                                     IN UINTN                       Selector,
                                                     IN OUT UINT16                 *DataSize,
                                                     OUT VOID                      *Data);

// Stores DataSize bytes under the name.
typedef EFI_STATUS (EFIAPI *PLATFORM_SETTINGS_WRITE) (IN PLATFORM_SETTINGS_PROTOCOL *This,
                                                      IN CONST EFI_GUID             *VendorGuid,
                                                      IN CONST CHAR16               *Name,
                                                      IN UINTN                       Selector,
                                                      IN UINT16                      DataSize,
                                                      IN VOID                       *Data);

// Selector values the driver passes.
#define PLATFORM_SETTINGS_SELECT_READ  0
#define PLATFORM_SETTINGS_SELECT_WRITE 8

struct _PLATFORM_SETTINGS_PROTOCOL {
  UINT64                  Revision;
  PLATFORM_SETTINGS_READ  ReadSettingsVariable;
  VOID                   *Reserved2;
  VOID                   *Reserved3;
  PLATFORM_SETTINGS_WRITE WriteSettingsVariable;
};

STATIC_ASSERT (OFFSET_OF (PLATFORM_SETTINGS_PROTOCOL, ReadSettingsVariable) == 8, "settings protocol layout");
STATIC_ASSERT (OFFSET_OF (PLATFORM_SETTINGS_PROTOCOL, WriteSettingsVariable) == 0x20, "settings protocol layout");

extern EFI_GUID gPlatformSettingsProtocolGuid;
extern EFI_GUID gPlatformSettingsVariableGuid;


#ifdef __cplusplus
}
#endif

#endif
