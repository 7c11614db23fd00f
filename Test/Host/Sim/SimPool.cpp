// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimPool.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

// Serves pool requests from the host heap and keeps a map of live buffers, against which frees,
// size queries and adoption are checked. Whatever is still live or adopted at the end is released
// here.
SimPool::~SimPool ()
{
  for (auto &Entry : mLive) {
    std::free (const_cast<VOID *> (Entry.first));
  }
  for (VOID *Buffer : mAdopted) {
    std::free (Buffer);
  }
}

EFI_STATUS SimPool::Allocate (EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer)
{
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Counting and recording come before the failure check, so a refused request is included in
  // both. After three allocations, FailAllocation (2) sets the mark to 5 and the fifth request
  // fails.
  mAllocationCount++;
  mHistory.push_back ({ Size, Type });
  if (mFailAt != 0 && mAllocationCount == mFailAt) {
    mFailAt = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  // Fill with a pattern so that code relying on unzeroed pool shows it.
  VOID *Memory = std::malloc (Size == 0 ? 1 : Size);
  std::memset (Memory, 0xAF, Size);
  mLive[Memory] = { Size, Type };
  *Buffer       = Memory;
  return EFI_SUCCESS;
}

EFI_STATUS SimPool::Free (VOID *Buffer)
{
  auto Found = mLive.find (Buffer);
  // An unknown pointer is counted but never reaches std::free; an adopted buffer is no longer in
  // the map and is treated the same way.
  if (Found == mLive.end ()) {
    mBadFrees++;
    return EFI_INVALID_PARAMETER;
  }
  mLive.erase (Found);
  mFreeCount++;
  std::free (Buffer);
  return EFI_SUCCESS;
}

UINTN SimPool::SizeOf (const VOID *Buffer) const
{
  auto Found = mLive.find (Buffer);
  // A zero-size allocation also gives 0, so IsLive is needed to tell the two apart.
  return Found == mLive.end () ? 0 : Found->second.Size;
}

void SimPool::Adopt (const VOID *Buffer)
{
  auto Found = mLive.find (Buffer);
  if (Found != mLive.end ()) {
    mAdopted.push_back (const_cast<VOID *> (Buffer));
    mLive.erase (Found);
  }
}

std::string SimPool::DescribeOutstanding () const
{
  std::ostringstream Text;
  for (auto &Entry : mLive) {
    Text << "  " << Entry.first << ": " << Entry.second.Size << " bytes\n";
  }
  return Text.str ();
}
