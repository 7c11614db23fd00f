/** @file
  Pool memory of the simulated platform: every buffer is tracked so that a test can
  fail on a leak, and the Nth allocation can be made to fail.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_POOL_H_
#define QUOR_SIM_POOL_H_

extern "C" {
#include <Uefi.h>
}
#include <map>
#include <string>
#include <vector>

class SimPool {
public:
  struct Allocation {
    UINTN           Size;
    EFI_MEMORY_TYPE Type;
  };

  ~SimPool ();

  EFI_STATUS Allocate (EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer);
  EFI_STATUS Free (VOID *Buffer);

  // Makes the Nth allocation from now on fail (1 = the next one); 0 cancels.
  void FailAllocation (UINTN Nth) { mFailAt = Nth == 0 ? 0 : mAllocationCount + Nth; }

  UINTN Outstanding () const { return mLive.size (); }
  bool  IsLive (const VOID *Buffer) const { return mLive.count (Buffer) != 0; }
  UINTN SizeOf (const VOID *Buffer) const;
  // Every allocation made, in order, with its size and type.
  const std::vector<Allocation> &History () const { return mHistory; }
  UINTN                          FreeCount () const { return mFreeCount; }
  // A buffer the code under test hands over for good; it is released at the end of
  // the test and not counted as a leak.
  void        Adopt (const VOID *Buffer);
  std::string DescribeOutstanding () const;
  // Frees that the code made of pointers that were never allocated (or twice).
  UINTN BadFrees () const { return mBadFrees; }

private:
  std::map<const VOID *, Allocation> mLive;
  std::vector<VOID *>                mAdopted;
  std::vector<Allocation>            mHistory;
  UINTN                              mAllocationCount = 0;
  UINTN                              mFailAt          = 0;
  UINTN                              mFreeCount       = 0;
  UINTN                              mBadFrees        = 0;
};

#endif
