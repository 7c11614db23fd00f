// What the image's module description gives the driver: its identity and the
// build-time settings of the libraries it links.
#include <Library/PcdLib.h>
#include <Library/UefiDriverEntryPoint.h>

extern "C" {
CONST CHAR8 gEfiCallerBaseName[] = "QuorIpmiResetToDefaultsDxe";
EFI_GUID    gEfiCallerIdGuid     = { 0xACD3CEB9, 0x6B76, 0x4662, { 0x94, 0x09, 0x9C, 0xF8, 0xD5, 0x18, 0x86, 0xA7 } };
}

// The flag read is not turned into a full reset by the BMC's CMOS-init flag.
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdCmosInitFlagCheckEnabled, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdBmcFirmwareResetEnabled, FALSE)
