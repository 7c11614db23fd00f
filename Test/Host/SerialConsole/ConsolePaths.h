/** @file
  Console device paths as a platform's "ConOut" holds them (a graphics console on a
  PCI video device, terminals on legacy serial ports), and console devices installed
  with those paths in the simulated protocol database.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_TEST_CONSOLE_PATHS_H_
#define QUOR_TEST_CONSOLE_PATHS_H_

#include "Sim/HostTest.h"
#include "Sim/SimConsole.h"

extern "C" {
#include <Guid/GlobalVariable.h>
#include <Protocol/DevicePath.h>
#include <Protocol/SimpleTextOut.h>
}

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ConsolePath {

inline void PutLe (Bytes &Data, UINT64 Value, UINTN Width)
{
  for (UINTN Index = 0; Index < Width; Index++) {
    Data.push_back ((UINT8)(Value >> (8 * Index)));
  }
}

inline Bytes Node (UINT8 Type, UINT8 SubType, const Bytes &Payload)
{
  Bytes Data = { Type, SubType };
  PutLe (Data, Payload.size () + 4, 2);
  Data.insert (Data.end (), Payload.begin (), Payload.end ());
  return Data;
}

inline Bytes Join (std::initializer_list<Bytes> Parts)
{
  Bytes Data;
  for (const Bytes &Part : Parts) {
    Data.insert (Data.end (), Part.begin (), Part.end ());
  }
  return Data;
}

// ACPI HID nodes: PciRoot (PNP0A03) and a legacy serial port (PNP0501).
inline Bytes AcpiHid (UINT32 Hid, UINT32 Uid)
{
  Bytes Payload;
  PutLe (Payload, Hid, 4);
  PutLe (Payload, Uid, 4);
  return Node (ACPI_DEVICE_PATH, 0x01, Payload);
}
inline Bytes PciRoot ()
{
  return AcpiHid (0x0A0341D0, 0);
}
inline Bytes SerialPort (UINT32 Uid)
{
  return AcpiHid (0x050141D0, Uid);
}
inline Bytes Pci (UINT8 Device, UINT8 Function)
{
  return Node (HARDWARE_DEVICE_PATH, 0x01, { Function, Device });
}
inline Bytes AcpiAdr (UINT32 Adr)
{
  Bytes Payload;
  PutLe (Payload, Adr, 4);
  return Node (ACPI_DEVICE_PATH, 0x03, Payload);
}
// Uart(115200,8,N,1).
inline Bytes Uart ()
{
  Bytes Payload;
  PutLe (Payload, 0, 4);
  PutLe (Payload, 115200, 8);
  Payload.insert (Payload.end (), { 8, 1, 1 });
  return Node (MESSAGING_DEVICE_PATH, MSG_UART_DP, Payload);
}
// The VT100 terminal type, a messaging vendor node.
inline Bytes Vt100 ()
{
  return Node (MESSAGING_DEVICE_PATH, MSG_VENDOR_DP,
               { 0x65, 0x60, 0xA6, 0xDF, 0x19, 0xB4, 0xD3, 0x11, 0x9A, 0x2D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D });
}
inline Bytes EndInstance ()
{
  return { END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4, 0 };
}
inline Bytes End ()
{
  return { END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0 };
}

// Instances without their end nodes.
inline Bytes Graphics ()
{
  return Join ({ PciRoot (), Pci (0x02, 0), AcpiAdr (0x80010100) });
}
inline Bytes Terminal (UINT32 Port)
{
  return Join ({ PciRoot (), Pci (0x1F, 0), SerialPort (Port), Uart (), Vt100 () });
}

// A multi-instance path: the instances separated by instance ends, then the end.
inline Bytes ConOut (std::initializer_list<Bytes> Instances)
{
  Bytes Data;
  for (const Bytes &Instance : Instances) {
    if (!Data.empty ()) {
      Data = Join ({ Data, EndInstance () });
    }
    Data = Join ({ Data, Instance });
  }
  return Join ({ Data, End () });
}

}

// Console devices on handles of the simulated protocol database, each with the
// Simple Text Output protocol and its device path.
class ConsoleDevices {
public:
  explicit ConsoleDevices (SimBootServices &Boot) : mBoot (Boot) {}

  SimConsole &Add (const Bytes &Instance)
  {
    mDevices.push_back (std::make_unique<Device> ());
    Device &New       = *mDevices.back ();
    New.Path          = ConsolePath::Join ({ Instance, ConsolePath::End () });
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ (mBoot.Install (&Handle, gEfiDevicePathProtocolGuid, New.Path.data ()), EFI_SUCCESS);
    EXPECT_EQ (mBoot.Install (&Handle, gEfiSimpleTextOutProtocolGuid, New.Console.Protocol ()), EFI_SUCCESS);
    return New.Console;
  }

private:
  struct Device {
    Bytes      Path;
    SimConsole Console;
  };
  SimBootServices                     &mBoot;
  std::vector<std::unique_ptr<Device>> mDevices;
};

inline void SetConOut (SimRuntimeServices &Runtime, const Bytes &Data)
{
  Runtime.SetVariable (u"ConOut", gEfiGlobalVariableGuid, Data);
}

#endif
