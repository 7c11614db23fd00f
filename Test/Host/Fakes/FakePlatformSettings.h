/** @file
  The platform settings protocol as an in-memory store of settings variables, with the
  read and write contract the driver relies on, injectable statuses and a record of
  every call.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_FAKE_PLATFORM_SETTINGS_H_
#define QUOR_FAKE_PLATFORM_SETTINGS_H_

extern "C" {
#include <Protocol/PlatformSettings.h>
}
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Sim/SimBootServices.h"

class FakePlatformSettings {
public:
  struct ReadCall {
    EFI_GUID       Guid;
    std::u16string Name;
    UINTN          Selector;
    UINT16         OfferedSize;
    VOID          *Buffer;
    // Whether the buffer was a live pool allocation, and its pool size.
    bool  BufferInPool;
    UINTN PoolSize;
  };
  struct WriteCall {
    EFI_GUID           Guid;
    std::u16string     Name;
    UINTN              Selector;
    UINT16             DataSize;
    std::vector<UINT8> Data;
  };

  FakePlatformSettings ();

  PLATFORM_SETTINGS_PROTOCOL *Protocol () { return &mRecord.Interface; }
  EFI_HANDLE                  Install (SimBootServices &Boot);

  // The store, keyed by vendor GUID and name.
  void               Store (const std::u16string     &Name,
                            const std::vector<UINT8> &Data,
                            const EFI_GUID           &Guid = gPlatformSettingsVariableGuid);
  void               StoreString (const std::u16string &Name, const std::u16string &Value, bool WithNul = true);
  bool               Has (const std::u16string &Name, const EFI_GUID &Guid = gPlatformSettingsVariableGuid) const;
  std::vector<UINT8> Value (const std::u16string &Name, const EFI_GUID &Guid = gPlatformSettingsVariableGuid) const;

  // An error here is answered without touching the store; a warning is answered
  // after the read or write was done.
  EFI_STATUS ReadStatus = EFI_SUCCESS;
  // When set, a read is answered by this instead of the store (after it is recorded):
  // a protocol that answers as it likes.
  std::function<EFI_STATUS (UINT16 *DataSize, VOID *Data)> ReadAnswer;
  EFI_STATUS                                               WriteStatus = EFI_SUCCESS;

  std::vector<ReadCall>  Reads;
  std::vector<WriteCall> Writes;
  // Shared sequence of platform calls across fakes, when set.
  std::vector<std::string> *Log = nullptr;

private:
  struct Record {
    PLATFORM_SETTINGS_PROTOCOL Interface;
    FakePlatformSettings      *Owner;
  };
  static EFI_STATUS EFIAPI Read (PLATFORM_SETTINGS_PROTOCOL *This,
                                 CONST EFI_GUID             *VendorGuid,
                                 CONST CHAR16               *Name,
                                 UINTN                       Selector,
                                 UINT16                     *DataSize,
                                 VOID                       *Data);
  static EFI_STATUS EFIAPI Write (PLATFORM_SETTINGS_PROTOCOL *This,
                                  CONST EFI_GUID             *VendorGuid,
                                  CONST CHAR16               *Name,
                                  UINTN                       Selector,
                                  UINT16                      DataSize,
                                  VOID                       *Data);

  Record                                                            mRecord;
  std::map<std::pair<EFI_GUID, std::u16string>, std::vector<UINT8>> mStore;
};

#endif
