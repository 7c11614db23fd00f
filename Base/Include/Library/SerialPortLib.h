/** @file
  Serial port library class, the operations this image uses.
**/
#ifndef QUOR_SERIAL_PORT_LIB_H_
#define QUOR_SERIAL_PORT_LIB_H_

#include <Base.h>

QUOR_EXTERN_C_BEGIN
RETURN_STATUS EFIAPI SerialPortInitialize (VOID);
UINTN         EFIAPI SerialPortWrite (IN UINT8 *Buffer, IN UINTN NumberOfBytes);
QUOR_EXTERN_C_END

#endif
