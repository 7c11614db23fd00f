/** @file
  The settings library's module global: the platform settings protocol it located.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SETTINGS_VARIABLE_LIB_INTERNAL_H_
#define QUOR_SETTINGS_VARIABLE_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/SettingsVariableLib.h>


// The size of the comparison's own read buffer; a larger expected value reads into
// pool memory of its size.
#define SETTINGS_READ_BUFFER_SIZE 62

// The settings protocol found by the first successful comparison, kept for the life
// of the image.
extern PLATFORM_SETTINGS_PROTOCOL *mPlatformSettings;


#ifdef __cplusplus
}
#endif

#endif
