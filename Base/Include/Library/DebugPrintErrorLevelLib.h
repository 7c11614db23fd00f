/** @file
  The run-time debug print level that DebugPrint tests messages against.
**/
#ifndef QUOR_DEBUG_PRINT_ERROR_LEVEL_LIB_H_
#define QUOR_DEBUG_PRINT_ERROR_LEVEL_LIB_H_

#include <Base.h>

QUOR_EXTERN_C_BEGIN
UINT32 EFIAPI GetDebugPrintErrorLevel (VOID);
QUOR_EXTERN_C_END

#endif
