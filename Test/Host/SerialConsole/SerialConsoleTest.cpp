// The serial-console notice: which console device of "ConOut" gets the text, and
// "ConOut" data that is no device path, read from exactly sized pool buffers.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "SerialConsole/ConsolePaths.h"
#include "Sim/Char16.h"

#include <QuorCxx.h>

extern "C" {
#include "ConsoleTextLibInternal.h"
#include <Library/MemoryAllocationLib.h>
}

namespace {

using namespace ConsolePath;

const std::u16string kNotice = u"\r\nIssuing BMC FW Update Reset \r\n\n";

class SerialConsoleTest : public HostTest {
protected:
  SavedState Globals{ mSerialTextOut };

  EFI_STATUS Print () { return PrintToSerialConsole (Char16 (kNotice.c_str ())); }

  ConsoleDevices Consoles{ Platform.Boot };
};

TEST_F (SerialConsoleTest, WritesTheTextUnchangedToTheUartTerminalOnly)
{
  // The graphics console carries the first text output interface, so a lookup that
  // stops there prints on the wrong device.
  SimConsole &Screen = Consoles.Add (Graphics ());
  SimConsole &Serial = Consoles.Add (Terminal (0));
  SetConOut (Platform.Runtime, ConOut ({ Graphics (), Terminal (0) }));

  EXPECT_EQ (Print (), EFI_SUCCESS);
  EXPECT_EQ (Serial.Calls, std::vector<std::u16string> ({ kNotice }));
  EXPECT_TRUE (Screen.Calls.empty ());
  EXPECT_TRUE (Platform.ConOut.Calls.empty ()) << "the whole console is not written";
  EXPECT_EQ (mSerialTextOut, Serial.Protocol ());
  // "ConOut" and one copy of each instance examined.
  EXPECT_EQ (Platform.Boot.Pool.History ().size (), 3u);
}

TEST_F (SerialConsoleTest, UsesOnlyTheFirstInstanceWithAUart)
{
  SimConsole &Com1 = Consoles.Add (Terminal (0));
  SimConsole &Com2 = Consoles.Add (Terminal (1));
  SetConOut (Platform.Runtime, ConOut ({ Graphics (), Terminal (1), Terminal (0) }));

  EXPECT_EQ (Print (), EFI_SUCCESS);
  EXPECT_EQ (Com2.AsciiCalls (), std::vector<std::string> ({ Narrow (kNotice) }));
  EXPECT_TRUE (Com1.Calls.empty ());
}

// No serial console named, or "ConOut" data that is no device path: nothing is looked
// up or printed, and nothing outside the data is read.
TEST_F (SerialConsoleTest, RefusesConOutWithoutAValidUartInstance)
{
  const Bytes kTerminal = ConOut ({ Terminal (0) });
  const struct {
    const char *What;
    bool        Present;
    Bytes       Data;
    EFI_STATUS  ReadFailure;  // of the read after the size probe
  } Cases[] = {
    // Rows run in order on one platform: the absent variable comes first.
    { "variable absent", false, {}, EFI_SUCCESS },
    { "variable empty", true, {}, EFI_SUCCESS },
    { "graphics console only", true, ConOut ({ Graphics () }), EFI_SUCCESS },
    { "UART only as the first node", true, ConOut ({ Graphics (), Join ({ Uart (), Vt100 () }) }), EFI_SUCCESS },
    { "zero-filled data of a failed read", true, kTerminal, EFI_DEVICE_ERROR },
    { "zero-filled data", true, Bytes (kTerminal.size (), 0), EFI_SUCCESS },
    { "last node cut short", true, Bytes (kTerminal.begin (), kTerminal.end () - 2), EFI_SUCCESS },
    { "no end node", true, Terminal (0), EFI_SUCCESS },
    { "node shorter than its header", true, Join ({ PciRoot (), { 1, 1, 2, 0 }, Uart (), End () }), EFI_SUCCESS },
    { "node longer than the data", true, Join ({ PciRoot (), Pci (0x1F, 0), { 3, 14, 0x40, 0 }, End () }),
      EFI_SUCCESS },
    { "UART instance, then a truncated one", true, Join ({ Terminal (0), EndInstance (), Bytes ({ 1, 1, 6 }) }),
      EFI_SUCCESS },
    { "less than a node header", true, { 0x7F, 0xFF }, EFI_SUCCESS },
  };
  SimConsole &Screen = Consoles.Add (Graphics ());
  SimConsole &Serial = Consoles.Add (Terminal (0));
  for (const auto &Row : Cases) {
    if (Row.Present) {
      SetConOut (Platform.Runtime, Row.Data);
    }
    Platform.Runtime.FailReadAfterProbe = Row.ReadFailure;
    EXPECT_EQ (Print (), EFI_UNSUPPORTED) << Row.What;
    EXPECT_TRUE (Platform.Boot.LocateProtocolCalls.empty ()) << Row.What;
    EXPECT_EQ (Platform.Boot.LocateDevicePathCalls, 0u) << Row.What;
    EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 0u) << Row.What;
  }
  EXPECT_TRUE (Screen.Calls.empty ());
  EXPECT_TRUE (Serial.Calls.empty ());
}

TEST_F (SerialConsoleTest, ReturnsTheStatusOfAFailedLookupOrOutput)
{
  SetConOut (Platform.Runtime, ConOut ({ Graphics (), Terminal (0) }));
  EXPECT_EQ (Print (), EFI_NOT_FOUND) << "no text output device at all";
  EXPECT_EQ (Platform.Boot.LocateDevicePathCalls, 0u);

  SimConsole &Screen = Consoles.Add (Graphics ());
  EXPECT_EQ (Print (), EFI_NOT_FOUND) << "no text output device on the terminal's path";
  EXPECT_EQ (Platform.Boot.LocateDevicePathCalls, 1u);
  EXPECT_TRUE (Screen.Calls.empty ());

  SimConsole &Serial  = Consoles.Add (Terminal (0));
  Serial.OutputStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ (Print (), EFI_DEVICE_ERROR);
  EXPECT_EQ (Serial.Calls.size (), 1u);
}

TEST_F (SerialConsoleTest, ExhaustedPoolPrintsNothing)
{
  SimConsole &Serial = Consoles.Add (Terminal (0));
  SetConOut (Platform.Runtime, ConOut ({ Graphics (), Terminal (0) }));
  // "ConOut", the first and the second instance copy.
  for (UINTN Nth : { 1, 2, 3 }) {
    Platform.Boot.Pool.FailAllocation (Nth);
    EXPECT_EQ (Print (), EFI_UNSUPPORTED) << "allocation " << Nth;
    EXPECT_EQ (Platform.Boot.Pool.Outstanding (), 0u) << "allocation " << Nth;
  }
  EXPECT_TRUE (Serial.Calls.empty ());
}

TEST_F (SerialConsoleTest, ReadsAVariableIntoAPoolBufferOfItsSize)
{
  const EFI_GUID Guid = gEfiGlobalVariableGuid;
  Platform.Runtime.SetVariable (u"Lang", Guid, { 'e', 'n', 'g' });
  UINTN             Size = 99;
  PoolBuffer<UINT8> Data (ReadVariableToPool (Char16 (u"Lang"), &Guid, &Size));
  ASSERT_FALSE (Data.IsNull ());
  EXPECT_EQ (Bytes (Data.Get (), Data.Get () + Size), Bytes ({ 'e', 'n', 'g' }));
  EXPECT_EQ (Platform.Boot.Pool.SizeOf (Data.Get ()), 3u);
  EXPECT_EQ (Platform.Boot.Pool.History ()[0].Type, EfiBootServicesData);
  ASSERT_EQ (Platform.Runtime.GetVariableCalls.size (), 2u);
  EXPECT_EQ (Platform.Runtime.GetVariableCalls[0].OfferedSize, 0u);
  EXPECT_FALSE (Platform.Runtime.GetVariableCalls[0].BufferGiven);
  EXPECT_FALSE (Platform.Runtime.GetVariableCalls[0].AttributesAsked);
  EXPECT_FALSE (Platform.Runtime.GetVariableCalls[1].AttributesAsked);
  Data.Reset ();

  Size = 99;
  EXPECT_EQ (ReadVariableToPool (Char16 (u"Missing"), &Guid, &Size), nullptr);
  EXPECT_EQ (Size, 0u);

  // A read that fails after the size probe: the zeroed buffer, and no data.
  Platform.Runtime.FailReadAfterProbe = EFI_DEVICE_ERROR;
  Size                                = 99;
  Data.Reset (ReadVariableToPool (Char16 (u"Lang"), &Guid, &Size));
  ASSERT_FALSE (Data.IsNull ());
  EXPECT_EQ (Size, 0u);
  EXPECT_EQ (Bytes (Data.Get (), Data.Get () + 3), Bytes (3, 0));
  Data.Reset ();
  Platform.Runtime.FailReadAfterProbe = EFI_SUCCESS;

  // No pool: nothing, and the size is not written.
  Platform.Boot.Pool.FailAllocation (1);
  Size = 99;
  EXPECT_EQ (ReadVariableToPool (Char16 (u"Lang"), &Guid, &Size), nullptr);
  EXPECT_EQ (Size, 99u);
}

}
