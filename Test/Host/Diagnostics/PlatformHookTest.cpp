// The serial port platform hook: chipset decode of the legacy UARTs through the
// sideband copies and the LPC bridge, then the Super I/O serial devices.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "DiagnosticsFixture.h"

extern "C" {
#include <Library/PlatformHookLib.h>
}
#include <tuple>

namespace {

using Access = std::tuple<BusAccessKind, UINTN, UINTN, UINT32>;

// Keeps the kind, address, width and value of each entry and drops the rest, such as the time, so
// whole logs can be compared with == against hand-written lists.
std::vector<Access> Trace (const std::vector<BusAccess> &Log)
{
  std::vector<Access> Result;
  for (auto &Entry : Log) {
    Result.emplace_back (Entry.Kind, Entry.Address, Entry.Width, Entry.Value);
  }
  return Result;
}

constexpr UINTN kDecodeRanges = DiagnosticsBoard::kSidebandBase + 0xEF2770;
constexpr UINTN kIoEnables    = DiagnosticsBoard::kSidebandBase + 0xEF2774;

// The Super I/O's part of the trace: the activation check of both devices.
std::vector<Access> SioCheck (UINT8 DeviceThree, UINT8 DeviceTwo)
{
  using K = BusAccessKind;
  // Each device is checked in four steps: index 0x07 and the device number select it, then index
  // 0x30 is written and the activation byte read. Both devices are read even when device 3 is
  // already active, so this part is the same on both paths.
  return {
    { K::IoWrite, 0x4E, 1, 0x07 },       { K::IoWrite, 0x4F, 1, 0x03 },     { K::IoWrite, 0x4E, 1, 0x30 },
    { K::IoRead, 0x4F, 1, DeviceThree }, { K::IoWrite, 0x4E, 1, 0x07 },     { K::IoWrite, 0x4F, 1, 0x02 },
    { K::IoWrite, 0x4E, 1, 0x30 },       { K::IoRead, 0x4F, 1, DeviceTwo },
  };
}

std::vector<Access> SioTable ()
{
  // Index and value pairs. Registers 0x60 and 0x61 hold the high and low byte of the I/O base, so
  // 0x03 and 0xF8 give 0x3F8, and 0x70 holds the interrupt. Activation through 0x30 comes last for
  // each device, after its resources are set.
  const UINT8         Pairs[][2] = { { 0x07, 0x03 }, { 0x60, 0x03 }, { 0x61, 0xF8 }, { 0x70, 0x04 }, { 0x30, 0x01 },
                                     { 0x07, 0x02 }, { 0x60, 0x02 }, { 0x61, 0xF8 }, { 0x70, 0x03 }, { 0x30, 0x01 } };
  std::vector<Access> Result;
  // Every pair becomes an index write and a data write, so the ten pairs give twenty accesses.
  for (auto &Pair : Pairs) {
    Result.emplace_back (BusAccessKind::IoWrite, 0x4E, 1, Pair[0]);
    Result.emplace_back (BusAccessKind::IoWrite, 0x4F, 1, Pair[1]);
  }
  return Result;
}

using PlatformHookTest = DiagnosticsTest;

TEST_F (PlatformHookTest, ProgramsSidebandThenLpcBridgeThenSuperIoInOrder)
{
  // Both start values have bits to clear and bits to keep. 0x8367 loses 0x0367 and gains 0x1010,
  // which gives 0x9010; 0x3404 loses bit 2 and gains 0x0B, which gives 0x340B.
  Board.Sideband.DecodeRanges = 0x00008367;
  Board.Sideband.IoEnables    = 0x00003404;

  EXPECT_EQ (PlatformHookSerialPortInitialize (), RETURN_SUCCESS);

  using K                      = BusAccessKind;
  // 0x8000F910 addresses bus 0, device 31, function 1, register 0x10, and 0x8000F880 addresses
  // function 0, register 0x80. The bridge register is written without being read first, while both
  // sideband registers are read, changed and written back.
  std::vector<Access> Expected = {
    { K::IoWrite, 0xCF8, 4, 0x8000F910 },          { K::IoRead, 0xCFC, 4, DiagnosticsBoard::kP2sbBar },
    { K::MmioRead, kDecodeRanges, 4, 0x00008367 }, { K::MmioWrite, kDecodeRanges, 4, 0x00009010 },
    { K::MmioRead, kIoEnables, 4, 0x00003404 },    { K::MmioWrite, kIoEnables, 4, 0x0000340B },
    { K::IoWrite, 0xCF8, 4, 0x8000F880 },          { K::IoWrite, 0xCFC, 4, 0x340B1010 },
  };
  for (auto &Step : SioCheck (0, 0)) {
    Expected.push_back (Step);
  }
  for (auto &Step : SioTable ()) {
    Expected.push_back (Step);
  }
  // The whole log is compared, so an extra, missing or reordered access fails the test as well as
  // a wrong value.
  EXPECT_EQ (Trace (Platform.Bus.Log), Expected);
}

// Lpc is only the bridge register's content before the run; it has no expected counterpart because
// the result is the same constant in every case.
struct SidebandCase {
  UINT32 Ranges, RangesAfter, Enables, EnablesAfter, Lpc;
};

class SidebandMaskTest : public DiagnosticsTest, public ::testing::WithParamInterface<SidebandCase> {};

// Only the COM, parallel and floppy fields change; the LPC bridge is overwritten.
TEST_P (SidebandMaskTest, ChangesOnlyTheMaskedFields)
{
  Board.Sideband.DecodeRanges = GetParam ().Ranges;
  Board.Sideband.IoEnables    = GetParam ().Enables;
  // This is the register that the hook reaches through address 0x8000F880, so the seeded value
  // must be gone afterwards.
  Board.Pci.Write32 (0, 31, 0, 0x80, GetParam ().Lpc);

  PlatformHookSerialPortInitialize ();

  EXPECT_EQ (Board.Sideband.DecodeRanges, GetParam ().RangesAfter);
  EXPECT_EQ (Board.Sideband.IoEnables, GetParam ().EnablesAfter);
  EXPECT_EQ (Board.LpcDecode (), 0x340B1010u);
}

// All zeros shows which bits get set, and all ones which get cleared: 0xFFFFFC98 lacks 0x0367, and
// 0xFFFFFFFB lacks bit 2. The last case starts from programmed values and must come out unchanged.
INSTANTIATE_TEST_SUITE_P (Registers,
                          SidebandMaskTest,
                          ::testing::Values (SidebandCase{ 0x00000000, 0x00001010, 0x00000000, 0x0000000B, 0x00000000 },
                                             SidebandCase{ 0xFFFFFFFF, 0xFFFFFC98, 0xFFFFFFFF, 0xFFFFFFFB, 0xFFFFFFFF },
                                             SidebandCase{ 0x00008367, 0x00009010, 0x00003404, 0x0000340B, 0xDEADBEEF },
                                             SidebandCase{ 0x00001010, 0x00001010, 0x0000000B, 0x0000000B,
                                                           0x340B1010 }));

struct ActivationCase {
  UINT8 DeviceThree, DeviceTwo;
  bool  TableWritten;
};

class SuperIoActivationTest : public DiagnosticsTest, public ::testing::WithParamInterface<ActivationCase> {};

// Exactly 1 counts as active; anything else leads to the whole table.
TEST_P (SuperIoActivationTest, WritesTableOnlyWhenNeitherDeviceIsActive)
{
  Board.Sio.Register (3, 0x30) = GetParam ().DeviceThree;
  Board.Sio.Register (2, 0x30) = GetParam ().DeviceTwo;

  EXPECT_EQ (PlatformHookSerialPortInitialize (), RETURN_SUCCESS);

  // The check comes first whatever it finds; only the table after it depends on the activation
  // values.
  std::vector<Access> Expected = SioCheck (GetParam ().DeviceThree, GetParam ().DeviceTwo);
  if (GetParam ().TableWritten) {
    for (auto &Step : SioTable ()) {
      Expected.push_back (Step);
    }
  }
  // Only the Super I/O's index and data ports are compared, as the same run also logs the sideband
  // and LPC accesses.
  EXPECT_EQ (Trace (AccessesIn (0x4E, 0x4F)), Expected);
  EXPECT_EQ (Board.Sio.SelectedDevice, 2) << "device 2 stays selected on both paths";
  // The registers are checked only where the table was written; otherwise the hook leaves base and
  // interrupt as it found them.
  if (GetParam ().TableWritten) {
    EXPECT_EQ (Board.Sio.IoBase (3), 0x3F8);
    EXPECT_EQ (Board.Sio.Irq (3), 4);
    EXPECT_EQ (Board.Sio.Activation (3), 1);
    EXPECT_EQ (Board.Sio.IoBase (2), 0x2F8);
    EXPECT_EQ (Board.Sio.Irq (2), 3);
    EXPECT_EQ (Board.Sio.Activation (2), 1);
  }
}

// 0x81 and 0xFF have bit 0 set and still lead to the table, so the whole byte is compared with 1
// and not just its lowest bit. One active device is enough to skip the table for both.
INSTANTIATE_TEST_SUITE_P (Activation,
                          SuperIoActivationTest,
                          ::testing::Values (ActivationCase{ 0x00, 0x00, true },
                                             ActivationCase{ 0x81, 0x00, true },
                                             ActivationCase{ 0xFF, 0xFF, true },
                                             ActivationCase{ 0x01, 0x00, false },
                                             ActivationCase{ 0x00, 0x01, false },
                                             ActivationCase{ 0x01, 0x01, false }));

TEST_F (PlatformHookTest, SecondRunFindsTheDevicesActiveAndWritesNoTable)
{
  PlatformHookSerialPortInitialize ();
  // Without this the table writes of the first run would be counted too.
  Board.Sio.WriteLog.clear ();
  PlatformHookSerialPortInitialize ();
  EXPECT_EQ (Board.Sio.WriteLog.size (), 6u) << "only the two selects and activation reads";
}

// A hidden or absent P2SB reads all ones: no sideband access from 0xFFFFFF00.
TEST_F (PlatformHookTest, AbsentP2sbSkipsSidebandButProgramsLpcAndSuperIo)
{
  Board.HideP2sb ();

  EXPECT_EQ (PlatformHookSerialPortInitialize (), RETURN_SUCCESS);

  for (auto &Entry : Platform.Bus.Log) {
    EXPECT_NE (Entry.Kind, BusAccessKind::MmioRead) << std::hex << Entry.Address;
    EXPECT_NE (Entry.Kind, BusAccessKind::MmioWrite) << std::hex << Entry.Address;
  }
  // The bridge is programmed through the PCI configuration ports, so it does not depend on the
  // sideband window.
  EXPECT_EQ (Board.LpcDecode (), 0x340B1010u);
  EXPECT_EQ (Board.Sio.Activation (3), 1);
  EXPECT_EQ (Board.Sio.Activation (2), 1);
}

// Interrupts are masked around each address/data pair and restored after it.
TEST_F (PlatformHookTest, MasksInterruptsAroundEachConfigurationPair)
{
  // Both entry states are needed: code that simply turned interrupts on after each pair would pass
  // with TRUE and fail with FALSE.
  for (BOOLEAN Enabled : { TRUE, FALSE }) {
    SCOPED_TRACE (Enabled ? "interrupts on at entry" : "interrupts off at entry");
    Board.Pci.Accesses.clear ();
    Platform.Bus.InterruptsEnabled = Enabled;

    PlatformHookSerialPortInitialize ();

    // Two address and data pairs, the read of the P2SB base and the LPC write, make four port
    // accesses. The log is cleared for each pass, or the second would count eight.
    ASSERT_EQ (Board.Pci.Accesses.size (), 4u);
    for (auto &Access : Board.Pci.Accesses) {
      EXPECT_FALSE (Access.InterruptsEnabled) << std::hex << Access.Port;
    }
    EXPECT_EQ (Platform.Bus.InterruptsEnabled, Enabled);
  }
}

}
