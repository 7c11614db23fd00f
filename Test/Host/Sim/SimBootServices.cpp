// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "Sim/SimBootServices.h"

#include <cstring>
#include <gtest/gtest.h>

// Simulates the UEFI boot services table on top of an in-memory list of handles and their
// protocols. Table entries are plain functions without a context argument, so they reach the
// simulator through Current, and an instance must be alive whenever a service is called. Most of
// them note the call, let Fails inject a scripted status, and then work on the handle list through
// the same Install, Uninstall and Find that tests call directly. Services the simulator does not
// expect report a test failure.
SimBootServices *SimBootServices::Current = nullptr;

bool operator== (const EFI_GUID &Left, const EFI_GUID &Right)
{
  return std::memcmp (&Left, &Right, sizeof (EFI_GUID)) == 0;
}

// Orders by the bytes in memory, not by the numeric fields. That is enough for a consistent key
// order in lookups by GUID.
bool operator<(const EFI_GUID &Left, const EFI_GUID &Right)
{
  return std::memcmp (&Left, &Right, sizeof (EFI_GUID)) < 0;
}

namespace {

// Must not be called without a live SimBootServices, as Current is then null.
SimBootServices &Sim ()
{
  return *SimBootServices::Current;
}

EFI_TPL EFIAPI SimRaiseTpl (EFI_TPL NewTpl)
{
  Sim ().RaiseTplCalls.push_back (NewTpl);
  EFI_TPL Old       = Sim ().CurrentTpl;
  Sim ().CurrentTpl = NewTpl;
  return Old;
}

VOID EFIAPI SimRestoreTpl (EFI_TPL OldTpl)
{
  Sim ().RestoreTplCalls.push_back (OldTpl);
  Sim ().CurrentTpl = OldTpl;
}

EFI_STATUS EFIAPI SimAllocatePool (EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer)
{
  EFI_STATUS Status;
  // Checked before the pool is touched, so an injected failure leaves no allocation behind and
  // *Buffer unchanged.
  if (Sim ().Fails ("AllocatePool", &Status)) {
    return Status;
  }
  return Sim ().Pool.Allocate (Type, Size, Buffer);
}

EFI_STATUS EFIAPI SimFreePool (VOID *Buffer)
{
  return Sim ().Pool.Free (Buffer);
}

EFI_STATUS EFIAPI SimInstallProtocolInterface (EFI_HANDLE *Handle,
                                               EFI_GUID   *Protocol,
                                               EFI_INTERFACE_TYPE,
                                               VOID *Interface)
{
  EFI_STATUS Status;
  // Fails every install through the table, whereas InstallFailures inside Install picks out single
  // protocols.
  if (Sim ().Fails ("InstallProtocolInterface", &Status)) {
    return Status;
  }
  return Sim ().Install (Handle, *Protocol, Interface);
}

EFI_STATUS EFIAPI SimUninstallProtocolInterface (EFI_HANDLE Handle, EFI_GUID *Protocol, VOID *Interface)
{
  return Sim ().Uninstall (Handle, *Protocol, Interface);
}

EFI_STATUS EFIAPI SimHandleProtocol (EFI_HANDLE Handle, EFI_GUID *Protocol, VOID **Interface)
{
  return Sim ().DoHandleProtocol (Handle, Protocol, Interface);
}

EFI_STATUS EFIAPI SimLocateDevicePath (EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath, EFI_HANDLE *Device)
{
  return Sim ().DoLocateDevicePath (Protocol, DevicePath, Device);
}

EFI_STATUS EFIAPI SimStall (UINTN Microseconds)
{
  // No real time passes. The delay is recorded and added to the total before OnStall runs, so the
  // callback sees a total that includes this stall and can change the simulated hardware while the
  // code under test waits.
  Sim ().StallCalls.push_back (Microseconds);
  Sim ().StalledMicroseconds += Microseconds;
  if (Sim ().OnStall) {
    Sim ().OnStall (Microseconds);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SimLocateProtocol (EFI_GUID *Protocol, VOID *Registration, VOID **Interface)
{
  return Sim ().DoLocateProtocol (Protocol, Registration, Interface);
}

EFI_STATUS EFIAPI SimInstallMultiple (EFI_HANDLE *Handle, ...)
{
  VA_LIST Args;
  VA_START (Args, Handle);
  EFI_STATUS Status = Sim ().DoInstallMultiple (Handle, Args);
  VA_END (Args);
  return Status;
}

EFI_STATUS EFIAPI SimUninstallMultiple (EFI_HANDLE Handle, ...)
{
  VA_LIST Args;
  VA_START (Args, Handle);
  EFI_STATUS Status = Sim ().DoUninstallMultiple (Handle, Args);
  VA_END (Args);
  return Status;
}

VOID EFIAPI SimCopyMem (VOID *Destination, VOID *Source, UINTN Length)
{
  // memmove, because CopyMem allows overlapping buffers.
  std::memmove (Destination, Source, Length);
}

VOID EFIAPI SimSetMem (VOID *Buffer, UINTN Size, UINT8 Value)
{
  // SetMem takes the size before the value, memset the other way round.
  std::memset (Buffer, Value, Size);
}

// Services the code under test never calls: reaching one is a test failure.
template <typename R, typename... A>
R EFIAPI Unexpected (A...)
{
  // This marks the test as failed but does not stop it, so an error is returned for the caller to
  // handle.
  ADD_FAILURE () << "unexpected boot service call";
  return (R)EFI_UNSUPPORTED;
}

// Only the type is looked at, so the end of one instance in a multi-instance path also counts as
// an end.
bool IsEndNode (const UINT8 *Node)
{
  return Node[0] == END_DEVICE_PATH_TYPE;
}

// The length is stored low byte first and includes the 4 byte node header: bytes 0x04, 0x01 give
// 260.
UINTN NodeLength (const UINT8 *Node)
{
  return (UINTN)Node[2] | ((UINTN)Node[3] << 8);
}

}

SimBootServices::SimBootServices ()
{
  // Services not assigned below stay null, so calling one crashes instead of reporting a test
  // failure.
  std::memset (&mTable, 0, sizeof (mTable));
  mTable.Hdr.Signature                       = 0x56524553544f4f42ULL;  // "BOOTSERV"
  mTable.Hdr.HeaderSize                      = sizeof (mTable);
  mTable.RaiseTPL                            = SimRaiseTpl;
  mTable.RestoreTPL                          = SimRestoreTpl;
  mTable.AllocatePool                        = SimAllocatePool;
  mTable.FreePool                            = SimFreePool;
  mTable.InstallProtocolInterface            = SimInstallProtocolInterface;
  mTable.UninstallProtocolInterface          = SimUninstallProtocolInterface;
  mTable.HandleProtocol                      = SimHandleProtocol;
  mTable.LocateDevicePath                    = SimLocateDevicePath;
  mTable.Stall                               = SimStall;
  mTable.LocateProtocol                      = SimLocateProtocol;
  mTable.InstallMultipleProtocolInterfaces   = SimInstallMultiple;
  mTable.UninstallMultipleProtocolInterfaces = SimUninstallMultiple;
  mTable.CopyMem                             = SimCopyMem;
  mTable.SetMem                              = SimSetMem;
  mTable.AllocatePages = Unexpected<EFI_STATUS, EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN, EFI_PHYSICAL_ADDRESS *>;
  mTable.CreateEvent   = Unexpected<EFI_STATUS, UINT32, EFI_TPL, EFI_EVENT_NOTIFY, VOID *, EFI_EVENT *>;
  mTable.LoadImage =
    Unexpected<EFI_STATUS, BOOLEAN, EFI_HANDLE, EFI_DEVICE_PATH_PROTOCOL *, VOID *, UINTN, EFI_HANDLE *>;
  // The newest instance takes over all table calls, even those made through an older instance's
  // table.
  Current = this;
}

SimBootServices::~SimBootServices ()
{
  // An older instance that goes away must not disconnect a newer one.
  if (Current == this) {
    Current = nullptr;
  }
}

// Writes *Status only when a failure is scripted, so callers may use it only after true. The entry
// is not used up: the service keeps failing until the test removes it. Keys are the service names
// exactly as the callers spell them.
bool SimBootServices::Fails (const char *Service, EFI_STATUS *Status) const
{
  auto Found = Failures.find (Service);
  if (Found == Failures.end ()) {
    return false;
  }
  *Status = Found->second;
  return true;
}

EFI_HANDLE SimBootServices::NewHandle ()
{
  // Each handle is allocated on its own, so its address, which is the EFI_HANDLE value, stays
  // valid as the list grows.
  mHandles.push_back (std::make_unique<Handle> ());
  return mHandles.back ().get ();
}

// Compares addresses without following the pointer, so an unknown handle value gives null instead
// of a bad access.
SimBootServices::Handle *SimBootServices::Lookup (EFI_HANDLE Handle) const
{
  for (auto &Entry : mHandles) {
    if (Entry.get () == Handle) {
      return Entry.get ();
    }
  }
  return nullptr;
}

EFI_STATUS SimBootServices::Install (EFI_HANDLE *HandlePointer, const EFI_GUID &Protocol, VOID *Interface)
{
  if (HandlePointer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Comes before a handle is created, so a scripted failure leaves a null *HandlePointer null.
  auto Failure = InstallFailures.find (Protocol);
  if (Failure != InstallFailures.end ()) {
    return Failure->second;
  }
  if (*HandlePointer == nullptr) {
    *HandlePointer = NewHandle ();
  }
  Handle *Target = Lookup (*HandlePointer);
  if (Target == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // A handle holds a protocol at most once, which lets Find return the first match.
  for (auto &Entry : Target->Protocols) {
    if (Entry.first == Protocol) {
      return EFI_INVALID_PARAMETER;
    }
  }
  Target->Protocols.push_back ({ Protocol, Interface });
  return EFI_SUCCESS;
}

// Both the GUID and the interface pointer must match; the right GUID with another interface gives
// EFI_NOT_FOUND. The handle stays in the list even when its last protocol goes.
EFI_STATUS SimBootServices::Uninstall (EFI_HANDLE HandleValue, const EFI_GUID &Protocol, VOID *Interface)
{
  Handle *Target = Lookup (HandleValue);
  if (Target == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (auto Entry = Target->Protocols.begin (); Entry != Target->Protocols.end (); ++Entry) {
    if (Entry->first == Protocol && Entry->second == Interface) {
      // Erasing invalidates the iterator, so the loop has to be left at once.
      Target->Protocols.erase (Entry);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// Null means an unknown handle, a protocol that is not installed, or one installed with a null
// interface.
VOID *SimBootServices::Find (EFI_HANDLE HandleValue, const EFI_GUID &Protocol) const
{
  Handle *Target = Lookup (HandleValue);
  if (Target != nullptr) {
    for (auto &Entry : Target->Protocols) {
      if (Entry.first == Protocol) {
        return Entry.second;
      }
    }
  }
  return nullptr;
}

// Lists handles in the order they were created, which decides the one LocateProtocol picks.
std::vector<EFI_HANDLE> SimBootServices::HandlesWith (const EFI_GUID &Protocol) const
{
  std::vector<EFI_HANDLE> Result;
  for (auto &Entry : mHandles) {
    for (auto &Installed : Entry->Protocols) {
      if (Installed.first == Protocol) {
        Result.push_back (Entry.get ());
        break;
      }
    }
  }
  return Result;
}

// An unknown handle and a handle without protocols both give 0.
UINTN SimBootServices::ProtocolCount (EFI_HANDLE HandleValue) const
{
  Handle *Target = Lookup (HandleValue);
  return Target == nullptr ? 0 : Target->Protocols.size ();
}

EFI_STATUS SimBootServices::DoInstallMultiple (EFI_HANDLE *HandlePointer, VA_LIST Args)
{
  // Counted before any failure, so tests see refused calls as well.
  InstallMultipleCalls++;
  EFI_STATUS Status;
  if (Fails ("InstallMultipleProtocolInterfaces", &Status)) {
    return Status;
  }
  if (HandlePointer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<std::pair<EFI_GUID, VOID *>> Pairs;
  // The list ends at a null GUID pointer that has no interface after it, so the GUID must be
  // tested before the second argument is fetched.
  for (;;) {
    EFI_GUID *Protocol = VA_ARG (Args, EFI_GUID *);
    if (Protocol == nullptr) {
      break;
    }
    Pairs.push_back ({ *Protocol, VA_ARG (Args, VOID *) });
  }
  // Noted now, because the first successful Install overwrites a null handle.
  bool       Created  = *HandlePointer == nullptr;
  EFI_HANDLE Original = *HandlePointer;
  for (UINTN Index = 0; Index < Pairs.size (); Index++) {
    Status = Install (HandlePointer, Pairs[Index].first, Pairs[Index].second);
    if (EFI_ERROR (Status)) {
      // All or nothing: if the third pair fails, Index is 2 and pairs 0 and 1 are removed again.
      // The failed pair was never added.
      for (UINTN Undo = 0; Undo < Index; Undo++) {
        Uninstall (*HandlePointer, Pairs[Undo].first, Pairs[Undo].second);
      }
      // The caller gets its null handle back. The new handle remains in the list without
      // protocols, so no search by protocol finds it.
      if (Created) {
        *HandlePointer = Original;
      }
      return Status;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS SimBootServices::DoUninstallMultiple (EFI_HANDLE HandleValue, VA_LIST Args)
{
  UninstallMultipleCalls++;
  EFI_STATUS Status;
  if (Fails ("UninstallMultipleProtocolInterfaces", &Status)) {
    return Status;
  }
  // Collected in full first, since the undo below needs the earlier pairs again and an argument
  // list is read only once.
  std::vector<std::pair<EFI_GUID, VOID *>> Pairs;
  for (;;) {
    EFI_GUID *Protocol = VA_ARG (Args, EFI_GUID *);
    if (Protocol == nullptr) {
      break;
    }
    Pairs.push_back ({ *Protocol, VA_ARG (Args, VOID *) });
  }
  for (UINTN Index = 0; Index < Pairs.size (); Index++) {
    if (EFI_ERROR (Uninstall (HandleValue, Pairs[Index].first, Pairs[Index].second))) {
      // Install takes a pointer to the handle, hence the local copy. Protocols put back land at
      // the end of the handle's list, so their order there can change.
      EFI_HANDLE Restore = HandleValue;
      for (UINTN Undo = 0; Undo < Index; Undo++) {
        Install (&Restore, Pairs[Undo].first, Pairs[Undo].second);
      }
      // The same status is returned whether the handle or the protocol was not found.
      return EFI_INVALID_PARAMETER;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS SimBootServices::DoLocateProtocol (EFI_GUID *Protocol, VOID *Registration, VOID **Interface)
{
  // Recorded ahead of the scripted failure and the argument checks, so tests can count lookups
  // that fail.
  if (Protocol != nullptr) {
    LocateProtocolCalls.push_back (*Protocol);
  }
  EFI_STATUS Status;
  if (Fails ("LocateProtocol", &Status)) {
    return Status;
  }
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // With several providers the handle created first wins. Registration has no effect.
  auto Handles = HandlesWith (*Protocol);
  if (Handles.empty ()) {
    *Interface = nullptr;
    return EFI_NOT_FOUND;
  }
  *Interface = Find (Handles.front (), *Protocol);
  return EFI_SUCCESS;
}

EFI_STATUS SimBootServices::DoHandleProtocol (EFI_HANDLE HandleValue, EFI_GUID *Protocol, VOID **Interface)
{
  HandleProtocolCalls++;
  EFI_STATUS Status;
  if (Fails ("HandleProtocol", &Status)) {
    return Status;
  }
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Interface = Find (HandleValue, *Protocol);
  // An unknown handle is reported like a missing protocol, and *Interface is null in both cases.
  return *Interface == nullptr ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

// Finds, among the handles with the protocol and a device path, the one whose path is
// the longest leading part of *DevicePath, and moves *DevicePath past that part.
EFI_STATUS
SimBootServices::DoLocateDevicePath (EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath, EFI_HANDLE *Device)
{
  LocateDevicePathCalls++;
  EFI_STATUS Status;
  if (Fails ("LocateDevicePath", &Status)) {
    return Status;
  }
  if (Protocol == nullptr || DevicePath == nullptr || *DevicePath == nullptr || Device == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 *Wanted     = (const UINT8 *)*DevicePath;
  UINTN        BestLength = 0;
  EFI_HANDLE   Best       = nullptr;
  for (EFI_HANDLE Candidate : HandlesWith (*Protocol)) {
    auto *Path = (const UINT8 *)Find (Candidate, gEfiDevicePathProtocolGuid);
    // A handle that offers the protocol but has no device path cannot be matched.
    if (Path == nullptr) {
      continue;
    }
    // Compare node by node up to the candidate's end node.
    UINTN Offset  = 0;
    bool  Matches = true;
    while (!IsEndNode (Path + Offset)) {
      UINTN Length = NodeLength (Path + Offset);
      // A node is at least as long as its header. A length of 0 would keep Offset in place and
      // loop forever, so a malformed path counts as no match.
      if (Length < sizeof (EFI_DEVICE_PATH_PROTOCOL)) {
        Matches = false;
        break;
      }
      // The order matters: the wanted path must not have ended, and the lengths must agree, before
      // memcmp may read Length bytes from both. A candidate longer than the wanted path fails on
      // the first test.
      if (IsEndNode (Wanted + Offset) || NodeLength (Wanted + Offset) != Length ||
          std::memcmp (Path + Offset, Wanted + Offset, Length) != 0) {
        Matches = false;
        break;
      }
      Offset += Length;
    }
    // The null test lets a path that is only an end node match with length 0. Among longer ones,
    // lengths 12 and 20 pick 20, and on a tie the earlier handle stays.
    if (Matches && (Best == nullptr || Offset > BestLength)) {
      Best       = Candidate;
      BestLength = Offset;
    }
  }
  // Without a match neither *Device nor *DevicePath is changed.
  if (Best == nullptr) {
    return EFI_NOT_FOUND;
  }
  *Device     = Best;
  *DevicePath = (EFI_DEVICE_PATH_PROTOCOL *)(Wanted + BestLength);
  return EFI_SUCCESS;
}
