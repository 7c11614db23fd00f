/** @file
  Identity and build-time settings of QuorIpmiResetToDefaultsDxe: its base name and
  file GUID, and the fixed settings of the libraries it links. The image, its host
  tests and the host benchmark share this file.
**/
#include <Uefi.h>
#include <Library/PcdLib.h>
#include <Library/UefiDriverEntryPoint.h>

#define QUOR_IPMI_RESET_TO_DEFAULTS_DXE_FILE_GUID \
  { 0xACD3CEB9, 0x6B76, 0x4662, { 0x94, 0x09, 0x9C, 0xF8, 0xD5, 0x18, 0x86, 0xA7 } }

extern "C" {

CONST CHAR8  gEfiCallerBaseName[]     = "QuorIpmiResetToDefaultsDxe";
EFI_GUID     gEfiCallerIdGuid         = QUOR_IPMI_RESET_TO_DEFAULTS_DXE_FILE_GUID;
CONST UINT32 _gUefiDriverRevision     = 0;
CONST UINT8  _gDriverUnloadImageCount = 0;

}

// BMC options of the platform, both off in the default image. The BMC-options image
// (QUOR_PLATFORM_BMC_OPTIONS) turns both on: the BMC's CMOS-init flag can turn a flag
// read into a full reset, and a non-OpenBMC BMC reports support level 2 (table
// clear and firmware-update reset before the reboot).
#if defined (QUOR_PLATFORM_BMC_OPTIONS)
#define QUOR_BMC_OPTION  TRUE
#else
#define QUOR_BMC_OPTION  FALSE
#endif
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdCmosInitFlagCheckEnabled, QUOR_BMC_OPTION)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdBmcFirmwareResetEnabled, QUOR_BMC_OPTION)
// Debug output: assertions, prints, breakpoint on a failed assertion; every level.
QUOR_DEFINE_FIXED_PCD (UINT8, PcdDebugPropertyMask, 0x1F)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdFixedDebugPrintErrorLevel, 0xFFFFFFFF)
// The debug UARTs: legacy COM ports at fixed addresses, 8N1, 16-byte FIFOs.
QUOR_DEFINE_FIXED_PCD (UINT64, PcdSerialRegisterBase, 0x3F8)
QUOR_DEFINE_FIXED_PCD (UINT8, PcdSerialLineControl, 0x03)
QUOR_DEFINE_FIXED_PCD (UINT8, PcdSerialFifoControl, 0x07)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdSerialExtendedTxFifoSize, 64)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdSerialRegisterStride, 1)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialUseMmio, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialUseHardwareFlowControl, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialDetectCable, FALSE)

extern "C" {

// No UART behind PCI bridges: the first record ends the list.
extern QUOR_PCD_STORAGE UINT8 _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[];
QUOR_PCD_STORAGE UINT8        _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[] = { 0xFF, 0x00, 0x00, 0x00 };

}
