/** @file
  The command frame shared by the BMC commands of this library, the cached transport,
  the CMOS-init flag kept in the BMC's VEEPROM, and the library's module globals.
**/
#ifndef QUOR_BMC_COMMAND_LIB_INTERNAL_H_
#define QUOR_BMC_COMMAND_LIB_INTERNAL_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Library/BmcCommandLib.h>


// One BMC command: NetFn, LUN, command code and the sizes of its two buffers.
typedef struct {
  UINT8  NetFn;
  UINT8  Lun;
  UINT8  Command;
  UINT8  RequestSize;
  UINT8  ResponseSize;
} IPMI_COMMAND_DESCRIPTOR;

STATIC_ASSERT (sizeof (IPMI_COMMAND_DESCRIPTOR) == 5, "command descriptor layout");

#define IPMI_NETFN_OEM                 0x30
#define IPMI_NETFN_STORAGE             0x0A
#define IPMI_CMD_OEM_RESET_TO_DEFAULTS 0xA9
#define IPMI_CMD_OEM_CLEAR_TABLES      0x52
#define IPMI_CMD_OEM_FW_UPDATE_RESET   0xA0
#define IPMI_CMD_READ_FRU_DATA         0x11
#define IPMI_CMD_WRITE_FRU_DATA        0x12

// The transport found by the first successful lookup, kept for the life of the image.
extern QUOR_IPMI_TRANSPORT_PROTOCOL *mIpmiTransport;
// Set when a full-reset flag was seen with the CMOS-init check on; gates table clear.
extern UINT8 mFullResetFlagSeen;

QUOR_IPMI_TRANSPORT_PROTOCOL *EFIAPI GetIpmiTransport (VOID);

EFI_STATUS EFIAPI AllocateCommandBuffers (IN CONST IPMI_COMMAND_DESCRIPTOR *Descriptor, OUT UINT8 **Request, OUT UINT8 **Response);
VOID       EFIAPI FreeCommandBuffer (IN VOID *Buffer);

// The switch consulted after every flag command: whether a set CMOS-init flag on the
// BMC turns the flag read into a full reset.
BOOLEAN EFIAPI IsCmosInitFlagCheckEnabled (VOID);

// The CMOS-init flag in the BMC's VEEPROM and the region marker that guards it.
EFI_STATUS EFIAPI VerifyVeepromCommonRegion (OUT UINT8 *RegionInvalid);
EFI_STATUS EFIAPI ClearBmcCmosInitFlag (VOID);
EFI_STATUS EFIAPI GetBmcCmosInitFlag (IN OUT UINT8 *Flag);


#ifdef __cplusplus
}
#endif

#endif
