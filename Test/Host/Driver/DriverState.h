/** @file
  The driver's module state: the published record, the flag cache, the located-
  protocol caches of its libraries and the console width. Fixtures keep a copy from
  the start of each test and put it back at its end; code that runs many cases in
  one process puts back the values the program started with.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_DRIVER_STATE_H_
#define QUOR_DRIVER_STATE_H_

#include "Sim/ModuleGlobals.h"
#include "Sim/SavedState.h"
#include "QuorIpmiResetToDefaultsDxe.h"

// A copy of the driver's module state, written back when it goes out of scope.
class DriverState : public SavedState {
public:
  DriverState ()
      : SavedState (mResetToDefaultsPrivate,
                    mResetFlagValue,
                    mResetFlagValid,
                    mIpmiTransport,
                    mFullResetFlagSeen,
                    mPlatformSettings,
                    mLineWidth,
                    mSerialTextOut)
  {
  }
};

// The state as the image loaded it, taken before any test runs.
inline const DriverState gDriverStateAtLoad;

inline void RestoreDriverState ()
{
  gDriverStateAtLoad.Restore ();
}

#endif
