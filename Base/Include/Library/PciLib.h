/** @file
  PCI configuration access through ports 0xCF8/0xCFC, EDK2 PciLib names and address
  encoding.
**/
#ifndef QUOR_PCI_LIB_H_
#define QUOR_PCI_LIB_H_

#include <Base.h>

/* Packs a PCI location into the one integer that the accessors take: register in bits 0-11,
   function in 12-14, device in 15-19, bus in 20-27. Device 31, function 0, register 4 on bus 0
   gives 0xF8004. Out-of-range parts are masked, not rejected. */
#define PCI_LIB_ADDRESS(Bus, Device, Function, Register) \
  ((UINTN)((((UINTN)(Register)) & 0xFFF) | ((((UINTN)(Function)) & 0x07) << 12) | \
           ((((UINTN)(Device)) & 0x1F) << 15) | ((((UINTN)(Bus)) & 0xFF) << 20)))

QUOR_EXTERN_C_BEGIN

UINT8  EFIAPI PciRead8 (IN UINTN Address);
UINT16 EFIAPI PciRead16 (IN UINTN Address);
UINT32 EFIAPI PciRead32 (IN UINTN Address);
UINT8  EFIAPI PciWrite8 (IN UINTN Address, IN UINT8 Value);
UINT16 EFIAPI PciWrite16 (IN UINTN Address, IN UINT16 Value);
UINT32 EFIAPI PciWrite32 (IN UINTN Address, IN UINT32 Value);
/* Reads, combines and writes back the register, so write-one-to-clear bits that read as 1 are
   written as 1. */
UINT16 EFIAPI PciOr16 (IN UINTN Address, IN UINT16 OrData);
UINT16 EFIAPI PciAnd16 (IN UINTN Address, IN UINT16 AndData);

QUOR_EXTERN_C_END

#endif
