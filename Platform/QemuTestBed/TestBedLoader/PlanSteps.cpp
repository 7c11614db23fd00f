/** @file
  The plan's steps: CMOS writes, starting images from the loader's volume, the
  breakpoint counter, the Debug Mask protocol of started drivers and the UARTs'
  divisor latches.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "TestBedLoader.h"

#include <QuorCmos.h>

extern "C" {
#include <Guid/DebugMask.h>
#include <Library/BaseLib.h>
#include <Library/DevicePathLib.h>
#include <Library/IoLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/Cpu.h>
#include <Protocol/DevicePath.h>
#include <Protocol/LoadedImage.h>
}

namespace {


volatile UINTN mBreakpoints = 0;

// 16550 registers used by the divisor read.
constexpr UINTN kUartDll     = 0;
constexpr UINTN kUartDlm     = 1;
constexpr UINTN kUartLcr     = 3;
constexpr UINT8 kUartLcrDlab = 0x80;

// Drivers started by "load", by plan name, for the debugmask steps.
constexpr UINTN kMaxStartedImages    = 32;
constexpr UINTN kMaxStartedImageName = 64;
struct STARTED_IMAGE {
  CHAR8      Name[kMaxStartedImageName];
  EFI_HANDLE Handle;
};
STARTED_IMAGE mStartedImages[kMaxStartedImages];
UINTN         mStartedImageCount = 0;

// The Debug Mask that "load ... debugmask-conflict" puts on an image handle before
// the image starts: it holds the place, and answers nothing.
EFI_STATUS EFIAPI DummyGetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN OUT UINTN *CurrentDebugMask)
{
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI DummySetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN UINTN NewDebugMask)
{
  return EFI_UNSUPPORTED;
}

EFI_DEBUG_MASK_PROTOCOL mDummyDebugMask = { EFI_DEBUG_MASK_REVISION, DummyGetDebugMask, DummySetDebugMask };

// A name too long or a full table is not remembered; its debugmask steps then
// answer Not Found.
VOID RememberStartedImage (CONST CHAR8 *Name, EFI_HANDLE Handle)
{
  UINTN Length = AsciiStrLen (Name);
  if (mStartedImageCount == kMaxStartedImages || Length >= kMaxStartedImageName) {
    return;
  }
  STARTED_IMAGE &Entry = mStartedImages[mStartedImageCount++];
  for (UINTN Index = 0; Index <= Length; Index++) {
    Entry.Name[Index] = Name[Index];
  }
  Entry.Handle = Handle;
}

// The Debug Mask protocol on the handle of the last driver started as Name.
EFI_STATUS FindDebugMask (CONST CHAR8 *Name, EFI_DEBUG_MASK_PROTOCOL **DebugMask)
{
  for (UINTN Index = mStartedImageCount; Index > 0; Index--) {
    if (AsciiStrCmp (mStartedImages[Index - 1].Name, Name) == 0) {
      return gBS->HandleProtocol (mStartedImages[Index - 1].Handle, &gEfiDebugMaskProtocolGuid, (VOID **)DebugMask);
    }
  }
  return EFI_NOT_FOUND;
}

VOID EFIAPI CountBreakpoint (IN EFI_EXCEPTION_TYPE InterruptType, IN EFI_SYSTEM_CONTEXT SystemContext)
{
  // int3 is a trap: the saved RIP already points past it, so returning resumes.
  mBreakpoints = mBreakpoints + 1;
}

// Device path of the volume followed by a file-path node for \testbed\Name.
EFI_DEVICE_PATH_PROTOCOL *ImagePath (EFI_HANDLE Device, CONST CHAR8 *Name)
{
  EFI_DEVICE_PATH_PROTOCOL *VolumePath = nullptr;
  if (EFI_ERROR (gBS->HandleProtocol (Device, &gEfiDevicePathProtocolGuid, (VOID **)&VolumePath))) {
    return nullptr;
  }
  CONST CHAR16 *Folder       = QUOR_TEXT ("\\testbed\\");
  UINTN         FolderLength = StrLen (Folder);
  UINTN         NameLength   = AsciiStrLen (Name);
  UINTN         NodeSize     = sizeof (EFI_DEVICE_PATH_PROTOCOL) + (FolderLength + NameLength + 1) * sizeof (CHAR16);
  if (NodeSize > 0xFFFF) {
    return nullptr;
  }
  PoolBuffer<FILEPATH_DEVICE_PATH> Node (AllocateZeroPool (NodeSize + sizeof (EFI_DEVICE_PATH_PROTOCOL)));
  if (Node.IsNull ()) {
    return nullptr;
  }
  Node.Get ()->Header.Type      = MEDIA_DEVICE_PATH;
  Node.Get ()->Header.SubType   = MEDIA_FILEPATH_DP;
  Node.Get ()->Header.Length[0] = (UINT8)NodeSize;
  Node.Get ()->Header.Length[1] = (UINT8)(NodeSize >> 8);
  CHAR16 *PathName              = Node.Get ()->PathName;
  StrCpyS (PathName, FolderLength + NameLength + 1, Folder);
  for (UINTN Index = 0; Index < NameLength; Index++) {
    PathName[FolderLength + Index] = (CHAR16)(UINT8)Name[Index];
  }
  PathName[FolderLength + NameLength] = 0;
  SetDevicePathEndNode ((UINT8 *)Node.Get () + NodeSize);
  return AppendDevicePathNode (VolumePath, &Node.Get ()->Header);
}

// ARGS joined by single blanks as one CHAR16 string in pool memory.
CHAR16 *JoinArguments (CHAR8 *CONST *Args, UINTN ArgCount, UINT32 *Size)
{
  UINTN Characters = 1;
  for (UINTN Index = 0; Index < ArgCount; Index++) {
    Characters += AsciiStrLen (Args[Index]) + 1;
  }
  CHAR16 *Options = (CHAR16 *)AllocateZeroPool (Characters * sizeof (CHAR16));
  if (Options == nullptr) {
    return nullptr;
  }
  UINTN Length = 0;
  for (UINTN Index = 0; Index < ArgCount; Index++) {
    if (Index != 0) {
      Options[Length++] = u' ';
    }
    for (CONST CHAR8 *Text = Args[Index]; *Text != 0; Text++) {
      Options[Length++] = (CHAR16)(UINT8)*Text;
    }
  }
  Options[Length] = 0;
  *Size           = (UINT32)((Length + 1) * sizeof (CHAR16));
  return Options;
}

}  // namespace

EFI_STATUS StepCmosWrite (IN UINT8 Index, IN UINT8 Value)
{
  CmosWrite8 (Index, Value);
  return CmosRead8 (Index) == Value ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS StepStartImage (IN EFI_HANDLE    Device,
                           IN CONST CHAR8  *Name,
                           IN CHAR8 *CONST *Args,
                           IN UINTN         ArgCount,
                           IN UINT32        Flags,
                           OUT BOOLEAN     *LoadFailed)
{
  *LoadFailed = TRUE;
  PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Path (ImagePath (Device, Name));
  if (Path.IsNull ()) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_HANDLE Image  = nullptr;
  EFI_STATUS Status = gBS->LoadImage (FALSE, gImageHandle, Path.Get (), nullptr, 0, &Image);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  *LoadFailed = FALSE;

  PoolBuffer<CHAR16> Options;
  if (ArgCount != 0) {
    EFI_LOADED_IMAGE_PROTOCOL *LoadedImage = nullptr;
    UINT32                     OptionsSize = 0;
    Options.Reset (JoinArguments (Args, ArgCount, &OptionsSize));
    Status = gBS->HandleProtocol (Image, &gEfiLoadedImageProtocolGuid, (VOID **)&LoadedImage);
    if (Options.IsNull () || EFI_ERROR (Status)) {
      gBS->UnloadImage (Image);
      return Options.IsNull () ? EFI_OUT_OF_RESOURCES : Status;
    }
    LoadedImage->LoadOptions     = Options.Get ();
    LoadedImage->LoadOptionsSize = OptionsSize;
  }

  if ((Flags & START_IMAGE_DEBUG_MASK_CONFLICT) != 0) {
    Status = gBS->InstallProtocolInterface (&Image, &gEfiDebugMaskProtocolGuid, EFI_NATIVE_INTERFACE, &mDummyDebugMask);
    if (EFI_ERROR (Status)) {
      gBS->UnloadImage (Image);
      return Status;
    }
  }

  UINTN   ExitDataSize = 0;
  CHAR16 *ExitData     = nullptr;
  Status               = gBS->StartImage (Image, &ExitDataSize, &ExitData);
  if (ExitData != nullptr) {
    gBS->FreePool (ExitData);
  }
  if (!EFI_ERROR (Status) && (Flags & START_IMAGE_DRIVER) != 0) {
    RememberStartedImage (Name, Image);
  }
  return Status;
}

EFI_STATUS StepInstallBreakpointCounter (VOID)
{
  EFI_CPU_ARCH_PROTOCOL *Cpu    = nullptr;
  EFI_STATUS             Status = gBS->LocateProtocol (&gEfiCpuArchProtocolGuid, nullptr, (VOID **)&Cpu);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  return Cpu->RegisterInterruptHandler (Cpu, EXCEPT_X64_BREAKPOINT, CountBreakpoint);
}

UINTN BreakpointCount (VOID)
{
  return mBreakpoints;
}

EFI_STATUS StepGetDebugMask (IN CONST CHAR8 *Name, OUT UINTN *Mask)
{
  EFI_DEBUG_MASK_PROTOCOL *DebugMask = nullptr;
  EFI_STATUS               Status    = FindDebugMask (Name, &DebugMask);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  return DebugMask->GetDebugMask (DebugMask, Mask);
}

EFI_STATUS StepSetDebugMask (IN CONST CHAR8 *Name, IN UINTN Mask)
{
  EFI_DEBUG_MASK_PROTOCOL *DebugMask = nullptr;
  EFI_STATUS               Status    = FindDebugMask (Name, &DebugMask);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  return DebugMask->SetDebugMask (DebugMask, Mask);
}

VOID StepReadUartDivisor (IN UINTN Base, OUT UINT16 *Divisor, OUT UINT8 *LineControl)
{
  // While the latch is open, a console write from an event would land in it.
  EFI_TPL OldTpl = gBS->RaiseTPL (TPL_HIGH_LEVEL);
  UINT8   Lcr    = IoRead8 (Base + kUartLcr);
  IoWrite8 (Base + kUartLcr, (UINT8)(Lcr | kUartLcrDlab));
  UINT8 Low  = IoRead8 (Base + kUartDll);
  UINT8 High = IoRead8 (Base + kUartDlm);
  IoWrite8 (Base + kUartLcr, Lcr);
  gBS->RestoreTPL (OldTpl);
  *Divisor     = (UINT16)((High << 8) | Low);
  *LineControl = Lcr;
}
