/** @file
  Device path node walking and instance splitting, EDK2 DevicePathLib semantics.
**/
#ifndef QUOR_DEVICE_PATH_LIB_H_
#define QUOR_DEVICE_PATH_LIB_H_

#include <Uefi.h>

QUOR_EXTERN_C_BEGIN

UINT8   EFIAPI DevicePathType (IN CONST VOID *Node);
UINT8   EFIAPI DevicePathSubType (IN CONST VOID *Node);
UINTN   EFIAPI DevicePathNodeLength (IN CONST VOID *Node);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI NextDevicePathNode (IN CONST VOID *Node);
BOOLEAN EFIAPI IsDevicePathEndType (IN CONST VOID *Node);
BOOLEAN EFIAPI IsDevicePathEnd (IN CONST VOID *Node);
BOOLEAN EFIAPI IsDevicePathEndInstance (IN CONST VOID *Node);
VOID    EFIAPI SetDevicePathEndNode (OUT VOID *Node);

// TRUE when the path is well formed (every node at least 4 bytes, ends with an end
// node) and, when MaxSize is not 0, lies within MaxSize bytes.
BOOLEAN EFIAPI IsDevicePathValid (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, IN UINTN MaxSize);

// Size in bytes including the end node; 0 for a path that is not valid.
UINTN   EFIAPI GetDevicePathSize (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath);

// Returns a pool copy of the instance at *DevicePath (ending in an end-entire node),
// moves *DevicePath to the next instance or to NULL after the last one, and sets
// *Size to the instance's size including its end node. NULL for an invalid path.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI GetNextDevicePathInstance (IN OUT EFI_DEVICE_PATH_PROTOCOL **DevicePath, OUT UINTN *Size);

// A pool copy of the path with Node appended (Node's own end, if any, is not copied).
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AppendDevicePathNode (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath OPTIONAL, IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePathNode OPTIONAL);

QUOR_EXTERN_C_END

#endif
