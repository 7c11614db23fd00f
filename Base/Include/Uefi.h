/** @file
  Everything a UEFI module needs: base types, status codes and the service tables.
**/
#ifndef QUOR_UEFI_H_
#define QUOR_UEFI_H_

#include <Uefi/UefiBaseType.h>
#include <Uefi/UefiTables.h>

#endif
