/** @file
  Device path protocol: the node header and the node types this project builds or reads.
**/
#ifndef QUOR_DEVICE_PATH_H_
#define QUOR_DEVICE_PATH_H_

#include <Uefi/UefiBaseType.h>

/* Lays out the variable-length nodes that chain into a device path. A reader takes Type and
   SubType from the header, casts to the matching struct and steps Length bytes to the next node
   until an end node. Packing keeps the structs equal to the bytes in memory. */
QUOR_EXTERN_C_BEGIN

#define EFI_DEVICE_PATH_PROTOCOL_GUID \
  { 0x09576E91, 0x6D3F, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } }

#pragma pack(push, 1)
typedef struct _EFI_DEVICE_PATH_PROTOCOL {
  UINT8  Type;
  UINT8  SubType;
  /* Little-endian byte count including this header; a UART node stores 19 as 0x13, 0x00. */
  UINT8  Length[2];
} EFI_DEVICE_PATH_PROTOCOL;

#define HARDWARE_DEVICE_PATH  0x01
#define HW_VENDOR_DP          0x04
#define ACPI_DEVICE_PATH      0x02
#define MESSAGING_DEVICE_PATH 0x03
#define MSG_UART_DP           0x0E
#define MSG_VENDOR_DP         0x0A
#define MEDIA_DEVICE_PATH     0x04
/* Subtypes have meaning only with their type: 0x04 is also HW_VENDOR_DP. */
#define MEDIA_FILEPATH_DP     0x04
#define END_DEVICE_PATH_TYPE              0x7F
#define END_ENTIRE_DEVICE_PATH_SUBTYPE    0xFF
#define END_INSTANCE_DEVICE_PATH_SUBTYPE  0x01

typedef struct {
  EFI_DEVICE_PATH_PROTOCOL  Header;
  EFI_GUID                  Guid;
} VENDOR_DEVICE_PATH;

typedef struct {
  EFI_DEVICE_PATH_PROTOCOL  Header;
  UINT32                    Reserved;
  UINT64                    BaudRate;
  UINT8                     DataBits;
  UINT8                     Parity;
  UINT8                     StopBits;
} UART_DEVICE_PATH;

typedef struct {
  EFI_DEVICE_PATH_PROTOCOL  Header;
  /* Only the first character is declared; the header's Length tells how far the name runs. */
  CHAR16                    PathName[1];
} FILEPATH_DEVICE_PATH;
#pragma pack(pop)

QUOR_STATIC_ASSERT (sizeof (EFI_DEVICE_PATH_PROTOCOL) == 4, "device path node header");
QUOR_STATIC_ASSERT (sizeof (VENDOR_DEVICE_PATH) == 20, "vendor node");
/* 4 + 4 + 8 + 3 bytes; without packing, alignment would round this up to 24. */
QUOR_STATIC_ASSERT (sizeof (UART_DEVICE_PATH) == 19, "UART node");

extern EFI_GUID gEfiDevicePathProtocolGuid;

QUOR_EXTERN_C_END

#endif
