/** @file
  Files of QEMU's firmware configuration device (fw_cfg), read through its I/O ports:
  how a test run tells the platform components what to leave out without a rebuild.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/IoLib.h>
#include <Library/TestBedCommonLib.h>
}

namespace {

constexpr UINT16 kSelectorPort  = 0x510;
constexpr UINT16 kDataPort      = 0x511;
constexpr UINT16 kSignatureKey  = 0x0000;
constexpr UINT16 kFileDirectory = 0x0019;
constexpr UINTN  kFileNameSize  = 56;
// More than QEMU ever lists; a directory that claims more is not read to its end.
constexpr UINT32 kMaxFiles = 4096;

VOID Select (UINT16 Key)
{
  IoWrite16 (kSelectorPort, Key);
}

VOID ReadBytes (UINT8 *Buffer, UINTN Count)
{
  for (UINTN Index = 0; Index < Count; Index++) {
    Buffer[Index] = IoRead8 (kDataPort);
  }
}

UINT32 ReadBigEndian32 ()
{
  UINT8 Bytes[4];
  ReadBytes (Bytes, sizeof (Bytes));
  return ((UINT32)Bytes[0] << 24) | ((UINT32)Bytes[1] << 16) | ((UINT32)Bytes[2] << 8) | Bytes[3];
}

}  // namespace

extern "C" {

BOOLEAN EFIAPI TestBedFirmwareConfigHas (IN CONST CHAR8 *Name)
{
  UINTN Length = AsciiStrnLenS (Name, kFileNameSize);
  if (Length == 0 || Length >= kFileNameSize) {
    return FALSE;  // no fw_cfg file name has that length
  }
  UINT8 Signature[4];
  Select (kSignatureKey);
  ReadBytes (Signature, sizeof (Signature));
  if (Signature[0] != 'Q' || Signature[1] != 'E' || Signature[2] != 'M' || Signature[3] != 'U') {
    return FALSE;  // no fw_cfg device
  }
  Select (kFileDirectory);
  UINT32 Count = ReadBigEndian32 ();
  if (Count > kMaxFiles) {
    Count = kMaxFiles;
  }
  for (UINT32 Index = 0; Index < Count; Index++) {
    // Size (4 bytes), select (2), reserved (2), then the NUL-padded name.
    UINT8 Entry[8 + kFileNameSize];
    ReadBytes (Entry, sizeof (Entry));
    CONST CHAR8 *EntryName = (CONST CHAR8 *)&Entry[8];
    if (AsciiStrnLenS (EntryName, kFileNameSize) == Length && AsciiStrnCmp (EntryName, Name, Length) == 0) {
      return TRUE;
    }
  }
  return FALSE;
}
}
