/** @file
  IPMI stack of the QEMU test bed over the KCS interface of QEMU's isa-ipmi-kcs
  device, as a platform's standard IPMI stack provides it: MdeModulePkg's
  IPMI_PROTOCOL, or, when QEMU's fw_cfg carries opt/com.quor.testbed/ipmi-transport
  (scripts/run-flash --ipmi-transport), IpmiFeaturePkg's IPMI_TRANSPORT answering as
  its GenericIpmi driver does (see below).

  Load: no interface (the status port reads 0xFF) installs nothing and returns
  EFI_UNSUPPORTED. Otherwise Get Device ID is sent once and the protocol is installed
  whatever the answer. A BMC that does not answer it (QEMU answers 0xD2 at once when
  no BMC is connected to ipmi-bmc-extern), or that leaves a later request unanswered,
  counts as not answering: calls then fail at once with EFI_NOT_READY without
  touching the interface, so no caller waits for a BMC that is not there and callers
  can tell "no BMC answers" from "no IPMI stack". A call is the occasion to probe
  again, at most once a second at first and half as often after each probe that fails
  (at most once every 32 s), so a BMC that comes back during boot is used and one
  that stays away costs a boot almost nothing.

  Time: every wait is bounded in elapsed time on the calibrated time-stamp counter.
  A call has KCS_RESPONSE_WAIT_US for its answer to begin and KCS_TRANSACTION_BUDGET_US
  in all, a probe of a BMC that was silent included. After an interface error the
  error exit brings the interface back to idle and the request is sent once more; a
  request the BMC took and left unanswered is not sent again (the BMC may still
  carry it out).

  Responses: byte 0 of ResponseData is the completion code, then the response data;
  at most *ResponseDataSize bytes are written and *ResponseDataSize is set to the
  number delivered. An answer is EFI_SUCCESS whatever its completion code, which the
  caller reads in byte 0; a response longer than the buffer is cut and fails with
  EFI_BUFFER_TOO_SMALL.

  IPMI_TRANSPORT, as GenericIpmi: the load first asks Get Self Test Results and
  installs nothing when the BMC gives no valid answer (GenericIpmi waits for it, up
  to its PcdIpmiBmcReadyDelayTimer, first); then Get Device ID as above. A call takes
  the LUN. On success byte 0 is the completion code 0, then the data, and
  *ResponseDataSize counts both; the size offered is checked against the data alone,
  so data that fill it get the completion code one byte past it, as GenericIpmi
  writes it. A completion code other than 0 returns EFI_DEVICE_ERROR
  (EFI_SECURITY_VIOLATION for 0xD4) with no data and the code in the record's
  CompletionCode. GetBmcStatus tells the self test's outcome.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "KcsIpmiStackDxeInternal.h"
#include "KcsInterface.h"

extern "C" {
#include <Library/BaseLib.h>
#include <Library/BaseMemoryLib.h>
#include <Library/TestBedCommonLib.h>
#include <IndustryStandard/IpmiNetFnApp.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/IpmiFeatureTransport.h>
#include <Protocol/IpmiProtocol.h>
#include <Protocol/QuorIpmiTransport.h>
}

extern "C" {
BOOLEAN mBmcAbsent     = FALSE;
UINT64  mNextProbeUs   = 0;
UINT64  mReprobeWaitUs = KCS_REPROBE_FIRST_US;
BOOLEAN mBusy          = FALSE;
}

namespace {

// Largest message this transport moves: NetFn/LUN, command, up to 255 bytes after.
constexpr UINTN kMaxMessage = 2 + 255;

constexpr UINT64 kReprobeFirstUs = KCS_REPROBE_FIRST_US;
constexpr UINT64 kReprobeLastUs  = KCS_REPROBE_LAST_US;

// One request through the interface, within Budget. After an interface error the
// error exit brings the interface back to idle and the request is tried once more;
// an interface that does not come back is not tried again, nor is a request the BMC
// took and left unanswered.
EFI_STATUS
Exchange (CONST UINT8 *Request, UINTN RequestLength, UINT8 *Response, UINTN *ResponseLength, KCS_BUDGET *Budget)
{
  EFI_STATUS Status = EFI_TIMEOUT;
  for (UINTN Attempt = 0; Attempt < 2 && KcsRemainingUs (Budget) != 0; Attempt++) {
    Status = KcsTransfer (Request, RequestLength, Response, kMaxMessage, ResponseLength, Budget);
    if (!EFI_ERROR (Status)) {
      return Status;
    }
    UINT8      ErrorCode;
    EFI_STATUS Recovery = KcsErrorExit (&ErrorCode, Budget);
    TestBedLog ("KCS transfer failed (%r, status register 0x%02x): error exit %r, BMC error code 0x%02x", Status,
                KcsReadStatus (), Recovery, ErrorCode);
    if (Status == EFI_NO_RESPONSE) {
      return EFI_TIMEOUT;
    }
    if (EFI_ERROR (Recovery)) {
      break;
    }
  }
  return Status;
}

// One command within Budget; *Unanswered tells that no response came through the
// interface in time (a completion code, 0xC3 included, is an answer).
EFI_STATUS SendCommand (UINT8        NetFn,
                        UINT8        Lun,
                        UINT8        Command,
                        CONST UINT8 *RequestData,
                        UINT32       RequestSize,
                        UINT8       *ResponseData,
                        UINT32      *ResponseSize,
                        KCS_BUDGET  *Budget,
                        BOOLEAN     *Unanswered)
{
  UINT8 Request[kMaxMessage];
  UINT8 Response[kMaxMessage];
  UINTN ResponseLength = 0;

  Request[0] = (UINT8)((NetFn << 2) | Lun);
  Request[1] = Command;
  if (RequestSize != 0) {
    CopyMem (&Request[2], RequestData, RequestSize);
  }

  UINT64     Start      = AsmReadTsc ();
  EFI_STATUS Status     = Exchange (Request, 2 + (UINTN)RequestSize, Response, &ResponseLength, Budget);
  *Unanswered           = Status == EFI_TIMEOUT;
  UINT32 Delivered      = 0;
  UINT8  CompletionCode = 0;
  if (!EFI_ERROR (Status)) {
    if (ResponseLength < 3 || ResponseLength > kMaxMessage) {
      Status = EFI_DEVICE_ERROR;
    } else if ((Response[0] >> 2) != (NetFn | 1) || (Response[0] & 0x3) != Lun || Response[1] != Command) {
      // An answer to some other request: never hand it to this caller.
      Status = EFI_DEVICE_ERROR;
    } else {
      UINTN Available = ResponseLength - 2;
      Delivered       = (UINT32)(Available < *ResponseSize ? Available : *ResponseSize);
      CopyMem (ResponseData, &Response[2], Delivered);
      CompletionCode = Response[2];
      Status         = Available > Delivered ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
    }
  }
  *ResponseSize = Delivered;

  TestBedLog ("KCS netfn=0x%02x cmd=0x%02x request=%d response=%d cc=0x%02x status=%r us=%ld", NetFn, Command,
              RequestSize, (UINT32)ResponseLength, CompletionCode, Status, TestBedMicrosecondsSince (Start));
  return Status;
}

// The BMC stopped answering (or never did): no probe before the wait has passed;
// each failure doubles the wait up to its longest.
VOID NoteBmcSilent (VOID)
{
  UINT64 Wait = mBmcAbsent ? mReprobeWaitUs * 2 : kReprobeFirstUs;
  if (Wait > kReprobeLastUs) {
    Wait = kReprobeLastUs;
  }
  mBmcAbsent     = TRUE;
  mReprobeWaitUs = Wait;
  mNextProbeUs   = KcsNowUs () + Wait;
}

// Get Device ID within Budget: tells whether a BMC answers and which one. Notes the
// answer.
BOOLEAN ProbeBmc (KCS_BUDGET *Budget)
{
  IPMI_GET_DEVICE_ID_RESPONSE Response;
  UINT32                      Size = sizeof (Response);
  BOOLEAN                     Unanswered;
  EFI_STATUS                  Status =
    SendCommand (IPMI_NETFN_APP, 0, IPMI_APP_GET_DEVICE_ID, nullptr, 0, (UINT8 *)&Response, &Size, Budget, &Unanswered);
  if (!EFI_ERROR (Status) && Size != 0) {
    Status = QuorIpmiCompletionCodeStatus (Response.CompletionCode);
  }
  // Everything up to the optional auxiliary firmware revision.
  if (EFI_ERROR (Status) || Size < OFFSET_OF (IPMI_GET_DEVICE_ID_RESPONSE, AuxFirmwareRevInfo)) {
    TestBedResult ("KCS BMC does not answer Get Device ID: status=%r cc=0x%02x\n", Status,
                   Size != 0 ? Response.CompletionCode : 0);
    NoteBmcSilent ();
    return FALSE;
  }
  TestBedResult (
    "KCS BMC device-id=0x%02x revision=%d firmware=%d.%02x ipmi=%d.%d manufacturer=0x%06x product=0x%04x\n",
    Response.DeviceId, Response.DeviceRevision.Bits.DeviceRevision, Response.FirmwareRev1.Bits.MajorFirmwareRev,
    Response.MinorFirmwareRev, Response.SpecificationVersion & 0x0F, Response.SpecificationVersion >> 4,
    Response.ManufacturerId[0] | (Response.ManufacturerId[1] << 8) | (Response.ManufacturerId[2] << 16),
    Response.ProductId);
  mBmcAbsent     = FALSE;
  mReprobeWaitUs = kReprobeFirstUs;
  return TRUE;
}

// One call of either protocol: byte 0 of ResponseData the completion code, then the
// data, as IPMI_PROTOCOL answers.
EFI_STATUS SubmitCommand (UINT8        NetFn,
                          UINT8        Lun,
                          UINT8        Command,
                          CONST UINT8 *RequestData,
                          UINT32       RequestSize,
                          UINT8       *ResponseData,
                          UINT32      *ResponseSize)
{
  if (ResponseData == nullptr || ResponseSize == nullptr || (RequestSize != 0 && RequestData == nullptr) ||
      RequestSize > kMaxMessage - 2 || NetFn > 0x3F || Lun > 3) {
    return EFI_INVALID_PARAMETER;
  }
  // The interface carries one message at a time; a caller from a callback while a
  // transfer runs must not interleave with it.
  if (mBusy) {
    *ResponseSize = 0;
    return EFI_NOT_READY;
  }
  mBusy = TRUE;
  // One budget for the call: a probe of a silent BMC and the request after it.
  KCS_BUDGET Budget = KcsBudget (KCS_TRANSACTION_BUDGET_US);
  EFI_STATUS Status;
  if (mBmcAbsent && KcsNowUs () < mNextProbeUs) {
    *ResponseSize = 0;
    TestBedLog ("KCS netfn=0x%02x cmd=0x%02x status=%r (BMC not answering, next probe in %ld us)", NetFn, Command,
                EFI_NOT_READY, mNextProbeUs - KcsNowUs ());
    Status = EFI_NOT_READY;
  } else if (mBmcAbsent && !ProbeBmc (&Budget)) {
    *ResponseSize = 0;
    Status        = EFI_NOT_READY;
  } else {
    BOOLEAN Unanswered;
    Status =
      SendCommand (NetFn, Lun, Command, RequestData, RequestSize, ResponseData, ResponseSize, &Budget, &Unanswered);
    if (Unanswered) {
      // Unanswered: later calls do not wait for it again until it answers a probe.
      NoteBmcSilent ();
    }
  }
  mBusy = FALSE;
  return Status;
}

EFI_STATUS EFIAPI KcsIpmiSubmitCommand (IN IPMI_PROTOCOL *This,
                                        IN UINT8          NetFn,
                                        IN UINT8          Command,
                                        IN UINT8         *RequestData,
                                        IN UINT32         RequestSize,
                                        OUT UINT8        *ResponseData,
                                        IN OUT UINT32    *ResponseSize)
{
  return SubmitCommand (NetFn, 0, Command, RequestData, RequestSize, ResponseData, ResponseSize);
}

IPMI_PROTOCOL mKcsIpmi = { KcsIpmiSubmitCommand };

// IPMI_TRANSPORT: the BMC's state after the self test at load.
UINT32 mBmcStatus = IPMI_TRANSPORT_BMC_NOT_READY;

EFI_STATUS EFIAPI KcsTransportSubmitCommand (IN IPMI_TRANSPORT *This,
                                             IN UINT8           NetFunction,
                                             IN UINT8           Lun,
                                             IN UINT8           Command,
                                             IN UINT8          *CommandData,
                                             IN UINT32          CommandDataSize,
                                             OUT UINT8         *ResponseData,
                                             IN OUT UINT32     *ResponseDataSize)
{
  if (This == nullptr || ResponseData == nullptr || ResponseDataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8      Response[kMaxMessage];
  UINT32     Size   = sizeof (Response);
  EFI_STATUS Status = SubmitCommand (NetFunction, Lun, Command, CommandData, CommandDataSize, Response, &Size);
  if (EFI_ERROR (Status)) {
    *ResponseDataSize = 0;
    return Status;
  }
  This->CompletionCode = Response[0];
  if (Response[0] != 0) {
    *ResponseDataSize = 0;
    return Response[0] == 0xD4 ? EFI_SECURITY_VIOLATION : EFI_DEVICE_ERROR;
  }
  // GenericIpmi's size check: the data alone against the size offered; the
  // completion code goes in front of them after it.
  UINT32 DataSize = Size - 1;
  if (DataSize > *ResponseDataSize) {
    *ResponseDataSize = 0;
    return EFI_BUFFER_TOO_SMALL;
  }
  CopyMem (ResponseData, Response, Size);
  *ResponseDataSize = Size;
  return EFI_SUCCESS;
}

// The self test's outcome; ComAddress (IpmiFeaturePkg's record of the interface) is
// left as it is.
EFI_STATUS EFIAPI KcsTransportGetBmcStatus (IN IPMI_TRANSPORT  *This,
                                            OUT UINT32         *BmcStatus,
                                            OUT SM_COM_ADDRESS *ComAddress)
{
  if (BmcStatus == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *BmcStatus = mBmcStatus;
  return EFI_SUCCESS;
}

IPMI_TRANSPORT mKcsTransport = { 0x00010000, KcsTransportSubmitCommand, KcsTransportGetBmcStatus, nullptr, 0 };

// Where QEMU's fw_cfg asks for IPMI_TRANSPORT.
constexpr CONST CHAR8 *kIpmiTransportFile = "opt/com.quor.testbed/ipmi-transport";

// Get Self Test Results within Budget, as GenericIpmi sends it at start: FALSE when
// the BMC gives no valid answer; else notes the BMC's state.
BOOLEAN SelfTest (KCS_BUDGET *Budget)
{
  IPMI_SELF_TEST_RESULT_RESPONSE Response;
  UINT32                         Size = sizeof (Response);
  BOOLEAN                        Unanswered;
  EFI_STATUS Status = SendCommand (IPMI_NETFN_APP, 0, IPMI_APP_GET_SELFTEST_RESULTS, nullptr, 0, (UINT8 *)&Response,
                                   &Size, Budget, &Unanswered);
  if (EFI_ERROR (Status) || Size < sizeof (Response) || Response.CompletionCode != 0) {
    TestBedResult ("KCS BMC self test not answered: status=%r cc=0x%02x\n", Status,
                   Size != 0 ? Response.CompletionCode : 0);
    return FALSE;
  }
  TestBedResult ("KCS BMC self test result=0x%02x 0x%02x\n", Response.Result, Response.Param);
  switch (Response.Result) {
    case IPMI_APP_SELFTEST_NO_ERROR:
    case IPMI_APP_SELFTEST_NOT_IMPLEMENTED:
      mBmcStatus = IPMI_TRANSPORT_BMC_OK;
      break;
    case IPMI_APP_SELFTEST_ERROR:
      mBmcStatus = IPMI_TRANSPORT_BMC_SOFTFAIL;
      break;
    default:
      mBmcStatus = IPMI_TRANSPORT_BMC_HARDFAIL;
      break;
  }
  return TRUE;
}

}  // namespace

extern "C" {

EFI_STATUS EFIAPI KcsIpmiStackEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  UINT8 Register = KcsReadStatus ();
  if (Register == 0xFF) {
    TestBedResult ("KCS no interface at I/O 0x%x/0x%x (status reads 0xFF): transport not installed\n", KCS_DATA_PORT,
                   KCS_STATUS_PORT);
    return EFI_UNSUPPORTED;
  }
  TestBedResult ("KCS interface at I/O 0x%x/0x%x, status 0x%02x\n", KCS_DATA_PORT, KCS_STATUS_PORT, Register);
  TestBedTscTicksPerMicrosecond ();

  BOOLEAN AsIpmiTransport = TestBedFirmwareConfigHas (kIpmiTransportFile);
  if (AsIpmiTransport) {
    TestBedResult ("KCS stack produces IPMI_TRANSPORT (fw_cfg %a)\n", kIpmiTransportFile);
    mBmcStatus            = IPMI_TRANSPORT_BMC_NOT_READY;
    KCS_BUDGET SelfBudget = KcsBudget (KCS_TRANSACTION_BUDGET_US);
    if (!SelfTest (&SelfBudget)) {
      TestBedResult ("KCS transport not installed: no valid self-test answer\n");
      return EFI_NOT_FOUND;
    }
  }

  UINT64     Start   = AsmReadTsc ();
  KCS_BUDGET Budget  = KcsBudget (KCS_TRANSACTION_BUDGET_US);
  BOOLEAN    Present = ProbeBmc (&Budget);
  UINT64     ProbeUs = TestBedMicrosecondsSince (Start);

  EFI_HANDLE Handle = nullptr;
  EFI_STATUS Status;
  if (AsIpmiTransport) {
    mKcsTransport.CompletionCode = 0;
    Status = gBS->InstallMultipleProtocolInterfaces (&Handle, &gIpmiTransportProtocolGuid, &mKcsTransport, nullptr);
    if (!EFI_ERROR (Status)) {
      mKcsTransport.IpmiHandle = Handle;
    }
  } else {
    Status = gBS->InstallMultipleProtocolInterfaces (&Handle, &gIpmiProtocolGuid, &mKcsIpmi, nullptr);
  }
  TestBedResult ("KCS transport installed status=%r bmc=%a probe-us=%ld\n", Status, Present ? "present" : "absent",
                 ProbeUs);
  return Status;
}
}
