/** @file
  Driver entry and the Reset-to-Defaults protocol's version and flag queries. The
  entry point only publishes the protocol; all work happens in calls made into it.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include "QuorIpmiResetToDefaultsDxe.h"

#include <Library/BmcCommandLib.h>
#include <Library/DebugLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

extern "C" {

// The published interface is a member of this record, so callers hold a pointer into it while the
// protocol is installed.
RESET_TO_DEFAULTS_PRIVATE mResetToDefaultsPrivate;
UINT8                     mResetFlagValue = 0;
// Stays 0 until a read delivers a flag; mResetFlagValue means nothing before then, since an
// undelivered read may also write it.
UINT8                     mResetFlagValid = 0;

UINT32 EFIAPI GetVersion (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This)
{
  return QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_VERSION;
}

EFI_STATUS EFIAPI GetResetToDefaultsFlag (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This, OUT UINT8 *Flag)
{
  if (Flag == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (mResetFlagValid != 0) {
    *Flag = mResetFlagValue;
    return EFI_SUCCESS;
  }

  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiTransportProtocolGuid, nullptr, (VOID **)&Transport);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  UINT8 Delivered = 0;
  Status = SendResetToDefaultsCommandEx (Transport, RESET_TO_DEFAULTS_SUBCOMMAND_READ, 0, &Delivered, &mResetFlagValue,
                                         0, nullptr);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // A first result other than 0: the BMC did not deliver a flag.
  if (Delivered != 0) {
    return Status;
  }
  *Flag           = mResetFlagValue;
  mResetFlagValid = 1;
  return Status;
}

EFI_STATUS EFIAPI QuorIpmiResetToDefaultsEntryPoint (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
#if !defined(MDEPKG_NDEBUG)
  // Only reports a duplicate: if the assertion returns, installation still goes ahead.
  if (DebugAssertEnabled ()) {
    VOID *Existing;
    if (!EFI_ERROR (gBS->LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid, nullptr, &Existing))) {
      DebugAssert (QUOR_SOURCE_FILE, DEBUG_LINE_NUMBER,
                   "&gQuorIpmiResetToDefaultsProtocolGuid already installed in database");
    }
  }
#endif

  mResetToDefaultsPrivate.Signature                       = RESET_TO_DEFAULTS_PRIVATE_SIGNATURE;
  // A null handle makes the install call create a new one and store it here.
  mResetToDefaultsPrivate.Handle                          = nullptr;
  mResetToDefaultsPrivate.Protocol.GetVersion             = GetVersion;
  mResetToDefaultsPrivate.Protocol.ResetToDefaults        = ResetToDefaults;
  mResetToDefaultsPrivate.Protocol.GetResetToDefaultsFlag = GetResetToDefaultsFlag;

  // Comes after the record is filled, because installing exposes the function pointers to other
  // drivers at once.
  return gBS->InstallMultipleProtocolInterfaces (&mResetToDefaultsPrivate.Handle, &gQuorIpmiResetToDefaultsProtocolGuid,
                                                 &mResetToDefaultsPrivate.Protocol, nullptr);
}
}
