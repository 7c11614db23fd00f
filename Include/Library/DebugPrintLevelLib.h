/** @file
  The image's debug print level: its library constructor and destructor, the two
  operations of the EFI Debug Mask protocol it installs on the image handle, and its
  module globals (external so that host tests can put them back to load-time values).
**/
#ifndef QUOR_DEBUG_PRINT_LEVEL_LIB_H_
#define QUOR_DEBUG_PRINT_LEVEL_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <PiDxe.h>
#include <Library/DebugPrintErrorLevelLib.h>
#include <Guid/DebugMask.h>


// Settles the level from a preset or the debug-level HOB, installs the Debug Mask
// protocol on ImageHandle and makes the first level query. Returns the status of
// the installation.
EFI_STATUS EFIAPI DebugLevelConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);
// Uninstalls the Debug Mask protocol from ImageHandle.
EFI_STATUS EFIAPI DebugLevelDestructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

EFI_STATUS EFIAPI GetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN OUT UINTN *CurrentDebugMask);
EFI_STATUS EFIAPI SetDebugMask (IN EFI_DEBUG_MASK_PROTOCOL *This, IN UINTN NewDebugMask);

extern UINT32                   mDebugLevel;
extern BOOLEAN                  mDebugLevelSettled;
extern EFI_SYSTEM_TABLE         *mDebugLevelSystemTable;
extern UINT32                   mPresetDebugLevel;
extern UINT64                   mPresetDebugLevelWord;
extern EFI_DEBUG_MASK_PROTOCOL  mDebugMaskInterface;


#ifdef __cplusplus
}
#endif

#endif
