/** @file
  Fuzz target: the BMC's answers to every command of the reset operation (the flag
  read and clear, the VEEPROM reads and the CMOS-init flag write, the table clear,
  the firmware-update reset), each any transport status and any response bytes, with
  the platform's CMOS-init check and BMC firmware reset options on or off and either
  BMC kind in the settings. The platform's defaults services succeed. What must hold:
  the flag is read first; nothing is applied before the BMC took the clear, and once
  it took it the defaults are applied, 137 registered and the machine cold-reset;
  commands of an option that is off are never sent; a failed read or clear is shown;
  no pool buffer is left behind.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Driver/DriverState.h"
#include "Fakes/FakeDefaultsProtocols.h"
#include "Fakes/FakePlatformSettings.h"
#include "Fakes/FakePostMessage.h"
#include "Sim/DebugRecorder.h"
#include "Sim/FakeIpmiTransport.h"
#include "Sim/HostTest.h"

#include <algorithm>
#include <string>

extern "C" {
#include <HostPcd.h>
}

namespace {

const EFI_STATUS kStatuses[] = { EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, EFI_DEVICE_ERROR, EFI_TIMEOUT,
                                 EFI_NOT_READY, EFI_NO_RESPONSE, EFI_BUFFER_TOO_SMALL, EFI_WARN_BUFFER_TOO_SMALL };

bool IsFlagCommand (const FakeIpmiTransport::Frame &Frame, UINT8 SubCommand)
{
  return Frame.NetFn == IPMI_NETFN_OEM && Frame.Command == IPMI_CMD_OEM_RESET_TO_DEFAULTS && !Frame.Request.empty () &&
         Frame.Request[0] == SubCommand;
}

size_t IndexOf (const std::vector<std::string> &Log, const std::string &Entry)
{
  return (size_t)(std::find (Log.begin (), Log.end (), Entry) - Log.begin ());
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Mode          = Input.Byte ();
  bool      CmosInitCheck = (Mode & 0x01) != 0;
  bool      FirmwareReset = (Mode & 0x02) != 0;
  bool      OpenBmc       = (Mode & 0x04) != 0;

  SimPlatform              Platform;
  FakeIpmiTransport        Transport;
  FakePlatformSettings     Settings;
  FakePostMessage          Post;
  FakeDefaultsLoad         DefaultsLoad;
  FakeOemIdDefaults        OemId;
  std::vector<std::string> Log;
  ClearDebugRecord ();
  RestoreDriverState ();
  _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = CmosInitCheck;
  _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled  = FirmwareReset;

  Settings.Log     = &Log;
  Post.Log         = &Log;
  DefaultsLoad.Log = &Log;
  OemId.Log        = &Log;
  Post.Catalogue   = { { 137, POST_MESSAGE_TYPE_TRANSIENT, 0, u"0137", u"Defaults loaded", u"" },
                       { 138, POST_MESSAGE_TYPE_TRANSIENT, 0, u"0138", u"Defaults not loaded", u"" } };
  Settings.StoreString (u"BmcSupportLevel", OpenBmc ? u"OpenBMC" : u"AMI");
  // Every command is answered from the input: a status, then the response bytes.
  std::vector<FakeIpmiTransport::Reply> Replies;
  Transport.Handler = [&Input, &Log, &Replies] (const FakeIpmiTransport::Frame &Frame) {
    FakeIpmiTransport::Reply Reply{ kStatuses[Input.Byte () % ARRAY_SIZE (kStatuses)], Input.Take (Input.Byte () % 12) };
    Replies.push_back (Reply);
    if (IsFlagCommand (Frame, RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR)) {
      Log.push_back (EFI_ERROR (Reply.Status) ? "BMC clear failed" : "BMC took the clear");
    }
    return Reply;
  };
  Transport.Install (Platform.Boot);
  Settings.Install (Platform.Boot);
  Post.Install (Platform.Boot);
  DefaultsLoad.Install (Platform.Boot);
  OemId.Install (Platform.Boot);
  FUZZ_CHECK (QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ()) == EFI_SUCCESS,
              "the protocol is published");

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = &mResetToDefaultsPrivate.Protocol;
  EFI_STATUS                            Status   = EFI_SUCCESS;
  bool                                  Reset    = false;
  try {
    Status = Protocol->ResetToDefaults (Protocol);
  } catch (const SimSystemReset &Cold) {
    FUZZ_CHECK (Cold.Type == EfiResetCold && Cold.Status == EFI_SUCCESS, "a cold reset");
    Reset = true;
  }
  _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = FALSE;
  _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled  = FALSE;

  const auto &Frames = Transport.Frames;
  FUZZ_CHECK (!Frames.empty () && IsFlagCommand (Frames[0], RESET_TO_DEFAULTS_SUBCOMMAND_READ), "the flag is read first");
  bool   ClearTaken = IndexOf (Log, "BMC took the clear") < Log.size ();
  size_t Cleared    = IndexOf (Log, "BMC took the clear");
  FUZZ_CHECK (IndexOf (Log, "LoadDefaults") == Log.size () || IndexOf (Log, "LoadDefaults") > Cleared,
              "setup defaults only after the BMC took the clear");
  FUZZ_CHECK (IndexOf (Log, "ApplyOemIdDefaults") == Log.size () || IndexOf (Log, "ApplyOemIdDefaults") > Cleared,
              "OEM-ID defaults only after the BMC took the clear");
  FUZZ_CHECK (Reset == ClearTaken, "reset %d, clear taken %d", Reset, ClearTaken);
  FUZZ_CHECK ((IndexOf (Log, "RegisterMessage 137") < Log.size ()) == Reset, "137 registered when the defaults are in");
  FUZZ_CHECK (IndexOf (Log, "RegisterMessage 138") == Log.size (), "the setup defaults never fail here");
  FUZZ_CHECK (Reset || EFI_ERROR (Status) || Status == EFI_SUCCESS, "status");

  // The flag as the BMC's answers make it: the read's second result byte, delivered
  // when the read succeeded with a first result of 0; with the CMOS-init check, a set
  // CMOS-init flag (0xCC at 0x0FF7 behind the "COMMON" marker, Read FRU Data answering
  // completion code, count, data) makes it 1 and is cleared. Only 1 and 2 are requests.
  bool ClearSent = std::any_of (Frames.begin (), Frames.end (), [] (const FakeIpmiTransport::Frame &Frame) {
    return IsFlagCommand (Frame, RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR);
  });
  auto Byte      = [&] (size_t Index, size_t At) -> UINT8 {
    const Bytes &Answer = Replies[Index].Bytes;
    return At < Answer.size () && At < Frames[Index].OfferedResponseSize ? Answer[At] : 0;
  };
  auto IsFru = [&] (size_t Index, UINT8 Command, const Bytes &Request) {
    return Index < Frames.size () && Frames[Index].NetFn == IPMI_NETFN_STORAGE && Frames[Index].Command == Command &&
           Frames[Index].Request == Request;
  };
  bool  ReadFailed = EFI_ERROR (Replies[0].Status);
  bool  Delivered  = !ReadFailed && Byte (0, 1) == 0;
  UINT8 Flag       = Byte (0, 2);
  if (CmosInitCheck && Delivered) {
    FUZZ_CHECK (IsFru (1, IPMI_STORAGE_READ_FRU_DATA, Bytes ({ 0xFE, 0xF8, 0x0F, 8 })), "the marker is read");
    ReadFailed  = EFI_ERROR (Replies[1].Status);
    bool Marker = !ReadFailed && Byte (1, 1) >= 8;
    for (size_t At = 0; At < 7 && Marker; At++) {
      Marker = Byte (1, 2 + At) == (UINT8) "COMMON"[At];
    }
    if (Marker) {
      FUZZ_CHECK (IsFru (2, IPMI_STORAGE_READ_FRU_DATA, Bytes ({ 0xFE, 0xF7, 0x0F, 1 })), "the CMOS-init flag is read");
      ReadFailed = EFI_ERROR (Replies[2].Status);
      if (!ReadFailed && Byte (2, 1) >= 1 && Byte (2, 2) == 0xCC) {
        FUZZ_CHECK (IsFru (3, IPMI_STORAGE_WRITE_FRU_DATA, Bytes ({ 0xFE, 0xF7, 0x0F, 0 })), "the CMOS-init flag is cleared");
        ReadFailed = EFI_ERROR (Replies[3].Status);
        Flag       = 1;
      }
    }
  }
  bool Request = !ReadFailed && Delivered && (Flag == 1 || Flag == 2);
  FUZZ_CHECK (ClearSent == Request, "clear sent %d, request %d", ClearSent, Request);
  if (Request && ClearTaken) {
    FUZZ_CHECK (DefaultsLoad.Calls.size () == (Flag == 1 ? 1u : 0u) && OemId.Calls.size () == 1,
                "the defaults the flag asks for");
  }
  // The tables are cleared before the firmware reset after a full-reset flag was read.
  bool TablesCleared = std::any_of (Frames.begin (), Frames.end (), [] (const FakeIpmiTransport::Frame &Frame) {
    return Frame.NetFn == IPMI_NETFN_OEM && Frame.Command == IPMI_CMD_OEM_CLEAR_TABLES;
  });
  bool FullSeen      = CmosInitCheck && Delivered && Byte (0, 2) == 1;
  FUZZ_CHECK (TablesCleared == (FullSeen && FirmwareReset && !OpenBmc && Reset), "tables cleared %d", TablesCleared);
  size_t Reads = 0;
  for (const auto &Frame : Frames) {
    bool Fru   = Frame.NetFn == IPMI_NETFN_STORAGE;
    bool Maint = Frame.NetFn == IPMI_NETFN_OEM && Frame.Command != IPMI_CMD_OEM_RESET_TO_DEFAULTS;
    FUZZ_CHECK (!Fru || CmosInitCheck, "a VEEPROM command without the CMOS-init check");
    FUZZ_CHECK (!Maint || (FirmwareReset && !OpenBmc && Reset), "a BMC maintenance command without the firmware reset option");
    Reads += IsFlagCommand (Frame, RESET_TO_DEFAULTS_SUBCOMMAND_READ) ? 1 : 0;
  }
  FUZZ_CHECK (Reads == 1, "%zu flag reads", Reads);
  if (FirmwareReset && !OpenBmc && Reset) {
    bool FirmwareResetSent = std::any_of (Frames.begin (), Frames.end (), [] (const FakeIpmiTransport::Frame &Frame) {
      return Frame.NetFn == IPMI_NETFN_OEM && Frame.Command == IPMI_CMD_OEM_FW_UPDATE_RESET;
    });
    FUZZ_CHECK (FirmwareResetSent, "the BMC firmware is reset before the reboot");
  }

  std::string Shown = Platform.ConOut.AsciiText ();
  if (!Reset && EFI_ERROR (Status)) {
    FUZZ_CHECK (ClearSent || ReadFailed, "a failure other than the read's or the clear's");
    const char *Expected = ClearSent ? "Could not clear" : "Could not read";
    FUZZ_CHECK (Shown.find (Expected) != std::string::npos, "\"%s\" not shown: %s", Expected, Shown.c_str ());
  }
  if (!Reset && !EFI_ERROR (Status)) {
    FUZZ_CHECK (Shown.empty () && Frames.size () <= 1 + 4, "no request: nothing shown, only the read (and VEEPROM)");
  }
  if (Reset) {
    FUZZ_CHECK (Shown.find ("Rebooting ...") != std::string::npos, "the reboot is announced");
  }

  CheckNoAssertion ();
  CheckPlatformClean (Platform);
  return 0;
}
