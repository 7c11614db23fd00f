/** @file
  Pool allocation in boot-services data, EDK2 MemoryAllocationLib names and semantics.
**/
#ifndef QUOR_MEMORY_ALLOCATION_LIB_H_
#define QUOR_MEMORY_ALLOCATION_LIB_H_

#include <Uefi/UefiBaseType.h>

QUOR_EXTERN_C_BEGIN

VOID *EFIAPI AllocatePool (IN UINTN AllocationSize);
VOID *EFIAPI AllocateZeroPool (IN UINTN AllocationSize);
VOID *EFIAPI AllocateCopyPool (IN UINTN AllocationSize, IN CONST VOID *Buffer);
VOID  EFIAPI FreePool (IN VOID *Buffer);

QUOR_EXTERN_C_END

#ifdef __cplusplus
// Owns one pool buffer and releases it on every path out of the scope.
template <typename T>
class PoolBuffer {
public:
  explicit PoolBuffer (VOID *Buffer = nullptr) : mBuffer (static_cast<T *>(Buffer)) {}
  ~PoolBuffer () { Reset (); }
  PoolBuffer (const PoolBuffer &) = delete;
  PoolBuffer &operator= (const PoolBuffer &) = delete;

  T *Get () const { return mBuffer; }
  T &operator[] (UINTN Index) const { return mBuffer[Index]; }
  bool IsNull () const { return mBuffer == nullptr; }
  // Gives the buffer up without freeing it.
  T *Release () { T *Buffer = mBuffer; mBuffer = nullptr; return Buffer; }
  void Reset (VOID *Buffer = nullptr) {
    if (mBuffer != nullptr) {
      FreePool (mBuffer);
    }
    mBuffer = static_cast<T *>(Buffer);
  }

private:
  T *mBuffer;
};
#endif

#endif
