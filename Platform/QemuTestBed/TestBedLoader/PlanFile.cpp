/** @file
  Reading the plan file from the loader's own volume and splitting it into lines and
  words.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "TestBedLoader.h"

extern "C" {
#include <Library/BaseLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/LoadedImage.h>
#include <Protocol/SimpleFileSystem.h>
}

namespace {

// Turns the plan file on the loader's volume into words and numbers for the steps. ReadPlanFile
// fills the caller's buffer with NUL-terminated text, NextPlanLine cuts that text in place, one
// line a call, and ParseNumber converts single words. The words point into the buffer, so it must
// outlive them, and a text that was walked once cannot be walked again.
BOOLEAN IsBlank (CHAR8 Character)
{
  return Character == ' ' || Character == '\t' || Character == '\r';
}

}  // namespace

EFI_STATUS ReadPlanFile (IN EFI_HANDLE ImageHandle, OUT CHAR8 *Buffer, IN UINTN BufferSize, OUT EFI_HANDLE *Device)
{
  EFI_LOADED_IMAGE_PROTOCOL *LoadedImage = nullptr;
  EFI_STATUS Status = gBS->HandleProtocol (ImageHandle, &gEfiLoadedImageProtocolGuid, (VOID **)&LoadedImage);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  *Device = LoadedImage->DeviceHandle;

  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *FileSystem = nullptr;
  Status = gBS->HandleProtocol (*Device, &gEfiSimpleFileSystemProtocolGuid, (VOID **)&FileSystem);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  EFI_FILE_PROTOCOL *Root = nullptr;
  Status                  = FileSystem->OpenVolume (FileSystem, &Root);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  EFI_FILE_PROTOCOL *File = nullptr;
  Status                  = Root->Open (Root, &File, QUOR_TEXT ("\\testbed\\plan.txt"), EFI_FILE_MODE_READ, 0);
  if (!EFI_ERROR (Status)) {
    // Read until the file ends; a plan that does not fit is refused, not cut.
    UINTN Used = 0;
    for (;;) {
      // One byte is kept back for the terminator, so BufferSize must be at least 1. With 16384
      // bytes a plan of 16383 fits, and one of 16384 is refused by the probe below.
      UINTN Chunk = BufferSize - 1 - Used;
      if (Chunk == 0) {
        CHAR8 Probe;
        UINTN ProbeSize = 1;
        Status          = File->Read (File, &ProbeSize, &Probe);
        if (!EFI_ERROR (Status) && ProbeSize != 0) {
          Status = EFI_BAD_BUFFER_SIZE;
        }
        break;
      }
      Status = File->Read (File, &Chunk, Buffer + Used);
      if (EFI_ERROR (Status) || Chunk == 0) {
        break;
      }
      Used += Chunk;
    }
    Buffer[Used] = 0;
    File->Close (File);
  }
  Root->Close (Root);
  return Status;
}

BOOLEAN NextPlanLine (IN OUT CHAR8 **Cursor, IN OUT UINTN *LineNumber, OUT PLAN_LINE *Line, OUT BOOLEAN *Overflow)
{
  CHAR8 *Text = *Cursor;
  // A newline at the very end gives no extra line, while an empty line in between returns TRUE
  // with WordCount 0.
  if (*Text == 0) {
    return FALSE;
  }
  CHAR8 *End = Text;
  while (*End != 0 && *End != '\n') {
    End++;
  }
  *Cursor = (*End == '\n') ? End + 1 : End;
  *End    = 0;

  (*LineNumber)++;
  Line->Number    = *LineNumber;
  Line->WordCount = 0;
  *Overflow       = FALSE;
  for (CHAR8 *Comment = Text; *Comment != 0; Comment++) {
    if (*Comment == '#') {
      *Comment = 0;
      break;
    }
  }
  while (*Text != 0) {
    // Zeroing the blanks terminates the word before them; the carriage return of a CRLF line end
    // goes the same way.
    while (IsBlank (*Text)) {
      *Text++ = 0;
    }
    if (*Text == 0) {
      break;
    }
    // Tested only when a further word was found: 16 words and trailing blanks are no overflow, and
    // the 16th word is already terminated here.
    if (Line->WordCount == PLAN_MAX_WORDS) {
      *Overflow = TRUE;
      break;
    }
    Line->Words[Line->WordCount++] = Text;
    while (*Text != 0 && !IsBlank (*Text)) {
      Text++;
    }
  }
  return TRUE;
}

BOOLEAN ParseNumber (IN CONST CHAR8 *Text, IN UINT64 Max, OUT UINT64 *Value)
{
  // The whole word: decimal, or hexadecimal after "0x"; BaseLib's converters skip
  // blanks and stop at the first other character, so both ends are checked here.
  BOOLEAN      Hex    = Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X') ? TRUE : FALSE;
  CONST CHAR8 *Digits = Hex ? Text + 2 : Text;
  // Refuses an empty word, a sign and a bare "0x".
  if (!(*Digits >= '0' && *Digits <= '9') &&
      !(Hex && ((*Digits >= 'a' && *Digits <= 'f') || (*Digits >= 'A' && *Digits <= 'F')))) {
    return FALSE;
  }
  CHAR8        *End    = nullptr;
  UINT64        Result = 0;
  RETURN_STATUS Status =
    Hex ? AsciiStrHexToUint64S (Text, &End, &Result) : AsciiStrDecimalToUint64S (Text, &End, &Result);
  // A number beyond 64 bits fails in the converter, and "12ab" leaves End at the 'a'. *Value is
  // written only on success.
  if (RETURN_ERROR (Status) || *End != 0 || Result > Max) {
    return FALSE;
  }
  *Value = Result;
  return TRUE;
}
