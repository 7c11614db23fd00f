// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Fakes/FakeDefaultsProtocols.h"

#include <cstring>
#include <gtest/gtest.h>

extern "C" {
#include <Library/DevicePathLib.h>
}

namespace {

// The services in the other slots of the OEM-ID record are never called by the driver.
EFI_STATUS EFIAPI UnexpectedOemIdService ()
{
  // ADD_FAILURE does not stop the test: the caller still gets an error status and runs on.
  ADD_FAILURE () << "unexpected OEM-ID defaults service call";
  return EFI_UNSUPPORTED;
}

// Copies a device path through its end-of-entire-path node (MdePkg's size of a valid
// path); a malformed path fails the test.
std::vector<UINT8> DevicePathBytes (const EFI_DEVICE_PATH_PROTOCOL *Path)
{
  if (Path == nullptr) {
    return {};
  }
  // The size is 0 for a path that fails validation, which separates a malformed path from a null
  // one. Both give empty bytes, but only the malformed one fails the test.
  UINTN Size = GetDevicePathSize (Path);
  if (Size == 0) {
    ADD_FAILURE () << "malformed device path";
    return {};
  }
  const UINT8 *Bytes = reinterpret_cast<const UINT8 *> (Path);
  return std::vector<UINT8> (Bytes, Bytes + Size);
}

}

FakeDefaultsLoad::FakeDefaultsLoad ()
{
  std::memset (&mRecord, 0, sizeof (mRecord));
  mRecord.Interface.LoadDefaults = LoadDefaults;
  // Interface is the first member of Record, so the static callback can cast the protocol pointer
  // it receives back to Record and find this object through Owner.
  mRecord.Owner                  = this;
}

EFI_HANDLE FakeDefaultsLoad::Install (SimBootServices &Boot)
{
  EFI_HANDLE Handle = nullptr;
  // The installed pointer refers to memory inside this object, so the fake must outlive every use
  // of the protocol.
  Boot.Install (&Handle, gDefaultsLoadProtocolGuid, Protocol ());
  return Handle;
}

EFI_STATUS EFIAPI FakeDefaultsLoad::LoadDefaults (DEFAULTS_LOAD_PROTOCOL   *This,
                                                  EFI_DEVICE_PATH_PROTOCOL *Requester,
                                                  UINTN                     Flags)
{
  FakeDefaultsLoad *Self = reinterpret_cast<Record *> (This)->Owner;
  SimPool          &Pool = SimBootServices::Current->Pool;
  // The bytes and pool facts are taken during the call, because the caller may free the path once
  // it returns. Afterwards the stored Requester pointer is fit only for comparison.
  Self->Calls.push_back (
    { This, Requester, DevicePathBytes (Requester), Flags, Pool.IsLive (Requester), Pool.SizeOf (Requester) });
  if (Self->Log != nullptr) {
    Self->Log->push_back ("LoadDefaults");
  }
  return Self->Status;
}

FakeOemIdDefaults::FakeOemIdDefaults ()
{
  std::memset (&mRecord, 0, sizeof (mRecord));
  // With every reserved slot filled, a call through the wrong one fails the test with a message
  // instead of jumping through a null pointer.
  for (VOID *&Slot : mRecord.Interface.Reserved) {
    Slot = reinterpret_cast<VOID *> (&UnexpectedOemIdService);
  }
  mRecord.Interface.ApplyOemIdDefaults = Apply;
  mRecord.Owner                        = this;
}

EFI_HANDLE FakeOemIdDefaults::Install (SimBootServices &Boot)
{
  EFI_HANDLE Handle = nullptr;
  Boot.Install (&Handle, gOemIdDefaultsProtocolGuid, Protocol ());
  return Handle;
}

EFI_STATUS EFIAPI FakeOemIdDefaults::Apply (OEM_ID_DEFAULTS_PROTOCOL *This)
{
  FakeOemIdDefaults *Self = reinterpret_cast<Record *> (This)->Owner;
  Self->Calls.push_back (This);
  // When several fakes share one log, it shows the order of calls between them.
  if (Self->Log != nullptr) {
    Self->Log->push_back ("ApplyOemIdDefaults");
  }
  return Self->Status;
}
