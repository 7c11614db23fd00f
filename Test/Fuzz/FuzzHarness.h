/** @file
  What every fuzz target shares: a reader over the fuzzer's bytes and the checks that
  end a run with a report: a pool buffer left behind or freed wrongly, a failure the
  simulation recorded, a result that breaks what the code promises.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_FUZZ_HARNESS_H_
#define QUOR_FUZZ_HARNESS_H_

#include "Sim/SimPlatform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzzer's bytes, taken from the front; an exhausted input reads zeros.
class FuzzInput {
public:
  FuzzInput (const uint8_t *Data, size_t Size) : mData (Data), mSize (Size) {}

  bool   Empty () const { return mPos >= mSize; }
  size_t Left () const { return Empty () ? 0 : mSize - mPos; }
  UINT8  Byte () { return Empty () ? 0 : mData[mPos++]; }
  UINT16 Word () { return (UINT16)(Byte () | (Byte () << 8)); }
  UINT32 Dword () { return (UINT32)Word () | ((UINT32)Word () << 16); }
  // Up to Count bytes.
  std::vector<UINT8> Take (size_t Count);
  std::vector<UINT8> Rest () { return Take (Left ()); }

private:
  const uint8_t *mData;
  size_t         mSize;
  size_t         mPos = 0;
};

// Ends the run with the message when Condition does not hold.
#define FUZZ_CHECK(Condition, ...)                                                                                     \
  do {                                                                                                                 \
    if (!(Condition)) {                                                                                                \
      FuzzFail (__FILE__, __LINE__, #Condition, __VA_ARGS__);                                                          \
    }                                                                                                                  \
  } while (0)

[[noreturn]] void FuzzFail (const char *File, int Line, const char *Condition, const char *Format, ...)
  __attribute__ ((format (printf, 4, 5)));

// After each input: no pool buffer outstanding or freed twice, and no failure the
// simulation reported (an unexpected service call, an access no device claims).
void CheckPlatformClean (const SimPlatform &Platform);

// The recorded debug output and assertion reports start afresh for each input.
void ClearDebugRecord ();
// No assertion report was recorded (for code linked with the recording DebugLib).
void CheckNoAssertion ();

#endif
