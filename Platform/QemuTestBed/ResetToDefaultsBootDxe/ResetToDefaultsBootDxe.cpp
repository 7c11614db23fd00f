/** @file
  The platform's caller of the Reset-to-Defaults protocol, as a server platform
  carries it in its DXE firmware volume.

  The call is made once per boot from the ReadyToBoot event group, which the boot
  manager signals before it starts a boot option (the setup front page, a shell or an
  operating system loader). By then every DXE driver has been dispatched, the
  platform's protocols are installed and the consoles are connected, so a pending
  request is acted on, and its notice seen on the console, before anything reads the
  settings it restores. Earlier points do not serve: at the end of DXE the consoles
  are not connected yet.

  With a request pending ResetToDefaults ends in a cold reset; otherwise it returns
  and the boot goes on. Each step is reported as a "PLATFORM ..." result line. (The
  test bed's flash image links the boot-cost bench's time stamps into this module:
  Platform/QemuTestBed/BenchTimingLib.)

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiLib.h>
#include <Protocol/QuorIpmiResetToDefaults.h>
}

namespace {

VOID EFIAPI OnReadyToBoot (IN EFI_EVENT Event, IN VOID *Context)
{
  // Once a boot: the group is signalled again before every further boot option.
  gBS->CloseEvent (Event);

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = nullptr;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid, nullptr, (VOID **)&Protocol);
  if (EFI_ERROR (Status)) {
    TestBedResult ("PLATFORM reset-to-defaults protocol status=%r\n", Status);
    return;
  }
  TestBedResult ("PLATFORM ResetToDefaults calling\n");
  Status = Protocol->ResetToDefaults (Protocol);
  // Back without a pending request, or after a failure: the boot goes on either way.
  TestBedResult ("PLATFORM ResetToDefaults status=%r\n", Status);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI ResetToDefaultsBootEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  EFI_EVENT  Event  = nullptr;
  EFI_STATUS Status = EfiCreateEventReadyToBootEx (TPL_CALLBACK, OnReadyToBoot, nullptr, &Event);
  TestBedLog ("PLATFORM ready-to-boot call registered status=%r", Status);
  return Status;
}
