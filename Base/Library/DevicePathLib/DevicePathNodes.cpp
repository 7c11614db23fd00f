/** @file
  Device path nodes: header fields, the step to the next node, end nodes, and the
  bounded check that a path is well formed.
**/
#include <Library/DevicePathLib.h>
#include <Protocol/DevicePath.h>

namespace {

constexpr UINTN kNodeHeaderSize = sizeof (EFI_DEVICE_PATH_PROTOCOL);

const EFI_DEVICE_PATH_PROTOCOL *AsNode (const VOID *Node)
{
  return static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node);
}

}

extern "C" {

UINT8 EFIAPI DevicePathType (IN CONST VOID *Node)
{
  return AsNode (Node)->Type;
}

UINT8 EFIAPI DevicePathSubType (IN CONST VOID *Node)
{
  return AsNode (Node)->SubType;
}

UINTN EFIAPI DevicePathNodeLength (IN CONST VOID *Node)
{
  // Little-endian and at any alignment, as nodes are packed back to back.
  return (UINTN)AsNode (Node)->Length[0] | ((UINTN)AsNode (Node)->Length[1] << 8);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI NextDevicePathNode (IN CONST VOID *Node)
{
  const UINT8 *Bytes = static_cast<const UINT8 *>(Node);
  return (EFI_DEVICE_PATH_PROTOCOL *)(Bytes + DevicePathNodeLength (Node));
}

BOOLEAN EFIAPI IsDevicePathEndType (IN CONST VOID *Node)
{
  return DevicePathType (Node) == END_DEVICE_PATH_TYPE ? TRUE : FALSE;
}

BOOLEAN EFIAPI IsDevicePathEnd (IN CONST VOID *Node)
{
  return IsDevicePathEndType (Node) && DevicePathSubType (Node) == END_ENTIRE_DEVICE_PATH_SUBTYPE ? TRUE : FALSE;
}

BOOLEAN EFIAPI IsDevicePathEndInstance (IN CONST VOID *Node)
{
  return IsDevicePathEndType (Node) && DevicePathSubType (Node) == END_INSTANCE_DEVICE_PATH_SUBTYPE ? TRUE : FALSE;
}

VOID EFIAPI SetDevicePathEndNode (OUT VOID *Node)
{
  EFI_DEVICE_PATH_PROTOCOL *End = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(Node);
  End->Type      = END_DEVICE_PATH_TYPE;
  End->SubType   = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  End->Length[0] = (UINT8)kNodeHeaderSize;
  End->Length[1] = 0;
}

BOOLEAN EFIAPI IsDevicePathValid (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, IN UINTN MaxSize)
{
  if (DevicePath == nullptr) {
    return FALSE;
  }
  // Each header is known to lie within MaxSize before it is read, and each node
  // before the walk steps over it; a node shorter than its header is refused, so
  // the walk always moves on.
  const UINT8 *Node = reinterpret_cast<const UINT8 *>(DevicePath);
  UINTN        Size = 0;
  for (;;) {
    if (MaxSize != 0 && MaxSize - Size < kNodeHeaderSize) {
      return FALSE;
    }
    UINTN Length = DevicePathNodeLength (Node);
    if (Length < kNodeHeaderSize) {
      return FALSE;
    }
    if (MaxSize != 0 && Length > MaxSize - Size) {
      return FALSE;
    }
    if (IsDevicePathEnd (Node)) {
      return TRUE;
    }
    Size += Length;
    Node += Length;
  }
}

UINTN EFIAPI GetDevicePathSize (IN CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath)
{
  if (!IsDevicePathValid (DevicePath, 0)) {
    return 0;
  }
  const EFI_DEVICE_PATH_PROTOCOL *Node = DevicePath;
  while (!IsDevicePathEnd (Node)) {
    Node = NextDevicePathNode (Node);
  }
  return (UINTN)((const UINT8 *)Node - (const UINT8 *)DevicePath) + DevicePathNodeLength (Node);
}

}
