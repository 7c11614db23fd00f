/** @file
  The module globals and internal steps of the package's libraries, from their
  internal headers: what tests and fuzz targets over the simulated platform set,
  observe and put back. Only the host build's test code sees these headers.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_MODULE_GLOBALS_H_
#define QUOR_SIM_MODULE_GLOBALS_H_

extern "C" {
#include "BmcCommandLibInternal.h"
#include "ConsoleTextLibInternal.h"
#include "DebugPrintLevelLibInternal.h"
#include "SettingsVariableLibInternal.h"
}

#endif
