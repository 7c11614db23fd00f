/** @file
  The boot-cost bench's time stamps ("PLATFORM time at=POINT tsc=N" on the debugcon
  port only), for the module it is linked into, the platform's caller of
  ResetToDefaults: at the module's load (its constructor, just before the caller's
  entry); at ReadyToBoot, before the caller's handler (at a higher TPL); around the
  ResetToDefaults call, whose protocol member is wrapped for it; when the caller's
  handler has returned and the boot option is about to start ("boot-option": a
  notification queued at the caller's TPL behind the caller's own, which the boot
  services run in the order queued); and when the system resets or powers off (a
  reset notification, given up at ExitBootServices). During
  the call the platform's IPMI transport is timed too ("PLATFORM time bmc
  exchanges=N tsc=T" after it): the BMC's answers come in the host's time, so that
  share of the call is told apart.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <QuorCxx.h>

extern "C" {
#include <Library/BaseLib.h>
#include <Library/TestBedCommonLib.h>
#include <Library/UefiBootServicesTableLib.h>
#include <Library/UefiLib.h>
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

// The protocol's own ResetToDefaults, called through the timed one.
QUOR_RESET_TO_DEFAULTS_RESET mResetToDefaults = nullptr;

EFI_STATUS EFIAPI TimedResetToDefaults (IN QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *This)
{
  TimeTransport ();
  TestBedTimeStamp ("call");
  EFI_STATUS Status = mResetToDefaults (This);
  TestBedTimeStamp ("return");
  EndTransportTiming ();
  return Status;
}

VOID EFIAPI OnCallerDone (IN EFI_EVENT Event, IN VOID *Context)
{
  TestBedTimeStamp ("boot-option");
  gBS->CloseEvent (Event);
}

VOID EFIAPI OnReadyToBoot (IN EFI_EVENT Event, IN VOID *Context)
{
  TestBedTimeStamp ("ready-to-boot");
  gBS->CloseEvent (Event);
  WatchReset ();

  // Queued now, at the caller's TPL: notified after the caller's handler, which the
  // group's signal queued before it.
  EFI_EVENT Done = nullptr;
  if (!EFI_ERROR (gBS->CreateEvent (EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnCallerDone, nullptr, &Done))) {
    gBS->SignalEvent (Done);
  }

  QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL *Protocol = nullptr;
  if (EFI_ERROR (gBS->LocateProtocol (&gQuorIpmiResetToDefaultsProtocolGuid, nullptr, (VOID **)&Protocol)) ||
      Protocol == nullptr || Protocol->ResetToDefaults == nullptr) {
    return;
  }
  mResetToDefaults          = Protocol->ResetToDefaults;
  Protocol->ResetToDefaults = TimedResetToDefaults;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI BenchTimingLibConstructor (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable)
{
  TestBedTimeStamp ("entry");
  // TPL_NOTIFY: notified before the caller's handler (TPL_CALLBACK) in the same group.
  EFI_EVENT Event = nullptr;
  EfiCreateEventReadyToBootEx (TPL_NOTIFY, OnReadyToBoot, nullptr, &Event);
  return EFI_SUCCESS;
}
