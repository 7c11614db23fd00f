/** @file
  Builds a PI HOB list in 8-byte aligned memory, for the configuration table entry
  that names the HOB list.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DEVICES_HOB_LIST_BUILDER_H_
#define QUOR_DEVICES_HOB_LIST_BUILDER_H_

extern "C" {
#include <PiDxe.h>
#include <Guid/HobList.h>
}

#include <vector>

class HobListBuilder {
public:
  // A GUID-extension HOB; the data is padded to a multiple of 8 bytes.
  HobListBuilder &Guid (const EFI_GUID &Name, const std::vector<UINT8> &Data);
  // The debug-level HOB: gEfiGenericVariableGuid with the level as a 64-bit word.
  HobListBuilder &DebugLevel (UINT32 Level);
  // A HOB of any type whose header states Length; 8 header bytes are laid down
  // whatever Length says, followed by Length - 8 zero bytes when it is larger.
  HobListBuilder &Raw (UINT16 Type, UINT16 Length);
  HobListBuilder &End ();

  VOID                   *List () { return mStorage.data (); }
  EFI_CONFIGURATION_TABLE Entry () { return { gEfiHobListGuid, List () }; }

private:
  UINT8 *Append (UINTN Bytes);

  std::vector<UINT64> mStorage;
};

#endif
