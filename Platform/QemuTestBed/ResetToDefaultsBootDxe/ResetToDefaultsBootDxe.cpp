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
  and the boot goes on. Each step is reported as a "PLATFORM ..." result line.

  The platform's time stamps, for measuring what the driver costs a boot
  ("PLATFORM time at=POINT tsc=N" on the debugcon port only): at this module's entry
  (after the driver's, which the dispatcher starts first), when ReadyToBoot comes,
  around the ResetToDefaults call, when the handler returns to the boot manager (the
  boot option starts) and when the system resets or powers off (a reset
  notification, given up at ExitBootServices). During the call the platform's IPMI
  transport is timed too ("PLATFORM time bmc exchanges=N tsc=T" after it): the
  BMC's answers come in the host's time, so that share of the call is told apart.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Guid/EventGroup.h>
#include <Library/BaseLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Protocol/QuorIpmiResetToDefaults.h>
#include <Protocol/QuorIpmiTransport.h>
#include <Protocol/ResetNotification.h>
}

namespace {

EFI_RESET_NOTIFICATION_PROTOCOL *mResetNotification = nullptr;

VOID EFIAPI OnReset (IN EFI_RESET_TYPE  ResetType,
                     IN EFI_STATUS      ResetStatus,
                     IN UINTN           DataSize,
                     IN VOID *ResetData OPTIONAL)
{
  TestBedTimeStamp ("reset");
}

// The reset notification lives in boot-service memory: it goes before the OS takes
// that memory back.
VOID EFIAPI OnExitBootServices (IN EFI_EVENT Event, IN VOID *Context)
{
  if (mResetNotification != nullptr) {
    mResetNotification->UnregisterResetNotify (mResetNotification, OnReset);
    mResetNotification = nullptr;
  }
}

VOID WatchReset (VOID)
{
  EFI_RESET_NOTIFICATION_PROTOCOL *Notification = nullptr;
  EFI_EVENT                        Event        = nullptr;
  if (EFI_ERROR (gBS->LocateProtocol (&gEfiResetNotificationProtocolGuid, nullptr, (VOID **)&Notification)) ||
      EFI_ERROR (gBS->CreateEvent (EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, OnExitBootServices, nullptr, &Event))) {
    return;
  }
  if (EFI_ERROR (Notification->RegisterResetNotify (Notification, OnReset))) {
    gBS->CloseEvent (Event);
    return;
  }
  mResetNotification = Notification;
}

// The transport's own function while the call is timed, and what it took.
QUOR_IPMI_TRANSPORT_PROTOCOL *mTimedTransport = nullptr;
QUOR_IPMI_SEND_COMMAND        mTransportSend  = nullptr;
UINT64                        mBmcTicks       = 0;
UINT32                        mBmcExchanges   = 0;

EFI_STATUS EFIAPI TimedSend (IN QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                             IN UINT8                         NetFn,
                             IN UINT8                         Lun,
                             IN UINT8                         Command,
                             IN UINT8                        *RequestData,
                             IN UINT8                         RequestSize,
                             OUT UINT8                       *ResponseData,
                             IN OUT UINT8                    *ResponseSize)
{
  UINT64     Start  = AsmReadTsc ();
  EFI_STATUS Status = mTransportSend (This, NetFn, Lun, Command, RequestData, RequestSize, ResponseData, ResponseSize);
  mBmcTicks += AsmReadTsc () - Start;
  mBmcExchanges++;
  return Status;
}

VOID TimeTransport (VOID)
{
  QUOR_IPMI_TRANSPORT_PROTOCOL *Transport = nullptr;
  if (EFI_ERROR (gBS->LocateProtocol (&gQuorIpmiTransportProtocolGuid, nullptr, (VOID **)&Transport)) ||
      Transport == nullptr || Transport->SendIpmiCommand == nullptr) {
    return;
  }
  mTimedTransport            = Transport;
  mTransportSend             = Transport->SendIpmiCommand;
  Transport->SendIpmiCommand = TimedSend;
}

VOID EndTransportTiming (VOID)
{
  if (mTimedTransport == nullptr) {
    return;
  }
  mTimedTransport->SendIpmiCommand = mTransportSend;
  mTimedTransport                  = nullptr;
  TestBedLog ("PLATFORM time bmc exchanges=%u tsc=%lu", mBmcExchanges, mBmcTicks);
}

VOID EFIAPI OnReadyToBoot (IN EFI_EVENT Event, IN VOID *Context)
{
  TestBedTimeStamp ("ready-to-boot");
  // Once a boot: the group is signalled again before every further boot option.
  gBS->CloseEvent (Event);
  WatchReset ();

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = nullptr;
  EFI_STATUS Status = gBS->LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid, nullptr, (VOID **)&Protocol);
  if (EFI_ERROR (Status)) {
    TestBedResult ("PLATFORM reset-to-defaults protocol status=%r\n", Status);
    TestBedTimeStamp ("boot-option");
    return;
  }
  TestBedResult ("PLATFORM ResetToDefaults calling\n");
  TimeTransport ();
  TestBedTimeStamp ("call");
  Status = Protocol->ResetToDefaults (Protocol);
  TestBedTimeStamp ("return");
  EndTransportTiming ();
  // Back without a pending request, or after a failure: the boot goes on either way.
  TestBedResult ("PLATFORM ResetToDefaults status=%r\n", Status);
  TestBedTimeStamp ("boot-option");
}

}  // namespace

extern "C" EFI_STATUS EFIAPI ResetToDefaultsBootEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  TestBedTimeStamp ("entry");
  EFI_EVENT  Event = nullptr;
  EFI_STATUS Status =
    gBS->CreateEventEx (EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnReadyToBoot, nullptr, &gEfiEventReadyToBootGuid, &Event);
  TestBedLog ("PLATFORM ready-to-boot call registered status=%r", Status);
  return Status;
}
