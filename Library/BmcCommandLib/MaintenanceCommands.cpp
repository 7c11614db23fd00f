/** @file
  BMC maintenance commands: the table clear, the reset after a firmware update, and
  the CMOS-init flag the BMC keeps in its VEEPROM (FRU device 0xFE) behind a
  "COMMON" region marker.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

#include "BmcCommandLibInternal.h"

extern "C" {
#include <Library/BaseMemoryLib.h>
#include <Library/ConsoleTextLib.h>
#include <Library/DebugLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/UefiBootServicesTableLib.h>
}

namespace {

// The VEEPROM as FRU device 0xFE: the CMOS-init flag byte and, after it, the 8-byte
// region marker "COMMON", NUL and one byte that is not examined.
constexpr UINT8  kVeepromFruDevice   = 0xFE;
constexpr UINT16 kCmosInitFlagOffset = 0x0FF7;
constexpr UINT16 kRegionOffset       = 0x0FF8;
constexpr UINT8  kRegionSize         = 8;
constexpr UINT8  kCmosInitFlagSet    = 0xCC;
constexpr UINT8  kRegionMarker[]     = { 'C', 'O', 'M', 'M', 'O', 'N', 0 };

// The response sizes of the FRU commands: completion code, count, data.
constexpr UINT8 kRegionReadResponseSize = sizeof (IPMI_READ_FRU_DATA_RESPONSE) + kRegionSize;
constexpr UINT8 kFlagReadResponseSize   = sizeof (IPMI_READ_FRU_DATA_RESPONSE) + 1;
static_assert (kRegionReadResponseSize == 10 && kFlagReadResponseSize == 3, "FRU read response sizes");

// A maintenance command's frame with the transport it goes through: the cached
// transport and the buffers obtained, or the status that ends the command.
EFI_STATUS PrepareFrame (BmcCommandFrame &Frame, QUOR_IPMI_TRANSPORT_PROTOCOL **Transport)
{
  *Transport = GetIpmiTransport ();
  if (*Transport == nullptr) {
    return EFI_PROTOCOL_ERROR;
  }
  return Frame.Allocate ();
}

// Sends the frame's request; on a transport error writes FailureFormat with the
// completion code to the debug output.
EFI_STATUS SendFrame (BmcCommandFrame &Frame, QUOR_IPMI_TRANSPORT_PROTOCOL *Transport, const CHAR8 *FailureFormat)
{
  EFI_STATUS Status = Frame.Send (Transport);
  if (EFI_ERROR (Status)) {
    DEBUG ((DEBUG_ERROR, FailureFormat, Frame.Response ()[0]));
  }
  return Status;
}

// The whole frame of a command with a fixed request and nothing of its own between.
EFI_STATUS
SendFixedRequest (BmcCommandFrame &Frame, const UINT8 *RequestBytes, UINTN RequestSize, const CHAR8 *FailureFormat)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  EFI_STATUS                    Status = PrepareFrame (Frame, &Transport);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  CopyMem (Frame.Request (), RequestBytes, RequestSize);
  return SendFrame (Frame, Transport, FailureFormat);
}

// A FRU command on the VEEPROM at Offset: the frame prepared, and its request record
// (Read or Write FRU Data) addressed.
template <typename FruRequest>
EFI_STATUS PrepareVeepromRequest (BmcCommandFrame               &Frame,
                                  UINT16                         Offset,
                                  QUOR_IPMI_TRANSPORT_PROTOCOL **Transport,
                                  FruRequest                   **Request)
{
  EFI_STATUS Status = PrepareFrame (Frame, Transport);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  *Request                    = reinterpret_cast<FruRequest *> (Frame.Request ());
  (*Request)->DeviceId        = kVeepromFruDevice;
  (*Request)->InventoryOffset = Offset;
  return EFI_SUCCESS;
}

// A Read FRU Data of Count bytes at Offset of the VEEPROM; the FRU data of its
// response when at least Count bytes came back, else NULL (also after an error).
EFI_STATUS
ReadVeeprom (BmcCommandFrame &Frame, UINT16 Offset, UINT8 Count, const CHAR8 *FailureFormat, const UINT8 **Data)
{
  *Data = nullptr;
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  IPMI_READ_FRU_DATA_REQUEST   *Request;
  EFI_STATUS                    Status = PrepareVeepromRequest (Frame, Offset, &Transport, &Request);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  Request->CountToRead = Count;
  Status               = SendFrame (Frame, Transport, FailureFormat);
  if (!EFI_ERROR (Status)) {
    const auto *Response = reinterpret_cast<const IPMI_READ_FRU_DATA_RESPONSE *> (Frame.Response ());
    if (Response->CountReturned >= Count) {
      *Data = Response->Data;
    }
  }
  return Status;
}

}

extern "C" {

EFI_STATUS EFIAPI SendBmcClearTablesCommand (VOID)
{
  // Only after the flag command saw a full reset requested.
  if (mFullResetFlagSeen == 0) {
    return EFI_UNSUPPORTED;
  }
  constexpr UINT8 Request[] = { 'R', 'S', 'T', 0 };
  BmcCommandFrame Frame (IPMI_NETFN_OEM, IPMI_CMD_OEM_CLEAR_TABLES, sizeof (Request), 1);
  return SendFixedRequest (Frame, Request, sizeof (Request),
                           "BMC clear tables command failed with Completion Code: 0x%x.\n");
}

EFI_STATUS EFIAPI SendBmcFirmwareUpdateReset (VOID)
{
  constexpr UINT8               Request[] = { 0x04, 0x00 };
  BmcCommandFrame               Frame (IPMI_NETFN_OEM, IPMI_CMD_OEM_FW_UPDATE_RESET, sizeof (Request), 1);
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  EFI_STATUS                    Status = PrepareFrame (Frame, &Transport);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  CopyMem (Frame.Request (), Request, sizeof (Request));
  // The operator on the serial console sees the BMC go away and why.
  (VOID) PrintToSerialConsole (QUOR_TEXT ("\r\nIssuing BMC FW Update Reset \r\n\n"));
  Status = SendFrame (Frame, Transport, "BMC Firmware update reset failed with Completion Code: 0x%x.\n");
  if (EFI_ERROR (Status)) {
    (VOID) PrintToSerialConsole (QUOR_TEXT ("\r\nBMC FW Update Reset Failed \r\n\n"));
  }
  return Status;
}

EFI_STATUS EFIAPI VerifyVeepromCommonRegion (OUT UINT8 *RegionInvalid)
{
  PoolBuffer<UINT8> Region (AllocateZeroPool (kRegionSize));
  if (Region.IsNull ()) {
    return EFI_OUT_OF_RESOURCES;
  }
  BmcCommandFrame Frame (IPMI_NETFN_STORAGE, IPMI_STORAGE_READ_FRU_DATA, sizeof (IPMI_READ_FRU_DATA_REQUEST),
                         kRegionReadResponseSize);
  const UINT8    *Data;
  EFI_STATUS      Status = ReadVeeprom (Frame, kRegionOffset, kRegionSize,
                                        "BMC verify VEEPROM common region failed with Completion Code: 0x%x.\n", &Data);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // A short read holds no marker.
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
  BmcCommandFrame Frame (IPMI_NETFN_STORAGE, IPMI_STORAGE_WRITE_FRU_DATA, sizeof (IPMI_WRITE_FRU_DATA_REQUEST) + 1,
                         sizeof (IPMI_WRITE_FRU_DATA_RESPONSE));
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport;
  IPMI_WRITE_FRU_DATA_REQUEST  *Request;
  EFI_STATUS                    Status = PrepareVeepromRequest (Frame, kCmosInitFlagOffset, &Transport, &Request);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  Request->Data[0] = 0x00;
  return SendFrame (Frame, Transport, "BMC Clear CMOS init flag failed with Completion Code: 0x%x.\n");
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

  BmcCommandFrame Frame (IPMI_NETFN_STORAGE, IPMI_STORAGE_READ_FRU_DATA, sizeof (IPMI_READ_FRU_DATA_REQUEST),
                         kFlagReadResponseSize);
  const UINT8    *Data;
  Status =
    ReadVeeprom (Frame, kCmosInitFlagOffset, 1, "BMC Get CMOS init flag failed with Completion Code: 0x%x.\n", &Data);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  if (Data != nullptr && Data[0] == kCmosInitFlagSet) {
    // A set flag asks for one full reset: report it and consume it on the BMC.
    *Flag  = RESET_TO_DEFAULTS_FLAG_FULL;
    Status = ClearBmcCmosInitFlag ();
  }
  return Status;
}
}
