/** @file
  Port and memory-mapped register access of the host's IoLib: every access goes to
  the simulated bus. MdePkg's portable parts of BaseIoLibIntrinsic (IoHighLevel.c,
  IoLibMmioBuffer.c) build the rest of the class on these.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#include <Base.h>
#include <Library/DebugLib.h>
#include <Library/IoLib.h>
#include <HostSimulation.h>

UINT8
EFIAPI
IoRead8 (IN UINTN Port)
{
  return (UINT8)HostIoRead (Port, 1);
}

UINT8
EFIAPI
IoWrite8 (IN UINTN Port, IN UINT8 Value)
{
  HostIoWrite (Port, 1, Value);
  return Value;
}

UINT16
EFIAPI
IoRead16 (IN UINTN Port)
{
  ASSERT ((Port & 1) == 0);
  return (UINT16)HostIoRead (Port, 2);
}

UINT16
EFIAPI
IoWrite16 (IN UINTN Port, IN UINT16 Value)
{
  ASSERT ((Port & 1) == 0);
  HostIoWrite (Port, 2, Value);
  return Value;
}

UINT32
EFIAPI
IoRead32 (IN UINTN Port)
{
  ASSERT ((Port & 3) == 0);
  return HostIoRead (Port, 4);
}

UINT32
EFIAPI
IoWrite32 (IN UINTN Port, IN UINT32 Value)
{
  ASSERT ((Port & 3) == 0);
  HostIoWrite (Port, 4, Value);
  return Value;
}

// X64 has no 64-bit port access; MdePkg asserts.
UINT64
EFIAPI
IoRead64 (IN UINTN Port)
{
  ASSERT (FALSE);
  return 0;
}

UINT64
EFIAPI
IoWrite64 (IN UINTN Port, IN UINT64 Value)
{
  ASSERT (FALSE);
  return 0;
}

// String port I/O: one access per element, as the processor makes them.
VOID EFIAPI IoReadFifo8 (IN UINTN Port, IN UINTN Count, OUT VOID *Buffer)
{
  UINT8 *Element;

  for (Element = (UINT8 *)Buffer; Count > 0; Count--, Element++) {
    *Element = IoRead8 (Port);
  }
}

VOID EFIAPI IoWriteFifo8 (IN UINTN Port, IN UINTN Count, IN VOID *Buffer)
{
  UINT8 *Element;

  for (Element = (UINT8 *)Buffer; Count > 0; Count--, Element++) {
    IoWrite8 (Port, *Element);
  }
}

VOID EFIAPI IoReadFifo16 (IN UINTN Port, IN UINTN Count, OUT VOID *Buffer)
{
  UINT16 *Element;

  for (Element = (UINT16 *)Buffer; Count > 0; Count--, Element++) {
    *Element = IoRead16 (Port);
  }
}

VOID EFIAPI IoWriteFifo16 (IN UINTN Port, IN UINTN Count, IN VOID *Buffer)
{
  UINT16 *Element;

  for (Element = (UINT16 *)Buffer; Count > 0; Count--, Element++) {
    IoWrite16 (Port, *Element);
  }
}

VOID EFIAPI IoReadFifo32 (IN UINTN Port, IN UINTN Count, OUT VOID *Buffer)
{
  UINT32 *Element;

  for (Element = (UINT32 *)Buffer; Count > 0; Count--, Element++) {
    *Element = IoRead32 (Port);
  }
}

VOID EFIAPI IoWriteFifo32 (IN UINTN Port, IN UINTN Count, IN VOID *Buffer)
{
  UINT32 *Element;

  for (Element = (UINT32 *)Buffer; Count > 0; Count--, Element++) {
    IoWrite32 (Port, *Element);
  }
}

UINT8
EFIAPI
MmioRead8 (IN UINTN Address)
{
  return (UINT8)HostMmioRead (Address, 1);
}

UINT8
EFIAPI
MmioWrite8 (IN UINTN Address, IN UINT8 Value)
{
  HostMmioWrite (Address, 1, Value);
  return Value;
}

UINT16
EFIAPI
MmioRead16 (IN UINTN Address)
{
  ASSERT ((Address & 1) == 0);
  return (UINT16)HostMmioRead (Address, 2);
}

UINT16
EFIAPI
MmioWrite16 (IN UINTN Address, IN UINT16 Value)
{
  ASSERT ((Address & 1) == 0);
  HostMmioWrite (Address, 2, Value);
  return Value;
}

UINT32
EFIAPI
MmioRead32 (IN UINTN Address)
{
  ASSERT ((Address & 3) == 0);
  return HostMmioRead (Address, 4);
}

UINT32
EFIAPI
MmioWrite32 (IN UINTN Address, IN UINT32 Value)
{
  ASSERT ((Address & 3) == 0);
  HostMmioWrite (Address, 4, Value);
  return Value;
}

// The simulated bus has no 64-bit registers.
UINT64
EFIAPI
MmioRead64 (IN UINTN Address)
{
  HostUnsupportedAccess ("MmioRead64");
  return 0;
}

UINT64
EFIAPI
MmioWrite64 (IN UINTN Address, IN UINT64 Value)
{
  HostUnsupportedAccess ("MmioWrite64");
  return Value;
}
