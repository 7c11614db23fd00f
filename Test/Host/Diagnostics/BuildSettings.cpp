// Puts the image's build settings (BuildSettings.cpp of the driver) and the debug
// level globals back to their values at load, for tests that change them.
#include "DiagnosticsFixture.h"

#include <Library/DebugPrintLevelLib.h>
#include <Library/UefiDriverEntryPoint.h>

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
