/** @file
  The memory functions that the compiler may call on its own in a freestanding image.
**/
#include <Library/BaseMemoryLib.h>

using size_t = decltype (sizeof (0));

extern "C" {

void *memcpy (void *Destination, const void *Source, size_t Length)
{
  return CopyMem (Destination, Source, Length);
}

void *memmove (void *Destination, const void *Source, size_t Length)
{
  return CopyMem (Destination, Source, Length);
}

void *memset (void *Buffer, int Value, size_t Length)
{
  return SetMem (Buffer, Length, (UINT8)Value);
}

int memcmp (const void *First, const void *Second, size_t Length)
{
  return (int)CompareMem (First, Second, Length);
}

}
