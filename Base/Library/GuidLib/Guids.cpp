/** @file
  The GUIDs of every protocol, table and variable namespace the project names.
**/
#include <Uefi.h>
#include <Guid/GlobalVariable.h>
#include <Guid/GenericVariable.h>
#include <Pi/PiHob.h>
#include <Protocol/Cpu.h>
#include <Protocol/DebugMask.h>
#include <Protocol/DefaultsLoad.h>
#include <Protocol/DevicePath.h>
#include <Protocol/LoadedImage.h>
#include <Protocol/OemIdDefaults.h>
#include <Protocol/PlatformSettings.h>
#include <Protocol/PostMessage.h>
#include <Protocol/QuorIpmiResetToDefaults.h>
#include <Protocol/QuorIpmiTransport.h>
#include <Protocol/SimpleTextOut.h>

extern "C" {

// Defines one global object for each GUID, initialised from the macro in its header, so that code
// can pass its address where a GUID pointer is expected. A value is changed in the header macro,
// not here. The objects are not const, so a write to one would alter the identifier for everything
// linked with it. C linkage keeps the symbol names unmangled, and declarations elsewhere must
// match that.
EFI_GUID gEfiGlobalVariableGuid                = EFI_GLOBAL_VARIABLE;
EFI_GUID gEfiGenericVariableGuid               = EFI_GENERIC_VARIABLE_GUID;
// Identifies the HOB list among the entries of the UEFI system configuration table.
EFI_GUID gEfiHobListGuid                       = EFI_HOB_LIST_GUID;
EFI_GUID gEfiCpuArchProtocolGuid               = EFI_CPU_ARCH_PROTOCOL_GUID;
EFI_GUID gEfiDebugMaskProtocolGuid             = EFI_DEBUG_MASK_PROTOCOL_GUID;
EFI_GUID gEfiDevicePathProtocolGuid            = EFI_DEVICE_PATH_PROTOCOL_GUID;
EFI_GUID gEfiLoadedImageProtocolGuid           = EFI_LOADED_IMAGE_PROTOCOL_GUID;
EFI_GUID gEfiSimpleTextOutProtocolGuid         = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL_GUID;
EFI_GUID gDefaultsLoadProtocolGuid             = DEFAULTS_LOAD_PROTOCOL_GUID;
EFI_GUID gOemIdDefaultsProtocolGuid            = OEM_ID_DEFAULTS_PROTOCOL_GUID;
EFI_GUID gPlatformSettingsProtocolGuid         = PLATFORM_SETTINGS_PROTOCOL_GUID;
// Separate from the protocol GUID above: the two come from different macros and are not
// interchangeable.
EFI_GUID gPlatformSettingsVariableGuid         = PLATFORM_SETTINGS_VARIABLE_GUID;
EFI_GUID gPostMessageProtocolGuid              = POST_MESSAGE_PROTOCOL_GUID;
EFI_GUID gQuorIpmiResetToDefaultsProtocolGuid  = QUOR_IPMI_RESET_TO_DEFAULTS_PROTOCOL_GUID;
EFI_GUID gQuorIpmiTransportProtocolGuid        = QUOR_IPMI_TRANSPORT_PROTOCOL_GUID;

}
