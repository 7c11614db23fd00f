/** @file
  Copies of module globals and build settings, taken when a fixture starts and
  written back when it ends (or on Restore), so that tests put back whatever values
  the code had at load without naming those values again.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_SAVED_STATE_H_
#define QUOR_SIM_SAVED_STATE_H_

#include <cstdint>
#include <cstring>
#include <vector>

class SavedState {
public:
  SavedState () = default;
  template <typename... T>
  explicit SavedState (T &...Objects)
  {
    (Add (&Objects, sizeof (T)), ...);
  }
  ~SavedState () { Restore (); }

  SavedState (const SavedState &)            = delete;
  SavedState &operator= (const SavedState &) = delete;

  // Keeps a copy of Size bytes at Address.
  void Add (void *Address, size_t Size)
  {
    const auto *Bytes = static_cast<const uint8_t *> (Address);
    mCopies.push_back ({ Address, std::vector<uint8_t> (Bytes, Bytes + Size) });
  }

  // Writes every copy back.
  void Restore () const
  {
    for (const Copy &Saved : mCopies) {
      std::memcpy (Saved.Address, Saved.Bytes.data (), Saved.Bytes.size ());
    }
  }

private:
  struct Copy {
    void                *Address;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Copy> mCopies;
};

#endif
