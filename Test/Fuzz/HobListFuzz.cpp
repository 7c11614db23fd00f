/** @file
  Fuzz target: the HOB list the earlier boot phase hands over, as the debug level's
  library constructor walks it. The list is built from the input as a chain of HOBs
  of any type and length in 8-byte units (a GUID HOB may be the debug-level HOB, too short to hold
  the level, or name another GUID; a HOB may state a length below its header) and
  ends with the end HOB, in a buffer of exactly its size. The level is that of the
  first debug-level HOB able to hold it before the walk ends, else the CMOS bytes;
  the Debug Mask protocol the constructor installs answers it, takes a new mask from
  the input and goes with the destructor.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "Devices/CmosRam.h"

#include <cstring>
#include <memory>

extern "C" {
#include <Guid/DebugMask.h>
#include <Guid/HobList.h>
#include "DebugPrintLevelLibInternal.h"
#include <Pi/PiHob.h>
}

namespace {

constexpr UINT32 kCmosLevel = 0x80000042;
EFI_GUID         kOtherGuid = { 0x11111111, 0x2222, 0x3333, { 4, 4, 4, 4, 4, 4, 4, 4 } };

struct HobList {
  std::vector<UINT8> Bytes;
  bool               LevelFound = false;
  UINT32             Level      = 0;
  bool               WalkEnded  = false;
};

void Put (std::vector<UINT8> &Bytes, const void *Data, size_t Size)
{
  const UINT8 *Raw = static_cast<const UINT8 *> (Data);
  Bytes.insert (Bytes.end (), Raw, Raw + Size);
}

// Each HOB: a kind byte, a length byte (in 8-byte units), then its data. The level
// the walk must find is worked out alongside.
HobList BuildHobList (FuzzInput &Input)
{
  HobList List;
  while (Input.Left () >= 2) {
    UINT8           Kind   = Input.Byte ();
    UINT8           Units  = Input.Byte () % 8;
    UINT16          Length = (UINT16)(Units * 8);
    UINT16          Type   = (Kind & 0x03) == 0 ? EFI_HOB_TYPE_MEMORY_ALLOCATION : EFI_HOB_TYPE_GUID_EXTENSION;
    const EFI_GUID &Name   = (Kind & 0x04) != 0 ? kOtherGuid : gEfiGenericVariableGuid;
    if ((Kind & 0xF0) == 0xF0) {
      // A length below the header: the walk ends here.
      Length = Kind & 0x07;
    } else if (Type == EFI_HOB_TYPE_GUID_EXTENSION && (Kind & 0x08) != 0) {
      // Header and name only: no room for the level.
      Length = sizeof (EFI_HOB_GUID_TYPE);
    } else if (Length < sizeof (EFI_HOB_GENERIC_HEADER)) {
      Length = sizeof (EFI_HOB_GENERIC_HEADER);
    }

    EFI_HOB_GENERIC_HEADER Header = { Type, Length, 0 };
    size_t                 Start  = List.Bytes.size ();
    Put (List.Bytes, &Header, sizeof (Header));
    if (Length < sizeof (EFI_HOB_GENERIC_HEADER)) {
      List.WalkEnded = true;
      break;
    }
    if (Type == EFI_HOB_TYPE_GUID_EXTENSION && Length >= sizeof (EFI_HOB_GUID_TYPE)) {
      Put (List.Bytes, &Name, sizeof (Name));
    }
    while (List.Bytes.size () < Start + Length) {
      List.Bytes.push_back (Input.Byte ());
    }
    if (!List.LevelFound && !List.WalkEnded && Type == EFI_HOB_TYPE_GUID_EXTENSION &&
        Length >= sizeof (EFI_HOB_GUID_TYPE) + sizeof (UINT32) && &Name == &gEfiGenericVariableGuid) {
      List.LevelFound = true;
      std::memcpy (&List.Level, &List.Bytes[Start + sizeof (EFI_HOB_GUID_TYPE)], sizeof (UINT32));
    }
  }
  if (!List.WalkEnded) {
    EFI_HOB_GENERIC_HEADER End = { EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof (EFI_HOB_GENERIC_HEADER), 0 };
    Put (List.Bytes, &End, sizeof (End));
  }
  return List;
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput Input (Data, Size);
  HobList   List = BuildHobList (Input);

  SimPlatform Platform;
  CmosRam     Cmos;
  Platform.Bus.Attach (&Cmos);
  for (UINTN Byte = 0; Byte < 4; Byte++) {
    Cmos.Ram[0x7A + Byte] = (UINT8)(kCmosLevel >> (8 * Byte));
  }
  ClearDebugRecord ();
  mDebugLevel            = 0;
  mDebugLevelSettled     = FALSE;
  mDebugLevelSystemTable = nullptr;
  mPresetDebugLevel      = 0;
  mPresetDebugLevelWord  = 0;

  // The list in memory of exactly its size, 8-byte aligned, as the PI phase leaves it.
  std::unique_ptr<UINT64[]> Storage (new UINT64[(List.Bytes.size () + 7) / 8]);
  UINT8                    *Hobs = reinterpret_cast<UINT8 *> (Storage.get ());
  std::memcpy (Hobs, List.Bytes.data (), List.Bytes.size ());
  Platform.SetConfigurationTable ({ { gEfiHobListGuid, Hobs } });

  EFI_STATUS Status = DebugLevelConstructor (Platform.ImageHandle (), Platform.SystemTable ());
  FUZZ_CHECK (Status == EFI_SUCCESS, "constructor: %#llx", (unsigned long long)Status);
  UINT32 Level    = GetDebugPrintErrorLevel ();
  UINT32 Expected = List.LevelFound ? List.Level : kCmosLevel;
  FUZZ_CHECK (Level == Expected, "level %#x, expected %#x (HOB %s)", Level, Expected,
              List.LevelFound ? "found" : "absent");

  // The Debug Mask protocol on the image handle answers that level, and a mask set
  // through it (the input's first eight bytes) becomes the level, its low 32 bits.
  auto *Mask =
    static_cast<EFI_DEBUG_MASK_PROTOCOL *> (Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid));
  FUZZ_CHECK (Mask != nullptr && Mask->Revision == EFI_DEBUG_MASK_REVISION, "the Debug Mask protocol is installed");
  UINTN Current = 0;
  FUZZ_CHECK (Mask->GetDebugMask (Mask, &Current) == EFI_SUCCESS && Current == Level, "mask %#llx, level %#x",
              (unsigned long long)Current, Level);
  FUZZ_CHECK (Mask->GetDebugMask (Mask, nullptr) == EFI_INVALID_PARAMETER, "no place for the mask");
  FuzzInput NewMask (Data, Size);
  UINTN     Wanted = (UINTN)NewMask.Dword () | ((UINTN)NewMask.Dword () << 32);
  FUZZ_CHECK (Mask->SetDebugMask (Mask, Wanted) == EFI_SUCCESS, "set mask");
  FUZZ_CHECK (GetDebugPrintErrorLevel () == (UINT32)Wanted, "level %#x after setting %#llx", GetDebugPrintErrorLevel (),
              (unsigned long long)Wanted);
  FUZZ_CHECK (Mask->GetDebugMask (Mask, &Current) == EFI_SUCCESS && Current == (UINT32)Wanted, "mask read back");

  FUZZ_CHECK (DebugLevelDestructor (Platform.ImageHandle (), Platform.SystemTable ()) == EFI_SUCCESS, "destructor");
  FUZZ_CHECK (Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid) == nullptr,
              "the destructor uninstalls it");

  mDebugLevelSystemTable = nullptr;
  mDebugLevelSettled     = FALSE;
  Platform.Bus.Detach (&Cmos);
  CheckPlatformClean (Platform);
  return 0;
}
