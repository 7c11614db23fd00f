/** @file
  Port and memory-mapped register access of the host build: every access goes to the
  simulated bus.
**/
#include <Library/IoLib.h>
#include <Library/HostSimulation.h>

extern "C" {

// Forwards each port or memory access to the simulated bus, passing the access width in bytes as
// 1, 2 or 4. Narrow reads cast the bus result down to their own width. Writes hand back the value
// they were given, not one read back from the bus.
UINT8  EFIAPI IoRead8 (IN UINTN Port)   { return (UINT8)HostIoRead (Port, 1); }
UINT16 EFIAPI IoRead16 (IN UINTN Port)  { return (UINT16)HostIoRead (Port, 2); }
UINT32 EFIAPI IoRead32 (IN UINTN Port)  { return HostIoRead (Port, 4); }

UINT8 EFIAPI IoWrite8 (IN UINTN Port, IN UINT8 Value)
{
  HostIoWrite (Port, 1, Value);
  return Value;
}

UINT16 EFIAPI IoWrite16 (IN UINTN Port, IN UINT16 Value)
{
  HostIoWrite (Port, 2, Value);
  return Value;
}

UINT32 EFIAPI IoWrite32 (IN UINTN Port, IN UINT32 Value)
{
  HostIoWrite (Port, 4, Value);
  return Value;
}

// Memory accesses use their own pair of bus calls, apart from the ports, and Address travels as a
// plain number that is not dereferenced here.
UINT8  EFIAPI MmioRead8 (IN UINTN Address)  { return (UINT8)HostMmioRead (Address, 1); }
UINT16 EFIAPI MmioRead16 (IN UINTN Address) { return (UINT16)HostMmioRead (Address, 2); }
UINT32 EFIAPI MmioRead32 (IN UINTN Address) { return HostMmioRead (Address, 4); }

UINT8 EFIAPI MmioWrite8 (IN UINTN Address, IN UINT8 Value)
{
  HostMmioWrite (Address, 1, Value);
  return Value;
}

UINT16 EFIAPI MmioWrite16 (IN UINTN Address, IN UINT16 Value)
{
  HostMmioWrite (Address, 2, Value);
  return Value;
}

UINT32 EFIAPI MmioWrite32 (IN UINTN Address, IN UINT32 Value)
{
  HostMmioWrite (Address, 4, Value);
  return Value;
}

}
