// The identity that the image's module description gives the driver.
#include <Library/PcdLib.h>
#include <Library/UefiDriverEntryPoint.h>

QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdCmosInitFlagCheckEnabled, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdBmcFirmwareResetEnabled, FALSE)

extern "C" {
CONST CHAR8 gEfiCallerBaseName[] = "QuorIpmiResetToDefaultsDxe";
EFI_GUID    gEfiCallerIdGuid     = { 0xACD3CEB9, 0x6B76, 0x4662, { 0x94, 0x09, 0x9C, 0xF8, 0xD5, 0x18, 0x86, 0xA7 } };
}
