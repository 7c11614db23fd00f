/** @file
  A platform for the reset operation: the BMC behind a scripted transport, the four
  platform protocols as fakes writing one shared call log, and the driver published.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_RESET_PLATFORM_H_
#define QUOR_RESET_PLATFORM_H_

#include "Fakes/FakeDefaultsProtocols.h"
#include "Fakes/FakePlatformSettings.h"
#include "Fakes/FakePostMessage.h"
#include "Sim/FakeIpmiTransport.h"
#include "Driver/DriverState.h"
#include "Sim/HostTest.h"

#include "QuorIpmiResetToDefaultsDxe.h"

#include <string>

class ResetPlatformTest : public HostTest {
protected:
  void SetUp () override
  {
    Settings.Log          = &Log;
    Post.Log              = &Log;
    DefaultsLoad.Log      = &Log;
    OemId.Log             = &Log;
    Post.Catalogue        = { { 137, POST_MESSAGE_TYPE_TRANSIENT, 0, u"0137", u"Defaults loaded", u"" },
                              { 138, POST_MESSAGE_TYPE_TRANSIENT, 0, u"0138", u"Defaults not loaded", u"" } };
    Transport.Handler     = [this] (const FakeIpmiTransport::Frame &Frame) { return Bmc (Frame); };
    Platform.Boot.OnStall = [this] (UINTN Microseconds) {
      Log.push_back ("Stall " + std::to_string (Microseconds) + " after " +
                     std::to_string (Platform.ConOut.Calls.size ()) + " lines");
    };
  }

  // Installs the transport and the platform protocols; each may be left out.
  void InstallPlatform (bool WithDefaultsLoad = true, bool WithOemId = true, bool WithPost = true)
  {
    Transport.Install (Platform.Boot);
    Settings.Install (Platform.Boot);
    if (WithPost) {
      Post.Install (Platform.Boot);
    }
    if (WithDefaultsLoad) {
      DefaultsLoad.Install (Platform.Boot);
    }
    if (WithOemId) {
      OemId.Install (Platform.Boot);
    }
  }

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Publish ()
  {
    EXPECT_EQ (QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()), EFI_SUCCESS);
    return &mResetToDefaultsPrivate.Protocol;
  }

  // The BMC: answers the flag read with FirstResult and the flag (the reads after a
  // clear with ReadBackStatus, ReadBackFirstResult and, when set, ReadBackFlag in
  // place of the flag it holds), cut to ReadLength bytes, and
  // the clear with zeros. A clear that fails is not taken unless ClearTakenOnError;
  // a BMC that lies (ClearKeepsFlag) acknowledges the clear and keeps the flag.
  FakeIpmiTransport::Reply Bmc (const FakeIpmiTransport::Frame &Frame)
  {
    UINT8 SubCommand = Frame.Request.empty () ? 0 : Frame.Request[0];
    if (SubCommand == RESET_TO_DEFAULTS_SUBCOMMAND_READ) {
      Log.push_back ("BMC read flag");
      bool  After = Cleared;
      Bytes Answer{ 0x00, After ? ReadBackFirstResult : ReadFirstResult,
                    After && ReadBackFlag >= 0 ? (UINT8)ReadBackFlag : BmcFlag };
      Answer.resize (ReadLength);
      return { After ? ReadBackStatus : ReadStatus, Answer };
    }
    if (SubCommand == RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR) {
      Log.push_back ("BMC clear flag");
      Cleared = true;
      if ((!EFI_ERROR (ClearStatus) || ClearTakenOnError) && !ClearKeepsFlag) {
        BmcFlag = 0;
      }
      return { ClearStatus, { 0x00, 0x00, 0x00 } };
    }
    Log.push_back ("BMC other");
    return { EFI_UNSUPPORTED, { 0xC1 } };
  }

  struct Outcome {
    EFI_STATUS Status;
    bool       Reset;
  };

  // Calls the operation as a consumer would; a cold reset ends the call.
  Outcome CallReset (QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol)
  {
    try {
      return { Protocol->ResetToDefaults (Protocol), false };
    } catch (const SimSystemReset &Reset) {
      EXPECT_EQ (Reset.Type, EfiResetCold);
      EXPECT_EQ (Reset.Status, EFI_SUCCESS);
      return { EFI_SUCCESS, true };
    }
  }

  std::vector<UINT8> SubCommandsSent () const
  {
    std::vector<UINT8> Sent;
    for (const auto &Frame : Transport.Frames) {
      Sent.push_back (Frame.Request.empty () ? 0 : Frame.Request[0]);
    }
    return Sent;
  }

  UINT8      BmcFlag             = 0;
  UINT8      ReadFirstResult     = 0;
  UINT8      ReadBackFirstResult = 0;
  int        ReadBackFlag        = -1;
  size_t     ReadLength          = 3;
  EFI_STATUS ReadStatus          = EFI_SUCCESS;
  EFI_STATUS ReadBackStatus      = EFI_SUCCESS;
  EFI_STATUS ClearStatus         = EFI_SUCCESS;
  bool       ClearTakenOnError   = false;
  bool       ClearKeepsFlag      = false;
  bool       Cleared             = false;

  DriverState              Saved;
  std::vector<std::string> Log;
  FakeIpmiTransport        Transport;
  FakePlatformSettings     Settings;
  FakePostMessage          Post;
  FakeDefaultsLoad         DefaultsLoad;
  FakeOemIdDefaults        OemId;
};

#endif
