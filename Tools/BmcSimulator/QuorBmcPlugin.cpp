// ipmi_sim plugin of the QEMU test bed: the OEM commands of our BMC.
//
//   NetFn 0x30 cmd 0xA9  reset-to-defaults flag (0x17 read, 0x18 clear, 0x19 set;
//                        0xF9 compare-and-set, used only by the test bed's Redfish
//                        service: request F9 EXPECTED NEW 00, answer 00 00 EXPECTED
//                        when the flag was EXPECTED and is now NEW, else 00 01 FLAG)
//   NetFn 0x30 cmd 0x52  clear BMC tables       (request "RST\0")
//   NetFn 0x30 cmd 0xA0  firmware-update reset  (request 04 00)
//   NetFn 0x0A cmd 0x11/0x12  FRU read/write: chained to ipmi_sim's own handlers,
//                        only to log them
//   NetFn 0x06 cmd 0x04  Get Self Test Results: 55h 00h (all tests passed), which
//                        ipmi_sim leaves unanswered (C1h) and a host IPMI stack
//                        asks at start (GenericIpmi gives up on a BMC without it)
//
// Loaded with `loadlib "/abs/libQuorBmcPlugin.so" "statedir=/abs/state/dir"`.
// Test options, each followed by a space, may come before statedir= (bmc-sim start
// --plugin-option); they make the BMC faulty toward the host (the system interface)
// only, so that the operator's LAN channel still sees the flag as it is:
//   clear-keeps-flag      the clear is acknowledged (completion code 0) but the flag
//                         is kept
//   read-answer-bytes=N   the flag read is answered with its first N bytes only (1:
//                         the completion code 0; 2: and the first result)
//   clear-forgotten       the clear is acknowledged and held in memory only, for the
//                         one flag read that follows it (the read-back, which reports
//                         no request), then forgotten, as a BMC that keeps the flag in
//                         non-volatile storage forgets an in-memory clear across its
//                         own reset: the flag stays set
// Files in the state directory:
//   reset-flag     the flag, one line "0xNN", rewritten (atomically) on every change
//   commands.log   one line per handled command, flushed at once:
//                  netfn=0x30 cmd=0xa9 req=17 00 00 00 rsp=00 00 01 time=2026-12-24T10:15:05.123Z channel=lan
//                  (lower-case hex; req= or rsp= may be empty; time in UTC; channel
//                  lan, system-interface or the channel number)
//
// Copyright (c) 2026, Quor Systems. All rights reserved.
// SPDX-License-Identifier: BSD-2-Clause-Patent

extern "C" {
#include <OpenIPMI/serv.h>
#include <OpenIPMI/mcserv.h>
}

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr unsigned char kNetFnOem               = 0x30;
constexpr unsigned char kNetFnStorage           = 0x0A;
constexpr unsigned char kCmdResetFlag           = 0xA9;
constexpr unsigned char kCmdClearTables         = 0x52;
constexpr unsigned char kCmdFirmwareUpdateReset = 0xA0;
constexpr unsigned char kCmdReadFruData         = 0x11;
constexpr unsigned char kCmdWriteFruData        = 0x12;

constexpr unsigned char kSubReadFlag  = 0x17;
constexpr unsigned char kSubClearFlag = 0x18;
constexpr unsigned char kSubSetFlag   = 0x19;
// Not a command of the host's BMC: the test bed's Redfish service sets the flag
// with it so that its "no request pending" check and the set are one BMC operation.
constexpr unsigned char kSubCompareAndSetFlag = 0xF9;

constexpr unsigned char kCcOk          = 0x00;
constexpr unsigned char kCcInvalidData = 0xCC;
constexpr unsigned char kCcUnspecified = 0xFF;

// IPMI channel medium types and the system interface's channel number.
constexpr unsigned char kMediumLan              = 0x04;
constexpr unsigned char kMediumSystemInterface  = 0x0C;
constexpr unsigned char kChannelSystemInterface = 0x0F;

struct PluginState {
  sys_data_t   *sys = nullptr;
  std::string   flagPath;
  FILE         *log          = nullptr;
  unsigned char flag         = 0;
  cmd_handler_f origReadFru  = nullptr;
  cmd_handler_f origWriteFru = nullptr;
};

PluginState g;

// With -n (no console) ipmi_sim's own messages go nowhere visible; mirror them
// on stderr, which bmc-sim sends to ipmi_sim.log.
using SysLogFn         = void (*) (sys_data_t *, int, msg_t *, const char *, ...);
using ChanLogFn        = void (*) (channel_t *, int, msg_t *, const char *, ...);
SysLogFn  gOrigSysLog  = nullptr;
ChanLogFn gOrigChanLog = nullptr;

void MirrorSysLog (sys_data_t *sys, int type, msg_t *msg, const char *format, ...)
{
  char    text[1024];
  va_list ap;
  va_start (ap, format);
  std::vsnprintf (text, sizeof text, format, ap);
  va_end (ap);
  std::fprintf (stderr, "ipmi_sim: %s\n", text);
  std::fflush (stderr);
  gOrigSysLog (sys, type, msg, "%s", text);
}

void MirrorChanLog (channel_t *chan, int type, msg_t *msg, const char *format, ...)
{
  char    text[1024];
  va_list ap;
  va_start (ap, format);
  std::vsnprintf (text, sizeof text, format, ap);
  va_end (ap);
  std::fprintf (stderr, "ipmi_sim: channel %u: %s\n", chan ? chan->channel_num : 0, text);
  std::fflush (stderr);
  gOrigChanLog (chan, type, msg, "%s", text);
}

// Where a request came from: the LAN channel (ipmitool, the operator) or the system
// interface (the host's KCS).
std::string ChannelName (const msg_t *msg)
{
  unsigned char medium = msg->orig_channel ? msg->orig_channel->medium_type : 0;
  if (medium == kMediumLan)
    return "lan";
  if (medium == kMediumSystemInterface || msg->channel == kChannelSystemInterface)
    return "system-interface";
  return std::to_string (msg->channel);
}

// The time of a log line: UTC with milliseconds, e.g. 2026-12-24T10:15:05.123Z.
std::string TimeStamp ()
{
  timespec now{};
  clock_gettime (CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r (&now.tv_sec, &utc);
  char   text[40];
  size_t n = std::strftime (text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf (text + n, sizeof text - n, ".%03ldZ", now.tv_nsec / 1000000);
  return text;
}

// The command's fields first, as before, then when and from which channel.
void LogCommand (const msg_t *msg, const unsigned char *rdata, unsigned int rlen)
{
  if (g.log == nullptr)
    return;
  std::fprintf (g.log, "netfn=0x%02x cmd=0x%02x req=", msg->netfn, msg->cmd);
  for (unsigned int i = 0; i < msg->len; ++i)
    std::fprintf (g.log, i ? " %02x" : "%02x", msg->data[i]);
  std::fprintf (g.log, " rsp=");
  for (unsigned int i = 0; i < rlen; ++i)
    std::fprintf (g.log, i ? " %02x" : "%02x", rdata[i]);
  std::fprintf (g.log, " time=%s channel=%s\n", TimeStamp ().c_str (), ChannelName (msg).c_str ());
  std::fflush (g.log);
}

void Answer (const msg_t   *msg,
             unsigned char *rdata,
             unsigned int  *rdata_len,
             unsigned char  cc,
             unsigned char  first       = 0,
             unsigned char  second      = 0,
             bool           withResults = false)
{
  rdata[0]   = cc;
  *rdata_len = 1;
  if (withResults) {
    rdata[1]   = first;
    rdata[2]   = second;
    *rdata_len = 3;
  }
  LogCommand (msg, rdata, *rdata_len);
}

// Reads the flag file; a missing file means flag 0. Returns false on a file
// that exists but does not hold a flag.
bool LoadFlag ()
{
  FILE *f = std::fopen (g.flagPath.c_str (), "r");
  if (f == nullptr) {
    g.flag = 0;
    return errno == ENOENT;
  }
  int value = -1;
  int n     = std::fscanf (f, "%i", &value);
  std::fclose (f);
  if (n != 1 || value < 0 || value > 0xFF)
    return false;
  g.flag = static_cast<unsigned char> (value);
  return true;
}

// Writes the flag through a temporary file and a rename, so a crash never
// leaves a half-written flag behind.
bool StoreFlag (unsigned char value)
{
  std::string tmp = g.flagPath + ".tmp";
  FILE       *f   = std::fopen (tmp.c_str (), "w");
  if (f == nullptr)
    return false;
  bool ok = std::fprintf (f, "0x%02x\n", value) > 0;
  ok      = (std::fflush (f) == 0) && ok;
  ok      = (fsync (fileno (f)) == 0) && ok;
  ok      = (std::fclose (f) == 0) && ok;
  if (ok && std::rename (tmp.c_str (), g.flagPath.c_str ()) == 0) {
    g.flag = value;
    return true;
  }
  int err = errno;
  std::remove (tmp.c_str ());
  errno = err;
  return false;
}

// One step, as ipmi_sim handles one command at a time: no other channel can change
// the flag between the comparison and the store.
void CompareAndSetFlag (const msg_t *msg, unsigned char *rdata, unsigned int *rdata_len)
{
  unsigned char expected = msg->data[1];
  unsigned char value    = msg->data[2];
  if (g.flag != expected)
    return Answer (msg, rdata, rdata_len, kCcOk, 1, g.flag, true);
  if (!StoreFlag (value)) {
    g.sys->log (g.sys, OS_ERROR, nullptr, "QuorBmcPlugin: cannot write %s: %s", g.flagPath.c_str (),
                std::strerror (errno));
    return Answer (msg, rdata, rdata_len, kCcUnspecified);
  }
  return Answer (msg, rdata, rdata_len, kCcOk, 0, expected, true);
}

// The test options: how the BMC misanswers the host.
struct HostFaults {
  bool clearKeepsFlag = false;
  // 0: the whole answer.
  unsigned int readAnswerBytes = 0;
};

HostFaults gHostFaults;

bool ParseHostFault (const std::string &option)
{
  if (option == "clear-keeps-flag") {
    gHostFaults.clearKeepsFlag = true;
    return true;
  }
  if (option == "read-answer-bytes=1" || option == "read-answer-bytes=2") {
    gHostFaults.readAnswerBytes = static_cast<unsigned int> (option.back () - '0');
    return true;
  }
  return false;
}

// A flag command from the host that a test option misanswers; true when answered.
bool AnswerHostFault (const msg_t *msg, unsigned char *rdata, unsigned int *rdata_len)
{
  if (ChannelName (msg) != "system-interface")
    return false;
  if (msg->data[0] == kSubReadFlag && gHostFaults.readAnswerBytes != 0) {
    rdata[0]   = kCcOk;
    rdata[1]   = 0;
    rdata[2]   = g.flag;
    *rdata_len = gHostFaults.readAnswerBytes;
    LogCommand (msg, rdata, *rdata_len);
    return true;
  }
  if (msg->data[0] == kSubClearFlag && gHostFaults.clearKeepsFlag) {
    Answer (msg, rdata, rdata_len, kCcOk, 0, 0, true);
    return true;
  }
  return false;
}

// clear-forgotten: whether the test option is on, and whether a clear from the host
// is being held for the read that follows it.
struct ForgottenClear {
  bool enabled = false;
  bool held    = false;
};

ForgottenClear gForgottenClear;

bool ParseForgottenClear (const std::string &option)
{
  if (option != "clear-forgotten")
    return false;
  gForgottenClear.enabled = true;
  return true;
}

// The host's clear is acknowledged without a store; the next host read reports no
// request, the reads after it the flag as stored. True when answered.
bool AnswerForgottenClear (const msg_t *msg, unsigned char *rdata, unsigned int *rdata_len)
{
  if (!gForgottenClear.enabled || ChannelName (msg) != "system-interface")
    return false;
  if (msg->data[0] == kSubClearFlag) {
    gForgottenClear.held = true;
    Answer (msg, rdata, rdata_len, kCcOk, 0, 0, true);
    return true;
  }
  if (msg->data[0] == kSubReadFlag && gForgottenClear.held) {
    gForgottenClear.held = false;
    Answer (msg, rdata, rdata_len, kCcOk, 0, 0, true);
    return true;
  }
  return false;
}

void HandleResetFlag (lmc_data_t *, msg_t *msg, unsigned char *rdata, unsigned int *rdata_len, void *)
{
  if (msg->len < 4)
    return Answer (msg, rdata, rdata_len, kCcInvalidData);
  if (AnswerHostFault (msg, rdata, rdata_len))
    return;
  if (AnswerForgottenClear (msg, rdata, rdata_len))
    return;
  switch (msg->data[0]) {
    case kSubReadFlag:
      return Answer (msg, rdata, rdata_len, kCcOk, 0, g.flag, true);
    case kSubClearFlag:
    case kSubSetFlag: {
      unsigned char value = msg->data[0] == kSubSetFlag ? msg->data[1] : 0;
      if (!StoreFlag (value)) {
        g.sys->log (g.sys, OS_ERROR, nullptr, "QuorBmcPlugin: cannot write %s: %s", g.flagPath.c_str (),
                    std::strerror (errno));
        return Answer (msg, rdata, rdata_len, kCcUnspecified);
      }
      return Answer (msg, rdata, rdata_len, kCcOk, 0, 0, true);
    }
    case kSubCompareAndSetFlag:
      return CompareAndSetFlag (msg, rdata, rdata_len);
    default:
      return Answer (msg, rdata, rdata_len, kCcInvalidData);
  }
}

// Both maintenance commands carry a fixed signature; anything else is refused
// so that a malformed request from the host shows up in a test.
bool RequestIs (const msg_t *msg, const unsigned char *expected, unsigned int len)
{
  return msg->len == len && std::memcmp (msg->data, expected, len) == 0;
}

void HandleClearTables (lmc_data_t *, msg_t *msg, unsigned char *rdata, unsigned int *rdata_len, void *)
{
  static const unsigned char kSignature[] = { 'R', 'S', 'T', 0 };
  Answer (msg, rdata, rdata_len, RequestIs (msg, kSignature, sizeof kSignature) ? kCcOk : kCcInvalidData);
}

void HandleFirmwareUpdateReset (lmc_data_t *, msg_t *msg, unsigned char *rdata, unsigned int *rdata_len, void *)
{
  static const unsigned char kRequest[] = { 0x04, 0x00 };
  Answer (msg, rdata, rdata_len, RequestIs (msg, kRequest, sizeof kRequest) ? kCcOk : kCcInvalidData);
}

// FRU commands go to ipmi_sim's own handler; we only record them.
void HandleFruLogged (lmc_data_t *mc, msg_t *msg, unsigned char *rdata, unsigned int *rdata_len, void *)
{
  cmd_handler_f orig = msg->cmd == kCmdReadFruData ? g.origReadFru : g.origWriteFru;
  orig (mc, msg, rdata, rdata_len, nullptr);
  LogCommand (msg, rdata, *rdata_len);
}

// The start-up commands of a host IPMI stack that ipmi_sim does not answer itself.
constexpr unsigned char kNetFnApp              = 0x06;
constexpr unsigned char kCmdGetSelfTestResults = 0x04;
constexpr unsigned char kSelfTestNoError       = 0x55;

void HandleGetSelfTestResults (lmc_data_t *, msg_t *msg, unsigned char *rdata, unsigned int *rdata_len, void *)
{
  if (msg->len != 0)
    return Answer (msg, rdata, rdata_len, kCcInvalidData);
  Answer (msg, rdata, rdata_len, kCcOk, kSelfTestNoError, 0x00, true);
}

int RegisterStartupAnswers ()
{
  return ipmi_emu_register_cmd_handler (kNetFnApp, kCmdGetSelfTestResults, HandleGetSelfTestResults, nullptr);
}

// ipmi_sim keeps its storage handlers in an exported table indexed by command.
// If this build does not export it, FRU commands stay unlogged but work.
void ChainFruHandlers ()
{
  auto *table = static_cast<cmd_handler_f *> (dlsym (RTLD_DEFAULT, "storage_netfn_handlers"));
  if (table == nullptr || table[kCmdReadFruData] == nullptr || table[kCmdWriteFruData] == nullptr) {
    g.sys->log (g.sys, SETUP_ERROR, nullptr, "QuorBmcPlugin: FRU handlers not found; FRU commands are not logged");
    return;
  }
  g.origReadFru  = table[kCmdReadFruData];
  g.origWriteFru = table[kCmdWriteFruData];
  ipmi_emu_register_cmd_handler (kNetFnStorage, kCmdReadFruData, HandleFruLogged, nullptr);
  ipmi_emu_register_cmd_handler (kNetFnStorage, kCmdWriteFruData, HandleFruLogged, nullptr);
}

// Options: test options, each followed by one space, then "statedir=DIR", DIR
// absolute; the rest of the string is the path.
bool ParseOptions (const char *options, std::string &stateDir)
{
  static const char kKey[] = "statedir=";
  if (options == nullptr)
    return false;
  while (std::strncmp (options, kKey, sizeof kKey - 1) != 0) {
    const char *end = std::strchr (options, ' ');
    if (end == nullptr)
      return false;
    std::string option (options, end);
    if (!ParseHostFault (option) && !ParseForgottenClear (option))
      return false;
    options = end + 1;
  }
  stateDir = options + sizeof kKey - 1;
  return !stateDir.empty () && stateDir[0] == '/';
}

}  // namespace

extern "C" {

int ipmi_sim_module_print_version (sys_data_t *, char *)
{
  std::printf ("QuorBmcPlugin 1.0 (OEM reset-to-defaults flag, maintenance commands)\n");
  return 0;
}

int ipmi_sim_module_init (sys_data_t *sys, const char *options)
{
  g.sys = sys;
  if (sys->log != nullptr && gOrigSysLog == nullptr) {
    gOrigSysLog = sys->log;
    sys->log    = MirrorSysLog;
  }
  if (sys->clog != nullptr && gOrigChanLog == nullptr) {
    gOrigChanLog = sys->clog;
    sys->clog    = MirrorChanLog;
  }
  std::string stateDir;
  if (!ParseOptions (options, stateDir)) {
    sys->log (sys, SETUP_ERROR, nullptr,
              "QuorBmcPlugin: options must be test options (clear-keeps-flag, read-answer-bytes=1|2, clear-forgotten), "
              "each followed by a space, then statedir=/absolute/dir; got \"%s\"",
              options ? options : "");
    return EINVAL;
  }
  g.flagPath = stateDir + "/reset-flag";
  if (!LoadFlag ()) {
    sys->log (sys, SETUP_ERROR, nullptr, "QuorBmcPlugin: %s does not hold a flag byte", g.flagPath.c_str ());
    return EINVAL;
  }
  std::string logPath = stateDir + "/commands.log";
  g.log               = std::fopen (logPath.c_str (), "a");
  if (g.log == nullptr) {
    sys->log (sys, SETUP_ERROR, nullptr, "QuorBmcPlugin: cannot open %s: %s", logPath.c_str (), std::strerror (errno));
    return errno;
  }
  int rv = ipmi_emu_register_cmd_handler (kNetFnOem, kCmdResetFlag, HandleResetFlag, nullptr);
  if (rv == 0)
    rv = ipmi_emu_register_cmd_handler (kNetFnOem, kCmdClearTables, HandleClearTables, nullptr);
  if (rv == 0)
    rv = ipmi_emu_register_cmd_handler (kNetFnOem, kCmdFirmwareUpdateReset, HandleFirmwareUpdateReset, nullptr);
  if (rv == 0)
    rv = RegisterStartupAnswers ();
  if (rv != 0) {
    sys->log (sys, SETUP_ERROR, nullptr, "QuorBmcPlugin: cannot register handlers: %d", rv);
    return rv;
  }
  ChainFruHandlers ();
  sys->log (sys, INFO, nullptr, "QuorBmcPlugin: loaded, state in %s, flag 0x%02x%s%s%s", stateDir.c_str (), g.flag,
            gHostFaults.clearKeepsFlag ? ", host's clear kept" : "",
            gHostFaults.readAnswerBytes != 0 ? ", host's read answered short" : "",
            gForgottenClear.enabled ? ", host's clear forgotten" : "");
  return 0;
}

}  // extern "C"
