/** @file
  Appliers of the defaults the BMC asks for. The work itself belongs to two platform
  protocols: the defaults-load protocol restores the setup settings (told who asks by
  a device path naming this module) and the OEM-ID defaults protocol restores the OEM
  identification. The boot order is marked for defaults in a settings variable.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "QuorIpmiResetToDefaultsDxe.h"

#include <Library/BaseMemoryLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/SettingsVariableLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Protocol/DefaultsLoad.h>
#include <Protocol/OemIdDefaults.h>
}

namespace {

// The requester device path: a hardware vendor node whose GUID (left zero here) is
// filled with the module's file GUID, then the end of the path.
struct REQUESTER_DEVICE_PATH {
  VENDOR_DEVICE_PATH       Vendor;
  EFI_DEVICE_PATH_PROTOCOL End;
};

constexpr REQUESTER_DEVICE_PATH mRequesterDevicePathTemplate = {
  { { HARDWARE_DEVICE_PATH, HW_VENDOR_DP, { sizeof (VENDOR_DEVICE_PATH), 0 } }, {} },
  { END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, { sizeof (EFI_DEVICE_PATH_PROTOCOL), 0 } }
};

static_assert (sizeof (REQUESTER_DEVICE_PATH) == 24, "requester device path: one vendor node and the end node");
static_assert (OFFSET_OF (REQUESTER_DEVICE_PATH, End) == sizeof (VENDOR_DEVICE_PATH), "nodes back to back");

}

extern "C" {

EFI_STATUS EFIAPI ApplySettingsDefaults (VOID)
{
  DEFAULTS_LOAD_PROTOCOL *DefaultsLoad;
  EFI_STATUS              Status = gBS->LocateProtocol (&gDefaultsLoadProtocolGuid, nullptr, (VOID **)&DefaultsLoad);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  PoolBuffer<REQUESTER_DEVICE_PATH> Requester (
    AllocateCopyPool (sizeof (mRequesterDevicePathTemplate), &mRequesterDevicePathTemplate));
  if (Requester.IsNull ()) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyGuid (&Requester.Get ()->Vendor.Guid, &gEfiCallerIdGuid);

  // What the platform makes of the request is its own affair.
  (VOID) DefaultsLoad->LoadDefaults (DefaultsLoad, &Requester.Get ()->Vendor.Header, 0);
  Requester.Reset ();

  UINT8 ApplyBootOrderDefaults = 1;
  (VOID) SetSettingsVariable (QUOR_TEXT ("ApplyBootOrderDefaults"), &ApplyBootOrderDefaults,
                              sizeof (ApplyBootOrderDefaults));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ApplyOemIdDefaults (VOID)
{
  OEM_ID_DEFAULTS_PROTOCOL *OemIdDefaults;
  EFI_STATUS Status = gBS->LocateProtocol (&gOemIdDefaultsProtocolGuid, nullptr, (VOID **)&OemIdDefaults);
  // Only a plain success counts: a warning is returned as it stands.
  if (Status != EFI_SUCCESS) {
    return Status;
  }

  (VOID) OemIdDefaults->ApplyOemIdDefaults (OemIdDefaults);
  return EFI_SUCCESS;
}
}
