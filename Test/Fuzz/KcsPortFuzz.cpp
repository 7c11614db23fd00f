/** @file
  Fuzz target: the bytes the test bed's KCS transport reads from the interface's
  status and data ports, any values in any order, with a Stall that may take up to a
  thousand times longer than asked. A transfer of any request, and the error exit
  after a failed one, end with one of the transport's statuses, store no byte beyond
  the response buffer, and stay within the transaction's time budget; a successful
  transfer wrote the request in order and nothing but READs after it. In its other
  mode the target loads the whole image on those ports (probe, IPMI_PROTOCOL) and
  sends commands through the protocol it installed: each call ends with one of the
  protocol's statuses, delivers no more than the buffer it was given, and takes at
  most one transaction budget, a probe of a silent BMC included.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include "FuzzHarness.h"

#include "KcsInterface.h"

#include <algorithm>
#include <memory>

extern "C" {
#include "KcsIpmiStackDxeInternal.h"

#include <Library/TestBedCommonLib.h>
#include <Library/UefiDriverEntryPoint.h>
#include <Protocol/IpmiProtocol.h>
}

namespace {

// The interface's ports, answering reads from the input. An exhausted input reads as
// the error state with a byte for the host, which ends every wait at once.
class FuzzedKcsPorts : public BusDevice {
public:
  // The interface at the build's I/O base (PcdIpmiKcsIoBaseAddress).
  static constexpr UINTN kDataPort   = 0xCA2;
  static constexpr UINTN kStatusPort = kDataPort + 1;

  explicit FuzzedKcsPorts (FuzzInput &Input) : mInput (Input) {}

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override
  {
    if (Port == kStatusPort) {
      Value = mInput.Empty () ? 0xC1 : mInput.Byte ();
      StatusReads++;
      return true;
    }
    if (Port == kDataPort) {
      Value = mInput.Byte ();
      return true;
    }
    return false;
  }

  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override
  {
    if (Port == kDataPort) {
      DataWrites.push_back ((UINT8)Value);
      return true;
    }
    if (Port == kStatusPort) {
      CommandWrites.push_back ((UINT8)Value);
      return true;
    }
    return false;
  }

  UINTN              StatusReads = 0;
  std::vector<UINT8> DataWrites;
  std::vector<UINT8> CommandWrites;

private:
  FuzzInput &mInput;
};

bool IsTransportStatus (EFI_STATUS Status)
{
  return Status == EFI_SUCCESS || Status == EFI_DEVICE_ERROR || Status == EFI_TIMEOUT || Status == EFI_NO_RESPONSE;
}

bool IsProtocolStatus (EFI_STATUS Status)
{
  return Status == EFI_SUCCESS || Status == EFI_BUFFER_TOO_SMALL || Status == EFI_DEVICE_ERROR ||
         Status == EFI_TIMEOUT || Status == EFI_NOT_READY;
}

// The image loaded on the fuzzed ports, then up to three commands through its protocol.
void LoadAndSend (FuzzInput &Input, SimPlatform &Platform, FuzzedKcsPorts &Ports, UINT64 Slowdown)
{
  mBmcAbsent         = FALSE;
  mNextProbeUs       = 0;
  mReprobeWaitUs     = KCS_REPROBE_FIRST_US;
  mBusy              = FALSE;
  EFI_STATUS Loaded  = _ModuleEntryPoint (Platform.ImageHandle (), Platform.SystemTable ());
  auto       Handles = Platform.Boot.HandlesWith (gIpmiProtocolGuid);
  FUZZ_CHECK (Loaded == EFI_SUCCESS || Loaded == EFI_UNSUPPORTED, "load %#llx", (unsigned long long)Loaded);
  FUZZ_CHECK (Handles.size () == (Loaded == EFI_SUCCESS ? 1u : 0u), "%zu IPMI_PROTOCOL handles", Handles.size ());
  if (Handles.empty ()) {
    return;
  }
  IPMI_PROTOCOL *Ipmi = (IPMI_PROTOCOL *)Platform.Boot.Find (Handles[0], gIpmiProtocolGuid);
  for (UINTN Call = Input.Byte () % 4; Call > 0 && !Input.Empty (); Call--) {
    UINT8              NetFn    = Input.Byte () & 0x3F;
    UINT8              Command  = Input.Byte ();
    std::vector<UINT8> Request  = Input.Take (Input.Byte () % 8);
    UINT32             Capacity = Input.Byte () % 24;
    std::vector<UINT8> Buffer (Capacity + 1, 0xEE);
    UINT32             Size = Capacity;
    // Time passes between calls, so that a silent BMC is probed again.
    Platform.Bus.Advance ((UINT64)Input.Word () * 1000000);
    UINT64     StartNs = Platform.Bus.NowNs;
    EFI_STATUS Status  = Ipmi->IpmiSubmitCommand (Ipmi, NetFn, Command, Request.empty () ? nullptr : Request.data (),
                                                  (UINT32)Request.size (), Buffer.data (), &Size);
    FUZZ_CHECK (IsProtocolStatus (Status), "submit status %#llx", (unsigned long long)Status);
    FUZZ_CHECK (Size <= Capacity, "%u bytes delivered into %u", Size, Capacity);
    FUZZ_CHECK (Buffer[Capacity] == 0xEE, "a byte written beyond the buffer");
    UINT64 ElapsedUs = (Platform.Bus.NowNs - StartNs) / 1000;
    UINT64 SlackUs   = 10 * Slowdown + Ports.StatusReads + 100;
    FUZZ_CHECK (ElapsedUs <= KCS_TRANSACTION_BUDGET_US + SlackUs, "a call took %llu us, budget %u us",
                (unsigned long long)ElapsedUs, KCS_TRANSACTION_BUDGET_US);
  }
  Platform.Boot.Uninstall (Handles[0], gIpmiProtocolGuid, Ipmi);
}

}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *Data, size_t Size)
{
  FuzzInput          Input (Data, Size);
  UINT8              Mode          = Input.Byte ();
  UINTN              RequestLength = 2 + Input.Byte () % 40;
  UINTN              Capacity      = Input.Byte () % 40;
  UINT64             Slowdown      = (Mode & 0x80) != 0 ? 1 + Input.Word () % 1000 : 1;
  std::vector<UINT8> Request       = Input.Take (RequestLength);
  Request.resize (RequestLength, 0);

  SimPlatform    Platform;
  FuzzedKcsPorts Ports (Input);
  Platform.Bus.Attach (&Ports);
  // The time-stamp counter is calibrated against a Stall that keeps time.
  TestBedTscTicksPerMicrosecond ();
  Platform.Boot.OnStall = [&Platform, Slowdown] (UINTN Microseconds) {
    Platform.Bus.Advance ((UINT64)Microseconds * 1000 * Slowdown);
  };

  if ((Mode & 0x40) != 0) {
    LoadAndSend (Input, Platform, Ports, Slowdown);
    Platform.Bus.Detach (&Ports);
    CheckPlatformClean (Platform);
    return 0;
  }

  std::unique_ptr<UINT8[]> Response (new UINT8[Capacity == 0 ? 1 : Capacity]);
  UINT64                   StartNs = Platform.Bus.NowNs;
  KCS_BUDGET               Budget  = KcsBudget (KCS_TRANSACTION_BUDGET_US);
  UINTN                    Length  = 0;
  EFI_STATUS Status = KcsTransfer (Request.data (), Request.size (), Capacity == 0 ? nullptr : Response.get (),
                                   Capacity, &Length, &Budget);
  FUZZ_CHECK (IsTransportStatus (Status), "transfer status %#llx", (unsigned long long)Status);
  if (Status == EFI_SUCCESS) {
    // WRITE_START, the request with WRITE_END before its last byte, then only READs.
    std::vector<UINT8> Read (Ports.DataWrites.size () - std::min (Ports.DataWrites.size (), Request.size ()), 0x68);
    std::vector<UINT8> Expected = Request;
    Expected.insert (Expected.end (), Read.begin (), Read.end ());
    FUZZ_CHECK (Ports.CommandWrites == std::vector<UINT8> ({ 0x61, 0x62 }), "%zu control codes",
                Ports.CommandWrites.size ());
    FUZZ_CHECK (Ports.DataWrites == Expected, "the request bytes in order, then READs");
  }
  if (EFI_ERROR (Status)) {
    UINT8      Code = 0;
    EFI_STATUS Exit = KcsErrorExit (&Code, &Budget);
    FUZZ_CHECK (Exit == EFI_SUCCESS || Exit == EFI_DEVICE_ERROR || Exit == EFI_TIMEOUT, "error exit %#llx",
                (unsigned long long)Exit);
  }
  // One poll step may overrun the budget by a slow Stall, plus the port accesses.
  UINT64 ElapsedUs = (Platform.Bus.NowNs - StartNs) / 1000;
  UINT64 SlackUs   = 10 * Slowdown + Ports.StatusReads + 100;
  FUZZ_CHECK (ElapsedUs <= KCS_TRANSACTION_BUDGET_US + SlackUs, "%llu us elapsed, budget %u us",
              (unsigned long long)ElapsedUs, KCS_TRANSACTION_BUDGET_US);

  Platform.Bus.Detach (&Ports);
  CheckPlatformClean (Platform);
  return 0;
}
