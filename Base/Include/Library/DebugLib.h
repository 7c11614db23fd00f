/** @file
  Debug prints and assertions, EDK2 DebugLib interface. Building with MDEPKG_NDEBUG
  (the release build) compiles every DEBUG, ASSERT and ASSERT_EFI_ERROR out.
**/
#ifndef QUOR_DEBUG_LIB_H_
#define QUOR_DEBUG_LIB_H_

#include <Uefi/UefiBaseType.h>

// Filters debug output and assertions in stages. DEBUG first asks DebugPrintEnabled, then
// DebugPrintLevelEnabled with the message's level, and calls DebugPrint only when both agree;
// ASSERT asks DebugAssertEnabled before it evaluates its expression. Arguments and conditions may
// therefore go unevaluated even in a debug build, and must not carry side effects the program
// needs. DEBUG takes its arguments in double parentheses because they travel through the outer
// macros as one parameter.
#define DEBUG_INIT      0x00000001
#define DEBUG_WARN      0x00000002
#define DEBUG_LOAD      0x00000004
#define DEBUG_FS        0x00000008
#define DEBUG_INFO      0x00000040
#define DEBUG_VERBOSE   0x00400000
// The hexadecimal literal is unsigned, so widening it to UINTN gives 0x0000000080000000 with no
// sign extension into the upper half.
#define DEBUG_ERROR     0x80000000

// Independent bits of one property mask, combined by OR: 0x01 | 0x02 = 0x03 selects assertions and
// prints. They are separate from the message levels above.
#define DEBUG_PROPERTY_DEBUG_ASSERT_ENABLED       0x01
#define DEBUG_PROPERTY_DEBUG_PRINT_ENABLED        0x02
#define DEBUG_PROPERTY_DEBUG_CODE_ENABLED         0x04
#define DEBUG_PROPERTY_CLEAR_MEMORY_ENABLED       0x08
#define DEBUG_PROPERTY_ASSERT_BREAKPOINT_ENABLED  0x10
#define DEBUG_PROPERTY_ASSERT_DEADLOOP_ENABLED    0x20

QUOR_EXTERN_C_BEGIN

VOID    EFIAPI DebugPrint (IN UINTN ErrorLevel, IN CONST CHAR8 *Format, ...);
// Receives the source text of the failed condition. ASSERT_EFI_ERROR first prints the status
// through DEBUG, so that extra line also depends on the print settings.
VOID    EFIAPI DebugAssert (IN CONST CHAR8 *FileName, IN UINTN LineNumber, IN CONST CHAR8 *Description);
BOOLEAN EFIAPI DebugAssertEnabled (VOID);
BOOLEAN EFIAPI DebugPrintEnabled (VOID);
BOOLEAN EFIAPI DebugPrintLevelEnabled (IN CONST UINTN ErrorLevel);

QUOR_EXTERN_C_END

#if !defined (MDEPKG_NDEBUG)

// The expression is passed through one more macro so that NULL is expanded in the
// report ("((void *) 0)").
#define _ASSERT(Expression)  DebugAssert (__FILE__, __LINE__, #Expression)

#define ASSERT(Expression)        \
  do {                            \
    if (DebugAssertEnabled ()) {  \
      if (!(Expression)) {        \
        _ASSERT (Expression);     \
      }                           \
    }                             \
  } while (FALSE)

#define _DEBUG_PRINT(PrintLevel, ...)              \
  do {                                             \
    if (DebugPrintLevelEnabled (PrintLevel)) {     \
      DebugPrint (PrintLevel, ##__VA_ARGS__);      \
    }                                              \
  } while (FALSE)

#define _DEBUG(Expression)  _DEBUG_PRINT Expression

#define DEBUG(Expression)        \
  do {                           \
    if (DebugPrintEnabled ()) {  \
      _DEBUG (Expression);       \
    }                            \
  } while (FALSE)

#define ASSERT_EFI_ERROR(StatusParameter)                                              \
  do {                                                                                 \
    if (DebugAssertEnabled ()) {                                                       \
      if (EFI_ERROR (StatusParameter)) {                                               \
        DEBUG ((DEBUG_ERROR, "\nASSERT_EFI_ERROR (Status = %r)\n", StatusParameter));  \
        DebugAssert (__FILE__, __LINE__, "!EFI_ERROR (" #StatusParameter ")");         \
      }                                                                                \
    }                                                                                  \
  } while (FALSE)

#else

#define ASSERT(Expression)                 do { } while (FALSE)
#define DEBUG(Expression)                  do { } while (FALSE)
#define ASSERT_EFI_ERROR(StatusParameter)  do { } while (FALSE)

#endif

#endif
