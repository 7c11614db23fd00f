/** @file
  Runtime services of the simulated platform: variables kept in memory and a recorded
  ResetSystem that leaves the code under test the way a real reset would.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_RUNTIME_SERVICES_H_
#define QUOR_SIM_RUNTIME_SERVICES_H_

extern "C" {
#include <Uefi.h>
}
#include <map>
#include <string>
#include <vector>

// Thrown by ResetSystem: a reset never returns to its caller.
struct SimSystemReset {
  EFI_RESET_TYPE Type;
  EFI_STATUS     Status;
};

class SimRuntimeServices {
public:
  struct Variable {
    UINT32             Attributes;
    std::vector<UINT8> Data;
  };
  struct GetVariableCall {
    std::u16string Name;
    EFI_GUID       Guid;
    bool           AttributesAsked;
    UINTN          OfferedSize;
    bool           BufferGiven;
  };

  SimRuntimeServices ();
  ~SimRuntimeServices ();

  EFI_RUNTIME_SERVICES *Table () { return &mTable; }

  void               SetVariable (const std::u16string     &Name,
                                  const EFI_GUID           &Guid,
                                  const std::vector<UINT8> &Data,
                                  UINT32                    Attributes = EFI_VARIABLE_BOOTSERVICE_ACCESS);
  bool               HasVariable (const std::u16string &Name, const EFI_GUID &Guid) const;
  std::vector<UINT8> GetVariable (const std::u16string &Name, const EFI_GUID &Guid) const;

  // GetVariable answers these statuses (in order, one per call) before looking.
  std::vector<EFI_STATUS> GetVariableScript;
  // When set, the second GetVariable of a probe-then-read pair fails with it.
  EFI_STATUS                   FailReadAfterProbe = EFI_SUCCESS;
  std::vector<GetVariableCall> GetVariableCalls;
  // When set, SetVariable refuses every write with it (a full or failing store).
  EFI_STATUS SetVariableStatus = EFI_SUCCESS;

  std::vector<SimSystemReset> Resets;
  // When false, ResetSystem records and returns instead of throwing.
  bool ResetThrows = true;

  EFI_STATUS DoGetVariable (CHAR16 *Name, EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, VOID *Data);
  EFI_STATUS DoSetVariable (CHAR16 *Name, EFI_GUID *Guid, UINT32 Attributes, UINTN DataSize, VOID *Data);

  static SimRuntimeServices *Current;

private:
  EFI_RUNTIME_SERVICES                                    mTable;
  std::map<std::pair<std::u16string, EFI_GUID>, Variable> mVariables;
};

#endif
