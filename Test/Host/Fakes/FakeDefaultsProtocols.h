/** @file
  The two defaults protocols of the platform: defaults-load (records the requester
  device path it is handed and whether that buffer was live pool memory during the
  call) and OEM-ID defaults (the function in its twentieth slot).

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_FAKE_DEFAULTS_PROTOCOLS_H_
#define QUOR_FAKE_DEFAULTS_PROTOCOLS_H_

extern "C" {
#include <Protocol/DefaultsLoad.h>
#include <Protocol/OemIdDefaults.h>
}
#include <string>
#include <vector>

#include "Sim/SimBootServices.h"

class FakeDefaultsLoad {
public:
  struct Call {
    DEFAULTS_LOAD_PROTOCOL   *This;
    EFI_DEVICE_PATH_PROTOCOL *Requester;
    // The path's bytes through its end node.
    std::vector<UINT8> RequesterBytes;
    UINTN              Flags;
    bool               RequesterInPool;
    UINTN              RequesterPoolSize;
  };

  FakeDefaultsLoad ();

  DEFAULTS_LOAD_PROTOCOL *Protocol () { return &mRecord.Interface; }
  EFI_HANDLE              Install (SimBootServices &Boot);

  // Status LoadDefaults answers.
  EFI_STATUS                Status = EFI_SUCCESS;
  std::vector<Call>         Calls;
  std::vector<std::string> *Log = nullptr;

private:
  struct Record {
    DEFAULTS_LOAD_PROTOCOL Interface;
    FakeDefaultsLoad      *Owner;
  };
  static EFI_STATUS EFIAPI LoadDefaults (DEFAULTS_LOAD_PROTOCOL   *This,
                                         EFI_DEVICE_PATH_PROTOCOL *Requester,
                                         UINTN                     Flags);
  Record                   mRecord;
};

class FakeOemIdDefaults {
public:
  FakeOemIdDefaults ();

  OEM_ID_DEFAULTS_PROTOCOL *Protocol () { return &mRecord.Interface; }
  EFI_HANDLE                Install (SimBootServices &Boot);

  // Status the defaults function answers.
  EFI_STATUS Status = EFI_SUCCESS;
  // The interface pointer of each call.
  std::vector<OEM_ID_DEFAULTS_PROTOCOL *> Calls;
  std::vector<std::string>               *Log = nullptr;

private:
  struct Record {
    OEM_ID_DEFAULTS_PROTOCOL Interface;
    FakeOemIdDefaults       *Owner;
  };
  static EFI_STATUS EFIAPI Apply (OEM_ID_DEFAULTS_PROTOCOL *This);
  Record                   mRecord;
};

#endif
