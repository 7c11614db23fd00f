// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Fakes/FakePlatformSettings.h"

#include <cstring>

#include "Sim/Char16.h"
#include "Sim/SimConsole.h"

// The driver sees a protocol record whose two functions are static. They get back to this object
// through Owner, which works because Interface is the first member of Record. Each call is
// recorded first and then answered from the injected status or from the store, so refused calls
// also show up in Reads and Writes.
FakePlatformSettings::FakePlatformSettings ()
{
  std::memset (&mRecord, 0, sizeof (mRecord));
  mRecord.Interface.Revision              = 1;
  mRecord.Interface.ReadSettingsVariable  = Read;
  mRecord.Interface.WriteSettingsVariable = Write;
  mRecord.Owner                           = this;
}

EFI_HANDLE FakePlatformSettings::Install (SimBootServices &Boot)
{
  EFI_HANDLE Handle = nullptr;
  Boot.Install (&Handle, gPlatformSettingsProtocolGuid, Protocol ());
  return Handle;
}

void FakePlatformSettings::Store (const std::u16string &Name, const std::vector<UINT8> &Data, const EFI_GUID &Guid)
{
  // An existing value under the same GUID and name is replaced whole.
  mStore[{ Guid, Name }] = Data;
}

void FakePlatformSettings::StoreString (const std::u16string &Name, const std::u16string &Value, bool WithNul)
{
  const UINT8 *Bytes = reinterpret_cast<const UINT8 *> (Value.c_str ());
  // The size is in bytes: "AB" gives 6 with the terminator and 4 without. Reading one unit past
  // size is allowed because c_str always ends in a NUL.
  Store (Name, std::vector<UINT8> (Bytes, Bytes + (Value.size () + (WithNul ? 1 : 0)) * sizeof (char16_t)));
}

bool FakePlatformSettings::Has (const std::u16string &Name, const EFI_GUID &Guid) const
{
  // Has tells a stored empty value from a missing one, while Value returns an empty vector for
  // both.
  return mStore.count ({ Guid, Name }) != 0;
}

std::vector<UINT8> FakePlatformSettings::Value (const std::u16string &Name, const EFI_GUID &Guid) const
{
  auto Found = mStore.find ({ Guid, Name });
  return Found == mStore.end () ? std::vector<UINT8> () : Found->second;
}

EFI_STATUS EFIAPI FakePlatformSettings::Read (PLATFORM_SETTINGS_PROTOCOL *This,
                                              CONST EFI_GUID             *VendorGuid,
                                              CONST CHAR16               *Name,
                                              UINTN                       Selector,
                                              UINT16                     *DataSize,
                                              VOID                       *Data)
{
  FakePlatformSettings *Self = reinterpret_cast<Record *> (This)->Owner;
  SimPool              &Pool = SimBootServices::Current->Pool;
  // DataSize is noted before the code below overwrites it, so the record keeps the size the caller
  // offered.
  Self->Reads.push_back (
    { *VendorGuid, U16 (Name), Selector, *DataSize, Data, Pool.IsLive (Data), Pool.SizeOf (Data) });
  if (Self->Log != nullptr) {
    Self->Log->push_back ("ReadSettingsVariable " + Narrow (U16 (Name)));
  }
  // ReadAnswer takes precedence over ReadStatus as well as the store.
  if (Self->ReadAnswer) {
    return Self->ReadAnswer (DataSize, Data);
  }
  if (EFI_ERROR (Self->ReadStatus)) {
    return Self->ReadStatus;
  }

  auto Found = Self->mStore.find ({ *VendorGuid, U16 (Name) });
  if (Found == Self->mStore.end ()) {
    return EFI_NOT_FOUND;
  }
  const std::vector<UINT8> &Value = Found->second;
  // A 6-byte value read with an offered size of 4 sets the size to 6 and leaves the buffer
  // untouched, so the caller can allocate and ask again. An exact fit is accepted.
  if (Value.size () > *DataSize) {
    *DataSize = (UINT16)Value.size ();
    return EFI_BUFFER_TOO_SMALL;
  }
  // An empty vector may have a null data pointer, which memcpy must not be given. Such a value is
  // read successfully with size 0.
  if (!Value.empty ()) {
    std::memcpy (Data, Value.data (), Value.size ());
  }
  *DataSize = (UINT16)Value.size ();
  return Self->ReadStatus;
}

EFI_STATUS EFIAPI FakePlatformSettings::Write (PLATFORM_SETTINGS_PROTOCOL *This,
                                               CONST EFI_GUID             *VendorGuid,
                                               CONST CHAR16               *Name,
                                               UINTN                       Selector,
                                               UINT16                      DataSize,
                                               VOID                       *Data)
{
  FakePlatformSettings *Self  = reinterpret_cast<Record *> (This)->Owner;
  const UINT8          *Bytes = static_cast<const UINT8 *> (Data);
  // The copy is taken during the call, so later changes to the caller's buffer reach neither the
  // record nor the store.
  std::vector<UINT8>    Copy (Bytes, Bytes + DataSize);
  Self->Writes.push_back ({ *VendorGuid, U16 (Name), Selector, DataSize, Copy });
  if (Self->Log != nullptr) {
    Self->Log->push_back ("WriteSettingsVariable " + Narrow (U16 (Name)));
  }
  if (EFI_ERROR (Self->WriteStatus)) {
    return Self->WriteStatus;
  }
  // A size of 0 stores an empty value and does not delete the variable: Has still answers true.
  Self->mStore[{ *VendorGuid, U16 (Name) }] = Copy;
  return Self->WriteStatus;
}
