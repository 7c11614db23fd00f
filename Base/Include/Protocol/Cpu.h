/** @file
  PI CPU architectural protocol (the members the test bed uses to hook exception vectors).
**/
#ifndef QUOR_CPU_ARCH_H_
#define QUOR_CPU_ARCH_H_

#include <Uefi.h>

// Describes the binary interface for controlling the processor and hooking exception vectors. A
// caller finds the protocol by its GUID and passes RegisterInterruptHandler a vector number and a
// callback; on that exception the callback receives the number and a pointer to the saved
// registers. Member order and widths are a contract with the firmware that supplies the table.
QUOR_EXTERN_C_BEGIN

#define EFI_CPU_ARCH_PROTOCOL_GUID \
  { 0x26BACCB1, 0x6F42, 0x11D4, { 0xBC, 0xE7, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81 } }

typedef struct _EFI_CPU_ARCH_PROTOCOL EFI_CPU_ARCH_PROTOCOL;

// x64 exception frame as the PI specification lays out EFI_SYSTEM_CONTEXT_X64.
typedef struct {
  UINT64  ExceptionData;
  UINT8   FxSaveState[512];
  UINT64  Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
  UINT64  Cr0, Cr1, Cr2, Cr3, Cr4, Cr8;
  UINT64  Rflags;
  UINT64  Ldtr, Tr;
  // Each takes two words because a descriptor table register holds a 64-bit base and a 16-bit
  // limit.
  UINT64  Gdtr[2], Idtr[2];
  // After int 3 this already points past the instruction, so returning from the handler continues
  // behind the breakpoint.
  UINT64  Rip;
  UINT64  Gs, Fs, Es, Ds, Cs, Ss;
  UINT64  Rdi, Rsi, Rbp, Rsp, Rbx, Rdx, Rcx, Rax;
  UINT64  R8, R9, R10, R11, R12, R13, R14, R15;
} EFI_SYSTEM_CONTEXT_X64;

typedef union {
  // The union is passed by value but holds just a pointer, so the handler works on the saved frame
  // itself and not on a copy.
  EFI_SYSTEM_CONTEXT_X64  *SystemContextX64;
} EFI_SYSTEM_CONTEXT;

typedef INTN EFI_EXCEPTION_TYPE;
#define EXCEPT_X64_BREAKPOINT  3

typedef VOID (EFIAPI *EFI_CPU_INTERRUPT_HANDLER)(IN EFI_EXCEPTION_TYPE InterruptType, IN EFI_SYSTEM_CONTEXT SystemContext);

typedef EFI_STATUS (EFIAPI *EFI_CPU_FLUSH_DATA_CACHE)(IN EFI_CPU_ARCH_PROTOCOL *This, IN EFI_PHYSICAL_ADDRESS Start, IN UINT64 Length, IN UINT32 FlushType);
typedef EFI_STATUS (EFIAPI *EFI_CPU_ENABLE_INTERRUPT)(IN EFI_CPU_ARCH_PROTOCOL *This);
typedef EFI_STATUS (EFIAPI *EFI_CPU_DISABLE_INTERRUPT)(IN EFI_CPU_ARCH_PROTOCOL *This);
typedef EFI_STATUS (EFIAPI *EFI_CPU_GET_INTERRUPT_STATE)(IN EFI_CPU_ARCH_PROTOCOL *This, OUT BOOLEAN *State);
typedef EFI_STATUS (EFIAPI *EFI_CPU_INIT)(IN EFI_CPU_ARCH_PROTOCOL *This, IN UINT32 InitType);
typedef EFI_STATUS (EFIAPI *EFI_CPU_REGISTER_INTERRUPT_HANDLER)(IN EFI_CPU_ARCH_PROTOCOL *This, IN EFI_EXCEPTION_TYPE InterruptType, IN EFI_CPU_INTERRUPT_HANDLER InterruptHandler);
typedef EFI_STATUS (EFIAPI *EFI_CPU_GET_TIMER_VALUE)(IN EFI_CPU_ARCH_PROTOCOL *This, IN UINT32 TimerIndex, OUT UINT64 *TimerValue, OUT UINT64 *TimerPeriod);
typedef EFI_STATUS (EFIAPI *EFI_CPU_SET_MEMORY_ATTRIBUTES)(IN EFI_CPU_ARCH_PROTOCOL *This, IN EFI_PHYSICAL_ADDRESS BaseAddress, IN UINT64 Length, IN UINT64 Attributes);

// Calls go through these slots by position, so a reordered or removed member would make callers
// run the wrong function.
struct _EFI_CPU_ARCH_PROTOCOL {
  EFI_CPU_FLUSH_DATA_CACHE            FlushDataCache;
  EFI_CPU_ENABLE_INTERRUPT            EnableInterrupt;
  EFI_CPU_DISABLE_INTERRUPT           DisableInterrupt;
  EFI_CPU_GET_INTERRUPT_STATE         GetInterruptState;
  EFI_CPU_INIT                        Init;
  EFI_CPU_REGISTER_INTERRUPT_HANDLER  RegisterInterruptHandler;
  EFI_CPU_GET_TIMER_VALUE             GetTimerValue;
  EFI_CPU_SET_MEMORY_ATTRIBUTES       SetMemoryAttributes;
  UINT32                              NumberOfTimers;
  UINT32                              DmaBufferAlignment;
};

extern EFI_GUID gEfiCpuArchProtocolGuid;

QUOR_EXTERN_C_END

#endif
