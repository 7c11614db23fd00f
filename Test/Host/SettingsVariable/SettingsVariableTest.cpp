// Settings variables through the platform settings protocol and the BMC support level.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Fakes/FakePlatformSettings.h"
#include "Sim/Char16.h"
#include "Sim/HostTest.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <HostPcd.h>
#include "SettingsVariableLibInternal.h"
}

// The image's build setting; one test switches it.

namespace {

// Drives the settings library through its public calls and checks both the result and the traffic
// it causes. A test puts values into the Settings fake, usually publishes it on Platform.Boot,
// then calls the library, which locates the protocol and reads or writes through it. The fake's
// Reads and Writes and the recorded LocateProtocol calls then show what was asked for. The library
// keeps a protocol found for reading in mPlatformSettings, so Globals must put that pointer back,
// or it would still point at a fake that is gone when the next test starts.
class SettingsTest : public HostTest {
protected:
  SavedState Globals{ mPlatformSettings };

  // Failed lookups count too, since the simulator records the GUID before it decides the outcome.
  // Lookups of other protocols are left out.
  UINTN Lookups () const
  {
    UINTN Count = 0;
    for (const EFI_GUID &Guid : Platform.Boot.LocateProtocolCalls) {
      Count += (Guid == gPlatformSettingsProtocolGuid) ? 1 : 0;
    }
    return Count;
  }

  FakePlatformSettings Settings;
};

// Gives the raw bytes of the text as a variable would hold them. "OpenBMC" has 7 code units, so it
// gives 16 bytes with the terminator and 14 without. Reading one unit past size () is allowed
// because c_str () ends in a NUL.
Bytes StringBytes (const std::u16string &Text, bool WithNul)
{
  const UINT8 *Raw = reinterpret_cast<const UINT8 *> (Text.c_str ());
  return Bytes (Raw, Raw + (Text.size () + (WithNul ? 1 : 0)) * 2);
}

// "BmcSupportLevel" content, the status of the read, and the level it gives.
struct LevelCase {
  // Becomes the suffix of the generated test name, so it must be unique in its suite and hold only
  // letters, digits and underscores.
  const char *Name;
  // When false nothing is stored and Content is ignored, which is different from a stored value of
  // zero bytes.
  bool        Present;
  Bytes       Content;
  EFI_STATUS  ReadStatus;
  UINT32      Level;
};

class SupportLevels : public SettingsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P (SupportLevels, DependOnTheExactSettingsValue)
{
  const LevelCase &Case = GetParam ();
  if (Case.Present) {
    Settings.Store (u"BmcSupportLevel", Case.Content);
  }
  Settings.ReadStatus = Case.ReadStatus;
  Settings.Install (Platform.Boot);

  EXPECT_EQ (GetBmcSupportLevel (), Case.Level);
  // ASSERT rather than EXPECT, because the next line indexes the first read and must not run on an
  // empty list.
  ASSERT_EQ (Settings.Reads.size (), 1u);
  const auto &Read = Settings.Reads[0];
  EXPECT_EQ (Read.Guid, gPlatformSettingsVariableGuid);
  EXPECT_EQ (Read.Name, u"BmcSupportLevel");
  EXPECT_EQ (Read.Selector, 0u);
  // The library's own buffer holds 62 bytes, or 31 code units, and is offered whole although the
  // string looked for takes only 16.
  EXPECT_EQ (Read.OfferedSize, 62u);
  EXPECT_FALSE (Read.BufferInPool) << "no expected size: the function's own buffer";
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());
}

// Level 1 needs all 16 bytes of "OpenBMC" with its NUL; a missing NUL, another case or an extra
// letter gives 3. A warning status still counts as a good read, while an error gives 3 even though
// the stored value matches. The oversized case has 7 + 25 letters and a NUL, 66 bytes against the
// 62 offered.
INSTANTIATE_TEST_SUITE_P (
  Values,
  SupportLevels,
  ::testing::Values (LevelCase{ "OpenBmcWithNul", true, StringBytes (u"OpenBMC", true), EFI_SUCCESS, 1 },
                     LevelCase{ "OpenBmcUnderAWarning", true, StringBytes (u"OpenBMC", true), EFI_WARN_STALE_DATA, 1 },
                     LevelCase{ "OpenBmcWithoutNul", true, StringBytes (u"OpenBMC", false), EFI_SUCCESS, 3 },
                     LevelCase{ "LowerCase", true, StringBytes (u"openbmc", true), EFI_SUCCESS, 3 },
                     LevelCase{ "LongerWord", true, StringBytes (u"OpenBMC2", true), EFI_SUCCESS, 3 },
                     LevelCase{ "Empty", true, Bytes (), EFI_SUCCESS, 3 },
                     LevelCase{ "LargerThanTheBuffer", true, StringBytes (u"OpenBMC" + std::u16string (25, u'x'), true),
                                EFI_SUCCESS, 3 },
                     LevelCase{ "Absent", false, Bytes (), EFI_SUCCESS, 3 },
                     LevelCase{ "ReadFails", true, StringBytes (u"OpenBMC", true), EFI_DEVICE_ERROR, 3 }),
  [] (const ::testing::TestParamInfo<LevelCase> &Info) { return std::string (Info.param.Name); });

TEST_F (SettingsTest, MissingProtocolIsLookedUpAgainAndThenKept)
{
  // Stored before the protocol is published, so the level of 3 below comes from the missing
  // protocol and not from a missing value.
  Settings.StoreString (u"BmcSupportLevel", u"OpenBMC");
  EXPECT_EQ (GetBmcSupportLevel (), 3u);
  // A failed lookup must leave the pointer null, otherwise the later call would not try again.
  EXPECT_EQ (mPlatformSettings, nullptr);
  EXPECT_EQ (Lookups (), 1u);

  Settings.Install (Platform.Boot);
  EXPECT_EQ (GetBmcSupportLevel (), 1u);
  EXPECT_EQ (mPlatformSettings, Settings.Protocol ());
  EXPECT_EQ (GetBmcSupportLevel (), 1u);
  EXPECT_EQ (Lookups (), 2u) << "the protocol found once is kept";
  // Three calls but two reads: the first call had no protocol to read from.
  EXPECT_EQ (Settings.Reads.size (), 2u);
}

TEST_F (SettingsTest, APlatformWithTheFirmwareResetOptionReportsLevelTwoForOtherBmcs)
{
  // The option changes only the fallback, from 3 to 2. A match with "OpenBMC" is still decided
  // first and gives 1.
  _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled = TRUE;
  Settings.Install (Platform.Boot);
  EXPECT_EQ (GetBmcSupportLevel (), 2u) << "no BmcSupportLevel setting";
  Settings.StoreString (u"BmcSupportLevel", u"AMI");
  EXPECT_EQ (GetBmcSupportLevel (), 2u);
  Settings.StoreString (u"BmcSupportLevel", u"OpenBMC");
  EXPECT_EQ (GetBmcSupportLevel (), 1u) << "OpenBMC keeps its own level";
  // Reached even when a check above fails, since EXPECT does not leave the test.
  _gPcd_FixedAtBuild_PcdBmcFirmwareResetEnabled = FALSE;
}

// Comparisons with an expected size: which buffer is offered, and the result.
struct CompareCase {
  const char *Name;
  bool        Present;
  Bytes       Stored;
  Bytes       Expected;
  // Kept apart from Expected so that a size of 0 can go with a one byte vector. The data pointer
  // of an empty vector may be null, and a null expected value is refused before any read.
  UINT16      ExpectedSize;
  BOOLEAN     Equal;
  // 62 for expected sizes up to 62, where the function's own buffer is used; above that the
  // expected size itself, with a pool buffer.
  UINT16      Offered;
  bool        PoolBuffer;
};

class SizedComparisons : public SettingsTest, public ::testing::WithParamInterface<CompareCase> {};

// Runs one comparison for each row and checks the buffer as well as the answer, since a right
// answer could also come from a read into the wrong buffer. The fixture's TearDown adds the check
// that a pool buffer was freed, on the unequal and absent paths too.
TEST_P (SizedComparisons, OfferTheRightBufferAndCompareExactly)
{
  const CompareCase &Case = GetParam ();
  if (Case.Present) {
    Settings.Store (u"Probe", Case.Stored);
  }
  Settings.Install (Platform.Boot);
  Bytes  Expected = Case.Expected;
  UINT16 Size     = Case.ExpectedSize;

  EXPECT_EQ (IsSettingsVariableEqual (Char16 (u"Probe"), Expected.data (), &Size), Case.Equal);
  ASSERT_EQ (Settings.Reads.size (), 1u);
  EXPECT_EQ (Settings.Reads[0].OfferedSize, Case.Offered);
  EXPECT_EQ (Settings.Reads[0].BufferInPool, Case.PoolBuffer);
  if (Case.PoolBuffer) {
    EXPECT_EQ (Settings.Reads[0].PoolSize, Case.ExpectedSize);
    EXPECT_EQ (Platform.Boot.Pool.History ()[0].Type, EfiBootServicesData);
  }
}

// Bytes counting up from Seed, wrapping after 255: Pattern (4, 7) is 7, 8, 9, 10. Patterns with
// one seed are prefixes of each other, which the prefix case relies on.
Bytes Pattern (size_t Size, UINT8 Seed)
{
  Bytes Data (Size);
  for (size_t Index = 0; Index < Size; Index++) {
    Data[Index] = (UINT8)(Seed + Index);
  }
  return Data;
}

// Works on its own copy, so the caller's data stays as it was. Inverting all bits guarantees a
// different byte: index 99 of Pattern (100, 1) goes from 0x64 to 0x9B. Index must lie inside Data.
Bytes Flipped (Bytes Data, size_t Index)
{
  Data[Index] ^= 0xFF;
  return Data;
}

// The rows surround the 62 byte limit: 62 still uses the function's own buffer, 100 takes one from
// the pool. The difference in the last byte catches a comparison that stops early. In the prefix
// case the first 4 bytes agree, so only the size read, 5 instead of 4, can make the result
// unequal.
INSTANTIATE_TEST_SUITE_P (
  Sizes,
  SizedComparisons,
  ::testing::Values (
    CompareCase{ "LargeMatch", true, Pattern (100, 1), Pattern (100, 1), 100, TRUE, 100, true },
    CompareCase{ "LargeDifferentLastByte", true, Flipped (Pattern (100, 1), 99), Pattern (100, 1), 100, FALSE, 100,
                 true },
    CompareCase{ "LargeAbsent", false, {}, Pattern (100, 1), 100, FALSE, 100, true },
    CompareCase{ "SmallMatchIsOfferedTheFullBuffer", true, Pattern (4, 7), Pattern (4, 7), 4, TRUE, 62, false },
    CompareCase{ "SmallDifferent", true, Pattern (4, 7), Pattern (4, 8), 4, FALSE, 62, false },
    CompareCase{ "SmallPrefixOfLongerVariable", true, Pattern (5, 7), Pattern (4, 7), 4, FALSE, 62, false },
    CompareCase{ "ExactlyTheBufferSize", true, Pattern (62, 3), Pattern (62, 3), 62, TRUE, 62, false },
    CompareCase{ "EmptyVariableAndSizeZero", true, {}, Pattern (1, 0), 0, TRUE, 62, false }),
  [] (const ::testing::TestParamInfo<CompareCase> &Info) { return std::string (Info.param.Name); });

TEST_F (SettingsTest, LargeBufferThatCannotBeHadMeansNotEqual)
{
  // The stored value equals the expected one, so FALSE can only come from the failed allocation.
  // At 100 bytes the function's own buffer is too small to fall back on.
  Settings.Store (u"Probe", Pattern (100, 1));
  Settings.Install (Platform.Boot);
  Bytes  Expected = Pattern (100, 1);
  UINT16 Size     = 100;
  Platform.Boot.Pool.FailAllocation (1);
  EXPECT_FALSE (IsSettingsVariableEqual (Char16 (u"Probe"), Expected.data (), &Size));
  EXPECT_TRUE (Settings.Reads.empty ());
}

// A settings protocol that fills the buffer it is offered with the leading bytes of
// its value but reports the whole value's size, as a protocol breaking its contract.
struct OverReportingSettings {
  // Must stay the first member: Read gets a pointer to it and casts that back to the whole object.
  PLATFORM_SETTINGS_PROTOCOL Interface;
  Bytes                      Value;
  std::vector<UINT16>        Offered;

  static EFI_STATUS EFIAPI Read (PLATFORM_SETTINGS_PROTOCOL *This,
                                 CONST EFI_GUID             *VendorGuid,
                                 CONST CHAR16               *Name,
                                 UINTN                       Selector,
                                 UINT16                     *DataSize,
                                 VOID                       *Data)
  {
    OverReportingSettings *Self = reinterpret_cast<OverReportingSettings *> (This);
    // Taken before *DataSize is overwritten with the value's size below.
    Self->Offered.push_back (*DataSize);
    // The copy is limited to the offered size, so only the reported size is false and the caller's
    // buffer is never overrun.
    std::memcpy (Data, Self->Value.data (), std::min<size_t> (*DataSize, Self->Value.size ()));
    *DataSize = (UINT16)Self->Value.size ();
    return EFI_SUCCESS;
  }
};

TEST_F (SettingsTest, ReadReportingMoreThanOfferedMeansNotEqual)
{
  // An expected string longer than the function's own buffer, whose leading bytes the
  // protocol writes and whose whole size it reports: nothing beyond the buffer is read.
  const Bytes           Text  = StringBytes (u"OpenBMC" + std::u16string (40, u'x'), true);
  // The text is 47 letters and a NUL, 96 bytes, so Read fills the 62 offered and reports 96. The
  // expected string is the same text, which makes the bytes that were read all match.
  OverReportingSettings Lying = { { 1, OverReportingSettings::Read, nullptr }, Text, {} };
  // Setting the kept pointer directly bypasses the lookup. Globals puts it back after the test, so
  // the address of this local does not stay behind.
  mPlatformSettings           = &Lying.Interface;
  EXPECT_FALSE (IsSettingsVariableEqual (Char16 (u"BmcSupportLevel"), Text.data (), nullptr));
  EXPECT_EQ (Lying.Offered, std::vector<UINT16>{ 62 });

  // A pool buffer of the expected size, and a report beyond it.
  const Bytes Data  = Pattern (100, 1);
  // Below the 100 bytes of Data, so Read reports 100 for a buffer of 80.
  UINT16      Sized = 80;
  Lying.Value       = Data;
  EXPECT_FALSE (IsSettingsVariableEqual (Char16 (u"Probe"), Data.data (), &Sized));
  EXPECT_EQ (Lying.Offered, (std::vector<UINT16>{ 62, 80 }));
}

TEST_F (SettingsTest, MissingArgumentsMeanNotEqualWithoutLookup)
{
  // The protocol is available, so zero lookups show that the arguments are checked first.
  Settings.Install (Platform.Boot);
  EXPECT_FALSE (IsSettingsVariableEqual (nullptr, u"OpenBMC", nullptr));
  EXPECT_FALSE (IsSettingsVariableEqual (Char16 (u"BmcSupportLevel"), nullptr, nullptr));
  EXPECT_EQ (Lookups (), 0u);
}

TEST_F (SettingsTest, WriteStoresTheBytesUnderTheVendorGuid)
{
  Settings.Install (Platform.Boot);
  UINT8 Value[3] = { 1, 2, 3 };
  EXPECT_EQ (SetSettingsVariable (Char16 (u"ApplyBootOrderDefaults"), Value, sizeof (Value)), EFI_SUCCESS);
  ASSERT_EQ (Settings.Writes.size (), 1u);
  const auto &Write = Settings.Writes[0];
  EXPECT_EQ (Write.Guid, gPlatformSettingsVariableGuid);
  EXPECT_EQ (Write.Name, u"ApplyBootOrderDefaults");
  // Writes pass selector 8, while reads pass 0.
  EXPECT_EQ (Write.Selector, 8u);
  EXPECT_EQ (Write.DataSize, 3u);
  EXPECT_EQ (Settings.Value (u"ApplyBootOrderDefaults"), (Bytes{ 1, 2, 3 }));

  UINT16 Size = 3;
  EXPECT_TRUE (IsSettingsVariableEqual (Char16 (u"ApplyBootOrderDefaults"), Value, &Size)) << "a write is read back";
  EXPECT_EQ (SetSettingsVariable (Char16 (u"ApplyBootOrderDefaults"), Value, 1), EFI_SUCCESS);
  // One lookup for each of the two writes and one for the comparison between them, which shows
  // that a write does not fill the pointer kept for reads.
  EXPECT_EQ (Lookups (), 3u) << "writes look the protocol up on every call";
}

struct WriteCase {
  const char *Name;
  bool        Installed;
  EFI_STATUS  WriteStatus;
  // What the caller should see, which differs from WriteStatus when that is a warning or when no
  // protocol is there to give it.
  EFI_STATUS  Returned;
};

class WriteStatuses : public SettingsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P (WriteStatuses, AreReturnedWithWarningsAsSuccess)
{
  const WriteCase &Case = GetParam ();
  if (Case.Installed) {
    Settings.Install (Platform.Boot);
  }
  Settings.WriteStatus = Case.WriteStatus;
  UINT8 Value          = 1;
  EXPECT_EQ (SetSettingsVariable (Char16 (u"ApplyBootOrderDefaults"), &Value, 1), Case.Returned);
  // A write that fails or warns still reaches the protocol once and is not retried.
  EXPECT_EQ (Settings.Writes.size (), Case.Installed ? 1u : 0u);
}

// EFI_NOT_FOUND in the first row is the lookup's own status handed on; its WriteStatus is never
// used.
INSTANTIATE_TEST_SUITE_P (Statuses,
                          WriteStatuses,
                          ::testing::Values (WriteCase{ "ProtocolAbsent", false, EFI_SUCCESS, EFI_NOT_FOUND },
                                             WriteCase{ "WriteFails", true, EFI_WRITE_PROTECTED, EFI_WRITE_PROTECTED },
                                             WriteCase{ "WriteWarns", true, EFI_WARN_WRITE_FAILURE, EFI_SUCCESS }),
                          [] (const ::testing::TestParamInfo<WriteCase> &Info) {
                            return std::string (Info.param.Name);
                          });

TEST_F (SettingsTest, WriteRefusesMissingArgumentsWithoutLookup)
{
  // With the protocol in place, a missing argument check would show up as a lookup or a recorded
  // write.
  Settings.Install (Platform.Boot);
  UINT8 Value = 1;
  EXPECT_EQ (SetSettingsVariable (Char16 (u"ApplyBootOrderDefaults"), nullptr, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetSettingsVariable (nullptr, &Value, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Lookups (), 0u);
  EXPECT_TRUE (Settings.Writes.empty ());
}

}
