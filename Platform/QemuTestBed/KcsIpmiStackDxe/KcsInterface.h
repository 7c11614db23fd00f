/** @file
  The IPMI v2.0 KCS system interface of the BMC: the data port at the build's I/O base
  (0xCA2 by default) and status on read, command on write at the next port, polled.

  Copyright (c) 2026, Quor Systems. All rights reserved.
  SPDX-License-Identifier: BSD-2-Clause-Patent
**/
#ifndef QUOR_KCS_INTERFACE_H_
#define QUOR_KCS_INTERFACE_H_

#include <QuorCxx.h>

extern "C" {
#include <Library/PcdLib.h>
}

#define KCS_DATA_PORT    ((UINTN)FixedPcdGet16 (PcdIpmiKcsIoBaseAddress))
#define KCS_STATUS_PORT  (KCS_DATA_PORT + 1)
#define KCS_COMMAND_PORT (KCS_DATA_PORT + 1)

// Time a transaction may take in all, elapsed time measured with the time-stamp
// counter: the response wait and one more second for moving bytes, the error exit
// and a retry after an interface error.
#define KCS_TRANSACTION_BUDGET_US 6000000
// Bound of one wait for IBF or OBF while bytes are moved.
#define KCS_BYTE_WAIT_US 100000
// Bound of the wait for the first response byte, which includes the BMC's own work.
// Five seconds: the time IPMI gives a BMC to answer a request before system
// software counts it as lost (a BMC may take seconds for a command that writes its
// non-volatile storage).
#define KCS_RESPONSE_WAIT_US 5000000

extern "C" {

// The time a transaction may still take: its deadline on the microsecond clock.
typedef struct {
  UINT64 DeadlineUs;
} KCS_BUDGET;

// Microseconds on the time-stamp counter, calibrated once against gBS->Stall.
UINT64 KcsNowUs (VOID);

// A budget of LimitUs from now.
KCS_BUDGET KcsBudget (IN UINT64 LimitUs);

// Microseconds left in Budget; 0 once it is spent.
UINT64 KcsRemainingUs (IN CONST KCS_BUDGET *Budget);

// Status register as read now.
UINT8 KcsReadStatus (VOID);

// One message through the interface: the write phase with Request (NetFn/LUN byte,
// command byte, data), then the read phase. Up to ResponseCapacity response bytes are
// stored; *ResponseLength is the number the BMC sent (more than ResponseCapacity when
// it sent more than fits; the rest is read and dropped). EFI_DEVICE_ERROR when the
// interface is or goes into its error state or leaves the expected state;
// EFI_TIMEOUT when IBF or OBF does not change in time. After a failure the interface
// may be mid-transfer: the caller runs KcsErrorExit. EFI_NO_RESPONSE when the BMC
// took the whole request and did not begin its response within the response wait:
// the BMC may still carry the request out.
EFI_STATUS KcsTransfer (IN CONST UINT8    *Request,
                        IN UINTN           RequestLength,
                        OUT UINT8         *Response,
                        IN UINTN           ResponseCapacity,
                        OUT UINTN         *ResponseLength,
                        IN OUT KCS_BUDGET *Budget);

// GET_STATUS/ABORT: brings the interface back to its idle state. *ErrorCode receives
// the status code the BMC reports. Up to three tries.
EFI_STATUS KcsErrorExit (OUT UINT8 *ErrorCode, IN OUT KCS_BUDGET *Budget);
}

#endif
