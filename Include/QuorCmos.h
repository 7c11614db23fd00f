/** @file
  The CMOS RTC RAM behind index/data ports 0x70/0x71, and the bytes the driver's
  diagnostics read there: the debug baud rate and the four debug level bytes.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_CMOS_H_
#define QUOR_CMOS_H_

#ifndef __cplusplus
#error "QuorCmos.h is for the package's C++ sources"
#endif

extern "C" {
#include <Uefi.h>
#include <Library/IoLib.h>
}

#define CMOS_INDEX_PORT 0x70
#define CMOS_DATA_PORT  0x71

// Debug baud rate: bits 2:1 select the rate.
#define CMOS_DEBUG_BAUD_INDEX 0x6F
// Debug print level, least significant byte first: 0x7A, 0x7B, 0x7C, 0x7D.
#define CMOS_DEBUG_LEVEL_INDEX 0x7A

// Reads CMOS byte Index (below 0x80: bit 7 of the index port stays clear, so NMI
// stays enabled).
inline UINT8 CmosRead8 (UINT8 Index)
{
  IoWrite8 (CMOS_INDEX_PORT, Index);
  return IoRead8 (CMOS_DATA_PORT);
}

// Writes Value to CMOS byte Index (below 0x80).
inline VOID CmosWrite8 (UINT8 Index, UINT8 Value)
{
  IoWrite8 (CMOS_INDEX_PORT, Index);
  IoWrite8 (CMOS_DATA_PORT, Value);
}

#endif
