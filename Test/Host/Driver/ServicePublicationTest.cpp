// The entry point's publication of the protocol, the version query and the flag query
// with its cache.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/FakeIpmiTransport.h"
#include "Driver/DriverState.h"
#include "Sim/HostTest.h"

extern "C" {
#include <Library/BmcCommandLib.h>
}
#include "QuorIpmiResetToDefaultsDxe.h"

namespace {

// Each test runs the driver's real entry point and services in this process against a simulated
// platform and a scripted BMC. Publish goes through the entry point, while the flag tests call
// GetResetToDefaultsFlag directly and need no published protocol. The driver finds the BMC only
// after a test calls Transport.Install, which lets the missing transport be a case of its own.
class ServiceTest : public HostTest {
protected:
  // Members are destroyed in reverse order, so being declared first makes this the last member to
  // go: the globals are put back after Transport is gone.
  DriverState Saved;

  // The returned address lies inside the module record, so it is the same pointer after every
  // call, even when a second instance has been installed.
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Publish ()
  {
    EXPECT_EQ (QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()), EFI_SUCCESS);
    return &mResetToDefaultsPrivate.Protocol;
  }

  // Answers every flag read with the given results.
  void BmcAnswers (UINT8 First, UINT8 FlagValue)
  {
    // The lambda holds copies of both bytes, since it runs after this function has returned. A
    // later BmcAnswers replaces it. In these tests First 0 marks the flag as delivered and First 1
    // as not delivered.
    Transport.Handler = [=] (const FakeIpmiTransport::Frame &) {
      return FakeIpmiTransport::Reply{ EFI_SUCCESS, { 0x00, First, FlagValue } };
    };
  }

  FakeIpmiTransport Transport;
};

TEST_F (ServiceTest, EntryPublishesTheProtocolOnANewHandle)
{
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = Publish ();
  EXPECT_EQ (mResetToDefaultsPrivate.Signature, 0x69445452u);
  // A null handle ends the test here, because the lookups below need a real one.
  ASSERT_NE (mResetToDefaultsPrivate.Handle, nullptr);
  EXPECT_NE (mResetToDefaultsPrivate.Handle, Platform.ImageHandle ());
  EXPECT_EQ (Platform.Boot.Find (mResetToDefaultsPrivate.Handle, gQuorIpmiResetToDefaultsProtocolGuid), Protocol);
  EXPECT_EQ (Platform.Boot.ProtocolCount (Platform.ImageHandle ()), 0u);
  EXPECT_EQ (Protocol->GetVersion, GetVersion);
  EXPECT_EQ (Protocol->ResetToDefaults, ResetToDefaults);
  EXPECT_EQ (Protocol->GetResetToDefaultsFlag, GetResetToDefaultsFlag);
  EXPECT_TRUE (Transport.Frames.empty ()) << "nothing is asked of the BMC while loading";
  EXPECT_TRUE (Debug ().Assertions.empty ());
}

TEST_F (ServiceTest, InstallationFailureIsTheEntryStatus)
{
  // The failure is injected by service name, and the entry point must hand back that same status.
  Platform.Boot.Failures["InstallMultipleProtocolInterfaces"] = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ (QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()),
             EFI_OUT_OF_RESOURCES);
}

TEST_F (ServiceTest, ASecondInstanceIsReportedAndInstalledAllTheSame)
{
  Publish ();
  // The second entry run overwrites Handle in the module record, so the first value is kept here
  // for the comparison.
  EFI_HANDLE First = mResetToDefaultsPrivate.Handle;
  Publish ();
  // Exactly one description after two runs means that the first run reported nothing.
  EXPECT_EQ (Debug ().Descriptions (),
             std::vector<std::string>{ "&gQuorIpmiResetToDefaultsProtocolGuid already installed in database" });
  EXPECT_NE (mResetToDefaultsPrivate.Handle, First);
  EXPECT_EQ (Platform.Boot.HandlesWith (gQuorIpmiResetToDefaultsProtocolGuid).size (), 2u);
}

TEST_F (ServiceTest, VersionIsFixedWhateverThis)
{
  EXPECT_EQ (GetVersion (nullptr), 0x01000000u);
  // The argument is not a protocol at all, so the fixed result shows that This has no influence.
  EXPECT_EQ (Publish ()->GetVersion ((QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *)&Transport), 0x01000000u);
}

TEST_F (ServiceTest, FlagQueryRefusesNullAndNeedsATransport)
{
  // With a transport available, the refusal can only come from the null pointer, and the empty
  // call list shows that it comes before any lookup.
  Transport.Install (Platform.Boot);
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (Transport.Frames.empty ());
  EXPECT_TRUE (Platform.Boot.LocateProtocolCalls.empty ());
}

TEST_F (ServiceTest, MissingTransportIsNotFoundAndLeavesTheCacheEmpty)
{
  // 0xEE is a marker the BMC never answers here, so finding it afterwards proves the flag was not
  // written.
  UINT8 Flag = 0xEE;
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), EFI_NOT_FOUND);
  EXPECT_EQ (Flag, 0xEE);
  EXPECT_EQ (mResetFlagValid, 0);
}

TEST_F (ServiceTest, DeliveredFlagIsCachedForTheLifeOfTheImage)
{
  Transport.Install (Platform.Boot);
  BmcAnswers (0, 1);
  UINT8 Flag = 0;
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), EFI_SUCCESS);
  EXPECT_EQ (Flag, 1);
  ASSERT_EQ (Transport.Frames.size (), 1u);
  EXPECT_EQ (Transport.Frames[0].Request, (Bytes{ 0x17, 0, 0, 0 }));

  // The BMC would now answer 0, so a second result of 1 can only come from the cache.
  BmcAnswers (0, 0);
  Flag = 0xEE;
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), EFI_SUCCESS);
  EXPECT_EQ (Flag, 1);
  EXPECT_EQ (Transport.Frames.size (), 1u) << "the BMC is not asked again";
}

TEST_F (ServiceTest, UndeliveredFlagIsSuccessWithoutWritingAndAsksAgainNextTime)
{
  Transport.Install (Platform.Boot);
  BmcAnswers (1, 2);
  UINT8 Flag = 0xEE;
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), EFI_SUCCESS);
  EXPECT_EQ (Flag, 0xEE);
  EXPECT_EQ (mResetFlagValid, 0);
  EXPECT_EQ (mResetFlagValue, 2) << "the second result lands in the cache byte all the same";

  // This answer counts as delivered, so the second query sends frame two and 0 replaces the 0xEE
  // marker.
  BmcAnswers (0, 0);
  EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), EFI_SUCCESS);
  EXPECT_EQ (Flag, 0);
  EXPECT_EQ (Transport.Frames.size (), 2u);
}

// A failed read, and a successful one too short to hold the flag, are returned; the
// flag and the cache stay as they were.
TEST_F (ServiceTest, FailedReadIsReturnedAndNotCached)
{
  Transport.Install (Platform.Boot);
  // The second reply reports success but has two bytes where the flag would be the third, so the
  // query must turn it into a device error.
  const std::pair<FakeIpmiTransport::Reply, EFI_STATUS> Cases[] = {
    { { EFI_TIMEOUT, {} }, EFI_TIMEOUT },
    { { EFI_SUCCESS, { 0x00, 0x00 } }, EFI_DEVICE_ERROR },
  };
  for (const auto &[Reply, Expected] : Cases) {
    // The marker is set again for each case, so a stray write to the cache byte shows even while
    // the valid mark stays 0.
    mResetFlagValue = 0x5A;
    Transport.Replies.push_back (Reply);
    UINT8 Flag = 0xEE;
    EXPECT_EQ (GetResetToDefaultsFlag (nullptr, &Flag), Expected);
    EXPECT_EQ (Flag, 0xEE);
    EXPECT_EQ (mResetFlagValid, 0);
    EXPECT_EQ (mResetFlagValue, 0x5A);
  }
}

}
