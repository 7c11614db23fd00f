/** @file
  CHAR16 text in host tests. CHAR16 is UINT16 in MdePkg; a u"..." literal and a
  std::u16string hold the same UCS-2 code units, so the two convert without copying
  in one direction and by copying in the other.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_SIM_CHAR16_H_
#define QUOR_SIM_CHAR16_H_

extern "C" {
#include <Base.h>
}

#include <string>

static_assert (sizeof (char16_t) == sizeof (CHAR16), "UCS-2 code units");

// A u"..." literal (or any char16_t text) as the CHAR16 string EDK2 interfaces take.
inline CHAR16 *Char16 (const char16_t *Text)
{
  return reinterpret_cast<CHAR16 *> (const_cast<char16_t *> (Text));
}

inline CHAR16 *Char16 (const std::u16string &Text)
{
  return Char16 (Text.c_str ());
}

// A CHAR16 string as a std::u16string, for recording and assertions; a null pointer
// gives the empty string.
inline std::u16string U16 (const CHAR16 *Text)
{
  return Text == nullptr ? std::u16string () : std::u16string (reinterpret_cast<const char16_t *> (Text));
}

#endif
