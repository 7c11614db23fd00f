/** @file
  Registration of a numbered POST message from the platform's catalogue through the
  POST message protocol.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_REGISTER_POST_MESSAGE_LIB_H_
#define QUOR_REGISTER_POST_MESSAGE_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>


// Longest message identifier a catalogue record may carry, in characters.
#define POST_MESSAGE_ID_MAX_LENGTH 8

/**
  Finds the first catalogue record with MessageNumber and registers its composed
  text ("<id>: <text><suffix>") under a copy of its identifier.

  @param[in] MessageNumber  The message's number in the platform's catalogue.

  @retval EFI_SUCCESS          Registered.
  @retval EFI_BAD_BUFFER_SIZE  The identifier is longer than POST_MESSAGE_ID_MAX_LENGTH
                               characters; nothing registered.
  @retval Other                The status of the protocol lookup, of the catalogue
                               (nothing registered) or of the registration.

  A number the catalogue does not hold is an assertion (IsMessageFound): the report,
  and the breakpoint where the build's property mask asks for one; after it, or in a
  build without assertions, nothing is registered and the catalogue's own status is
  returned, EFI_SUCCESS for a catalogue that was read.

  The texts of a transient message are released before it returns, on every path.
**/
EFI_STATUS EFIAPI RegisterPostMessage (IN UINT32 MessageNumber);


#ifdef __cplusplus
}
#endif

#endif
