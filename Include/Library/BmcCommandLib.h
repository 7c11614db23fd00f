/** @file
  BMC commands of the driver, each sent in one frame: a command descriptor, zeroed
  pool buffers of its sizes, one SendIpmiCommand through the platform's IPMI
  transport, the wanted response bytes copied out, both buffers released.
**/
#ifndef QUOR_BMC_COMMAND_LIB_H_
#define QUOR_BMC_COMMAND_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

#include <Uefi.h>
#include <Protocol/QuorIpmiTransport.h>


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

// Sub-commands of the Reset-to-Defaults flag command.
#define RESET_TO_DEFAULTS_SUBCOMMAND_READ   0x17
#define RESET_TO_DEFAULTS_SUBCOMMAND_CLEAR  0x18
#define RESET_TO_DEFAULTS_SUBCOMMAND_SET    0x19

// The transport found by the first successful lookup, kept for the life of the image.
extern QUOR_IPMI_TRANSPORT_PROTOCOL *mIpmiTransport;
// Set when a full-reset flag was seen with the CMOS-init check on; gates table clear.
extern UINT8 mFullResetFlagSeen;

QUOR_IPMI_TRANSPORT_PROTOCOL *EFIAPI GetIpmiTransport (VOID);

EFI_STATUS EFIAPI AllocateCommandBuffers (IN CONST IPMI_COMMAND_DESCRIPTOR *Descriptor, OUT UINT8 **Request, OUT UINT8 **Response);
VOID       EFIAPI FreeCommandBuffer (IN VOID *Buffer);

EFI_STATUS EFIAPI SendResetToDefaultsCommand (
  IN  QUOR_IPMI_TRANSPORT_PROTOCOL  *Transport,
  IN  UINT8                         SubCommand,
  IN  UINT8                         Parameter,
  OUT UINT8                         *FirstResult,
  OUT UINT8                         *SecondResult
  );

// The switch consulted after every flag command: whether a set CMOS-init flag on the
// BMC turns the flag read into a full reset.
BOOLEAN EFIAPI IsCmosInitFlagCheckEnabled (VOID);

// Maintenance commands.
EFI_STATUS EFIAPI SendBmcClearTablesCommand (VOID);
EFI_STATUS EFIAPI SendBmcFirmwareUpdateReset (VOID);
EFI_STATUS EFIAPI VerifyVeepromCommonRegion (OUT UINT8 *RegionInvalid);
EFI_STATUS EFIAPI ClearBmcCmosInitFlag (VOID);
EFI_STATUS EFIAPI GetBmcCmosInitFlag (IN OUT UINT8 *Flag);


#ifdef __cplusplus
}
#endif

#endif
