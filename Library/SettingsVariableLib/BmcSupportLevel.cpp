/** @file
  The kind of BMC firmware the machine runs, as the "BmcSupportLevel" settings
  variable names it.
**/
#include <Library/SettingsVariableLib.h>

extern "C" {

UINT32 EFIAPI GetBmcSupportLevel (VOID)
{
  return IsSettingsVariableEqual (u"BmcSupportLevel", u"OpenBMC", nullptr) ? BMC_SUPPORT_LEVEL_OPENBMC
                                                                           : BMC_SUPPORT_LEVEL_OTHER;
}

}
