/** @file
  BMC maintenance commands: the table clear, the reset after a firmware update, and
  the CMOS-init flag the BMC keeps in its VEEPROM (FRU device 0xFE) behind a
  "COMMON" region marker.
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseMemoryLib.h>
#include "BmcCommandLibInternal.h"
#include <Library/ConsoleTextLib.h>
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

// The VEEPROM as FRU device 0xFE: the CMOS-init flag byte and, after it, the 8-byte
// region marker "COMMON", NUL and one byte that is not examined.
constexpr UINT8 kVeepromFruDevice    = 0xFE;
constexpr UINT8 kCmosInitFlagOffsetLo = 0xF7;  // 0x0FF7
constexpr UINT8 kRegionOffsetLo       = 0xF8;  // 0x0FF8
constexpr UINT8 kVeepromOffsetHi      = 0x0F;
constexpr UINT8 kRegionSize           = 8;
constexpr UINT8 kCmosInitFlagSet      = 0xCC;
constexpr UINT8 kRegionMarker[]       = { 'C', 'O', 'M', 'M', 'O', 'N', 0 };

// Read FRU Data answers completion code, count returned, then the data.
constexpr UINTN kFruCountByte = 1;
constexpr UINTN kFruDataByte  = 2;

// One maintenance command in the shared frame. The object owns the command buffers
// and releases them when it goes out of scope, on every path.
class MaintenanceFrame {
public:
  MaintenanceFrame (UINT8 NetFn, UINT8 Command, UINT8 RequestSize, UINT8 ResponseSize)
    : mDescriptor { NetFn, 0, Command, RequestSize, ResponseSize }
  {
  }

  ~MaintenanceFrame ()
  {
    FreeCommandBuffer (mRequest);
    FreeCommandBuffer (mResponse);
  }

  MaintenanceFrame (const MaintenanceFrame &) = delete;
  MaintenanceFrame &operator= (const MaintenanceFrame &) = delete;

  // Finds the transport, obtains the buffers and fills in the request bytes.
  EFI_STATUS Prepare (const UINT8 *RequestBytes)
  {
    mTransport = GetIpmiTransport ();
    if (mTransport == nullptr) {
      return EFI_PROTOCOL_ERROR;
    }
    EFI_STATUS Status = AllocateCommandBuffers (&mDescriptor, &mRequest, &mResponse);
    if (EFI_ERROR (Status)) {
      return Status;
    }
    CopyMem (mRequest, RequestBytes, mDescriptor.RequestSize);
    return EFI_SUCCESS;
  }

  // Sends the prepared command; on a transport error writes FailureFormat with the
  // completion code to the debug output.
  EFI_STATUS Send (const CHAR8 *FailureFormat)
  {
    EFI_STATUS Status = mTransport->SendIpmiCommand (mTransport, mDescriptor.NetFn, mDescriptor.Lun, mDescriptor.Command,
                                                     mRequest, mDescriptor.RequestSize, mResponse, &mDescriptor.ResponseSize);
    if (EFI_ERROR (Status)) {
      DEBUG ((DEBUG_ERROR, FailureFormat, mResponse[0]));
    }
    return Status;
  }

  // Both steps for commands with nothing of their own in between.
  EFI_STATUS PrepareAndSend (const UINT8 *RequestBytes, const CHAR8 *FailureFormat)
  {
    EFI_STATUS Status = Prepare (RequestBytes);
    if (EFI_ERROR (Status)) {
      return Status;
    }
    return Send (FailureFormat);
  }

  // The FRU data of a Read FRU Data response, when at least Count bytes came back.
  const UINT8 *FruData (UINT8 Count) const
  {
    return mResponse[kFruCountByte] >= Count ? &mResponse[kFruDataByte] : nullptr;
  }

private:
  IPMI_COMMAND_DESCRIPTOR       mDescriptor;
  QUOR_IPMI_TRANSPORT_PROTOCOL  *mTransport = nullptr;
  UINT8                         *mRequest   = nullptr;
  UINT8                         *mResponse  = nullptr;
};

}

extern "C" {

EFI_STATUS EFIAPI SendBmcClearTablesCommand (VOID)
{
  // Only after the flag command saw a full reset requested.
  if (mFullResetFlagSeen == 0) {
    return EFI_UNSUPPORTED;
  }
  constexpr UINT8  Request[] = { 'R', 'S', 'T', 0 };
  MaintenanceFrame Frame (IPMI_NETFN_OEM, IPMI_CMD_OEM_CLEAR_TABLES, sizeof (Request), 1);
  return Frame.PrepareAndSend (Request, "BMC clear tables command failed with Completion Code: 0x%x.\n");
}

EFI_STATUS EFIAPI SendBmcFirmwareUpdateReset (VOID)
{
  constexpr UINT8  Request[] = { 0x04, 0x00 };
  MaintenanceFrame Frame (IPMI_NETFN_OEM, IPMI_CMD_OEM_FW_UPDATE_RESET, sizeof (Request), 1);
  EFI_STATUS       Status = Frame.Prepare (Request);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // The operator on the serial console sees the BMC go away and why.
  (VOID)PrintToSerialConsole (QUOR_TEXT ("\r\nIssuing BMC FW Update Reset \r\n\n"));
  Status = Frame.Send ("BMC Firmware update reset failed with Completion Code: 0x%x.\n");
  if (EFI_ERROR (Status)) {
    (VOID)PrintToSerialConsole (QUOR_TEXT ("\r\nBMC FW Update Reset Failed \r\n\n"));
  }
  return Status;
}

EFI_STATUS EFIAPI VerifyVeepromCommonRegion (OUT UINT8 *RegionInvalid)
{
  PoolBuffer<UINT8> Region (AllocateZeroPool (kRegionSize));
  if (Region.IsNull ()) {
    return EFI_OUT_OF_RESOURCES;
  }
  constexpr UINT8  Request[] = { kVeepromFruDevice, kRegionOffsetLo, kVeepromOffsetHi, kRegionSize };
  MaintenanceFrame Frame (IPMI_NETFN_STORAGE, IPMI_CMD_READ_FRU_DATA, sizeof (Request), 10);
  EFI_STATUS       Status = Frame.PrepareAndSend (Request, "BMC verify VEEPROM common region failed with Completion Code: 0x%x.\n");
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // A short read holds no marker.
  const UINT8 *Data = Frame.FruData (kRegionSize);
  if (Data != nullptr) {
    gBS->CopyMem (Region.Get (), (VOID *)Data, kRegionSize);
  }
  if (Data == nullptr || CompareMem (Region.Get (), kRegionMarker, sizeof (kRegionMarker)) != 0) {
    *RegionInvalid = 1;
  }
  return Status;
}

EFI_STATUS EFIAPI ClearBmcCmosInitFlag (VOID)
{
  constexpr UINT8  Request[] = { kVeepromFruDevice, kCmosInitFlagOffsetLo, kVeepromOffsetHi, 0x00 };
  MaintenanceFrame Frame (IPMI_NETFN_STORAGE, IPMI_CMD_WRITE_FRU_DATA, sizeof (Request), 2);
  return Frame.PrepareAndSend (Request, "BMC Clear CMOS init flag failed with Completion Code: 0x%x.\n");
}

EFI_STATUS EFIAPI GetBmcCmosInitFlag (IN OUT UINT8 *Flag)
{
  // The flag byte means something only inside a marked region; a missing marker is
  // the success of the region read.
  UINT8      RegionInvalid = 0;
  EFI_STATUS Status        = VerifyVeepromCommonRegion (&RegionInvalid);
  if (EFI_ERROR (Status) || RegionInvalid == 1) {
    return Status;
  }

  constexpr UINT8  Request[] = { kVeepromFruDevice, kCmosInitFlagOffsetLo, kVeepromOffsetHi, 1 };
  MaintenanceFrame Frame (IPMI_NETFN_STORAGE, IPMI_CMD_READ_FRU_DATA, sizeof (Request), 3);
  Status = Frame.PrepareAndSend (Request, "BMC Get CMOS init flag failed with Completion Code: 0x%x.\n");
  if (EFI_ERROR (Status)) {
    return Status;
  }
  const UINT8 *Data = Frame.FruData (1);
  if (Data != nullptr && Data[0] == kCmosInitFlagSet) {
    // A set flag asks for one full reset: report it and consume it on the BMC.
    *Flag  = 1;
    Status = ClearBmcCmosInitFlag ();
  }
  return Status;
}

}
