// Checks of the simulated platform itself, where a fault would hide faults elsewhere.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/HostTest.h"

extern "C" {
#include <Library/MemoryAllocationLib.h>
#include <Library/PciLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

EFI_GUID kGuidA = { 0x1, 0x2, 0x3, { 1, 2, 3, 4, 5, 6, 7, 8 } };
EFI_GUID kGuidB = { 0x9, 0x2, 0x3, { 1, 2, 3, 4, 5, 6, 7, 8 } };

using SimBootServicesTest = HostTest;

TEST_F (SimBootServicesTest, InstallsLocatesAndUninstallsProtocols)
{
  int        A = 1, B = 2;
  EFI_HANDLE Handle = nullptr;
  ASSERT_EQ (gBS->InstallMultipleProtocolInterfaces (&Handle, &kGuidA, &A, &kGuidB, &B, nullptr), EFI_SUCCESS);
  VOID *Found = nullptr;
  EXPECT_EQ (gBS->LocateProtocol (&kGuidB, nullptr, &Found), EFI_SUCCESS);
  EXPECT_EQ (Found, &B);
  // A second instance on the same handle is refused and nothing of the call stays.
  int C = 3;
  EXPECT_EQ (gBS->InstallMultipleProtocolInterfaces (&Handle, &kGuidA, &C, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gBS->UninstallMultipleProtocolInterfaces (Handle, &kGuidA, &A, &kGuidB, &B, nullptr), EFI_SUCCESS);
  EXPECT_EQ (gBS->LocateProtocol (&kGuidA, nullptr, &Found), EFI_NOT_FOUND);
}

TEST_F (SimBootServicesTest, CountsAndFailsAllocations)
{
  Platform.Boot.Pool.FailAllocation (2);
  VOID *First = AllocatePool (8);
  EXPECT_NE (First, nullptr);
  EXPECT_EQ (AllocateZeroPool (8), nullptr);
  EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 1u);
  FreePool (First);
}

TEST (SimPoolTest, ReportsLeaks)
{
  SimPlatform Platform;
  VOID       *Leaked = AllocatePool (16);
  EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 1u);
  EXPECT_EQ (Platform.Boot.Pool.SizeOf (Leaked), 16u);
}

// MdePkg's PciCf8Lib keeps the address port as it found it: it reads 0xCF8 first and
// writes that value back after the data access.
TEST_F (SimBootServicesTest, PciConfigurationGoesThroughCf8)
{
  EXPECT_EQ (PciRead8 (PCI_LIB_ADDRESS (0, 31, 1, 0x12)), 0xFF);
  ASSERT_EQ (Platform.Bus.Log.size (), 4u);
  EXPECT_EQ (Platform.Bus.Log[0].Kind, BusAccessKind::IoRead);
  EXPECT_EQ (Platform.Bus.Log[0].Address, 0xCF8u);
  EXPECT_EQ (Platform.Bus.Log[1].Kind, BusAccessKind::IoWrite);
  EXPECT_EQ (Platform.Bus.Log[1].Address, 0xCF8u);
  EXPECT_EQ (Platform.Bus.Log[1].Value, 0x8000F910u);
  EXPECT_EQ (Platform.Bus.Log[2].Kind, BusAccessKind::IoRead);
  EXPECT_EQ (Platform.Bus.Log[2].Address, 0xCFEu);
  EXPECT_EQ (Platform.Bus.Log[3].Kind, BusAccessKind::IoWrite);
  EXPECT_EQ (Platform.Bus.Log[3].Address, 0xCF8u);
  EXPECT_EQ (Platform.Bus.Log[3].Value, Platform.Bus.Log[0].Value);
  EXPECT_TRUE (Platform.Bus.InterruptsEnabled);
}

// A fixture's copies go back when it ends, and on Restore, arrays and records included.
TEST (SavedStateTest, PutsBackWhatItCopied)
{
  UINT32 Width   = 79;
  UINT8  Info[3] = { 1, 2, 3 };
  struct {
    UINTN A;
    VOID *B;
  } Record = { 5, &Width };
  {
    SavedState Saved{ Width, Info, Record };
    Width   = 0;
    Info[2] = 9;
    Record  = { 6, nullptr };
    Saved.Restore ();
    EXPECT_EQ (Width, 79u);
    EXPECT_EQ (Info[2], 3);
    EXPECT_EQ (Record.B, &Width);
    Width   = 1;
    Info[0] = 7;
  }
  EXPECT_EQ (Width, 79u);
  EXPECT_EQ (Info[0], 1);
  EXPECT_EQ (Record.A, 5u);
}

}
