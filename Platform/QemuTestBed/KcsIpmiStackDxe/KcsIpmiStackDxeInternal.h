/** @file
  The KCS IPMI stack's module state, which a load of the image finds as set here: the
  probe state of the BMC and the guard against a call during a transfer. The host
  tests reach it through this header to load the image afresh.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_KCS_IPMI_STACK_DXE_INTERNAL_H_
#define QUOR_KCS_IPMI_STACK_DXE_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>

// Probing again after a probe failed: the first wait and the longest, in microseconds.
#define KCS_REPROBE_FIRST_US 1000000
#define KCS_REPROBE_LAST_US  32000000

// The BMC did not answer the last probe or request.
extern BOOLEAN mBmcAbsent;
// No probe before this time (KcsNowUs).
extern UINT64 mNextProbeUs;
// The wait after the last failed probe; doubled by the next failure.
extern UINT64 mReprobeWaitUs;
// A call is under way.
extern BOOLEAN mBusy;

// The module's entry point.
EFI_STATUS EFIAPI KcsIpmiStackEntry (IN EFI_HANDLE ImageHandle, IN EFI_SYSTEM_TABLE *SystemTable);

#ifdef __cplusplus
}
#endif

#endif
