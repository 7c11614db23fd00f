// The debug print level: its sources and their precedence, the one-time lookup at
// a low enough TPL, the "EFIDebug" variable and the Debug Mask protocol.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "DiagnosticsFixture.h"

extern "C" {
#include <Guid/DebugMask.h>
#include "DebugPrintLevelLibInternal.h"
}
#include <cstring>
#include <functional>

namespace {

// The CMOS indexes one lookup reads, in order. Tests compare the whole list, so a repeated lookup
// or a different order fails as well.
const Bytes kCmosLevelReads = { 0x7A, 0x7B, 0x7C, 0x7D };
// A GUID the lookup has no interest in, used for entries and HOBs that it must step over.
EFI_GUID    kOtherGuid      = { 0x11111111, 0x2222, 0x3333, { 4, 4, 4, 4, 4, 4, 4, 4 } };

// Shared steps for the level tests. Construct runs the library constructor, which also makes the
// first attempt at the lookup, so a test has to prepare CMOS, HOBs, variables and the TPL before
// calling it.
class DebugLevelTest : public DiagnosticsTest {
protected:
  EFI_STATUS Construct () { return DebugLevelConstructor (Platform.ImageHandle (), Platform.SystemTable ()); }
  // Looks the protocol up on the image handle at each call, so it also shows whether the protocol
  // is still installed.
  EFI_DEBUG_MASK_PROTOCOL *Mask ()
  {
    return (EFI_DEBUG_MASK_PROTOCOL *)Platform.Boot.Find (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid);
  }
  // "EFIDebug" as the variable services hold it.
  void SetEfiDebug (const Bytes &Data) { Platform.Runtime.SetVariable (u"EFIDebug", gEfiGenericVariableGuid, Data); }

  HobListBuilder Hobs;
};

// Declared ahead because SourceCase names the class in Configure, while the class takes SourceCase
// as its parameter type.
class DebugLevelSourceTest;

// One arrangement of level sources, with the level that must win.
struct SourceCase {
  const char *Name;
  UINT32      PresetLevel;
  UINT64      PresetWord;
  // Sets up the configuration table (nothing: no entries).
  std::function<void (DebugLevelSourceTest &, HobListBuilder &)> Configure;
  UINT32                                                         Expected;
  // Checked apart from the level, because a HOB and the CMOS bytes can both give 0x80000000 and
  // the level alone would not show which was used.
  bool                                                           CmosRead;
};

class DebugLevelSourceTest : public DebugLevelTest, public ::testing::WithParamInterface<SourceCase> {
public:
  // These two are public so that the Configure functions, which are not members, can reach the
  // fixture's setup.
  void UseList (HobListBuilder &List) { UseHobList (List); }
  void UseEntries (const std::vector<EFI_CONFIGURATION_TABLE> &Entries) { Platform.SetConfigurationTable (Entries); }
};

// First match wins: preset, debug-level HOB (or, without a configuration table,
// the preset word), then the CMOS bytes, read once while the image loads.
TEST_P (DebugLevelSourceTest, ConstructorSettlesTheLevelFromTheFirstSource)
{
  const SourceCase &Case = GetParam ();
  mPresetDebugLevel      = Case.PresetLevel;
  mPresetDebugLevelWord  = Case.PresetWord;
  // CMOS holds 0x80000000 in every case, so a case that falls through all other sources ends with
  // that level.
  SetCmosDebugLevel (0x00, 0x00, 0x00, 0x80);
  // Cases without a configuration table pass nullptr, which makes an empty function that must not
  // be called.
  if (Case.Configure) {
    Case.Configure (*this, Hobs);
  }

  EXPECT_EQ (Construct (), EFI_SUCCESS);

  EXPECT_TRUE (mDebugLevelSettled);
  EXPECT_EQ (GetDebugPrintErrorLevel (), Case.Expected);
  EXPECT_EQ (Board.Cmos.Reads, Case.CmosRead ? kCmosLevelReads : Bytes ());
  // Bit 7 of the CMOS index port masks NMI, so index 0x7A has to be written as 0x7A and not as
  // 0xFA.
  for (UINT8 Index : Board.Cmos.IndexWrites) {
    EXPECT_EQ (Index & 0x80, 0) << "NMI stays enabled";
  }
}

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (
  Sources,
  DebugLevelSourceTest,
  ::testing::Values (
    SourceCase{ "PresetLevelBeforeHob", 0x40, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) { T.UseList (H.DebugLevel (0x80000000)); }, 0x40,
                false },
    SourceCase{ "Hob", 0, 0, [] (DebugLevelSourceTest &T, HobListBuilder &H) { T.UseList (H.DebugLevel (0x80000000)); },
                0x80000000, false },
    SourceCase{ "HobOfZero", 0, 0, [] (DebugLevelSourceTest &T, HobListBuilder &H) { T.UseList (H.DebugLevel (0)); }, 0,
                false },
    SourceCase{ "OtherGuidSkippedFirstDebugHobWins", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  // The walk has to step over the 56-byte handoff HOB and the foreign GUID by
                  // their lengths; of the two debug-level HOBs that follow, the first one counts.
                  T.UseList (H.Raw (EFI_HOB_TYPE_HANDOFF, 56)
                               .Guid (kOtherGuid, Bytes (8, 0x11))
                               .DebugLevel (0x40)
                               .DebugLevel (0x80000000));
                },
                0x40, false },
    SourceCase{ "HobListWithoutDebugHob", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) { T.UseList (H.Guid (kOtherGuid, Bytes (8, 0x11))); },
                0x80000000, true },
    SourceCase{ "HobListNotFirstEntry", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  // The HOB list is the second table entry, so the search has to go on past a GUID
                  // that does not match.
                  H.DebugLevel (0x40).End ();
                  T.UseEntries ({ { kOtherGuid, nullptr }, H.Entry () });
                },
                0x40, false },
    SourceCase{ "NoHobListEntry", 0, 0x8000000000000040ULL,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  // The preset word has its top bit set, as in the valid-word case below, yet is
                  // not used: it counts only when there is no configuration table at all, and here
                  // there is one without a HOB list.
                  T.UseEntries ({ { kOtherGuid, nullptr } });
                },
                0x80000000, true },
    SourceCase{ "NullHobList", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  // The GUID matches but the pointer is null, so there is no list to walk and the
                  // level comes from CMOS.
                  T.UseEntries ({ { gEfiHobListGuid, nullptr } });
                },
                0x80000000, true },
    SourceCase{ "NoConfigurationTableValidWord", 0, 0x80000000FFFF0040ULL, nullptr, 0xFFFF0040, false },
    SourceCase{ "NoConfigurationTableInvalidWord", 0, 0x0000000000000040ULL, nullptr, 0x80000000, true },
    // A HOB shorter than its header ends the walk instead of looping on it.
    SourceCase{ "ZeroLengthHobEndsWalk", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  T.UseList (H.Raw (EFI_HOB_TYPE_HANDOFF, 0).DebugLevel (0x40));
                },
                0x80000000, true },
    SourceCase{ "ShortHobEndsWalk", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  // The first HOB has a name but no data and is stepped over normally. The next
                  // claims 4 bytes, less than the 8-byte header, so the 0x40 behind it is never
                  // reached.
                  T.UseList (H.Guid (kOtherGuid, {}).Raw (EFI_HOB_TYPE_GUID_EXTENSION, 4).DebugLevel (0x40));
                },
                0x80000000, true },
    // A debug-level HOB with no room for the level (header and name only) is passed
    // over: the level is not taken from the bytes of the HOB after it.
    SourceCase{ "DebugHobWithoutLevelSkipped", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) {
                  T.UseList (H.Guid (gEfiGenericVariableGuid, {}).DebugLevel (0x40));
                },
                0x40, false },
    SourceCase{ "DebugHobWithoutLevelBeforeEnd", 0, 0,
                [] (DebugLevelSourceTest &T, HobListBuilder &H) { T.UseList (H.Guid (gEfiGenericVariableGuid, {})); },
                0x80000000, true }),
  [] (const ::testing::TestParamInfo<SourceCase> &Info) { return std::string (Info.param.Name); });

// Four CMOS bytes in index order and the level they make: 0x40, 0x00, 0x00, 0x80 give 0x80000040.
struct CmosCase {
  UINT8  Bytes[4];
  UINT32 Level;
};

TEST_F (DebugLevelTest, CmosBytesAreLeastSignificantFirstAndUsedUnchanged)
{
  const CmosCase Cases[] = {
    { { 0x40, 0x00, 0x00, 0x80 }, 0x80000040 },
    { { 0xFF, 0xFF, 0xFF, 0xFF }, 0xFFFFFFFF },
    { { 0x78, 0x56, 0x34, 0x12 }, 0x12345678 },
    { { 0x00, 0x00, 0x00, 0x00 }, 0 },
  };
  for (auto &Case : Cases) {
    SCOPED_TRACE (Case.Level);
    // A level settled by the previous pass would be returned without reading the new bytes.
    DebugLevelGlobals.Restore ();
    SetCmosDebugLevel (Case.Bytes[0], Case.Bytes[1], Case.Bytes[2], Case.Bytes[3]);
    // Takes away the protocol that the previous pass installed, so that each Construct starts from
    // the same state.
    Platform.Boot.Uninstall (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid, &mDebugMaskInterface);
    Construct ();
    EXPECT_EQ (GetDebugPrintErrorLevel (), Case.Level);
    // A separate flag marks the lookup as done; a level of 0 could not be told from one not yet
    // looked up.
    EXPECT_TRUE (mDebugLevelSettled) << "0 is settled too";
  }
}

TEST_F (DebugLevelTest, BeforeConstructorAnswersZeroAndTouchesNothing)
{
  // With all bits set in CMOS, an early read would show up as a level other than 0.
  SetCmosDebugLevel (0xFF, 0xFF, 0xFF, 0xFF);
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0u);
  EXPECT_TRUE (Platform.Bus.Log.empty ());
  EXPECT_TRUE (Platform.Boot.RaiseTplCalls.empty ());
  EXPECT_TRUE (Platform.Runtime.GetVariableCalls.empty ());
}

// The lookup waits for a query at TPL_CALLBACK or below, then runs once.
TEST_F (DebugLevelTest, LookupWaitsForLowTplAndRunsOnce)
{
  SetCmosDebugLevel (0x40, 0x00, 0x00, 0x80);
  Platform.Boot.CurrentTpl = TPL_NOTIFY;
  Construct ();
  // UEFI has no service that only reads the TPL. The current one is learned by raising to
  // TPL_HIGH_LEVEL, which returns the old value, and then restoring it.
  EXPECT_EQ (Platform.Boot.RaiseTplCalls, (std::vector<EFI_TPL>{ TPL_HIGH_LEVEL }));
  EXPECT_EQ (Platform.Boot.RestoreTplCalls, (std::vector<EFI_TPL>{ TPL_NOTIFY }));

  // TPL_CALLBACK + 1 is the lowest level at which the lookup must still wait.
  for (EFI_TPL Tpl : std::initializer_list<EFI_TPL>{ TPL_NOTIFY, TPL_CALLBACK + 1, TPL_HIGH_LEVEL }) {
    Platform.Boot.CurrentTpl = Tpl;
    EXPECT_EQ (GetDebugPrintErrorLevel (), 0u) << Tpl;
    EXPECT_EQ (Platform.Boot.CurrentTpl, Tpl) << "the TPL is restored";
  }
  EXPECT_FALSE (mDebugLevelSettled);
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
  EXPECT_TRUE (Platform.Runtime.GetVariableCalls.empty ());

  Platform.Boot.CurrentTpl = TPL_CALLBACK;
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x80000040u);
  EXPECT_TRUE (mDebugLevelSettled);

  // Settled: CMOS, variables and TPL are not touched again.
  SetCmosDebugLevel (0x01, 0x00, 0x00, 0x00);
  // Taken after the lookup has settled, so that one more raise by the next query would change the
  // count.
  UINTN RaiseCalls         = Platform.Boot.RaiseTplCalls.size ();
  Platform.Boot.CurrentTpl = TPL_APPLICATION;
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x80000040u);
  // Still a single set of four reads, although CMOS now holds a different level.
  EXPECT_EQ (Board.Cmos.Reads, kCmosLevelReads);
  EXPECT_EQ (Platform.Boot.RaiseTplCalls.size (), RaiseCalls);
  EXPECT_EQ (Platform.Runtime.GetVariableCalls.size (), 1u);
}

TEST_F (DebugLevelTest, ConstructorInstallsDebugMaskAndDestructorRemovesIt)
{
  EXPECT_EQ (Construct (), EFI_SUCCESS);
  EFI_DEBUG_MASK_PROTOCOL *Protocol = Mask ();
  // Stops the test on a mismatch, because the next line reads through the pointer.
  ASSERT_EQ (Protocol, &mDebugMaskInterface);
  EXPECT_EQ (Protocol->Revision, 0x10000);
  // The constructor keeps the system table so that a later query can still run a lookup that had
  // to wait.
  EXPECT_EQ (mDebugLevelSystemTable, Platform.SystemTable ());

  EXPECT_EQ (DebugLevelDestructor (Platform.ImageHandle (), Platform.SystemTable ()), EFI_SUCCESS);
  EXPECT_EQ (Mask (), nullptr);
}

// A failed installation is reported, but the level is set up and looked up.
TEST_F (DebugLevelTest, InstallFailureIsReturnedButLevelIsStillSettled)
{
  Platform.Boot.Failures["InstallMultipleProtocolInterfaces"] = EFI_OUT_OF_RESOURCES;
  SetCmosDebugLevel (0x40, 0x00, 0x00, 0x00);

  EXPECT_EQ (Construct (), EFI_OUT_OF_RESOURCES);

  EXPECT_TRUE (mDebugLevelSettled);
  // Reads the global rather than calling GetDebugPrintErrorLevel, which could run the lookup
  // itself and hide that the constructor had not.
  EXPECT_EQ (mDebugLevel, 0x40u);
}

TEST_F (DebugLevelTest, NullSystemTableIsRefused)
{
  // Both calls refuse a null table, and the empty bus log below shows that no hardware was touched
  // on the way.
  EXPECT_EQ (DebugLevelConstructor (Platform.ImageHandle (), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DebugLevelDestructor (Platform.ImageHandle (), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0u);
  EXPECT_TRUE (Platform.Bus.Log.empty ());
}

// A value set while unsettled stays only when it is not 0.
TEST_F (DebugLevelTest, SetDebugMaskBeforeLookup)
{
  // A mask of 0x80000000 is kept and CMOS is left alone; a mask of 0 leaves the lookup pending,
  // which then finds 0x40 in CMOS.
  struct {
    UINTN  Set;
    UINT32 Level;
    bool   CmosRead;
  } Cases[] = { { 0x80000000, 0x80000000, false }, { 0, 0x40, true } };
  for (auto &Case : Cases) {
    SCOPED_TRACE (Case.Set);
    DebugLevelGlobals.Restore ();
    // The list of reads grows across passes and is compared as a whole, so it has to start empty.
    Board.Cmos.Reads.clear ();
    Platform.Boot.Uninstall (Platform.ImageHandle (), gEfiDebugMaskProtocolGuid, &mDebugMaskInterface);
    SetCmosDebugLevel (0x40, 0x00, 0x00, 0x00);
    // Too high for the lookup, so the constructor installs the protocol but leaves the level
    // unsettled.
    Platform.Boot.CurrentTpl = TPL_NOTIFY;
    Construct ();

    EXPECT_EQ (Mask ()->SetDebugMask (Mask (), Case.Set), EFI_SUCCESS);
    // Low enough for the lookup, so the next query would replace a level that the set had not
    // settled.
    Platform.Boot.CurrentTpl = TPL_CALLBACK;
    EXPECT_EQ (GetDebugPrintErrorLevel (), Case.Level);
    EXPECT_EQ (Board.Cmos.Reads, Case.CmosRead ? kCmosLevelReads : Bytes ());
  }
}

TEST_F (DebugLevelTest, DebugMaskReadsAndChangesTheLevel)
{
  UseHobList (Hobs.DebugLevel (0x80000000));
  Construct ();
  EFI_DEBUG_MASK_PROTOCOL *Protocol = Mask ();
  UINTN                    Current  = 0;

  EXPECT_EQ (Protocol->GetDebugMask (Protocol, &Current), EFI_SUCCESS);
  EXPECT_EQ (Current, 0x80000000u);

  // A later set overrides the HOB; only the low 32 bits are kept.
  EXPECT_EQ (Protocol->SetDebugMask (Protocol, 0x1234567880000040ULL), EFI_SUCCESS);
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x80000040u);
  Current = ~(UINTN)0;
  EXPECT_EQ (Protocol->GetDebugMask (Protocol, &Current), EFI_SUCCESS);
  EXPECT_EQ (Current, 0x80000040u);

  EXPECT_EQ (Protocol->GetDebugMask (Protocol, nullptr), EFI_INVALID_PARAMETER);

  // The class's setter changes the same level.
  EXPECT_TRUE (SetDebugPrintErrorLevel (0x80000002));
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x80000002u);
  EXPECT_EQ (Protocol->GetDebugMask (Protocol, &Current), EFI_SUCCESS);
  EXPECT_EQ (Current, 0x80000002u);
}

// GetDebugMask gives the level as it stands, without a lookup.
TEST_F (DebugLevelTest, GetDebugMaskDoesNotLookUp)
{
  SetCmosDebugLevel (0x40, 0x00, 0x00, 0x00);
  Platform.Boot.CurrentTpl = TPL_NOTIFY;
  Construct ();
  // The TPL would now allow a lookup, so a level that stays unsettled shows that GetDebugMask did
  // not try one.
  Platform.Boot.CurrentTpl = TPL_APPLICATION;
  // Starts at 1, so that the 0 expected below must have been written by the call.
  UINTN Current            = 1;

  EXPECT_EQ (Mask ()->GetDebugMask (Mask (), &Current), EFI_SUCCESS);

  EXPECT_EQ (Current, 0u);
  EXPECT_FALSE (mDebugLevelSettled);
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
}

// "EFIDebug" is honoured: a successful read sets the level from its low 32 bits;
// EFI_NOT_AVAILABLE_YET leaves the lookup for later; other errors settle it.
TEST_F (DebugLevelTest, EfiDebugVariableSetsTheLevelFromItsLow32Bits)
{
  // The upper four bytes are 0xFF to show that they are dropped: the level is 0x80000040.
  SetEfiDebug ({ 0x40, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF });
  // A different level from the variable's, so that a fall back to CMOS would be noticed.
  SetCmosDebugLevel (0x01, 0x00, 0x00, 0x00);

  Construct ();

  // Stops here on a wrong count, since the next line indexes the first call.
  ASSERT_EQ (Platform.Runtime.GetVariableCalls.size (), 1u);
  auto &Call = Platform.Runtime.GetVariableCalls[0];
  EXPECT_EQ (Call.Name, u"EFIDebug");
  EXPECT_TRUE (Call.Guid == gEfiGenericVariableGuid);
  EXPECT_FALSE (Call.AttributesAsked);
  // The buffer offered is 8 bytes, so a longer variable cannot be read.
  EXPECT_EQ (Call.OfferedSize, 8u);
  EXPECT_TRUE (Call.BufferGiven);
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x80000040u);
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
}

// One outcome of reading "EFIDebug", with the resulting level and whether CMOS had to supply it.
struct VariableCase {
  const char *Name;
  EFI_STATUS  Scripted;  // EFI_SUCCESS: the variable services answer
  Bytes       Data;      // "EFIDebug", when present
  UINT32      Level;
  bool        CmosRead;
};

class EfiDebugVariableTest : public DebugLevelTest, public ::testing::WithParamInterface<VariableCase> {};

TEST_P (EfiDebugVariableTest, StatusDecidesWhetherTheLookupSettles)
{
  const VariableCase &Case = GetParam ();
  // Empty data means that the variable is not created at all, which is the NotFound case.
  if (!Case.Data.empty ()) {
    SetEfiDebug (Case.Data);
  }
  if (Case.Scripted != EFI_SUCCESS) {
    // Scripted for the first call only, which is the one the constructor makes.
    Platform.Runtime.GetVariableScript = { Case.Scripted };
  }
  SetCmosDebugLevel (0x00, 0x00, 0x00, 0x80);

  Construct ();

  // Holds in every case, errors included: these results end the lookup instead of leaving it for a
  // later query.
  EXPECT_TRUE (mDebugLevelSettled);
  EXPECT_EQ (GetDebugPrintErrorLevel (), Case.Level);
  EXPECT_EQ (Board.Cmos.Reads, Case.CmosRead ? kCmosLevelReads : Bytes ());
}

// Four bytes are enough for a level. A value of 0 is read successfully but counts as no level, and
// 16 bytes do not fit the buffer, so both go on to CMOS. In the DeviceError case the stored 0x40
// must not be used.
INSTANTIATE_TEST_SUITE_P (
  Statuses,
  EfiDebugVariableTest,
  ::testing::Values (VariableCase{ "FourBytes", EFI_SUCCESS, { 0x40, 0x00, 0x00, 0x00 }, 0x40, false },
                     VariableCase{ "ZeroFallsBackToCmos", EFI_SUCCESS, Bytes (8, 0), 0x80000000, true },
                     VariableCase{ "NotFound", EFI_SUCCESS, {}, 0x80000000, true },
                     VariableCase{ "TooLarge", EFI_SUCCESS, Bytes (16, 0x40), 0x80000000, true },
                     VariableCase{ "DeviceError", EFI_DEVICE_ERROR, { 0x40 }, 0x80000000, true }),
  [] (const ::testing::TestParamInfo<VariableCase> &Info) { return std::string (Info.param.Name); });

// A warning counts as success: the data that came back sets the level.
EFI_STATUS EFIAPI GetVariableWithWarning (CHAR16 *Name, EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, VOID *Data)
{
  *DataSize    = 4;
  // Differs from the CMOS level in the test below, so the result shows which source was used.
  UINT32 Level = 0x00400040;
  std::memcpy (Data, &Level, sizeof (Level));
  return EFI_WARN_STALE_DATA;
}

TEST_F (DebugLevelTest, EfiDebugWarningStillSetsTheLevel)
{
  // Replaces the service in the runtime table itself, so the call goes to the function above.
  // Warnings have the top status bit clear, so EFI_ERROR is false for them.
  Platform.Runtime.Table ()->GetVariable = GetVariableWithWarning;
  SetCmosDebugLevel (0x00, 0x00, 0x00, 0x80);

  Construct ();

  EXPECT_TRUE (mDebugLevelSettled);
  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x00400040u);
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
}

TEST_F (DebugLevelTest, EfiDebugNotAvailableYetIsTriedAgainLater)
{
  // One scripted answer: the constructor's call gets it, and the next call reads the stored
  // variable.
  Platform.Runtime.GetVariableScript = { EFI_NOT_AVAILABLE_YET };
  SetEfiDebug ({ 0x40, 0x00, 0x00, 0x00 });
  SetCmosDebugLevel (0x00, 0x00, 0x00, 0x80);

  Construct ();

  EXPECT_FALSE (mDebugLevelSettled);
  EXPECT_EQ (mDebugLevel, 0u);
  // Waiting also means not falling back to CMOS, whose 0x80000000 would otherwise hide the
  // variable's 0x40.
  EXPECT_TRUE (Board.Cmos.Reads.empty ());

  EXPECT_EQ (GetDebugPrintErrorLevel (), 0x40u);
  EXPECT_TRUE (mDebugLevelSettled);
  // One call from the constructor and one from the query that settled the level.
  EXPECT_EQ (Platform.Runtime.GetVariableCalls.size (), 2u);
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
}

}
