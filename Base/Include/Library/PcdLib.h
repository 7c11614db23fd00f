/** @file
  Fixed build-time settings. A library declares the settings it reads; the module
  description of the image that links it defines their values. The host build keeps
  them writable so tests can try other build configurations.
**/
#ifndef QUOR_PCD_LIB_H_
#define QUOR_PCD_LIB_H_

#include <Base.h>

#ifdef QUOR_HOST_BUILD
#define QUOR_PCD_STORAGE
#else
#define QUOR_PCD_STORAGE  const
#endif

#define QUOR_DECLARE_FIXED_PCD(Type, Name) \
  QUOR_EXTERN_C_BEGIN extern QUOR_PCD_STORAGE Type _gPcd_FixedAtBuild_##Name; QUOR_EXTERN_C_END
#define QUOR_DEFINE_FIXED_PCD(Type, Name, Value) \
  QUOR_EXTERN_C_BEGIN extern QUOR_PCD_STORAGE Type _gPcd_FixedAtBuild_##Name; \
  QUOR_PCD_STORAGE Type _gPcd_FixedAtBuild_##Name = (Value); QUOR_EXTERN_C_END

#define FixedPcdGet8(Name)       (_gPcd_FixedAtBuild_##Name)
#define FixedPcdGet16(Name)      (_gPcd_FixedAtBuild_##Name)
#define FixedPcdGet32(Name)      (_gPcd_FixedAtBuild_##Name)
#define FixedPcdGet64(Name)      (_gPcd_FixedAtBuild_##Name)
#define FixedPcdGetBool(Name)    (_gPcd_FixedAtBuild_##Name)
#define FixedPcdGetPtr(Name)     ((VOID *)&_gPcd_FixedAtBuild_##Name)
#define PcdGet8(Name)            FixedPcdGet8 (Name)
#define PcdGet16(Name)           FixedPcdGet16 (Name)
#define PcdGet32(Name)           FixedPcdGet32 (Name)
#define PcdGet64(Name)           FixedPcdGet64 (Name)
#define PcdGetBool(Name)         FixedPcdGetBool (Name)
#define PcdGetPtr(Name)          FixedPcdGetPtr (Name)

#endif
