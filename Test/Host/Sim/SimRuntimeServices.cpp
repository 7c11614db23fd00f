// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimRuntimeServices.h"
#include "Sim/SimBootServices.h"
#include "Sim/Char16.h"

#include <cstring>

// Backs the UEFI variable and reset services with an in-memory map. The table's entries are plain
// functions without an object argument, so they reach the instance through Current, which the
// constructor sets; a call through the table needs that instance alive. Variable requests go on to
// DoGetVariable and DoSetVariable, which apply the failures a test has set up, while SetVariable,
// HasVariable and GetVariable work on the same map without them.
SimRuntimeServices *SimRuntimeServices::Current = nullptr;

namespace {

EFI_STATUS EFIAPI SimGetVariable (CHAR16 *Name, EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, VOID *Data)
{
  return SimRuntimeServices::Current->DoGetVariable (Name, Guid, Attributes, DataSize, Data);
}

EFI_STATUS EFIAPI SimSetVariableEntry (CHAR16 *Name, EFI_GUID *Guid, UINT32 Attributes, UINTN DataSize, VOID *Data)
{
  return SimRuntimeServices::Current->DoSetVariable (Name, Guid, Attributes, DataSize, Data);
}

VOID EFIAPI SimResetSystem (EFI_RESET_TYPE Type, EFI_STATUS Status, UINTN, VOID *)
{
  // Recorded before the throw, so the entry is there once the exception has left the code under
  // test.
  SimRuntimeServices::Current->Resets.push_back ({ Type, Status });
  if (SimRuntimeServices::Current->ResetThrows) {
    throw SimSystemReset{ Type, Status };
  }
}

}

SimRuntimeServices::SimRuntimeServices ()
{
  std::memset (&mTable, 0, sizeof (mTable));
  mTable.Hdr.Signature = 0x56524553544e5552ULL;  // "RUNTSERV"
  mTable.GetVariable   = SimGetVariable;
  mTable.SetVariable   = SimSetVariableEntry;
  mTable.ResetSystem   = SimResetSystem;
  Current              = this;
}

SimRuntimeServices::~SimRuntimeServices ()
{
  // A later instance may have taken over Current; only the one it still points to clears it.
  if (Current == this) {
    Current = nullptr;
  }
}

void SimRuntimeServices::SetVariable (const std::u16string     &Name,
                                      const EFI_GUID           &Guid,
                                      const std::vector<UINT8> &Data,
                                      UINT32                    Attributes)
{
  mVariables[{ Name, Guid }] = { Attributes, Data };
}

bool SimRuntimeServices::HasVariable (const std::u16string &Name, const EFI_GUID &Guid) const
{
  return mVariables.count ({ Name, Guid }) != 0;
}

// An absent variable and an empty one both give an empty vector; HasVariable tells them apart.
std::vector<UINT8> SimRuntimeServices::GetVariable (const std::u16string &Name, const EFI_GUID &Guid) const
{
  auto Found = mVariables.find ({ Name, Guid });
  return Found == mVariables.end () ? std::vector<UINT8> () : Found->second.Data;
}

EFI_STATUS
SimRuntimeServices::DoGetVariable (CHAR16 *Name, EFI_GUID *Guid, UINT32 *Attributes, UINTN *DataSize, VOID *Data)
{
  if (Name == nullptr || Guid == nullptr || DataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Logged ahead of the script and the lookup, so failed calls count too, and *DataSize is still
  // the caller's value.
  GetVariableCalls.push_back ({ U16 (Name), *Guid, Attributes != nullptr, *DataSize, Data != nullptr });
  if (!GetVariableScript.empty ()) {
    // A scripted status, even EFI_SUCCESS, ends the call with the outputs untouched.
    EFI_STATUS Scripted = GetVariableScript.front ();
    GetVariableScript.erase (GetVariableScript.begin ());
    return Scripted;
  }
  auto Found = mVariables.find ({ U16 (Name), *Guid });
  if (Found == mVariables.end ()) {
    return EFI_NOT_FOUND;
  }
  if (Data != nullptr && FailReadAfterProbe != EFI_SUCCESS) {
    return FailReadAfterProbe;
  }
  const auto &Value = Found->second;
  // A probe with size 0 and no buffer ends here: for a 5-byte value it gets *DataSize = 5 and
  // EFI_BUFFER_TOO_SMALL.
  if (*DataSize < Value.Data.size ()) {
    *DataSize = Value.Data.size ();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Data == nullptr && !Value.Data.empty ()) {
    return EFI_INVALID_PARAMETER;
  }
  *DataSize = Value.Data.size ();
  if (!Value.Data.empty ()) {
    std::memcpy (Data, Value.Data.data (), Value.Data.size ());
  }
  if (Attributes != nullptr) {
    *Attributes = Value.Attributes;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
SimRuntimeServices::DoSetVariable (CHAR16 *Name, EFI_GUID *Guid, UINT32 Attributes, UINTN DataSize, VOID *Data)
{
  if (Name == nullptr || Guid == nullptr || (DataSize != 0 && Data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  // Comes before the delete branch, so an error status blocks deletions as well; a warning status
  // does not.
  if (EFI_ERROR (SetVariableStatus)) {
    return SetVariableStatus;
  }
  // Size 0 deletes here, whereas SetVariable with empty Data stores an empty variable.
  if (DataSize == 0) {
    return mVariables.erase ({ U16 (Name), *Guid }) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  const UINT8 *Bytes = (const UINT8 *)Data;
  SetVariable (U16 (Name), *Guid, std::vector<UINT8> (Bytes, Bytes + DataSize), Attributes);
  return EFI_SUCCESS;
}
