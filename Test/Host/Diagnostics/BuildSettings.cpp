// Puts the image's build settings (the DSC's PCD values) and the debug level globals
// back to their values at load, for tests that change them.
#include "DiagnosticsFixture.h"

extern "C" {
#include "DebugPrintLevelLibInternal.h"
}

void RestoreBuildSettings ()
{
  HostPcdRestoreDefaults ();
}

void RestoreDebugLevelGlobals ()
{
  mDebugLevel            = 0;
  mDebugLevelSettled     = FALSE;
  mDebugLevelSystemTable = nullptr;
  mPresetDebugLevel      = 0;
  mPresetDebugLevelWord  = 0;
}
