/** @file
  QEMU's firmware configuration device (fw_cfg) on the simulated bus, as far as the
  test bed reads it: the signature and the file directory, through the selector
  port 0x510 and the data port 0x511.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_KCS_FIRMWARE_CONFIG_DEVICE_H_
#define QUOR_KCS_FIRMWARE_CONFIG_DEVICE_H_

#include "Sim/SimBus.h"

#include <string>
#include <vector>

class FirmwareConfigDevice : public BusDevice {
public:
  // The files QEMU was started with (-fw_cfg name=...).
  explicit FirmwareConfigDevice (std::vector<std::string> Files) : mFiles (std::move (Files)) {}

  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override
  {
    if (Port != kSelectorPort) {
      return false;
    }
    mItem.clear ();
    mOffset = 0;
    if (Value == kSignature) {
      mItem = { 'Q', 'E', 'M', 'U' };
    } else if (Value == kFileDirectory) {
      AppendBigEndian (mFiles.size (), 4);
      for (UINTN Index = 0; Index < mFiles.size (); Index++) {
        AppendBigEndian (1, 4);             // size
        AppendBigEndian (0x20 + Index, 2);  // select
        AppendBigEndian (0, 2);
        std::string Name = mFiles[Index];
        Name.resize (56, '\0');
        mItem.insert (mItem.end (), Name.begin (), Name.end ());
      }
    }
    return true;
  }

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override
  {
    if (Port != kDataPort) {
      return false;
    }
    Value = mOffset < mItem.size () ? mItem[mOffset++] : 0;
    return true;
  }

private:
  static constexpr UINTN  kSelectorPort  = 0x510;
  static constexpr UINTN  kDataPort      = 0x511;
  static constexpr UINT32 kSignature     = 0x0000;
  static constexpr UINT32 kFileDirectory = 0x0019;

  void AppendBigEndian (UINTN Value, UINTN Bytes)
  {
    for (UINTN Index = Bytes; Index-- > 0;) {
      mItem.push_back ((UINT8)(Value >> (8 * Index)));
    }
  }

  std::vector<std::string> mFiles;
  std::vector<UINT8>       mItem;
  UINTN                    mOffset = 0;
};

#endif
