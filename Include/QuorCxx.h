/** @file
  What the package's C++ sources share on top of the EDK2 headers: C linkage for
  those headers, CHAR16 text literals, and an owner for pool buffers.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_CXX_H_
#define QUOR_CXX_H_

#ifndef __cplusplus
#error "QuorCxx.h is for the package's C++ sources"
#endif

extern "C" {
#include <Uefi.h>
#include <Library/MemoryAllocationLib.h>
}

// Assertion reports spell a null pointer as C does, "((void *) 0)", whatever the C++
// compiler's own NULL; code assigns nullptr.
// clang-format off
#undef NULL
#define NULL  ((VOID *) 0)
// clang-format on

// The source file name as MdePkg's assertion macros record it: clang gives the file's
// base name, other compilers the path the build passed.
#if defined(__clang__) && defined(__FILE_NAME__)
#define QUOR_SOURCE_FILE __FILE_NAME__
#else
#define QUOR_SOURCE_FILE __FILE__
#endif

// A text literal as the CHAR16 string that EDK2 interfaces take: CHAR16 is UINT16
// there, a u"..." literal has the same UCS-2 code units. QUOR_TEXT ("Rebooting").
#define QUOR_TEXT(Literal) (reinterpret_cast<CHAR16 *> (const_cast<char16_t *> (u"" Literal)))

static_assert (sizeof (char16_t) == sizeof (CHAR16), "UCS-2 code units");

// Owns one pool buffer and releases it with FreePool on every path out of the scope.
template <typename T>
class PoolBuffer {
public:
  explicit PoolBuffer (VOID *Buffer = nullptr) : mBuffer (static_cast<T *> (Buffer)) {}
  ~PoolBuffer () { Reset (); }
  PoolBuffer (const PoolBuffer &)            = delete;
  PoolBuffer &operator= (const PoolBuffer &) = delete;

  T   *Get () const { return mBuffer; }
  T   &operator[] (UINTN Index) const { return mBuffer[Index]; }
  bool IsNull () const { return mBuffer == nullptr; }
  // Gives the buffer up without freeing it.
  T *Release ()
  {
    T *Buffer = mBuffer;
    mBuffer   = nullptr;
    return Buffer;
  }
  void Reset (VOID *Buffer = nullptr)
  {
    if (mBuffer != nullptr) {
      FreePool (mBuffer);
    }
    mBuffer = static_cast<T *> (Buffer);
  }

private:
  T *mBuffer;
};

#endif
