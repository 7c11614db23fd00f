/** @file
  Names of the UEFI status codes, as firmware logs print them for %r.
**/
#include "PrintInternal.h"

namespace PrintLibInternal {

namespace {

// Indexed by the error code without the top bit; gaps have no name.
constexpr const CHAR8 *mErrorNames[] = {
  nullptr,                 // 0: an error bit with code 0 is not a status of its own
  "Load Error",            // 1
  "Invalid Parameter",     // 2
  "Unsupported",           // 3
  "Bad Buffer Size",       // 4
  "Buffer Too Small",      // 5
  "Not Ready",             // 6
  "Device Error",          // 7
  "Write Protected",       // 8
  "Out of Resources",      // 9
  "Volume Corrupt",        // 10
  "Volume Full",           // 11
  "No Media",              // 12
  "Media changed",         // 13
  "Not Found",             // 14
  "Access Denied",         // 15
  "No Response",           // 16
  "No mapping",            // 17
  "Time out",              // 18
  "Not started",           // 19
  "Already started",       // 20
  "Aborted",               // 21
  "ICMP Error",            // 22
  "TFTP Error",            // 23
  "Protocol Error",        // 24
  "Incompatible Version",  // 25
  "Security Violation",    // 26
  "CRC Error",             // 27
  "End of Media",          // 28
  nullptr,                 // 29
  nullptr,                 // 30
  "End of File",           // 31
  "Invalid Language",      // 32
  "Compromised Data",      // 33
  nullptr,                 // 34
  "HTTP Error",            // 35
};

// Indexed by the warning code; 0 is success.
constexpr const CHAR8 *mWarningNames[] = {
  "Success",                   // 0
  "Warning Unknown Glyph",     // 1
  "Warning Delete Failure",    // 2
  "Warning Write Failure",     // 3
  "Warning Buffer Too Small",  // 4
  "Warning Stale Data",        // 5
};

static_assert (ARRAY_SIZE (mErrorNames) == 36, "error names end with HTTP Error (35)");
static_assert (ARRAY_SIZE (mWarningNames) == 6, "warning names end with Stale Data (5)");

}

const CHAR8 *StatusName (EFI_STATUS Status)
{
  if (EFI_ERROR (Status)) {
    UINTN Code = Status & ~(EFI_STATUS)MAX_BIT;
    return Code < ARRAY_SIZE (mErrorNames) ? mErrorNames[Code] : nullptr;
  }
  return Status < ARRAY_SIZE (mWarningNames) ? mWarningNames[Status] : nullptr;
}

}
