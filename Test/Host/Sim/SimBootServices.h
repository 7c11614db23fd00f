/** @file
  Boot services of the simulated platform: a real protocol database, tracked pool
  memory, recorded Stall and TPL changes, and failures that a test can inject.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_BOOT_SERVICES_H_
#define QUOR_SIM_BOOT_SERVICES_H_

extern "C" {
#include <Uefi.h>
}
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sim/SimPool.h"

bool operator== (const EFI_GUID &Left, const EFI_GUID &Right);
bool operator<(const EFI_GUID &Left, const EFI_GUID &Right);

class SimBootServices {
public:
  SimBootServices ();
  ~SimBootServices ();

  EFI_BOOT_SERVICES *Table () { return &mTable; }

  // Protocol database.
  EFI_HANDLE NewHandle ();
  EFI_STATUS Install (EFI_HANDLE *Handle, const EFI_GUID &Protocol, VOID *Interface);
  EFI_STATUS Uninstall (EFI_HANDLE Handle, const EFI_GUID &Protocol, VOID *Interface);
  VOID      *Find (EFI_HANDLE Handle, const EFI_GUID &Protocol) const;
  // The handles that carry the protocol, in installation order.
  std::vector<EFI_HANDLE> HandlesWith (const EFI_GUID &Protocol) const;
  UINTN                   ProtocolCount (EFI_HANDLE Handle) const;

  // A service listed here answers with the status instead of doing its work, until
  // the entry is erased. Keys are the service names ("LocateProtocol", ...).
  std::map<std::string, EFI_STATUS> Failures;
  // Installing one of these protocols fails with the status.
  std::map<EFI_GUID, EFI_STATUS> InstallFailures;

  // Recorded calls.
  std::vector<EFI_GUID> LocateProtocolCalls;
  std::vector<UINTN>    StallCalls;
  UINTN                 StalledMicroseconds = 0;
  std::vector<EFI_TPL>  RaiseTplCalls;
  std::vector<EFI_TPL>  RestoreTplCalls;
  UINTN                 InstallMultipleCalls   = 0;
  UINTN                 UninstallMultipleCalls = 0;
  UINTN                 LocateDevicePathCalls  = 0;
  UINTN                 HandleProtocolCalls    = 0;
  // Called on every Stall after it is recorded (e.g. to advance a device clock).
  std::function<void (UINTN)> OnStall;

  EFI_TPL CurrentTpl = TPL_APPLICATION;
  SimPool Pool;

  // Dispatch of the table's entries.
  EFI_STATUS DoInstallMultiple (EFI_HANDLE *Handle, VA_LIST Args);
  EFI_STATUS DoUninstallMultiple (EFI_HANDLE Handle, VA_LIST Args);
  EFI_STATUS DoLocateProtocol (EFI_GUID *Protocol, VOID *Registration, VOID **Interface);
  EFI_STATUS DoHandleProtocol (EFI_HANDLE Handle, EFI_GUID *Protocol, VOID **Interface);
  EFI_STATUS DoLocateDevicePath (EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath, EFI_HANDLE *Device);
  bool       Fails (const char *Service, EFI_STATUS *Status) const;

  static SimBootServices *Current;

private:
  struct Handle {
    std::vector<std::pair<EFI_GUID, VOID *>> Protocols;
  };
  Handle *Lookup (EFI_HANDLE Handle) const;

  EFI_BOOT_SERVICES                    mTable;
  std::vector<std::unique_ptr<Handle>> mHandles;
};

#endif
