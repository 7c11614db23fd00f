/** @file
  Fuzz target: the platform settings protocol's answers to a read, as the settings
  comparison and the BMC support level take them. The protocol answers any status,
  any reported size (also more than it was offered) and writes the bytes it reports,
  as far as the buffer goes. A comparison is equal only for a successful read of
  exactly the expected bytes within the buffer offered; the support level is OpenBMC
  only for the exact "OpenBMC" text, else 2 or 3 by the platform's build setting.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <HostPcd.h>
#include "SettingsVariableLibInternal.h"
}

#include "Fakes/FakePlatformSettings.h"

namespace {

const EFI_STATUS kStatuses[] = { EFI_SUCCESS,   EFI_SUCCESS,          EFI_SUCCESS,      EFI_WARN_STALE_DATA,
                                 EFI_NOT_FOUND, EFI_BUFFER_TOO_SMALL, EFI_DEVICE_ERROR, EFI_INVALID_PARAMETER };

struct Answer {
  EFI_STATUS         Status;
  UINT16             Reported;
  std::vector<UINT8> Bytes;
};

// The protocol's answer to the one read, as the fake records it: the bytes written
// within the buffer offered.
struct ScriptedAnswer {
  Answer             Reply;
  std::vector<UINT8> Written;

  EFI_STATUS operator() (UINT16 *DataSize, VOID *Data)
  {
    size_t Count = std::min<size_t> (Reply.Reported, *DataSize);
    Written.assign (Count, 0);
    for (size_t Index = 0; Index < Count; Index++) {
      Written[Index] = Index < Reply.Bytes.size () ? Reply.Bytes[Index] : 0;
    }
    if (Count != 0) {
      std::memcpy (Data, Written.data (), Count);
    }
    *DataSize = Reply.Reported;
    return Reply.Status;
  }
};

// Whether the comparison must find the value equal.
bool Equal (const ScriptedAnswer &Answered, UINT16 Offered, const std::vector<UINT8> &Expected)
{
  const Answer &Reply = Answered.Reply;
  return !EFI_ERROR (Reply.Status) && Reply.Reported <= Offered && Reply.Reported == Expected.size () &&
         Answered.Written == Expected;
}

// The buffer the one read was offered; 0 without a read.
UINT16 Offered (const FakePlatformSettings &Settings)
{
  return Settings.Reads.empty () ? 0 : Settings.Reads.back ().OfferedSize;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  UINT8     Mode = Input.Byte ();

  ScriptedAnswer Answered;
  Answered.Reply = { kStatuses[Input.Byte () % ARRAY_SIZE (kStatuses)], Input.Word (), {} };

  SimPlatform          Platform;
  FakePlatformSettings Settings;
  Settings.ReadAnswer = [&] (UINT16 *DataSize, VOID *Buffer) { return Answered (DataSize, Buffer); };
  ClearDebugRecord ();
  EFI_HANDLE Handle = Settings.Install (Platform.Boot);
  mPlatformSettings = nullptr;

  switch (Mode % 3) {
    case 0: {
      // The support level; the value answered is the rest of the input.
      _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled = (Mode & 0x80) != 0;
      Answered.Reply.Bytes                          = Input.Rest ();
      UINT32 Level                                  = GetBmcSupportLevel ();
      _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled = FALSE;
      const std::u16string OpenBmc                  = u"OpenBMC";
      const UINT8         *Text                     = reinterpret_cast<const UINT8 *> (OpenBmc.c_str ());
      std::vector<UINT8>   Expected (Text, Text + (OpenBmc.size () + 1) * 2);
      UINT32               Other = (Mode & 0x80) != 0 ? BMC_SUPPORT_LEVEL_FIRMWARE_RESET : BMC_SUPPORT_LEVEL_OTHER;
      FUZZ_CHECK (Offered (Settings) == SETTINGS_READ_BUFFER_SIZE, "offered %u", Offered (Settings));
      FUZZ_CHECK (Level == (Equal (Answered, Offered (Settings), Expected) ? BMC_SUPPORT_LEVEL_OPENBMC : Other),
                  "level %u", Level);
      break;
    }
    case 1: {
      // A comparison with an expected size; the expected bytes, then the answer.
      UINT16             ExpectedSize = Input.Byte () | ((Mode & 0x08) != 0 ? 0x100 : 0);
      std::vector<UINT8> Expected     = Input.Take (ExpectedSize);
      Expected.resize (ExpectedSize, 0);
      Answered.Reply.Bytes = (Mode & 0x10) != 0 ? Expected : Input.Rest ();
      // Never a null pointer, even for size 0.
      std::vector<UINT8> Buffer = Expected;
      Buffer.push_back (0);
      BOOLEAN Result = IsSettingsVariableEqual ((CONST CHAR16 *)u"Probe", Buffer.data (), &ExpectedSize);
      FUZZ_CHECK (Settings.Reads.size () == 1, "one read");
      FUZZ_CHECK (Offered (Settings) == std::max<UINT16> (SETTINGS_READ_BUFFER_SIZE, ExpectedSize),
                  "offered %u for %u expected", Offered (Settings), ExpectedSize);
      FUZZ_CHECK ((Result != FALSE) == Equal (Answered, Offered (Settings), Expected), "result %u", Result);
      break;
    }
    default: {
      // A comparison with an expected text: its characters, then the answer.
      std::u16string Text;
      for (UINT8 Count = Input.Byte () % 80; Count > 0; Count--) {
        Text.push_back ((char16_t)('A' + Input.Byte () % 26));
      }
      const UINT8       *Raw = reinterpret_cast<const UINT8 *> (Text.c_str ());
      std::vector<UINT8> Expected (Raw, Raw + (Text.size () + 1) * 2);
      Answered.Reply.Bytes = (Mode & 0x10) != 0 ? Expected : Input.Rest ();
      BOOLEAN Result       = IsSettingsVariableEqual ((CONST CHAR16 *)u"Probe", Text.c_str (), nullptr);
      FUZZ_CHECK (Offered (Settings) == SETTINGS_READ_BUFFER_SIZE, "offered %u", Offered (Settings));
      FUZZ_CHECK ((Result != FALSE) == Equal (Answered, Offered (Settings), Expected), "result %u", Result);
      break;
    }
  }

  mPlatformSettings = nullptr;
  Platform.Boot.Uninstall (Handle, gPlatformSettingsProtocolGuid, Settings.Protocol ());
  CheckNoAssertion ();
  CheckPlatformClean (Platform);
  return 0;
}
