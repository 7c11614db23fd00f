// The image's build settings and base name, as its module description gives them.
#include "DiagnosticsFixture.h"

#include <Library/DebugPrintLevelLib.h>
#include <Library/UefiDriverEntryPoint.h>

QUOR_DEFINE_FIXED_PCD (UINT8, PcdDebugPropertyMask, 0x1F)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdFixedDebugPrintErrorLevel, 0xFFFFFFFF)
QUOR_DEFINE_FIXED_PCD (UINT64, PcdSerialRegisterBase, 0x3F8)
QUOR_DEFINE_FIXED_PCD (UINT8, PcdSerialLineControl, 0x03)
QUOR_DEFINE_FIXED_PCD (UINT8, PcdSerialFifoControl, 0x07)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdSerialExtendedTxFifoSize, 64)
QUOR_DEFINE_FIXED_PCD (UINT32, PcdSerialRegisterStride, 1)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialUseMmio, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialUseHardwareFlowControl, FALSE)
QUOR_DEFINE_FIXED_PCD (BOOLEAN, PcdSerialDetectCable, FALSE)

extern "C" {
QUOR_PCD_STORAGE UINT8 _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[] = { 0xFF, 0x00, 0x00, 0x00 };
CONST CHAR8 gEfiCallerBaseName[] = "QuorIpmiResetToDefaultsDxe";
}

void RestoreBuildSettings ()
{
  _gPcd_FixedAtBuild_PcdDebugPropertyMask            = 0x1F;
  _gPcd_FixedAtBuild_PcdFixedDebugPrintErrorLevel    = 0xFFFFFFFF;
  _gPcd_FixedAtBuild_PcdSerialRegisterBase           = 0x3F8;
  _gPcd_FixedAtBuild_PcdSerialLineControl            = 0x03;
  _gPcd_FixedAtBuild_PcdSerialFifoControl            = 0x07;
  _gPcd_FixedAtBuild_PcdSerialExtendedTxFifoSize     = 64;
  _gPcd_FixedAtBuild_PcdSerialRegisterStride         = 1;
  _gPcd_FixedAtBuild_PcdSerialUseMmio                = FALSE;
  _gPcd_FixedAtBuild_PcdSerialUseHardwareFlowControl = FALSE;
  _gPcd_FixedAtBuild_PcdSerialDetectCable            = FALSE;
  const UINT8 DeviceInfo[] = { 0xFF, 0x00, 0x00, 0x00 };
  for (UINTN Index = 0; Index < sizeof (DeviceInfo); Index++) {
    _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[Index] = DeviceInfo[Index];
  }
}

void RestoreDebugLevelGlobals ()
{
  mDebugLevel            = 0;
  mDebugLevelSettled     = FALSE;
  mDebugLevelSystemTable = nullptr;
  mPresetDebugLevel      = 0;
  mPresetDebugLevelWord  = 0;
}
