/** @file
  Puts the driver's module state back to its values at image load: the published
  record, the flag cache and the located-protocol caches of its libraries. Host tests
  call it before each test, since one test process loads the image's code only once.
**/
#ifndef QUOR_DRIVER_STATE_H_
#define QUOR_DRIVER_STATE_H_

extern "C" {
#include "BmcCommandLibInternal.h"
#include "ConsoleTextLibInternal.h"
#include "SettingsVariableLibInternal.h"
}
#include "QuorIpmiResetToDefaultsDxe.h"

inline void RestoreDriverState ()
{
  mResetToDefaultsPrivate = {};
  mResetFlagValue         = 0;
  mResetFlagValid         = 0;
  mIpmiTransport          = nullptr;
  mFullResetFlagSeen      = 0;
  mPlatformSettings       = nullptr;
  mLineWidth              = 79;
}

#endif
