// POST message registration: the record found, the texts composed, and who owns the
// two buffers afterwards.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Fakes/FakePostMessage.h"
#include "Sim/HostTest.h"

extern "C" {
#include <Library/QuorRegisterPostMessageLib.h>
}

namespace {

using Texts = std::vector<std::string>;

// Exercises RegisterPostMessage through a fake POST message protocol that supplies a catalogue and
// records each registration. The function locates the protocol, fetches the catalogue, takes the
// first record with the given number, composes its text in one pool buffer, copies its identifier
// to a second and registers both. Transient buffers are freed by the caller whatever the
// registration returns, while others pass to the protocol. Tests fill the catalogue and preset
// statuses before the call, then check the recorded call, the assertions and the pool.
class PostMessageTest : public HostTest {
protected:
  void SetUp () override { Post.Install (Platform.Boot); }

  // Counts only lookups of the POST message protocol, so lookups of other protocols cannot disturb
  // the result.
  UINTN Lookups () const
  {
    UINTN Count = 0;
    for (const EFI_GUID &Guid : Platform.Boot.LocateProtocolCalls) {
      Count += (Guid == gPostMessageProtocolGuid) ? 1 : 0;
    }
    return Count;
  }

  FakePostMessage Post;
};

struct ComposeCase {
  const char    *Name;
  UINT32         Type;
  std::u16string Id;
  std::u16string Text;
  std::u16string Suffix;
  // Identifier, a colon and a space, text, then suffix: "0137", "Defaults loaded" and " (BMC)"
  // give "0137: Defaults loaded (BMC)".
  std::string    Message;
};

class Compositions : public PostMessageTest, public ::testing::WithParamInterface<ComposeCase> {};

// Runs each record through a complete registration and then looks at which buffers are still live.
TEST_P (Compositions, RegisterTheComposedTextAndFreeOnlyTransientOnes)
{
  const ComposeCase &Case = GetParam ();
  Post.Catalogue          = { { 137, Case.Type, 0x5A, Case.Id, Case.Text, Case.Suffix } };
  // A warning is distinct from plain success, so getting it back proves that the status was passed
  // on and not replaced.
  Post.RegisterStatus     = EFI_WARN_DELETE_FAILURE;

  EXPECT_EQ (RegisterPostMessage (137), EFI_WARN_DELETE_FAILURE) << "the registration's status is returned";
  ASSERT_EQ (Post.Registered.size (), 1u);
  const auto &Call = Post.Registered[0];
  EXPECT_EQ (Call.Type, Case.Type);
  EXPECT_EQ (Call.Number, 137u);
  EXPECT_EQ (Narrow (Call.Id), Narrow (Case.Id));
  EXPECT_EQ (Narrow (Call.Message), Case.Message);
  EXPECT_EQ (Call.Reserved1, 0u);
  EXPECT_EQ (Call.Reserved2, 0u);
  EXPECT_EQ (Call.Attribute, 0x5A);
  // Fixed whatever the identifier's length: eight characters and a NUL make nine units of two
  // bytes.
  EXPECT_EQ (Call.IdPoolSize, 18u);
  // For "A1" and "Ready" this is (2 + 5 + 0 + 2 + 4) * 2 = 26 bytes, while the text "A1: Ready"
  // with its NUL needs 20.
  EXPECT_EQ (Call.MessagePoolSize, (Case.Id.size () + Case.Text.size () + Case.Suffix.size () + 2 + 4) * 2);
  EXPECT_TRUE (Debug ().Assertions.empty ());

  // The record's type alone decides ownership; the warning returned by the registration has no
  // part in it.
  bool Kept = Case.Type != POST_MESSAGE_TYPE_TRANSIENT;
  EXPECT_EQ (Platform.Boot.Pool.IsLive (Call.IdBuffer), Kept);
  EXPECT_EQ (Platform.Boot.Pool.IsLive (Call.MessageBuffer), Kept);
  // Buffers of other types belong to the protocol from now on.
  Platform.Boot.Pool.Adopt (Call.IdBuffer);
  Platform.Boot.Pool.Adopt (Call.MessageBuffer);
}

// ABCDEFGH is the boundary case: its eight characters and NUL fill the 18-byte copy exactly.
INSTANTIATE_TEST_SUITE_P (
  Records,
  Compositions,
  ::testing::Values (ComposeCase{ "TransientWithoutSuffix", 5, u"A1", u"Ready", u"", "A1: Ready" },
                     ComposeCase{ "TransientWithSuffix", 5, u"0137", u"Defaults loaded", u" (BMC)",
                                  "0137: Defaults loaded (BMC)" },
                     ComposeCase{ "KeptByTheProtocol", 1, u"A1", u"Ready", u"", "A1: Ready" },
                     ComposeCase{ "LongestIdentifier", 5, u"ABCDEFGH", u"Text", u".", "ABCDEFGH: Text." }),
  [] (const ::testing::TestParamInfo<ComposeCase> &Info) { return std::string (Info.param.Name); });

TEST_F (PostMessageTest, OnlyTheFirstRecordWithTheNumberIsRegistered)
{
  // Number 138 appears twice, with attributes 1 and 2, so the registered attribute tells which
  // record was used; the record in front must be passed over.
  Post.Catalogue = { { 137, 5, 0, u"X", u"other", u"" },
                     { 138, 5, 1, u"F1", u"first", u"" },
                     { 138, 5, 2, u"F2", u"second", u"" } };
  EXPECT_EQ (RegisterPostMessage (138), EFI_SUCCESS);
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_EQ (Narrow (Post.Registered[0].Message), "F1: first");
  EXPECT_EQ (Post.Registered[0].Attribute, 1);
}

TEST_F (PostMessageTest, NumberNotInTheCatalogueIsReportedAndNothingRegistered)
{
  Post.Catalogue      = { { 138, 5, 0, u"F1", u"first", u"" } };
  // A warning from the catalogue does not stop the search, and when no record matches it is also
  // what the caller gets back.
  Post.GetTableStatus = EFI_WARN_STALE_DATA;
  EXPECT_EQ (RegisterPostMessage (137), EFI_WARN_STALE_DATA) << "the catalogue's status is returned";
  // An empty catalogue must end the same way as one without the number.
  Post.Catalogue.clear ();
  EXPECT_EQ (RegisterPostMessage (137), EFI_WARN_STALE_DATA);
  EXPECT_TRUE (Post.Registered.empty ());
  EXPECT_EQ (Debug ().Descriptions (), (Texts{ "IsMessageFound", "IsMessageFound" }));
  // The search finishes before anything is allocated, so a miss has no buffers to release.
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ());
}

TEST_F (PostMessageTest, ProtocolAndCatalogueFailuresAreReturned)
{
  // The catalogue does hold number 137, but an error status, unlike a warning, ends the call
  // before it is searched.
  Post.GetTableStatus = EFI_DEVICE_ERROR;
  Post.Catalogue      = { { 137, 5, 0, u"A1", u"Ready", u"" } };
  EXPECT_EQ (RegisterPostMessage (137), EFI_DEVICE_ERROR);
  EXPECT_EQ (Post.GetTableCalls, 1u);

  Platform.Boot.Uninstall (Platform.Boot.HandlesWith (gPostMessageProtocolGuid)[0], gPostMessageProtocolGuid,
                           Post.Protocol ());
  EXPECT_EQ (RegisterPostMessage (137), EFI_NOT_FOUND);
  EXPECT_EQ (Post.GetTableCalls, 1u) << "no catalogue without the protocol";
  // One lookup for each of the two calls: no pointer is kept from the first, which is how the
  // second notices that the protocol has gone.
  EXPECT_EQ (Lookups (), 2u) << "located afresh on every call";
  EXPECT_TRUE (Post.Registered.empty ());
  EXPECT_TRUE (Debug ().Assertions.empty ());
}

// The protocol refuses the registration, yet it has already been handed both pointers; the caller
// must still free them because the record is transient.
TEST_F (PostMessageTest, FailedTransientRegistrationStillFreesBothBuffers)
{
  Post.Catalogue      = { { 137, 5, 0, u"A1", u"Ready", u"" } };
  Post.RegisterStatus = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ (RegisterPostMessage (137), EFI_OUT_OF_RESOURCES);
  ASSERT_EQ (Post.Registered.size (), 1u);
  EXPECT_FALSE (Platform.Boot.Pool.IsLive (Post.Registered[0].IdBuffer));
  EXPECT_FALSE (Platform.Boot.Pool.IsLive (Post.Registered[0].MessageBuffer));
}

TEST_F (PostMessageTest, IdentifierLongerThanTheCopyIsRefused)
{
  // Nine characters plus a NUL need ten units, one more than the copy has room for.
  Post.Catalogue = { { 137, 5, 0, u"ABCDEFGHI", u"Ready", u"" } };
  EXPECT_EQ (RegisterPostMessage (137), EFI_BAD_BUFFER_SIZE);
  EXPECT_TRUE (Post.Registered.empty ());
  EXPECT_TRUE (Platform.Boot.Pool.History ().empty ()) << "nothing is composed for a refused record";
}

struct ExhaustionCase {
  const char *Name;
  // Counts from 1 in the order in which the buffers are taken: the composed text, then the
  // identifier copy.
  UINTN       FailingAllocation;
  std::string Report;
};

class PoolExhaustion : public PostMessageTest, public ::testing::WithParamInterface<ExhaustionCase> {};

TEST_P (PoolExhaustion, IsReportedAndReleasesWhatWasHeld)
{
  // Type 1 is not transient, so any release on this path is owed to the failure and not to the
  // usual freeing of transient buffers.
  Post.Catalogue = { { 137, 1, 0, u"A1", u"Ready", u"" } };
  Platform.Boot.Pool.FailAllocation (GetParam ().FailingAllocation);
  EXPECT_EQ (RegisterPostMessage (137), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE (Post.Registered.empty ());
  EXPECT_EQ (Debug ().Descriptions (), Texts{ GetParam ().Report });
  // The refused request is itself recorded, and nothing may be requested after it: one entry when
  // the first fails, two when the second does.
  EXPECT_EQ (Platform.Boot.Pool.History ().size (), GetParam ().FailingAllocation);
}

// The expected reports are the asserted conditions as text, with NULL already expanded by the
// preprocessor.
INSTANTIATE_TEST_SUITE_P (Buffers,
                          PoolExhaustion,
                          ::testing::Values (ExhaustionCase{ "ComposedText", 1, "FinalMsg != ((void *) 0)" },
                                             ExhaustionCase{ "IdentifierCopy", 2, "FinalOxulId != ((void *) 0)" }),
                          [] (const ::testing::TestParamInfo<ExhaustionCase> &Info) {
                            return std::string (Info.param.Name);
                          });

}
