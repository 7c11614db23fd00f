// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Devices/HobListBuilder.h"

extern "C" {
#include <Guid/DebugMask.h>
#include <Guid/HobList.h>
}
#include <cstring>

// Lays HOBs end to end in a vector of 64-bit words, which keeps each one 8-byte aligned. Append
// grows the storage with zeros and returns the place for the new HOB; that pointer, like one from
// List, may dangle after the next append because the vector can move.
UINT8 *HobListBuilder::Append (UINTN Bytes)
{
  UINTN Offset = mStorage.size () * sizeof (UINT64);
  mStorage.resize (mStorage.size () + (Bytes + 7) / 8, 0);
  return (UINT8 *)mStorage.data () + Offset;
}

HobListBuilder &HobListBuilder::Guid (const EFI_GUID &Name, const std::vector<UINT8> &Data)
{
  // Length covers header and padding: 5 data bytes after the 24-byte header give 24 + 8 = 32.
  UINTN             Length = sizeof (EFI_HOB_GUID_TYPE) + (Data.size () + 7) / 8 * 8;
  UINT8            *Hob    = Append (Length);
  EFI_HOB_GUID_TYPE Header = { { EFI_HOB_TYPE_GUID_EXTENSION, (UINT16)Length, 0 }, Name };
  std::memcpy (Hob, &Header, sizeof (Header));
  if (!Data.empty ()) {
    std::memcpy (Hob + sizeof (Header), Data.data (), Data.size ());
  }
  return *this;
}

HobListBuilder &HobListBuilder::DebugLevel (UINT32 Level)
{
  std::vector<UINT8> Word (8, 0);
  std::memcpy (Word.data (), &Level, sizeof (Level));
  return Guid (gEfiGenericVariableGuid, Word);
}

HobListBuilder &HobListBuilder::Raw (UINT16 Type, UINT16 Length)
{
  // Space for a full header is reserved even when Length is below 8, so a header stating 0 can be
  // built without writing past the storage.
  UINT8 *Hob = Append (Length > sizeof (EFI_HOB_GENERIC_HEADER) ? Length : sizeof (EFI_HOB_GENERIC_HEADER));
  EFI_HOB_GENERIC_HEADER Header = { Type, Length, 0 };
  std::memcpy (Hob, &Header, sizeof (Header));
  return *this;
}

HobListBuilder &HobListBuilder::End ()
{
  return Raw (EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof (EFI_HOB_GENERIC_HEADER));
}
