// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent
#include "KcsBmc.h"

#include <cstdio>

namespace {

// What the BMC puts in the output register when no data byte is due.
constexpr UINT8 kDummy = 0xA5;

}  // namespace

KcsBmc::KcsBmc (SimBus &Bus) : mBus (Bus)
{
  mBus.Attach (this);
}

// The bus is held by reference and used here, so it must outlive the model.
KcsBmc::~KcsBmc ()
{
  mBus.Detach (this);
}

// Adding 4 raises the NetFn in the upper six bits by one and keeps the LUN in the lower two: 0xC0
// becomes 0xC4. Request needs at least two bytes, since at () throws on a shorter one.
KcsBmc::Bytes KcsBmc::Reply (const Bytes &Request, UINT8 CompletionCode, const Bytes &Data)
{
  Bytes Response{ (UINT8)(Request.at (0) + 4), Request.at (1), CompletionCode };
  Response.insert (Response.end (), Data.begin (), Data.end ());
  return Response;
}

// The state fills bits 7-6, so Read (1) with only OBF set gives 0x41 and Error (3) with no flags
// gives 0xC0.
UINT8 KcsBmc::Status () const
{
  return (UINT8)((mState << 6) | (mCommand ? 0x08 : 0) | (mIbf ? 0x02 : 0) | (mObf ? 0x01 : 0));
}

void KcsBmc::EnterError (UINT8 Code)
{
  GoError (Code);
}

void KcsBmc::StickInput ()
{
  mIbf  = true;
  mHung = true;
}

bool KcsBmc::IoRead (UINTN Port, UINTN Width, UINT32 &Value)
{
  if (Absent || Width != 1 || (Port != kDataPort && Port != kStatusPort)) {
    return false;
  }
  // The model has no timer: a delayed byte takes effect only when the next access finds its time
  // reached.
  Settle ();
  if (Port == kStatusPort) {
    Value = Status ();
    return true;
  }
  if (!mObf) {
    Violation ("data read with OBF clear");
  }
  Value = mOutput;
  mObf  = false;
  return true;
}

bool KcsBmc::IoWrite (UINTN Port, UINTN Width, UINT32 Value)
{
  if (Absent || Width != 1 || (Port != kDataPort && Port != kStatusPort)) {
    return false;
  }
  Settle ();
  if (mIbf) {
    Violation ("write while IBF is set");
  }
  // A write that comes before a delayed byte is due drops that byte. IBF is then set for the new
  // write, and the handlers below clear it once the byte counts as taken.
  mBusy    = false;
  mIbf     = true;
  mCommand = Port == kStatusPort;
  // All three countdowns run before the hung check, so they count writes that are never taken too.
  // With HangIn = 6 the sixth write reaches 0, and mHung keeps the hang from then on.
  if (HangIn != 0 && --HangIn == 0) {
    mHung = true;
  }
  bool Fail = ErrorIn != 0 && --ErrorIn == 0;
  bool Slow = SlowWriteIn != 0 && --SlowWriteIn == 0;
  if (mHung) {
    return true;
  }
  if (Fail) {
    GoError (InjectedError);
    return true;
  }
  if (mCommand) {
    TakeCommand ((UINT8)Value);
  } else {
    TakeData ((UINT8)Value);
  }
  // If the handler has already delayed its output, IBF is still set and that delay stands instead
  // of SlowWriteNs.
  if (Slow && !mIbf) {
    // Taken at once by the model: hold IBF, and the output it made, until later.
    mBusy          = true;
    mIbf           = true;
    mReadyAtNs     = mBus.NowNs + SlowWriteNs;
    mPendingObf    = mObf;
    mPendingOutput = mOutput;
    mObf           = false;
  }
  return true;
}

void KcsBmc::Settle ()
{
  if (mBusy && mBus.NowNs >= mReadyAtNs) {
    mBusy = false;
    mIbf  = false;
    if (mPendingObf) {
      mOutput = mPendingOutput;
      mObf    = true;
    }
  }
}

// With a delay, IBF stays set from the host's write until Settle () publishes the byte, while the
// state bits may already show the new phase.
void KcsBmc::Present (UINT8 Byte, UINT64 DelayNs)
{
  if (DelayNs == 0) {
    mOutput = Byte;
    mObf    = true;
    mIbf    = false;
    return;
  }
  mBusy          = true;
  mReadyAtNs     = mBus.NowNs + DelayNs;
  mPendingOutput = Byte;
  mPendingObf    = true;
}

void KcsBmc::GoError (UINT8 Code)
{
  mState           = Error;
  mErrorCode       = Code;
  mLastByteNext    = false;
  mAbortStatusNext = false;
  mAbortReading    = false;
  mRequest.clear ();
  mResponse.clear ();
  mIbf = false;
}

void KcsBmc::TakeCommand (UINT8 Code)
{
  if (Code == kGetStatusAbort) {
    Aborts++;
    mAbortReading = false;
    // An abort during a transfer reports 0x01, but one from the error state keeps the code that
    // caused it. A second abort after AbortStaysInWrite therefore reports 0x01 in place of the
    // first code.
    if (mState == Read || mState == Write) {
      mErrorCode = kAbortedByCommand;
    }
    mLastByteNext = false;
    mRequest.clear ();
    mResponse.clear ();
    if (!AbortRecovers) {
      mState = Error;
      mIbf   = false;
      return;
    }
    // The write state with this flag makes TakeData () treat the next data byte as the status
    // request, not as request data.
    mState           = Write;
    mAbortStatusNext = true;
    Present (kDummy, 0);
    return;
  }
  if (mState == Error) {
    mIbf = false;  // the error state holds until GET_STATUS/ABORT
    return;
  }
  switch (Code) {
    case kWriteStart:
      mState           = Write;
      mLastByteNext    = false;
      mAbortStatusNext = false;
      mRequest.clear ();
      mResponse.clear ();
      Present (kDummy, 0);
      return;
    case kWriteEnd:
      if (mState != Write || mAbortStatusNext) {
        Violation ("WRITE_END outside a request");
        GoError (kIllegalControlCode);
        return;
      }
      mLastByteNext = true;
      Present (kDummy, 0);
      return;
    default:
      Violation ("unknown control code " + std::to_string (Code));
      GoError (kIllegalControlCode);
      return;
  }
}

void KcsBmc::TakeData (UINT8 Value)
{
  switch (mState) {
    case Error:
      mIbf = false;
      return;

    case Idle:
      Violation ("data byte in the idle state");
      GoError (kIllegalControlCode);
      return;

    case Write:
      if (mAbortStatusNext) {
        if (Value != 0) {
          Violation ("GET_STATUS/ABORT followed by a data byte other than 0");
        }
        mAbortStatusNext = false;
        AbortFault Fault = AbortFaults != 0 ? AbortGoesWrong : AbortWell;
        if (Fault == AbortStaysInWrite) {
          // The count drops only where the chosen fault takes effect, so each spoiled abort uses
          // up one.
          AbortFaults--;
          Present (kDummy, 0);
          return;
        }
        mState        = Read;
        // The status is a one-byte response already presented, so the READ that follows finds
        // nothing left and ends in idle.
        mResponse     = { mErrorCode };
        mResponsePos  = 1;
        mErrorCode    = kNoError;
        mAbortReading = true;
        if (Fault == AbortWithholdsStatus) {
          AbortFaults--;
          mIbf = false;
          return;
        }
        Present (mResponse[0], 0);
        return;
      }
      mRequest.push_back (Value);
      if (!mLastByteNext) {
        Present (kDummy, 0);
        return;
      }
      mLastByteNext = false;
      Requests.push_back (mRequest);
      // This check comes before the answer is built because Reply () reads the first two bytes.
      // The short request stays recorded in Requests.
      if (mRequest.size () < 2) {
        Violation ("request shorter than NetFn/LUN and command");
        GoError (kLengthError);
        return;
      }
      mResponse    = Responder ? Responder (mRequest) : Reply (mRequest, 0x00);
      mResponsePos = 1;
      mRequest.clear ();
      // The responder has already run, so the command counts as carried out; the host sees the
      // read state with IBF clear and no new output.
      if (WithholdResponse) {
        mState = Read;
        mResponse.clear ();
        mIbf = false;
      } else if (mResponse.empty ()) {
        mState = Idle;
        Present (kDummy, ResponseDelayNs);
      } else {
        mState = Read;
        Present (mResponse[0], ResponseDelayNs);
      }
      return;

    case Read:
      if (Value != kRead) {
        Violation ("data byte other than READ in the read state");
        GoError (kIllegalControlCode);
        return;
      }
      if (mObf) {
        Violation ("READ before the byte in the output register was read");
      }
      if (mAbortReading) {
        mAbortReading    = false;
        AbortFault Fault = AbortFaults != 0 ? AbortGoesWrong : AbortWell;
        if (Fault == AbortNotIdleAfterRead || Fault == AbortWithholdsDummy) {
          AbortFaults--;
          mResponse.clear ();
          if (Fault == AbortNotIdleAfterRead) {
            Present (kDummy, 0);
          } else {
            mState = Idle;
            mIbf   = false;
          }
          return;
        }
      }
      // Byte 0 went out at the end of the write phase. A five-byte response thus takes four READs
      // for bytes 1 to 4, and the fifth READ brings idle and the dummy byte.
      if (mResponsePos < mResponse.size ()) {
        Present (mResponse[mResponsePos++], ByteDelayNs);
      } else {
        mState = Idle;
        mResponse.clear ();
        Present (kDummy, ByteDelayNs);
      }
      return;
  }
}

// Callers record the violation before they change the state, so the suffix shows the status the
// host's access met, with IBF set when the byte had already been accepted.
void KcsBmc::Violation (const std::string &What)
{
  char Suffix[24];
  std::snprintf (Suffix, sizeof (Suffix), " (status 0x%02X)", Status ());
  Violations.push_back (What + Suffix);
}
