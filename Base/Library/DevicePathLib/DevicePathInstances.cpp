/** @file
  Building and splitting device paths: the instances of a multi-instance path (the
  console variables hold one per device) and a path with one more node.
**/
#include <Library/BaseMemoryLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>

namespace {

constexpr UINTN kEndNodeSize = sizeof (EFI_DEVICE_PATH_PROTOCOL);

// Byte distance from Start to Node.
UINTN Distance (const VOID *Start, const VOID *Node)
{
  return (UINTN)(static_cast<const UINT8 *>(Node) - static_cast<const UINT8 *>(Start));
}

}

extern "C" {

EFI_DEVICE_PATH_PROTOCOL *EFIAPI GetNextDevicePathInstance (IN OUT EFI_DEVICE_PATH_PROTOCOL **DevicePath, OUT UINTN *Size)
{
  if (Size != nullptr) {
    *Size = 0;
  }
  if (DevicePath == nullptr || Size == nullptr || *DevicePath == nullptr) {
    return nullptr;
  }
  // The rest of the path is walked to its end-entire node first: an instance end
  // found below lies on that walk, so no node outside the path is ever read.
  EFI_DEVICE_PATH_PROTOCOL *Instance = *DevicePath;
  if (!IsDevicePathValid (Instance, 0)) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *End = Instance;
  while (!IsDevicePathEndType (End)) {
    End = NextDevicePathNode (End);
  }

  // The copy ends in an end-entire node of its own, whatever the source's end was.
  UINTN InstanceSize = Distance (Instance, End) + kEndNodeSize;
  UINT8 *Copy = static_cast<UINT8 *>(AllocatePool (InstanceSize));
  if (Copy == nullptr) {
    return nullptr;
  }
  CopyMem (Copy, Instance, InstanceSize - kEndNodeSize);
  SetDevicePathEndNode (Copy + InstanceSize - kEndNodeSize);

  *Size       = InstanceSize;
  *DevicePath = IsDevicePathEnd (End) ? nullptr : NextDevicePathNode (End);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Copy);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI AppendDevicePathNode (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath OPTIONAL, IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePathNode OPTIONAL)
{
  // Everything of the path before its end-entire node is kept.
  UINTN PathSize = 0;
  if (DevicePath != nullptr) {
    if (!IsDevicePathValid (DevicePath, 0)) {
      return nullptr;
    }
    const EFI_DEVICE_PATH_PROTOCOL *End = DevicePath;
    while (!IsDevicePathEnd (End)) {
      End = NextDevicePathNode (End);
    }
    PathSize = Distance (DevicePath, End);
  }
  UINTN NodeSize = 0;
  if (DevicePathNode != nullptr) {
    NodeSize = DevicePathNodeLength (DevicePathNode);
    if (NodeSize < kEndNodeSize) {
      return nullptr;
    }
  }

  UINT8 *Path = static_cast<UINT8 *>(AllocatePool (PathSize + NodeSize + kEndNodeSize));
  if (Path == nullptr) {
    return nullptr;
  }
  if (PathSize != 0) {
    CopyMem (Path, DevicePath, PathSize);
  }
  if (NodeSize != 0) {
    CopyMem (Path + PathSize, DevicePathNode, NodeSize);
  }
  SetDevicePathEndNode (Path + PathSize + NodeSize);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Path);
}

}
