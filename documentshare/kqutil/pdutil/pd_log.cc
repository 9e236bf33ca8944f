#include "documentshare/include/hmf/kq/pd_log.h"

#include <cstdarg>
#include <cwchar>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "outside/playercontract/trace_front.h"

namespace {

constexpr int kMessageChars = 1024;
// UTF-8 of 1,023 characters, each taken as one 16-bit unit: 3 bytes at most.
constexpr int kUtf8Bytes = 3 * (kMessageChars - 1) + 1;

enum : int { kLevelDebug = 1, kLevelWarning = 4, kLevelError = 8 };

struct Message {
  wchar_t text[kMessageChars];
};

void Format(Message& m, const wchar_t* format, va_list args) {
  m.text[0] = 0;
  if (format != nullptr) std::vswprintf(m.text, kMessageChars, format, args);
  // A message longer than the buffer is cut, never left unterminated.
  m.text[kMessageChars - 1] = 0;
}

void Trace(int level, const wchar_t* text) {
  char utf8[kUtf8Bytes];
  utf8[0] = 0;
  wchar2utf8(utf8, text, sizeof utf8);
  TNDTRACERAW(level, "PD", nullptr, utf8);
}

struct Globals {
  bool remotePrinting = false;
  PDDocHost* app = nullptr;
  IPDAppIF* appIF = nullptr;
  int instances = 0;
};

Globals g;

}  // namespace

// The 4 KiB message is kept per thread, off the stack: log calls come from
// deep inside record readers, and a log line allocates nothing.
#define PDLOG_FORMAT(message, format)  \
  thread_local Message message;        \
  {                                    \
    va_list args;                      \
    va_start(args, format);            \
    Format(message, format, args);     \
    va_end(args);                      \
  }

// With no trace to take it a message is not formatted at all: log calls
// sit on every received PDU. (The save hook keeps nothing either.)
void PDLog::DebugInfo(const wchar_t* format, ...) {
  if (!tndtra_trace_enabled(kLevelWarning)) return;
  PDLOG_FORMAT(m, format);
  Trace(kLevelWarning, m.text);
  SaveDebugInfo(m.text);
}

void PDLog::DebugWarn(const wchar_t* format, ...) {
  if (!tndtra_trace_enabled(kLevelWarning)) return;
  PDLOG_FORMAT(m, format);
  Trace(kLevelWarning, m.text);
}

void PDLog::DebugError(const wchar_t* format, ...) {
  if (!tndtra_trace_enabled(kLevelError)) return;
  PDLOG_FORMAT(m, format);
  Trace(kLevelError, m.text);
}

bool PDLog::TakesTraceInfo() { return tndtra_trace_taken(kLevelDebug); }

void PDLog::TraceInfo(const wchar_t* format, ...) {
  if (!tndtra_trace_taken(kLevelDebug)) return;
  PDLOG_FORMAT(m, format);
  Trace(kLevelDebug, m.text);
}

// The text is handed on as an argument, not as the format.
void PDLog::SaveDebugInfo(const wchar_t* text) { PDDebugInfo(L"%ls", text != nullptr ? text : L""); }

void PDLog::SaveDebugInfoT(const wchar_t* format, ...) {
  PDLOG_FORMAT(m, format);
  SaveDebugInfo(m.text);
}

void PDDebugInfo(const wchar_t*, ...) {}
void PDOutString(const wchar_t*, ...) {}
void PDLogInfo(const wchar_t*, ...) {}
void PDLogInfo(char*) {}

bool PDGlobal::IsRemotePrinting() { return g.remotePrinting; }
void PDGlobal::IsRemotePrinting(bool on) { g.remotePrinting = on; }
void PDGlobal::SetApp(PDDocHost* app) { g.app = app; }
PDDocHost* PDGlobal::GetApp() { return g.app; }
void PDGlobal::SetAppIF(IPDAppIF* appIF) { g.appIF = appIF; }
IPDAppIF* PDGlobal::GetAppIF() { return g.appIF; }
int PDGlobal::IncreaseInstanceNumber() { return ++g.instances; }
int PDGlobal::DecreaseInstanceNumber() { return --g.instances; }
int PDGlobal::InstanceNumber() { return g.instances; }

uint32_t PDGlobal::FormChannelID(uint32_t id, uint32_t index) {
  return (id & 0xFFFFu) | (index & 0x3Fu) << 16 | ((id >> 16) & 0x3FFu) << 22;
}

uint32_t PDGlobal::GetObjIndex(uint32_t channelId) { return (channelId >> 16) & 0x3Fu; }

void PDGlobal::ResetForTesting() { g = Globals{}; }
