/** @file
  A BMC behind the fake transport: the VEEPROM as FRU device 0xFE, read and written
  with Read and Write FRU Data as the IPMI specification answers them (completion
  code, count, data), the flag command's answer, and a frame that can be made to fail.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_TEST_BMC_MODEL_H_
#define QUOR_TEST_BMC_MODEL_H_

#include "Sim/FakeIpmiTransport.h"
#include "Sim/HostTest.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>

class BmcModel {
public:
  static constexpr UINT16 kFlagOffset   = 0x0FF7;
  static constexpr UINT16 kRegionOffset = 0x0FF8;

  // The VEEPROM of a BMC with the marker and the CMOS-init flag set.
  BmcModel ()
  {
    SetRegion ({ 'C', 'O', 'M', 'M', 'O', 'N', 0, 0x5A });
    Veeprom[kFlagOffset] = 0xCC;
  }

  void SetRegion (const Bytes &Region) { std::copy (Region.begin (), Region.end (), Veeprom.begin () + kRegionOffset); }

  // Answers the frames of the transport; the FailFrame-th frame (1 = the first) fails.
  void Attach (FakeIpmiTransport &Transport)
  {
    Transport.Handler = [this, &Transport] (const FakeIpmiTransport::Frame &Frame) {
      if (Transport.Frames.size () == FailFrame) {
        return FakeIpmiTransport::Reply{ FailStatus, { 0xD5 } };
      }
      return Answer (Frame);
    };
  }

  FakeIpmiTransport::Reply Answer (const FakeIpmiTransport::Frame &Frame)
  {
    if (Frame.NetFn == 0x30 && Frame.Command == 0xA9) {
      return { EFI_SUCCESS, FlagReply };
    }
    if (Frame.NetFn != 0x0A || (Frame.Command != 0x11 && Frame.Command != 0x12)) {
      return { EFI_SUCCESS, { 0x00 } };
    }
    if (Frame.Request.size () < 4 || Frame.Request[0] != 0xFE) {
      return { EFI_SUCCESS, { 0xCB } };  // no such FRU device
    }
    UINTN Offset = Frame.Request[1] | (Frame.Request[2] << 8);
    if (Frame.Command == 0x12) {
      UINTN Count = std::min<UINTN> (Frame.Request.size () - 3, Veeprom.size () - Offset);
      std::copy_n (Frame.Request.begin () + 3, Count, Veeprom.begin () + Offset);
      return { EFI_SUCCESS, { 0x00, (UINT8)Count } };
    }
    UINTN Count = std::min<UINTN> (Frame.Request[3], Veeprom.size () - Offset);
    if (ShortReads.count (Offset) != 0) {
      Count = std::min<UINTN> (Count, ShortReads[Offset]);
    }
    Bytes Reply = { 0x00, (UINT8)Count };
    Reply.insert (Reply.end (), Veeprom.begin () + Offset, Veeprom.begin () + Offset + Count);
    return { EFI_SUCCESS, Reply };
  }

  // The frames in words: "flag 17", "read FF8 08", "write FF7 00", "OEM 52".
  static std::vector<std::string> Describe (const std::vector<FakeIpmiTransport::Frame> &Frames)
  {
    std::vector<std::string> Words;
    for (const auto &Frame : Frames) {
      char Text[32];
      if (Frame.NetFn == 0x30 && Frame.Command == 0xA9) {
        std::snprintf (Text, sizeof (Text), "flag %02X", Frame.Request.at (0));
      } else if (Frame.NetFn == 0x0A && Frame.Request.size () == 4) {
        std::snprintf (Text, sizeof (Text), "%s %X %02X", Frame.Command == 0x11 ? "read" : "write",
                       Frame.Request[1] | (Frame.Request[2] << 8), Frame.Request[3]);
      } else {
        std::snprintf (Text, sizeof (Text), "OEM %02X", Frame.Command);
      }
      Words.push_back (Text);
    }
    return Words;
  }

  std::array<UINT8, 0x1000> Veeprom{};
  // Reads at these offsets return at most so many bytes.
  std::map<UINTN, UINTN> ShortReads;
  // Completion code, first and second result of the flag command.
  Bytes      FlagReply  = { 0x00, 0x00, 0x00 };
  UINTN      FailFrame  = 0;
  EFI_STATUS FailStatus = EFI_DEVICE_ERROR;
};

#endif
