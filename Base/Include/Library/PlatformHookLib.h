/** @file
  Platform hook run before the serial port is programmed.
**/
#ifndef QUOR_PLATFORM_HOOK_LIB_H_
#define QUOR_PLATFORM_HOOK_LIB_H_

#include <Base.h>

QUOR_EXTERN_C_BEGIN
RETURN_STATUS EFIAPI PlatformHookSerialPortInitialize (VOID);
QUOR_EXTERN_C_END

#endif
