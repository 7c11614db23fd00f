/** @file
  Notices for the operator at the serial console only: the console-out device whose
  "ConOut" instance passes through a UART gets the text, unchanged.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Guid/GlobalVariable.h>
#include "ConsoleTextLibInternal.h"
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiRuntimeServicesTableLib.h>
#include <Protocol/DevicePath.h>
}

namespace {

// A terminal on a serial port: a UART node after the instance's first node. The
// first node (a root bridge or the UART itself) never makes a serial console.
BOOLEAN HasUartNode (const EFI_DEVICE_PATH_PROTOCOL *Instance)
{
  const EFI_DEVICE_PATH_PROTOCOL *Node = Instance;
  while (!IsDevicePathEndType (Node)) {
    Node = NextDevicePathNode (Node);
    if (DevicePathType (Node) == MESSAGING_DEVICE_PATH && DevicePathSubType (Node) == MSG_UART_DP) {
      return TRUE;
    }
  }
  return FALSE;
}

}

extern "C" {

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *mSerialTextOut = nullptr;

VOID *EFIAPI ReadVariableToPool (IN CONST CHAR16 *Name, IN CONST EFI_GUID *Guid, OUT UINTN *Size)
{
  UINTN      DataSize = 0;
  VOID      *Buffer   = nullptr;
  EFI_STATUS Status   = gRT->GetVariable ((CHAR16 *)Name, (EFI_GUID *)Guid, nullptr, &DataSize, nullptr);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    Buffer = AllocateZeroPool (DataSize);
    if (Buffer == nullptr) {
      return nullptr;
    }
    Status = gRT->GetVariable ((CHAR16 *)Name, (EFI_GUID *)Guid, nullptr, &DataSize, Buffer);
    if (EFI_ERROR (Status)) {
      DataSize = 0;
    }
  }
  *Size = DataSize;
  return Buffer;
}

EFI_STATUS EFIAPI PrintToSerialConsole (IN CONST CHAR16 *Text)
{
  UINTN                                ConOutSize;
  PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> ConOut (
    ReadVariableToPool (QUOR_TEXT ("ConOut"), &gEfiGlobalVariableGuid, &ConOutSize));
  if (ConOut.IsNull ()) {
    return EFI_UNSUPPORTED;
  }
  // The whole variable must be one well-formed path within the data read, so that the
  // walk below never leaves it. No data (a failed read) is no path.
  if (ConOutSize == 0 || !IsDevicePathValid (ConOut.Get (), ConOutSize)) {
    return EFI_UNSUPPORTED;
  }

  // The first instance with a UART node names the serial console.
  EFI_DEVICE_PATH_PROTOCOL            *Remaining = ConOut.Get ();
  PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Instance;
  for (;;) {
    UINTN InstanceSize;
    Instance.Reset (GetNextDevicePathInstance (&Remaining, &InstanceSize));
    if (Instance.IsNull ()) {
      return EFI_UNSUPPORTED;
    }
    if (HasUartNode (Instance.Get ())) {
      break;
    }
    Instance.Reset ();
    if (Remaining == nullptr) {
      return EFI_UNSUPPORTED;
    }
  }
  ConOut.Reset ();

  EFI_STATUS Status = gBS->LocateProtocol (&gEfiSimpleTextOutProtocolGuid, nullptr, (VOID **)&mSerialTextOut);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // The console device is the text output handle that lies furthest along the path.
  EFI_DEVICE_PATH_PROTOCOL *DevicePath = Instance.Get ();
  EFI_HANDLE                Handle;
  Status = gBS->LocateDevicePath (&gEfiSimpleTextOutProtocolGuid, &DevicePath, &Handle);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  (VOID) gBS->HandleProtocol (Handle, &gEfiSimpleTextOutProtocolGuid, (VOID **)&mSerialTextOut);
  return mSerialTextOut->OutputString (mSerialTextOut, (CHAR16 *)Text);
}
}
