// The defaults appliers: the calls made on the two defaults protocols, the requester
// device path, and the boot-order mark.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "ResetPlatform.h"

namespace {

using Texts = std::vector<std::string>;

// Calls the two defaults appliers directly, without the reset operation around them. The settings
// applier locates its protocol, builds a device path in pool memory, passes it to the protocol,
// frees it and then writes the boot-order mark; the OEM ID applier locates its protocol and makes
// one call. Neither lets the called protocol's status through, so a test recognises failure by the
// lookup or allocation status and by the recorded calls.
class AppliersTest : public ResetPlatformTest {};

// Hardware vendor node naming the module's file GUID, then the end of the path.
const Bytes kRequesterPath = { 0x01, 0x04, 0x14, 0x00, 0xB9, 0xCE, 0xD3, 0xAC, 0x76, 0x6B, 0x62, 0x46,
                               0x94, 0x09, 0x9C, 0xF8, 0xD5, 0x18, 0x86, 0xA7, 0x7F, 0xFF, 0x04, 0x00 };

TEST_F (AppliersTest, SettingsDefaultsNameTheModuleAndMarkTheBootOrder)
{
  InstallPlatform ();
  DefaultsLoad.Status = EFI_DEVICE_ERROR;

  EXPECT_EQ (ApplySettingsDefaults (), EFI_SUCCESS) << "the protocol's own status is not seen";
  ASSERT_EQ (DefaultsLoad.Calls.size (), 1u);
  const auto &Call = DefaultsLoad.Calls[0];
  EXPECT_EQ (Call.This, DefaultsLoad.Protocol ());
  // Compared byte by byte: a 20-byte vendor node, of which 4 are header and 16 the GUID, then the
  // 4-byte end node, 24 in all.
  EXPECT_EQ (Call.RequesterBytes, kRequesterPath);
  EXPECT_EQ (Call.Flags, 0u);
  EXPECT_TRUE (Call.RequesterInPool);
  EXPECT_EQ (Call.RequesterPoolSize, 24u);
  EXPECT_FALSE (Platform.Boot.Pool.IsLive (Call.Requester)) << "freed after the call";
  EXPECT_EQ (Platform.Boot.Pool.History ()[0].Type, EfiBootServicesData);

  // The mark is written after the defaults have been loaded, and the order of the log proves it.
  EXPECT_EQ (Log, (Texts{ "LoadDefaults", "WriteSettingsVariable ApplyBootOrderDefaults" }));
  ASSERT_EQ (Settings.Writes.size (), 1u);
  EXPECT_EQ (Settings.Writes[0].Data, Bytes{ 1 });
  EXPECT_EQ (Settings.Writes[0].Guid, gPlatformSettingsVariableGuid);
}

TEST_F (AppliersTest, SettingsWriteFailureIsIgnored)
{
  InstallPlatform ();
  // By this point the defaults are already loaded, so a refused mark does not turn the step into a
  // failure.
  Settings.WriteStatus = EFI_WRITE_PROTECTED;
  EXPECT_EQ (ApplySettingsDefaults (), EFI_SUCCESS);
  EXPECT_EQ (Settings.Writes.size (), 1u);
}

TEST_F (AppliersTest, SettingsDefaultsNeedTheProtocolAndPool)
{
  InstallPlatform (false, true);
  EXPECT_EQ (ApplySettingsDefaults (), EFI_NOT_FOUND);
  EXPECT_TRUE (Settings.Writes.empty ()) << "no boot-order mark without defaults";
  // The lookup comes before the allocation, so a missing protocol costs no memory.
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());

  // With the protocol now present, the same call reaches the allocation, whose failure must
  // prevent both the load and the mark.
  DefaultsLoad.Install (Platform.Boot);
  Platform.Boot.Pool.FailAllocation (1);
  EXPECT_EQ (ApplySettingsDefaults (), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE (DefaultsLoad.Calls.empty ());
  EXPECT_TRUE (Settings.Writes.empty ());
}

TEST_F (AppliersTest, OemIdDefaultsCallTheTwentiethSlot)
{
  InstallPlatform ();
  OemId.Status = EFI_DEVICE_ERROR;
  EXPECT_EQ (ApplyOemIdDefaults (), EFI_SUCCESS) << "the protocol's own status is not seen";
  EXPECT_EQ (OemId.Calls, std::vector<OEM_ID_DEFAULTS_PROTOCOL *>{ OemId.Protocol () });
}

TEST_F (AppliersTest, OemIdLookupOtherThanSuccessIsReturned)
{
  EXPECT_EQ (ApplyOemIdDefaults (), EFI_NOT_FOUND);
  OemId.Install (Platform.Boot);
  // EFI_ERROR is false for a warning, so this case separates a comparison with EFI_SUCCESS from an
  // error test: the lookup's warning is returned and the protocol is not called.
  Platform.Boot.Failures["LocateProtocol"] = EFI_WARN_STALE_DATA;
  EXPECT_EQ (ApplyOemIdDefaults (), EFI_WARN_STALE_DATA) << "a warning is not a success here";
  EXPECT_TRUE (OemId.Calls.empty ());
}

}
