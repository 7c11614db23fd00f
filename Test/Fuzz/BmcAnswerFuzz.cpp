/** @file
  Fuzz target: the BMC's answers to every command of the reset operation (the flag
  read, the clear and the read-back after it, the VEEPROM reads and the CMOS-init
  flag write, the table clear, the firmware-update reset), each any transport status
  and any response bytes, with the platform's CMOS-init check and BMC firmware reset
  options on or off, either BMC kind in the settings, a transport that writes the
  delivered size back or not, one pool allocation failing, or the protocol's
  installation failing; on a platform that may lack the transport or either defaults
  service, may carry the protocol already, and whose consumer may ask the version and
  the flag before the reset. The defaults services that are there succeed. What must
  hold: the flag is read first, and a flag the query delivered is not read again; a
  read counts only with its three bytes delivered; nothing is applied until the BMC,
  asked again after the clear, reports no request, and then the defaults are applied,
  137 registered (138 without the defaults-load service) and the machine cold-reset
  unless a service is missing; commands of an option that is off are never sent; a
  failed read or clear is shown; no pool buffer is left behind.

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

const EFI_STATUS kStatuses[] = {
  EFI_SUCCESS, EFI_SUCCESS,   EFI_SUCCESS,     EFI_SUCCESS,          EFI_DEVICE_ERROR,
  EFI_TIMEOUT, EFI_NOT_READY, EFI_NO_RESPONSE, EFI_BUFFER_TOO_SMALL, EFI_WARN_BUFFER_TOO_SMALL
};

bool IsFlagCommand (const FakeIpmiTransport::Frame &Frame, UINT8 SubCommand)
{
  return Frame.NetFn == IPMI_NETFN_OEM && Frame.Command == IPMI_CMD_OEM_RESET_TO_DEFAULTS && !Frame.Request.empty () &&
         Frame.Request[0] == SubCommand;
}

const std::string kSecondInstance = "&gQuorIpmiResetToDefaultsProtocolGuid already installed in database";

// No assertion report, but the one of a second instance where one was installed.
void CheckOnlyTheSecondInstanceReported (bool Installed)
{
  const auto &Assertions = Debug ().Assertions;
  if (Installed) {
    FUZZ_CHECK (Assertions.size () == 1 && Assertions[0].Description == kSecondInstance,
                "the second instance is reported");
    Debug ().Assertions.clear ();
  }
  CheckNoAssertion ();
}

size_t IndexOf (const std::vector<std::string> &Log, const std::string &Entry)
{
  return (size_t)(std::find (Log.begin (), Log.end (), Entry) - Log.begin ());
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Mode           = Input.Byte ();
  bool      CmosInitCheck  = (Mode & 0x01) != 0;
  bool      FirmwareReset  = (Mode & 0x02) != 0;
  bool      OpenBmc        = (Mode & 0x04) != 0;
  bool      WritesBackSize = (Mode & 0x08) == 0;
  bool      FailAllocation = (Mode & 0x10) != 0;
  bool      FailInstall    = (Mode & 0x20) != 0;
  UINTN     FailAt         = FailAllocation ? Input.Byte () % 16 + 1 : 0;
  UINT8     Setting        = (Mode & 0x40) != 0 ? Input.Byte () : 0;
  bool      HasDefaults    = (Setting & 0x01) == 0;
  bool      HasOemId       = (Setting & 0x02) == 0;
  bool      Installed      = (Setting & 0x04) != 0;
  bool      QueryFirst     = (Setting & 0x08) != 0;
  bool      HasTransport   = (Setting & 0x10) == 0;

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
  Transport.WritesBackSize = WritesBackSize;
  Transport.Handler        = [&Input, &Log, &Replies] (const FakeIpmiTransport::Frame &Frame) {
    FakeIpmiTransport::Reply Reply{ kStatuses[Input.Byte () % ARRAY_SIZE (kStatuses)],
                                    Input.Take (Input.Byte () % 12) };
    Replies.push_back (Reply);
    if (IsFlagCommand (Frame, RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR)) {
      Log.push_back ("BMC clear");
    } else if (IsFlagCommand (Frame, RESET_TO_DEFAULTS_SUBCOMMAND_READ)) {
      Log.push_back ("BMC read");
    }
    return Reply;
  };
  if (HasTransport) {
    Transport.Install (Platform.Boot);
  }
  Settings.Install (Platform.Boot);
  Post.Install (Platform.Boot);
  if (HasDefaults) {
    DefaultsLoad.Install (Platform.Boot);
  }
  if (HasOemId) {
    OemId.Install (Platform.Boot);
  }
  // Another instance of the protocol, published before this image loads.
  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL Earlier{};
  EFI_HANDLE                           EarlierHandle = nullptr;
  if (Installed) {
    Platform.Boot.Install (&EarlierHandle, gQuorIpmiResetToDefaultsProtocolGuid, &Earlier);
  }
  if (FailInstall) {
    Platform.Boot.Failures["InstallMultipleProtocolInterfaces"] = EFI_OUT_OF_RESOURCES;
  }
  EFI_STATUS Entry = QuorIpmiResetToDefaultsEntryPoint (Platform.ImageHandle (), Platform.SystemTable ());
  if (FailInstall) {
    // The entry's status is the installation's; nothing is asked of the BMC.
    FUZZ_CHECK (Entry == EFI_OUT_OF_RESOURCES && Transport.Frames.empty (), "failed installation");
    FUZZ_CHECK (Platform.Boot.HandlesWith (gQuorIpmiResetToDefaultsProtocolGuid).size () == (Installed ? 1u : 0u),
                "nothing installed");
    _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = FALSE;
    _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled  = FALSE;
    CheckOnlyTheSecondInstanceReported (Installed);
    CheckPlatformClean (Platform);
    return 0;
  }
  FUZZ_CHECK (Entry == EFI_SUCCESS, "the protocol is published");
  FUZZ_CHECK (Platform.Boot.HandlesWith (gQuorIpmiResetToDefaultsProtocolGuid).size () == (Installed ? 2u : 1u),
              "a second instance is installed all the same");

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol    = &mResetToDefaultsPrivate.Protocol;
  EFI_STATUS                            Status      = EFI_SUCCESS;
  bool                                  Reset       = false;
  UINT8                                 Queried     = 0xEE;
  EFI_STATUS                            QueryStatus = EFI_SUCCESS;
  Platform.Boot.Pool.FailAllocation (FailAt);
  try {
    if (QueryFirst) {
      FUZZ_CHECK (Protocol->GetVersion (Protocol) == 0x01000000, "version");
      FUZZ_CHECK (Protocol->GetResetToDefaultsFlag (Protocol, nullptr) == EFI_INVALID_PARAMETER &&
                    Transport.Frames.empty (),
                  "a flag query without a place for the flag sends nothing");
      QueryStatus = Protocol->GetResetToDefaultsFlag (Protocol, &Queried);
    }
    Status = Protocol->ResetToDefaults (Protocol);
  } catch (const SimSystemReset &Cold) {
    FUZZ_CHECK (Cold.Type == EfiResetCold && Cold.Status == EFI_SUCCESS, "a cold reset");
    Reset = true;
  }
  Platform.Boot.Pool.FailAllocation (0);
  _gPcd_FixedAtBuild_PcdCmosInitFlagCheckEnabled = FALSE;
  _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled  = FALSE;
  const auto &Frames                             = Transport.Frames;
  std::string Shown                              = Platform.ConOut.AsciiText ();
  if (!HasTransport) {
    // Nothing to ask: the lookup's status, nothing sent or shown.
    FUZZ_CHECK (Status == EFI_NOT_FOUND && (!QueryFirst || QueryStatus == EFI_NOT_FOUND) && Frames.empty () &&
                  Shown.empty () && !Reset,
                "no transport");
    CheckOnlyTheSecondInstanceReported (Installed);
    CheckPlatformClean (Platform);
    return 0;
  }
  auto Sent = [&] (UINT8 NetFn, UINT8 Command) {
    return std::any_of (Frames.begin (), Frames.end (), [=] (const FakeIpmiTransport::Frame &Frame) {
      return Frame.NetFn == NetFn && Frame.Command == Command;
    });
  };
  // A response byte as the caller finds it: written by the transport, else zero.
  auto Byte = [&] (size_t Index, size_t At) -> UINT8 {
    const Bytes &Answer = Replies[Index].Bytes;
    return At < Answer.size () && At < Frames[Index].OfferedResponseSize ? Answer[At] : 0;
  };
  // What the caller is told was delivered.
  auto Length = [&] (size_t Index) -> size_t {
    return WritesBackSize ? std::min<size_t> (Replies[Index].Bytes.size (), Frames[Index].OfferedResponseSize)
                          : Frames[Index].OfferedResponseSize;
  };
  auto IsFru = [&] (size_t Index, UINT8 Command, const Bytes &Request) {
    return Index < Frames.size () && Frames[Index].NetFn == IPMI_NETFN_STORAGE && Frames[Index].Command == Command &&
           Frames[Index].Request == Request;
  };
  // One flag read at frame Index and, with the CMOS-init check (not on a read-back,
  // which asks the flag command alone), the VEEPROM commands after it: failed, delivered (first result 0), the flag as the BMC's answers make
  // it (a set CMOS-init flag, 0xCC at 0x0FF7 behind the "COMMON" marker, Read FRU
  // Data answering completion code, count, data, makes it 1 and is cleared), and the
  // frame after it all.
  struct FlagRead {
    bool   Failed;
    bool   Delivered;
    UINT8  Flag;
    size_t Next;
  };
  auto ReadAt = [&] (size_t Index, bool ReadBack = false) -> FlagRead {
    FUZZ_CHECK (Index < Frames.size () && IsFlagCommand (Frames[Index], RESET_TO_DEFAULTS_SUBCOMMAND_READ),
                "a flag read at %zu", Index);
    FlagRead Read{ EFI_ERROR (Replies[Index].Status) || Length (Index) < 3, false, Byte (Index, 2), Index + 1 };
    Read.Delivered = !Read.Failed && Byte (Index, 1) == 0;
    if (CmosInitCheck && Read.Delivered && !ReadBack) {
      FUZZ_CHECK (IsFru (Read.Next, IPMI_STORAGE_READ_FRU_DATA, Bytes ({ 0xFE, 0xF8, 0x0F, 8 })), "the marker is read");
      Read.Failed = EFI_ERROR (Replies[Read.Next].Status);
      bool Marker = !Read.Failed && Byte (Read.Next, 1) >= 8;
      for (size_t At = 0; At < 7 && Marker; At++) {
        Marker = Byte (Read.Next, 2 + At) == (UINT8) "COMMON"[At];
      }
      Read.Next++;
      if (Marker) {
        FUZZ_CHECK (IsFru (Read.Next, IPMI_STORAGE_READ_FRU_DATA, Bytes ({ 0xFE, 0xF7, 0x0F, 1 })),
                    "the CMOS-init flag is read");
        Read.Failed = EFI_ERROR (Replies[Read.Next].Status);
        bool Set    = !Read.Failed && Byte (Read.Next, 1) >= 1 && Byte (Read.Next, 2) == 0xCC;
        Read.Next++;
        if (Set) {
          FUZZ_CHECK (IsFru (Read.Next, IPMI_STORAGE_WRITE_FRU_DATA, Bytes ({ 0xFE, 0xF7, 0x0F, 0 })),
                      "the CMOS-init flag is cleared");
          Read.Failed = EFI_ERROR (Replies[Read.Next].Status);
          Read.Flag   = 1;
          Read.Next++;
        }
      }
    }
    return Read;
  };
  auto IsRequest = [] (const FlagRead &Read) {
    return !Read.Failed && Read.Delivered && (Read.Flag == 1 || Read.Flag == 2);
  };
  auto Reads    = (size_t)std::count (Log.begin (), Log.end (), "BMC read");
  bool Defaults = !DefaultsLoad.Calls.empty () || !OemId.Calls.empty ();

  if (FailAllocation) {
    // A failed allocation may stop any command; what holds whatever was not sent:
    // nothing is applied unless a clear was followed by a read-back that reported no
    // request, and every failure that ends the call without a reset is an error.
    if (Defaults || Reset) {
      size_t Clear = IndexOf (Log, "BMC clear");
      FUZZ_CHECK (Clear < Log.size () && std::find (Log.begin () + (long)Clear, Log.end (), "BMC read") != Log.end (),
                  "defaults only after a clear and a read-back");
      size_t Back = 0;
      while (Back < Frames.size () && !(IsFlagCommand (Frames[Back], RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR))) {
        Back++;
      }
      FlagRead ReadBack = ReadAt (Back + 1, true);
      FUZZ_CHECK (!ReadBack.Failed && ReadBack.Delivered && ReadBack.Flag != 1 && ReadBack.Flag != 2,
                  "applied after an unconfirmed clear");
    }
    FUZZ_CHECK (Reset || Status == EFI_SUCCESS || EFI_ERROR (Status), "status");
    if (Reset) {
      FUZZ_CHECK (Shown.find ("Rebooting ...") != std::string::npos, "the reboot is announced");
    }  // The only reports: a POST message text's allocation that failed, which the
    // message registration asserts on before it gives up, and a second instance.
    for (const auto &Assertion : Debug ().Assertions) {
      FUZZ_CHECK ((Assertion.File == "RegisterPostMessage.cpp" &&
                   Assertion.Description.find ("!= ((void *) 0)") != std::string::npos) ||
                    (Installed && Assertion.Description == kSecondInstance),
                  "assertion report: %s(%zu): %s", Assertion.File.c_str (), (size_t)Assertion.Line,
                  Assertion.Description.c_str ());
    }
    CheckPlatformClean (Platform);
    return 0;
  }  // A flag the consumer's query delivered is the reset's, without a second read.
  FlagRead First  = ReadAt (0);
  bool     Cached = false;
  size_t   Before = 0;
  if (QueryFirst) {
    FUZZ_CHECK (EFI_ERROR (QueryStatus) == First.Failed, "query status");
    Cached = !First.Failed && First.Delivered;
    FUZZ_CHECK (Queried == (Cached ? First.Flag : 0xEE), "queried flag %#x", Queried);
    if (!Cached) {
      Before = 1;
      First  = ReadAt (First.Next);
    }
  }
  bool   Request   = IsRequest (First);
  bool   Confirmed = false;
  size_t ClearAt   = First.Next;
  if (Request) {
    FUZZ_CHECK (ClearAt < Frames.size () && IsFlagCommand (Frames[ClearAt], RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR),
                "the clear follows the read");
    FlagRead Back = ReadAt (ClearAt + 1, true);
    Confirmed     = !Back.Failed && Back.Delivered && Back.Flag != 1 && Back.Flag != 2;
    if (!Confirmed) {
      EFI_STATUS ClearStatus = Replies[ClearAt].Status;
      FUZZ_CHECK (!EFI_ERROR (ClearStatus) || Status == ClearStatus, "the failed clear's status is returned");
      FUZZ_CHECK (Back.Failed || EFI_ERROR (ClearStatus) || Status == EFI_DEVICE_ERROR,
                  "a kept request is a device error");
    }
  }
  FUZZ_CHECK (Reads == Before + (Request ? 2u : 1u), "%zu flag reads", Reads);
  FUZZ_CHECK (Sent (IPMI_NETFN_OEM, IPMI_CMD_OEM_RESET_TO_DEFAULTS) && IndexOf (Log, "BMC read") == 0,
              "the flag is read first");
  FUZZ_CHECK ((IndexOf (Log, "BMC clear") < Log.size ()) == Request, "clear sent only for a request");
  bool SettingsDone = First.Flag != 1 || HasDefaults;
  FUZZ_CHECK (Reset == (Confirmed && SettingsDone && HasOemId), "reset %d, withdrawal confirmed %d", Reset, Confirmed);
  FUZZ_CHECK (Defaults == (Confirmed && (HasOemId || (First.Flag == 1 && HasDefaults))), "defaults applied %d",
              Defaults);
  if (Confirmed && !Reset) {
    FUZZ_CHECK (Status == EFI_NOT_FOUND, "a missing defaults service's status");
    bool OemIdText = Shown.find ("ERROR: Failed to apply OEM ID default values: Not Found.") != std::string::npos;
    FUZZ_CHECK (OemIdText == SettingsDone, "the OEM-ID failure is shown when the settings step went well");
  }
  if (Confirmed) {
    // After the read-back: the second "BMC read" in the log.
    size_t ReadBack =
      (size_t)(std::find (Log.begin () + (long)IndexOf (Log, "BMC clear"), Log.end (), "BMC read") - Log.begin ());
    FUZZ_CHECK (!HasOemId || IndexOf (Log, "ApplyOemIdDefaults") > ReadBack,
                "OEM-ID defaults only after the read-back");
    FUZZ_CHECK (IndexOf (Log, "LoadDefaults") == Log.size () || IndexOf (Log, "LoadDefaults") > ReadBack,
                "setup defaults only after the read-back");
    FUZZ_CHECK (DefaultsLoad.Calls.size () == (First.Flag == 1 && HasDefaults ? 1u : 0u) &&
                  OemId.Calls.size () == (HasOemId ? 1u : 0u),
                "the defaults the flag asks for");
  }
  FUZZ_CHECK ((IndexOf (Log, "RegisterMessage 137") < Log.size ()) == (Confirmed && SettingsDone),
              "137 when the settings step went well");
  FUZZ_CHECK ((IndexOf (Log, "RegisterMessage 138") < Log.size ()) == (Confirmed && !SettingsDone),
              "138 when it did not");
  FUZZ_CHECK (Reset || EFI_ERROR (Status) || Status == EFI_SUCCESS, "status");

  // The tables are cleared before the firmware reset after a full-reset flag was read.
  bool FullSeen =
    CmosInitCheck && !EFI_ERROR (Replies[0].Status) && Length (0) >= 3 && Byte (0, 1) == 0 && Byte (0, 2) == 1;
  if (Before == 1) {
    // The query's read and the reset's own: either may have seen it.
    size_t Second = 1;
    while (!IsFlagCommand (Frames[Second], RESET_TO_DEFAULTS_SUBCOMMAND_READ)) {
      Second++;
    }
    FullSeen = FullSeen || (CmosInitCheck && !EFI_ERROR (Replies[Second].Status) && Length (Second) >= 3 &&
                            Byte (Second, 1) == 0 && Byte (Second, 2) == 1);
  }
  FUZZ_CHECK (Sent (IPMI_NETFN_OEM, IPMI_CMD_OEM_CLEAR_TABLES) == (FullSeen && FirmwareReset && !OpenBmc && Reset),
              "tables cleared");
  for (const auto &Frame : Frames) {
    bool Fru   = Frame.NetFn == IPMI_NETFN_STORAGE;
    bool Maint = Frame.NetFn == IPMI_NETFN_OEM && Frame.Command != IPMI_CMD_OEM_RESET_TO_DEFAULTS;
    FUZZ_CHECK (!Fru || CmosInitCheck, "a VEEPROM command without the CMOS-init check");
    FUZZ_CHECK (!Maint || (FirmwareReset && !OpenBmc && Reset),
                "a BMC maintenance command without the firmware reset option");
  }
  if (FirmwareReset && !OpenBmc && Reset) {
    FUZZ_CHECK (Sent (IPMI_NETFN_OEM, IPMI_CMD_OEM_FW_UPDATE_RESET), "the BMC firmware is reset before the reboot");
  }
  if (!Reset && EFI_ERROR (Status) && !Confirmed) {
    FUZZ_CHECK (Request || First.Failed, "a failure other than the read's or the clear's");
    const char *Expected = Request ? "Could not clear" : "Could not read";
    FUZZ_CHECK (Shown.find (Expected) != std::string::npos, "\"%s\" not shown: %s", Expected, Shown.c_str ());
  }
  if (!Reset && !EFI_ERROR (Status)) {
    FUZZ_CHECK (!Request && Shown.empty () && Frames.size () <= (Before + 1) * 4,
                "no request: nothing shown, only the reads (and VEEPROM)");
  }
  if (Reset) {
    FUZZ_CHECK (Shown.find ("Rebooting ...") != std::string::npos, "the reboot is announced");
  }

  CheckOnlyTheSecondInstanceReported (Installed);
  CheckPlatformClean (Platform);
  return 0;
}
