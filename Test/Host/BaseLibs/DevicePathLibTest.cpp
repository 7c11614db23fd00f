// Device path walking and splitting over data as a UEFI variable would hold it:
// every input sits in an exactly sized pool buffer, so a read past it is caught.
#include "Sim/HostTest.h"

#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>

namespace {

// One node of Length bytes; a payload that does not fit the length is left out.
Bytes Node (UINT8 Type, UINT8 SubType, UINT16 Length)
{
  Bytes Data = { Type, SubType, (UINT8)(Length & 0xFF), (UINT8)(Length >> 8) };
  for (UINTN Index = 4; Index < Length; Index++) {
    Data.push_back ((UINT8)(0x40 + Index));
  }
  return Data;
}

Bytes Path (std::initializer_list<Bytes> Nodes)
{
  Bytes Data;
  for (const Bytes &One : Nodes) {
    Data.insert (Data.end (), One.begin (), One.end ());
  }
  return Data;
}

const Bytes kEnd         = Node (END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4);
const Bytes kEndInstance = Node (END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4);
const Bytes kAcpi        = Node (ACPI_DEVICE_PATH, 0x01, 12);
const Bytes kPci         = Node (HARDWARE_DEVICE_PATH, 0x01, 6);
const Bytes kUart        = Node (MESSAGING_DEVICE_PATH, MSG_UART_DP, sizeof (UART_DEVICE_PATH));
const Bytes kVendor      = Node (HARDWARE_DEVICE_PATH, HW_VENDOR_DP, sizeof (VENDOR_DEVICE_PATH));

class DevicePathLibTest : public HostTest {
protected:
  // The data in a pool buffer of exactly its size, freed at the end of the test.
  EFI_DEVICE_PATH_PROTOCOL *InPool (const Bytes &Data)
  {
    mInputs.push_back (std::make_unique<PoolBuffer<EFI_DEVICE_PATH_PROTOCOL>>(AllocateCopyPool (Data.size (), Data.data ())));
    return mInputs.back ()->Get ();
  }

  static Bytes Contents (const VOID *Buffer, UINTN Size)
  {
    const UINT8 *Start = static_cast<const UINT8 *>(Buffer);
    return Bytes (Start, Start + Size);
  }

  void TearDown () override
  {
    mInputs.clear ();
    HostTest::TearDown ();
  }

private:
  std::vector<std::unique_ptr<PoolBuffer<EFI_DEVICE_PATH_PROTOCOL>>> mInputs;
};

TEST_F (DevicePathLibTest, ReadsNodeHeadersAtAnyAlignment)
{
  // A node at an odd address with a length above 255.
  Bytes Data = Path ({ { 0x00 }, Node (MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 0x0106), kEndInstance, kEnd });
  const UINT8 *Node = reinterpret_cast<const UINT8 *>(InPool (Data)) + 1;
  EXPECT_EQ (DevicePathType (Node), MEDIA_DEVICE_PATH);
  EXPECT_EQ (DevicePathSubType (Node), MEDIA_FILEPATH_DP);
  EXPECT_EQ (DevicePathNodeLength (Node), 0x0106u);
  EXPECT_FALSE (IsDevicePathEndType (Node));

  const VOID *Instance = NextDevicePathNode (Node);
  EXPECT_EQ (Instance, Node + 0x0106);
  EXPECT_TRUE (IsDevicePathEndType (Instance));
  EXPECT_TRUE (IsDevicePathEndInstance (Instance));
  EXPECT_FALSE (IsDevicePathEnd (Instance));

  const VOID *End = NextDevicePathNode (Instance);
  EXPECT_TRUE (IsDevicePathEndType (End));
  EXPECT_TRUE (IsDevicePathEnd (End));
  EXPECT_FALSE (IsDevicePathEndInstance (End));

  UINT8 Written[5] = { 0, 0, 0, 0, 0xEE };
  SetDevicePathEndNode (Written);
  EXPECT_EQ (Contents (Written, 5), Bytes ({ 0x7F, 0xFF, 0x04, 0x00, 0xEE }));
}

// Validity within a bound (the data's own size) and without one.
TEST_F (DevicePathLibTest, ChecksPathsWithoutReadingBeyondThem)
{
  struct {
    const char *What;
    Bytes       Data;
    bool        Bounded;  // MaxSize is the data's size, else 0
    bool        Valid;
  } const Cases[] = {
    { "two nodes and the end", Path ({ kPci, kUart, kEnd }), true, true },
    { "two instances", Path ({ kPci, kUart, kEndInstance, kAcpi, kEnd }), true, true },
    { "the end node alone", kEnd, true, true },
    { "no end node", Path ({ kPci, kUart }), true, false },
    { "ends with an instance end", Path ({ kPci, kEndInstance }), true, false },
    { "end node header cut", Path ({ kPci, { 0x7F, 0xFF } }), true, false },
    { "node longer than the data", Path ({ kPci, Node (1, 1, 40) }), true, false },
    { "zero-filled data", Bytes (64, 0), true, false },
    { "zero-length node", Path ({ kPci, Node (4, 4, 0), kEnd }), false, false },
    { "node shorter than its header", Path ({ Node (1, 1, 3), kEnd }), false, false },
    { "end node of length 0", Path ({ kPci, Node (0x7F, 0xFF, 0) }), false, false },
  };
  for (const auto &Row : Cases) {
    const EFI_DEVICE_PATH_PROTOCOL *DevicePath = InPool (Row.Data);
    EXPECT_EQ (IsDevicePathValid (DevicePath, Row.Bounded ? Row.Data.size () : 0), Row.Valid ? TRUE : FALSE) << Row.What;
    if (Row.Valid) {
      EXPECT_EQ (GetDevicePathSize (DevicePath), Row.Data.size ()) << Row.What;
      // One byte less and the end node no longer fits.
      EXPECT_FALSE (IsDevicePathValid (DevicePath, Row.Data.size () - 1)) << Row.What;
    } else if (!Row.Bounded) {
      EXPECT_EQ (GetDevicePathSize (DevicePath), 0u) << Row.What;
    }
  }
  EXPECT_FALSE (IsDevicePathValid (nullptr, 0));
  EXPECT_EQ (GetDevicePathSize (nullptr), 0u);
}

TEST_F (DevicePathLibTest, SplitsAMultiInstancePathIntoPoolCopies)
{
  const Bytes Data = Path ({ kAcpi, kPci, kEndInstance, kPci, kUart, kEndInstance, kVendor, kEnd });
  EFI_DEVICE_PATH_PROTOCOL *Remaining = InPool (Data);
  const UINT8 *Start = reinterpret_cast<const UINT8 *>(Remaining);

  const struct {
    Bytes Instance;
    UINTN NextOffset;  // where the cursor moves; 0: to NULL
  } Expected[] = {
    { Path ({ kAcpi, kPci, kEnd }), 22 },
    { Path ({ kPci, kUart, kEnd }), 51 },
    { Path ({ kVendor, kEnd }), 0 },
  };
  for (const auto &Next : Expected) {
    UINTN Size = 0;
    PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Instance (GetNextDevicePathInstance (&Remaining, &Size));
    ASSERT_FALSE (Instance.IsNull ());
    EXPECT_EQ (Size, Next.Instance.size ());
    EXPECT_EQ (Platform.Boot.Pool.SizeOf (Instance.Get ()), Size);
    EXPECT_EQ (Contents (Instance.Get (), Size), Next.Instance);
    EXPECT_EQ (Remaining, Next.NextOffset == 0 ? nullptr : (EFI_DEVICE_PATH_PROTOCOL *)(Start + Next.NextOffset));
  }
  EXPECT_EQ (Contents (Start, Data.size ()), Data) << "the source path is left as it was";

  UINTN Size = 99;
  EXPECT_EQ (GetNextDevicePathInstance (&Remaining, &Size), nullptr);
  EXPECT_EQ (Size, 0u);
}

// Malformed data: no copy, no pool left behind, no endless walk, no read outside.
TEST_F (DevicePathLibTest, RefusesMalformedInstances)
{
  const Bytes Cases[] = {
    Bytes (16, 0),                                       // a read that failed after the size probe
    Path ({ kPci, Node (3, 14, 0), kEnd }),              // zero-length node
    Path ({ kPci, kEndInstance, Node (1, 1, 2), kEnd }),  // bad node in the second instance
  };
  for (const Bytes &Data : Cases) {
    EFI_DEVICE_PATH_PROTOCOL *Remaining = InPool (Data);
    EFI_DEVICE_PATH_PROTOCOL *Copy      = nullptr;
    UINTN                     Size      = 0;
    UINTN                     Instances = 0;
    while (Remaining != nullptr && (Copy = GetNextDevicePathInstance (&Remaining, &Size)) != nullptr) {
      FreePool (Copy);
      ASSERT_LT (++Instances, 2u);
    }
    EXPECT_EQ (Copy, nullptr);
    EXPECT_EQ (Size, 0u);
  }
  // The first instance of the last case is not given out either: the whole rest of
  // the path is checked before any of it is copied.
  EXPECT_EQ (Platform.Boot.Pool.History ().size (), 3u) << "no instance copy was allocated";
}

TEST_F (DevicePathLibTest, ReportsAFailedCopy)
{
  EFI_DEVICE_PATH_PROTOCOL *Remaining = InPool (Path ({ kPci, kEnd }));
  EFI_DEVICE_PATH_PROTOCOL *Start     = Remaining;
  EFI_DEVICE_PATH_PROTOCOL *Uart      = InPool (kUart);
  UINTN                     Size      = 0;
  Platform.Boot.Pool.FailAllocation (1);
  EXPECT_EQ (GetNextDevicePathInstance (&Remaining, &Size), nullptr);
  EXPECT_EQ (Remaining, Start);
  EXPECT_EQ (Size, 0u);

  Platform.Boot.Pool.FailAllocation (1);
  EXPECT_EQ (AppendDevicePathNode (Start, Uart), nullptr);
}

TEST_F (DevicePathLibTest, AppendsANode)
{
  const EFI_DEVICE_PATH_PROTOCOL *Base = InPool (Path ({ kAcpi, kEndInstance, kPci, kEnd }));
  // The node's own end, and anything after it, is not copied.
  const EFI_DEVICE_PATH_PROTOCOL *Uart = InPool (Path ({ kUart, kEnd }));

  const struct {
    const EFI_DEVICE_PATH_PROTOCOL *DevicePath;
    const EFI_DEVICE_PATH_PROTOCOL *Node;
    Bytes                           Expected;
  } Cases[] = {
    { Base, Uart, Path ({ kAcpi, kEndInstance, kPci, kUart, kEnd }) },
    { nullptr, Uart, Path ({ kUart, kEnd }) },
    { Base, nullptr, Path ({ kAcpi, kEndInstance, kPci, kEnd }) },
    { nullptr, nullptr, kEnd },
  };
  for (const auto &Row : Cases) {
    PoolBuffer<EFI_DEVICE_PATH_PROTOCOL> Appended (AppendDevicePathNode (Row.DevicePath, Row.Node));
    ASSERT_FALSE (Appended.IsNull ());
    EXPECT_EQ (Platform.Boot.Pool.SizeOf (Appended.Get ()), Row.Expected.size ());
    EXPECT_EQ (Contents (Appended.Get (), Row.Expected.size ()), Row.Expected);
  }
  EXPECT_EQ (AppendDevicePathNode (InPool (Path ({ kPci, Node (1, 1, 0), kEnd })), Uart), nullptr);
  EXPECT_EQ (AppendDevicePathNode (Base, InPool (Node (1, 1, 2))), nullptr);
}

}
