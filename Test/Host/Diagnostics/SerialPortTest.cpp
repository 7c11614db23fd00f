// The dual-UART debug serial port: initialisation at the CMOS-selected rate, and
// writes that go to both UARTs in FIFO-sized chunks, paced by the transmit model.
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "DiagnosticsFixture.h"

extern "C" {
#include "DebugSerialPortLibInternal.h"
}
#include <algorithm>
#include <string>
#include <utility>

namespace {

using RegisterWrites = std::vector<std::pair<UINTN, UINT8>>;

// Leaves out the write times, so that the sequence can be compared with fixed register and value
// pairs.
RegisterWrites WritesOf (const Uart16550 &Uart)
{
  RegisterWrites Result;
  for (auto &Write : Uart.Writes) {
    Result.emplace_back (Write.Offset, Write.Value);
  }
  return Result;
}

// The full programming sequence of one UART from power-on state (LCR 0).
RegisterWrites ProgrammingSequence (UINT16 Divisor)
{
  // Format bits of 0 differ from the wanted 0x03, so the divisor probe is followed by full
  // programming. DLAB is set again so that offsets 1 and 0 reach the high and low divisor bytes;
  // 0x03 then selects eight data bits, no parity and one stop bit and clears DLAB in the same
  // write. The FIFOs are turned off and on again, and modem control is cleared last.
  return { { 3, 0x80 },
           { 3, 0x00 },  // DLAB set and cleared to read the divisor
           { 3, 0x80 },
           { 1, (UINT8)(Divisor >> 8) },
           { 0, (UINT8)Divisor },
           { 3, 0x03 },
           { 2, 0x00 },
           { 2, 0x01 },
           { 4, 0x00 } };
}

UINT64 ByteTimeAt (UINT32 Rate)
{
  // A byte takes ten bit times: start bit, eight data bits and stop bit. Adding half the rate
  // rounds to the nearest nanosecond, so 115200 gives 86806 and 9600 gives 1041667. The product
  // needs 64 bits, as 10,000,000,000 does not fit in 32.
  return (10ULL * 1000000000ULL + Rate / 2) / Rate;
}

std::string Text (UINTN Length)
{
  // The letters run from A to Z and start over, so a lost or swapped byte changes the text.
  std::string Result;
  for (UINTN Index = 0; Index < Length; Index++) {
    Result.push_back ((char)('A' + Index % 26));
  }
  return Result;
}

UINTN Write (const std::string &Bytes)
{
  // For an empty string data () may be null, which SerialPortWrite takes as a missing buffer; a
  // zero-length write therefore has to pass the address of a real byte instead of going through
  // this helper.
  std::vector<UINT8> Buffer (Bytes.begin (), Bytes.end ());
  return SerialPortWrite (Buffer.data (), Buffer.size ());
}

// Indexes of the bytes that were written only after both transmitters had sent
// everything before them: the starts of the transmit chunks.
std::vector<UINTN> ChunkStarts (const Uart16550 &A, const Uart16550 &B)
{
  // Inside a chunk a byte is queued while its predecessor is still waiting or being sent, so its
  // write time lies before the predecessor's DoneNs. Both UARTs must show the gap, as one may run
  // dry earlier than the other. B must have received at least as many bytes as A, since A's count
  // bounds the index for both.
  std::vector<UINTN> Result;
  for (UINTN Index = 0; Index < A.Transmitted.size (); Index++) {
    if (Index == 0 || (A.Transmitted[Index].WrittenNs >= A.Transmitted[Index - 1].DoneNs &&
                       B.Transmitted[Index].WrittenNs >= B.Transmitted[Index - 1].DoneNs)) {
      Result.push_back (Index);
    }
  }
  return Result;
}

using SerialPortTest = DiagnosticsTest;

// Cmos is the raw byte, other bits included, and Rate is 115200 divided by Divisor, so 6 gives
// 19200.
struct BaudCase {
  UINT8  Cmos;
  UINT16 Divisor;
  UINT32 Rate;
};

class BaudRateTest : public DiagnosticsTest, public ::testing::WithParamInterface<BaudCase> {};

// Only bits 1-2 of CMOS byte 0x6F choose the rate; both UARTs get it.
TEST_P (BaudRateTest, ProgramsBothUartsFromCmos)
{
  Board.Cmos.Ram[0x6F] = GetParam ().Cmos;

  EXPECT_EQ (SerialPortInitialize (), RETURN_SUCCESS);

  // 0x6F is the only CMOS index selected during the whole initialisation.
  EXPECT_EQ (Board.Cmos.IndexWrites, Bytes ({ 0x6F }));
  for (Uart16550 *Uart : { &Board.UartA, &Board.UartB }) {
    SCOPED_TRACE (Uart->Base ());
    EXPECT_EQ (WritesOf (*Uart), ProgrammingSequence (GetParam ().Divisor));
    EXPECT_EQ (Uart->Divisor, GetParam ().Divisor);
    EXPECT_EQ (Uart->Lcr, 0x03);
    EXPECT_TRUE (Uart->FifosEnabled);
  }

  // Sending one byte checks the rate on the simulated line as well, apart from the register values
  // compared above.
  EXPECT_EQ (Write ("x"), 1u);
  for (Uart16550 *Uart : { &Board.UartA, &Board.UartB }) {
    ASSERT_EQ (Uart->Transmitted.size (), 1u);
    EXPECT_EQ (Uart->Transmitted[0].DoneNs - Uart->Transmitted[0].StartNs, ByteTimeAt (GetParam ().Rate));
  }
}

// The last two cases set unrelated bits: 0xF9 has bits 1-2 at 00 and gives divisor 1, while 0xFE
// has them at 11 and gives 12.
INSTANTIATE_TEST_SUITE_P (Cmos6F,
                          BaudRateTest,
                          ::testing::Values (BaudCase{ 0x00, 1, 115200 },
                                             BaudCase{ 0x02, 2, 57600 },
                                             BaudCase{ 0x04, 6, 19200 },
                                             BaudCase{ 0x06, 12, 9600 },
                                             BaudCase{ 0xF9, 1, 115200 },
                                             BaudCase{ 0xFE, 12, 9600 }));

TEST_F (SerialPortTest, InitializationRunsHookThenReadsCmosThenProgramsUarts)
{
  EXPECT_EQ (SerialPortInitialize (), RETURN_SUCCESS);

  auto &Log = Platform.Bus.Log;
  ASSERT_FALSE (Log.empty ());
  EXPECT_EQ (Log.front ().Address, 0xCF8u) << "the platform hook comes first";
  // 0 means not seen yet, which works because index 0 is the hook's access to 0xCF8. A CMOS or
  // UART access that never happens keeps 0 and fails one of the comparisons below.
  UINTN CmosRead = 0, FirstUartAccess = 0, LastSioAccess = 0, FirstUartB = 0;
  for (UINTN Index = 0; Index < Log.size (); Index++) {
    UINTN Address = Log[Index].Address;
    if (Address == 0x71 && CmosRead == 0) {
      CmosRead = Index;
    }
    // Overwritten at every match, so this ends up as the last Super I/O access, while the other
    // three keep the first match.
    if (Address == 0x4E || Address == 0x4F) {
      LastSioAccess = Index;
    }
    if (Address >= 0x3F8 && Address <= 0x3FF && FirstUartAccess == 0) {
      FirstUartAccess = Index;
    }
    if (Address >= 0x2F8 && Address <= 0x2FF && FirstUartB == 0) {
      FirstUartB = Index;
    }
  }
  EXPECT_LT (LastSioAccess, CmosRead);
  EXPECT_LT (CmosRead, FirstUartAccess);
  EXPECT_LT (FirstUartAccess, FirstUartB);
  // Stricter than comparing the first accesses: no access to the first UART may follow one to the
  // second.
  EXPECT_TRUE (AccessesIn (0x3F8, 0x3FF).back ().TimeNs < AccessesIn (0x2F8, 0x2FF).front ().TimeNs)
    << "the first UART is finished before the second is looked at";
}

// The Lcr and Divisor members are the state before initialisation, and the Reprogram flags the
// expected outcome for each UART on its own.
struct PresetCase {
  const char *Name;
  UINT8       LcrA, LcrB;
  UINT16      DivisorA, DivisorB;
  bool        ReprogramA, ReprogramB;
};

class PresetUartTest : public DiagnosticsTest, public ::testing::WithParamInterface<PresetCase> {};

// A UART with matching format bits and divisor keeps its whole state; only its
// DLAB is set and cleared to read the divisor.
TEST_P (PresetUartTest, ReprogramsOnlyUartsThatDoNotMatch)
{
  const PresetCase &Case = GetParam ();
  Board.Cmos.Ram[0x6F]   = 0x02;  // divisor 2
  Board.UartA.Preset (Case.LcrA, Case.DivisorA, true);
  Board.UartB.Preset (Case.LcrB, Case.DivisorB, true);
  // Full programming writes 0 to modem control, so 0x0B surviving shows that a UART was left
  // alone.
  Board.UartA.Mcr = Board.UartB.Mcr = 0x0B;

  EXPECT_EQ (SerialPortInitialize (), RETURN_SUCCESS);

  struct {
    Uart16550 *Uart;
    UINT8      Lcr;
    bool       Reprogram;
  } Uarts[] = { { &Board.UartA, Case.LcrA, Case.ReprogramA }, { &Board.UartB, Case.LcrB, Case.ReprogramB } };
  for (auto &Expect : Uarts) {
    SCOPED_TRACE (Expect.Uart->Base ());
    RegisterWrites Writes = WritesOf (*Expect.Uart);
    // An assertion that ends the test, because the next lines index the first two writes.
    ASSERT_GE (Writes.size (), 2u);
    // The probe changes only bit 7 of the line control value it found: 0x43 becomes 0xC3 and then
    // 0x43 again.
    EXPECT_EQ (Writes[0], std::make_pair ((UINTN)3, (UINT8)(Expect.Lcr | 0x80)));
    EXPECT_EQ (Writes[1], std::make_pair ((UINTN)3, (UINT8)(Expect.Lcr & 0x7F)));
    EXPECT_EQ (Expect.Uart->Divisor, 2);
    // Nine writes are the two of the divisor probe plus the seven that program the UART.
    if (Expect.Reprogram) {
      EXPECT_EQ (Writes.size (), 9u);
      EXPECT_EQ (Expect.Uart->Lcr, 0x03);
      EXPECT_EQ (Expect.Uart->Mcr, 0x00);
      EXPECT_EQ (Expect.Uart->WritesTo (2), Bytes ({ 0x00, 0x01 }));
    } else {
      EXPECT_EQ (Writes.size (), 2u);
      // A DLAB that was set at entry is not put back: 0x83 ends as 0x03.
      EXPECT_EQ (Expect.Uart->Lcr, Expect.Lcr & 0x7F);
      EXPECT_EQ (Expect.Uart->Mcr, 0x0B);
    }
  }
}

// 0x43 and 0x83 differ from 0x03 only in bits 6 and 7, which do not count as format, so these
// UARTs are kept. 0x07 differs in the stop bit and 0x1B in the parity bits, and both lead to
// reprogramming even where the divisor is right.
INSTANTIATE_TEST_SUITE_P (Presets,
                          PresetUartTest,
                          ::testing::Values (PresetCase{ "BothMatch", 0x03, 0x03, 2, 2, false, false },
                                             PresetCase{ "BreakBitKept", 0x43, 0x43, 2, 2, false, false },
                                             PresetCase{ "DlabLeftSet", 0x83, 0x03, 2, 2, false, false },
                                             PresetCase{ "SecondDivisorDiffers", 0x03, 0x03, 2, 12, false, true },
                                             PresetCase{ "FirstFormatDiffers", 0x07, 0x03, 2, 2, true, false },
                                             PresetCase{ "NeitherMatches", 0x1B, 0x00, 1, 0, true, true }),
                          [] (const ::testing::TestParamInfo<PresetCase> &Info) {
                            // The name becomes part of the test's name, so it must be unique and
                            // may hold only letters, digits and underscores.
                            return std::string (Info.param.Name);
                          });

// Reprogramming waits until the UART has sent what it holds.
TEST_F (SerialPortTest, ReprogrammingWaitsForTheTransmitterToDrain)
{
  // Divisor 12 against the divisor 1 that CMOS value 0x00 selects forces reprogramming. The
  // thirteen bytes fit in one chunk and need about 13.5 ms at 9600 baud, so they are still being
  // sent when initialisation starts.
  Board.PresetUarts (0x03, 12, true);
  Write ("pending bytes");
  Board.Cmos.Ram[0x6F] = 0x00;

  SerialPortInitialize ();

  for (Uart16550 *Uart : { &Board.UartA, &Board.UartB }) {
    // 0x80 marks the start of programming and cannot be the divisor probe, which writes 0x83 here
    // because line control was preset to 0x03.
    auto It = std::find_if (Uart->Writes.begin (), Uart->Writes.end (),
                            [] (auto &W) { return W.Offset == 3 && W.Value == 0x80; });
    ASSERT_NE (It, Uart->Writes.end ());
    EXPECT_GE (It->TimeNs, Uart->Transmitted.back ().DoneNs);
    EXPECT_EQ (Uart->Text (), "pending bytes");
  }
}

TEST_F (SerialPortTest, NullBufferTouchesNothing)
{
  // The null check comes before everything else, even the platform probe that a zero-length write
  // still does.
  EXPECT_EQ (SerialPortWrite (nullptr, 10), 0u);
  EXPECT_TRUE (Platform.Bus.Log.empty ());
}

TEST_F (SerialPortTest, EmptyWriteWaitsForBothTransmitters)
{
  Board.PresetUarts (0x03, 12, true);
  Write ("flush me");
  // The counts cover reads and writes at offset 0 of both UARTs, so equal counts before and after
  // mean that neither was touched there.
  UINTN ThrWrites = AccessesIn (0x3F8, 0x3F8).size () + AccessesIn (0x2F8, 0x2F8).size ();
  UINT8 Byte      = 0;

  EXPECT_EQ (SerialPortWrite (&Byte, 0), 0u);

  // The simulated clock has passed the end of the last byte on each line, so the call returned
  // only after both had drained.
  EXPECT_GE (Platform.Bus.NowNs, Board.UartA.Transmitted.back ().DoneNs);
  EXPECT_GE (Platform.Bus.NowNs, Board.UartB.Transmitted.back ().DoneNs);
  EXPECT_EQ (AccessesIn (0x3F8, 0x3F8).size () + AccessesIn (0x2F8, 0x2F8).size (), ThrWrites) << "nothing sent";
}

// 40 bytes go out as 16 + 16 + 8, each chunk after both transmitters are empty,
// each byte to the first UART just before the second.
TEST_F (SerialPortTest, WritesBothUartsInChunksOfSixteen)
{
  Board.PresetUarts (0x03, 1, true);
  std::string Message = Text (40);

  EXPECT_EQ (Write (Message), 40u);

  EXPECT_EQ (Board.UartA.Text (), Message);
  EXPECT_EQ (Board.UartB.Text (), Message);
  EXPECT_EQ (ChunkStarts (Board.UartA, Board.UartB), (std::vector<UINTN>{ 0, 16, 32 }));
  for (UINTN Index = 0; Index < 40; Index++) {
    EXPECT_LT (Board.UartA.Transmitted[Index].WrittenNs, Board.UartB.Transmitted[Index].WrittenNs);
    // The last byte has no successor to compare with.
    if (Index + 1 < 40) {
      EXPECT_LT (Board.UartB.Transmitted[Index].WrittenNs, Board.UartA.Transmitted[Index + 1].WrittenNs);
    }
  }
  EXPECT_EQ (Board.UartA.Overruns + Board.UartB.Overruns, 0u);
  UINTN IirReads = 0;
  for (auto &Access : AccessesIn (0x3FA, 0x3FA)) {
    // Adds 1 for a read and 0 for a write, as the same address is the FIFO control register when
    // written.
    IirReads += Access.Kind == BusAccessKind::IoRead;
  }
  EXPECT_EQ (IirReads, 3u) << "one FIFO check per chunk";
  EXPECT_TRUE (AccessesIn (0x2FA, 0x2FA).empty ()) << "the second UART's FIFO is not checked";
}

// The slower UART sets the pace: a chunk starts only when both are empty.
TEST_F (SerialPortTest, SlowerUartPacesBoth)
{
  Board.UartA.Preset (0x03, 1, true);
  Board.UartB.Preset (0x03, 12, true);

  EXPECT_EQ (Write (Text (20)), 20u);

  ASSERT_EQ (Board.UartB.Transmitted.size (), 20u);
  // Byte 16 opens the second chunk. The first UART has sent its 16 bytes after about 1.4 ms, but
  // the second needs about 16.7 ms, and the chunk has to wait for that.
  EXPECT_GE (Board.UartA.Transmitted[16].WrittenNs, Board.UartB.Transmitted[15].DoneNs);
  EXPECT_EQ (Board.UartB.Overruns, 0u);
}

// ExtendedSize is the build setting and UartFifo the simulated hardware's real depth; Chunk is the
// size that should result.
struct ChunkCase {
  UINT8  FifoControl;
  UINT32 ExtendedSize;
  UINTN  UartFifo;
  UINTN  Chunk;
};

class ChunkSizeTest : public DiagnosticsTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P (ChunkSizeTest, ChunkFollowsFifoControl)
{
  _gPcd_FixedAtBuild_PcdSerialFifoControl        = GetParam ().FifoControl;
  _gPcd_FixedAtBuild_PcdSerialExtendedTxFifoSize = GetParam ().ExtendedSize;
  Board.UartA.SetFifoSize (GetParam ().UartFifo);
  Board.UartB.SetFifoSize (GetParam ().UartFifo);
  Board.PresetUarts (0x03, 1, true);
  UINTN              Chunk  = GetParam ().Chunk;
  // Two full chunks and three more bytes: a chunk of 16 gives 35 bytes starting at 0, 16 and 32,
  // and a chunk of 1 gives five bytes that each start one.
  UINTN              Length = 2 * Chunk + 3;
  std::vector<UINTN> Starts;
  for (UINTN Index = 0; Index < Length; Index += Chunk) {
    Starts.push_back (Index);
  }

  EXPECT_EQ (Write (Text (Length)), Length);

  EXPECT_EQ (ChunkStarts (Board.UartA, Board.UartB), Starts);
  EXPECT_EQ (Board.UartA.Overruns + Board.UartB.Overruns, 0u);
}

// Bit 0 of the control value enables the FIFO, and without it bytes go out singly. Bit 5 selects
// the extended size, so 0x07 ignores the 64 and stays at 16. In the last case 32 is used although
// the UART holds 64: the setting decides, not the hardware.
INSTANTIATE_TEST_SUITE_P (FifoControl,
                          ChunkSizeTest,
                          ::testing::Values (ChunkCase{ 0x07, 64, 16, 16 },
                                             ChunkCase{ 0x06, 64, 16, 1 },
                                             ChunkCase{ 0x27, 64, 64, 64 },
                                             ChunkCase{ 0x21, 32, 64, 32 }));

struct FifoCheckCase {
  UINT8 Probe;
  UINT8 Iir;
  bool  Sent;
};

class FifoCheckTest : public DiagnosticsTest, public ::testing::WithParamInterface<FifoCheckCase> {};

// IIR bits 6-7 of the first UART: 00 stops the write; in strict FIFO mode (probe
// byte 4) anything but 11 does. Strict mode first enables and clears the FIFOs.
TEST_P (FifoCheckTest, FirstUartFifoStateGatesTheWrite)
{
  Board.PresetUarts (0x03, 1, true);
  Board.SetPlatformProbe (GetParam ().Probe);
  // Eight equal answers keep the result the same should the register be read more than once.
  Board.UartA.IirScript.assign (8, GetParam ().Iir);

  EXPECT_EQ (Write ("0123456789"), GetParam ().Sent ? 10u : 0u);

  EXPECT_EQ (Board.UartA.Text (), GetParam ().Sent ? "0123456789" : "");
  EXPECT_EQ (Board.UartB.Text (), Board.UartA.Text ());
  bool Strict = GetParam ().Probe == 4;
  // Strict mode writes 0x07 before looking at the state, so the write is expected even in the
  // cases where nothing is sent.
  EXPECT_EQ (Board.UartA.WritesTo (2), Strict ? Bytes ({ 0x07 }) : Bytes ());
  EXPECT_TRUE (Board.UartB.WritesTo (2).empty ());
}

// 0x80 and 0x81 have bits 6-7 at 10, which is enough normally but not in strict mode. 0x01 shows
// that the low bits do not count, and probe byte 3 that only 4 turns strict mode on.
INSTANTIATE_TEST_SUITE_P (IirAndProbe,
                          FifoCheckTest,
                          ::testing::Values (FifoCheckCase{ 0, 0x00, false },
                                             FifoCheckCase{ 0, 0x01, false },
                                             FifoCheckCase{ 0, 0x80, true },
                                             FifoCheckCase{ 0, 0xC1, true },
                                             FifoCheckCase{ 4, 0x00, false },
                                             FifoCheckCase{ 4, 0x81, false },
                                             FifoCheckCase{ 4, 0xC1, true },
                                             FifoCheckCase{ 3, 0x80, true }));

TEST_F (SerialPortTest, FifoCheckFailingBeforeSecondChunkKeepsTheFirst)
{
  Board.PresetUarts (0x03, 1, true);
  // The first check passes and the second, before byte 16, fails.
  Board.UartA.IirScript = { 0xC1, 0x01 };
  std::string Message   = Text (20);

  // A failed check returns 0 and not the 16 bytes already sent, so the result cannot be used to
  // resume after a partial write.
  EXPECT_EQ (Write (Message), 0u);

  EXPECT_EQ (Board.UartA.Text (), Message.substr (0, 16));
  EXPECT_EQ (Board.UartB.Text (), Message.substr (0, 16));
}

// Every write reads the platform probe byte, including a flush.
TEST_F (SerialPortTest, ReadsPlatformProbeOnEveryCall)
{
  Board.PresetUarts (0x03, 1, true);
  UINT8 Byte = 'x';
  SerialPortWrite (&Byte, 1);
  SerialPortWrite (&Byte, 0);

  // 0x800000FC addresses bus 0, device 0, function 0, register 0xFC; each write of it to the
  // address port is counted as one probe.
  auto Probes = std::count_if (Board.Pci.Accesses.begin (), Board.Pci.Accesses.end (), [] (auto &Access) {
    return Access.Port == 0xCF8 && Access.Write && Access.Value == 0x800000FC;
  });
  EXPECT_EQ (Probes, 2);
}

TEST_F (SerialPortTest, WritabilityFollowsFlowControlSettings)
{
  // Without flow control the modem status is not even read. With it, 0x20 (DSR) without 0x10 (CTS)
  // blocks, while neither bit set still allows writing. Cable detection turns that around: both
  // bits must be set, so 0x00 and 0x10 block as well.
  struct {
    BOOLEAN Flow, Detect;
    UINT8   Msr;
    BOOLEAN Writable;
  } Cases[] = {
    { FALSE, FALSE, 0x20, TRUE }, { FALSE, TRUE, 0x00, TRUE }, { TRUE, FALSE, 0x00, TRUE }, { TRUE, FALSE, 0x10, TRUE },
    { TRUE, FALSE, 0x20, FALSE }, { TRUE, FALSE, 0x30, TRUE }, { TRUE, TRUE, 0x00, FALSE }, { TRUE, TRUE, 0x10, FALSE },
    { TRUE, TRUE, 0x20, FALSE },  { TRUE, TRUE, 0xF0, TRUE },
  };
  for (auto &Case : Cases) {
    SCOPED_TRACE (::testing::Message () << "flow " << (int)Case.Flow << " detect " << (int)Case.Detect << " msr "
                                        << std::hex << (int)Case.Msr);
    _gPcd_FixedAtBuild_PcdSerialUseHardwareFlowControl = Case.Flow;
    _gPcd_FixedAtBuild_PcdSerialDetectCable            = Case.Detect;
    Board.UartA.Msr                                    = Case.Msr;
    Platform.Bus.Log.clear ();

    EXPECT_EQ (SerialPortWritable (0x3F8), Case.Writable);
    EXPECT_EQ (AccessesIn (0x3FE, 0x3FE).size (), Case.Flow ? 1u : 0u);
  }
}

// With flow control each byte waits until one of the two far ends takes data.
TEST_F (SerialPortTest, BytesWaitUntilEitherUartIsWritable)
{
  _gPcd_FixedAtBuild_PcdSerialUseHardwareFlowControl = TRUE;
  Board.PresetUarts (0x03, 1, true);
  // Half a millisecond ahead on the simulated clock, so the write has to poll until then.
  const UINT64 ReadyAt  = Platform.Bus.NowNs + 500000;
  Board.UartA.MsrSource = [] { return (UINT8)0x20; };  // never ready
  // 0x20 is a far end that is present but not ready, and 0x30 one that takes data.
  Board.UartB.MsrSource = [&] { return (UINT8)(Platform.Bus.NowNs >= ReadyAt ? 0x30 : 0x20); };

  EXPECT_EQ (Write ("ab"), 2u);

  ASSERT_EQ (Board.UartA.Transmitted.size (), 2u);
  // The first UART's own far end never gets ready, yet it receives both bytes: one ready end
  // releases the byte for both UARTs.
  EXPECT_GE (Board.UartA.Transmitted[0].WrittenNs, ReadyAt);
  EXPECT_EQ (Board.UartB.Text (), "ab");
}

TEST_F (SerialPortTest, RegistersFollowStrideAndAccessKind)
{
  // The address is the base plus the register number times the stride: 0xFE030000 + 5 * 4 gives
  // 0xFE030014, and 3 * 4 gives 0xFE03000C.
  struct {
    BOOLEAN       Mmio;
    UINT32        Stride;
    BusAccessKind Read, Write;
    UINTN         Base, ReadAt, WriteAt;
  } Cases[] = {
    { FALSE, 1, BusAccessKind::IoRead, BusAccessKind::IoWrite, 0x3F8, 0x3FD, 0x3FB },
    { TRUE, 4, BusAccessKind::MmioRead, BusAccessKind::MmioWrite, 0xFE030000, 0xFE030014, 0xFE03000C },
  };
  for (auto &Case : Cases) {
    _gPcd_FixedAtBuild_PcdSerialUseMmio        = Case.Mmio;
    _gPcd_FixedAtBuild_PcdSerialRegisterStride = Case.Stride;
    Platform.Bus.Log.clear ();

    // The value read does not matter here; only the logged access is checked.
    SerialPortReadRegister (Case.Base, 5);
    SerialPortWriteRegister (Case.Base, 3, 0x83);

    ASSERT_EQ (Platform.Bus.Log.size (), 2u);
    EXPECT_EQ (Platform.Bus.Log[0].Kind, Case.Read);
    EXPECT_EQ (Platform.Bus.Log[0].Address, Case.ReadAt);
    EXPECT_EQ (Platform.Bus.Log[0].Width, 1u);
    EXPECT_EQ (Platform.Bus.Log[1].Kind, Case.Write);
    EXPECT_EQ (Platform.Bus.Log[1].Address, Case.WriteAt);
    EXPECT_EQ (Platform.Bus.Log[1].Value, 0x83u);
  }
}

TEST_F (SerialPortTest, RegisterBaseComesFromTheBuildSetting)
{
  EXPECT_EQ (GetSerialRegisterBase (), 0x3F8u);
  _gPcd_FixedAtBuild_PcdSerialRegisterBase = 0x2F8;
  EXPECT_EQ (GetSerialRegisterBase (), 0x2F8u);
  // Finding the base takes no bus access in this configuration.
  EXPECT_TRUE (Platform.Bus.Log.empty ());
}

// A UART behind PCI bridges is not supported by this build: no usable UART.
TEST_F (SerialPortTest, NoUsableUartFailsInitializeAndWrite)
{
  _gPcd_FixedAtBuild_PcdSerialPciDeviceInfo[0] = 0x1C;
  Board.PresetUarts (0x03, 1, true);

  // 0 stands for no usable UART, and both initialisation and writing have to check for it before
  // they use the base.
  EXPECT_EQ (GetSerialRegisterBase (), 0u);
  EXPECT_EQ (SerialPortInitialize (), RETURN_DEVICE_ERROR);
  EXPECT_EQ (Write ("lost"), 0u);

  EXPECT_TRUE (Board.UartA.Writes.empty ());
  EXPECT_TRUE (Board.UartB.Writes.empty ());
  // Initialisation gives up before it reads the baud rate from CMOS.
  EXPECT_TRUE (Board.Cmos.Reads.empty ());
}

}
