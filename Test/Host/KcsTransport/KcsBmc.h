/** @file
  The BMC side of a KCS system interface on the simulated bus: data port 0xCA2,
  status (read) and command (write) port 0xCA3. It takes the host's write phase,
  hands the complete request to a scriptable responder, serves the response through
  READ handshakes, and leaves the error state on GET_STATUS/ABORT. Faults a test can
  inject: a BMC that stops taking bytes (IBF stays set), one that never presents
  its response, one that goes to the error state at a chosen host write, an abort
  that does not recover, slow answers, and no interface at all (status reads 0xFF).

  Every host access that breaks the handshake (a write while IBF is set, a data read
  with OBF clear, a READ before the byte was taken, ...) is recorded as a violation.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_KCS_BMC_H_
#define QUOR_KCS_BMC_H_

#include "Sim/SimBus.h"

#include <functional>
#include <string>
#include <vector>

class KcsBmc : public BusDevice {
public:
  using Bytes = std::vector<UINT8>;

  static constexpr UINTN kDataPort   = 0xCA2;
  static constexpr UINTN kStatusPort = 0xCA3;

  enum State : UINT8 { Idle = 0, Read = 1, Write = 2, Error = 3 };

  // Status codes GET_STATUS reports.
  static constexpr UINT8 kNoError            = 0x00;
  static constexpr UINT8 kAbortedByCommand   = 0x01;
  static constexpr UINT8 kIllegalControlCode = 0x02;
  static constexpr UINT8 kLengthError        = 0x06;

  static constexpr UINT8 kGetStatusAbort = 0x60;
  static constexpr UINT8 kWriteStart     = 0x61;
  static constexpr UINT8 kWriteEnd       = 0x62;
  static constexpr UINT8 kRead           = 0x68;

  explicit KcsBmc (SimBus &Bus);
  ~KcsBmc () override;
  KcsBmc (const KcsBmc &)            = delete;
  KcsBmc &operator= (const KcsBmc &) = delete;

  // The response to Request (NetFn/LUN, command, data): NetFn+1/LUN, command,
  // completion code, then Data.
  static Bytes Reply (const Bytes &Request, UINT8 CompletionCode, const Bytes &Data = {});

  // Answers every complete request; the default answers completion code 0, no data.
  std::function<Bytes (const Bytes &Request)> Responder;

  // Time from the last request byte to the first response byte, and for each
  // further byte after its READ; IBF stays set meanwhile.
  UINT64 ResponseDelayNs = 0;
  UINT64 ByteDelayNs     = 0;

  // Faults. The countdowns count host writes to either port from the time they are
  // set (1 = the next write); 0 = off.
  bool  Absent           = false;  // claims nothing: every port reads all ones
  UINTN HangIn           = 0;      // that write and every later one stays untaken
  UINTN ErrorIn          = 0;      // that write puts the interface in the error state
  UINT8 InjectedError    = kIllegalControlCode;
  bool  WithholdResponse = false;  // takes requests, never presents the response
  bool  AbortRecovers    = true;   // false: the interface stays in the error state
  // That write is taken only after SlowWriteNs (IBF stays set meanwhile).
  UINTN  SlowWriteIn = 0;
  UINT64 SlowWriteNs = 0;

  // A GET_STATUS/ABORT that goes wrong at one step, for the next AbortFaults tries.
  enum AbortFault : UINT8 {
    AbortWell,
    AbortStaysInWrite,      // after the status request byte: still the write state
    AbortWithholdsStatus,   // read state, but the status byte is never presented
    AbortNotIdleAfterRead,  // after the READ: the read state again, another byte
    AbortWithholdsDummy,    // idle after the READ, but the dummy byte never comes
  };
  AbortFault AbortGoesWrong = AbortWell;
  UINTN      AbortFaults    = 0;

  // Puts the interface in the error state now, as an earlier failure would leave it.
  void EnterError (UINT8 Code);
  // IBF set now and never cleared: a BMC that stopped before the transfer.
  void StickInput ();

  State Phase () const { return mState; }
  UINT8 Status () const;
  bool  OutputFull () const { return mObf; }
  bool  InputFull () const { return mIbf; }

  // What happened.
  std::vector<Bytes>       Requests;    // complete requests, as received
  UINTN                    Aborts = 0;  // GET_STATUS/ABORT codes taken
  std::vector<std::string> Violations;

  bool IoRead (UINTN Port, UINTN Width, UINT32 &Value) override;
  bool IoWrite (UINTN Port, UINTN Width, UINT32 Value) override;

private:
  void Settle ();
  void Take (bool Command, UINT8 Value);
  void TakeCommand (UINT8 Code);
  void TakeData (UINT8 Value);
  void GoError (UINT8 Code);
  // Presents a byte in the output register once the BMC is done (after DelayNs).
  void Present (UINT8 Byte, UINT64 DelayNs);
  void Violation (const std::string &What);

  SimBus &mBus;
  State   mState   = Idle;
  bool    mIbf     = false;
  bool    mObf     = false;
  bool    mCommand = false;  // C/D#: the last input byte was a control code
  UINT8   mOutput  = 0;
  bool    mHung    = false;
  // A byte the BMC is still working on: output and IBF change at mReadyAtNs.
  bool   mBusy          = false;
  UINT64 mReadyAtNs     = 0;
  UINT8  mPendingOutput = 0;
  bool   mPendingObf    = false;
  // Transfer in progress.
  bool  mLastByteNext    = false;
  bool  mAbortStatusNext = false;
  bool  mAbortReading    = false;  // the status byte of an abort is in the output
  Bytes mRequest;
  Bytes mResponse;
  UINTN mResponsePos = 0;
  UINT8 mErrorCode   = kNoError;
};

#endif
