/** @file
  PCI configuration access through the 0xCF8 address and 0xCFC data ports. Interrupts
  are masked around each address/data pair so that no other access comes between.
**/
#include <Library/PciLib.h>
#include <Library/IoLib.h>
#include <Library/BaseLib.h>

namespace {

constexpr UINTN kPciConfigAddressPort = 0xCF8;
constexpr UINTN kPciConfigDataPort    = 0xCFC;

// The CF8 address of the dword that holds the register.
UINT32 ConfigAddress (UINTN Address)
{
  return 0x80000000u | (UINT32)((Address >> 4) & 0x00FFFF00) | (UINT32)(Address & 0xFC);
}

UINTN DataPort (UINTN Address)
{
  return kPciConfigDataPort + (Address & 3);
}

// Runs one access with the address written first and interrupts masked.
template <typename Access>
auto WithConfigAddress (UINTN Address, Access Do) -> decltype (Do ())
{
  BOOLEAN InterruptState = SaveAndDisableInterrupts ();
  IoWrite32 (kPciConfigAddressPort, ConfigAddress (Address));
  auto Result = Do ();
  SetInterruptState (InterruptState);
  return Result;
}

}

extern "C" {

UINT8 EFIAPI PciRead8 (IN UINTN Address)
{
  return WithConfigAddress (Address, [&] { return IoRead8 (DataPort (Address)); });
}

UINT16 EFIAPI PciRead16 (IN UINTN Address)
{
  return WithConfigAddress (Address, [&] { return IoRead16 (DataPort (Address)); });
}

UINT32 EFIAPI PciRead32 (IN UINTN Address)
{
  return WithConfigAddress (Address, [&] { return IoRead32 (DataPort (Address)); });
}

UINT8 EFIAPI PciWrite8 (IN UINTN Address, IN UINT8 Value)
{
  return WithConfigAddress (Address, [&] { return IoWrite8 (DataPort (Address), Value); });
}

UINT16 EFIAPI PciWrite16 (IN UINTN Address, IN UINT16 Value)
{
  return WithConfigAddress (Address, [&] { return IoWrite16 (DataPort (Address), Value); });
}

UINT32 EFIAPI PciWrite32 (IN UINTN Address, IN UINT32 Value)
{
  return WithConfigAddress (Address, [&] { return IoWrite32 (DataPort (Address), Value); });
}

UINT16 EFIAPI PciOr16 (IN UINTN Address, IN UINT16 OrData)
{
  return PciWrite16 (Address, (UINT16)(PciRead16 (Address) | OrData));
}

UINT16 EFIAPI PciAnd16 (IN UINTN Address, IN UINT16 AndData)
{
  return PciWrite16 (Address, (UINT16)(PciRead16 (Address) & AndData));
}

}
