/** @file
  A scriptable IPMI transport: records every frame it is handed and answers with a
  scripted status and response bytes.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_FAKE_IPMI_TRANSPORT_H_
#define QUOR_FAKE_IPMI_TRANSPORT_H_

#include <Protocol/QuorIpmiTransport.h>
#include <deque>
#include <functional>
#include <vector>

#include "Sim/SimBootServices.h"

class FakeIpmiTransport {
public:
  struct Frame {
    UINT8              NetFn;
    UINT8              Lun;
    UINT8              Command;
    std::vector<UINT8> Request;
    UINT8              OfferedResponseSize;
    // The response buffer as the caller handed it in, before the transport wrote.
    std::vector<UINT8> ResponseBufferOnEntry;
  };
  struct Reply {
    EFI_STATUS Status;
    // Byte 0 the completion code, then the response data; cut to the offered size.
    std::vector<UINT8> Bytes;
  };

  FakeIpmiTransport ();

  QUOR_IPMI_TRANSPORT_PROTOCOL *Protocol () { return &mRecord.Interface; }
  // Installs the protocol on a new handle of the simulated boot services.
  EFI_HANDLE Install (SimBootServices &Boot);

  // Replies used in order; when none is queued, Handler answers (default: success
  // with completion code 0 and nothing else).
  std::deque<Reply>                    Replies;
  std::function<Reply (const Frame &)> Handler;
  std::vector<Frame>                   Frames;
  // Whether *ResponseSize is set to the bytes delivered; a transport that leaves it
  // at the buffer's size when false.
  bool WritesBackSize = true;

private:
  struct Record {
    QUOR_IPMI_TRANSPORT_PROTOCOL Interface;
    FakeIpmiTransport           *Owner;
  };
  static EFI_STATUS EFIAPI Send (QUOR_IPMI_TRANSPORT_PROTOCOL *This,
                                 UINT8                         NetFn,
                                 UINT8                         Lun,
                                 UINT8                         Command,
                                 UINT8                        *RequestData,
                                 UINT8                         RequestSize,
                                 UINT8                        *ResponseData,
                                 UINT8                        *ResponseSize);
  Record                   mRecord;
};

#endif
