#include "video/common/vlx_trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "outside/playercontract/trace_front.h"
#include "video/common/vlx_trace_testing.h"

namespace {
constexpr char kModule[] = "Engine";
// Lines come from any thread; a capture is called under its lock, so once
// removed it is called no more.
std::mutex g_capture_mu;
VlxTraceCapture g_capture;
std::atomic<bool> g_capturing{false};
}  // namespace

void vlx_set_trace_capture_for_testing(VlxTraceCapture capture) {
  std::lock_guard<std::mutex> lock(g_capture_mu);
  g_capture = std::move(capture);
  g_capturing.store(static_cast<bool>(g_capture), std::memory_order_release);
}

std::atomic<CVlxTrace*> CVlxTrace::s_ptrace{nullptr};
CVlxMutex CVlxTrace::s_Mutex;

CVlxTrace* CVlxTrace::instance() {
  if (CVlxTrace* t = s_ptrace.load(std::memory_order_acquire)) return t;
  CVlxMutexGuardT<CVlxMutex> guard(s_Mutex);
  CVlxTrace* t = s_ptrace.load(std::memory_order_relaxed);
  if (t == nullptr) {
    t = new CVlxTrace();  // lives to process end
    s_ptrace.store(t, std::memory_order_release);
  }
  return t;
}

const char* CVlxTrace::Prefix(unsigned long level) {
  switch (level) {
    case VLX_TRACE_ERROR: return "VLX Error: ";
    case VLX_TRACE_WARNING: return "VLX Warning: ";
    case VLX_TRACE_INFO: return "VLX Info: ";
    default: return "VLX State: ";
  }
}

void CVlxTrace::trace_string(unsigned long level, char* text) {
  if (IVlxTraceSink* sink = GetExternalSink()) {
    sink->OnTrace(level, text, VlxStrLength(text));
    return;
  }
  if (level > VLX_TRACE_INFO || text == nullptr) return;
  if (g_capturing.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(g_capture_mu);
    if (g_capture) g_capture(level, text);
  }
  if (level == VLX_TRACE_INFO) {
    TNDINFO2(kModule, "%s", text);
  } else if (level == VLX_TRACE_WARNING) {
    TNDWARN2(kModule, "%s", text);
  } else {
    TNDERROR2(kModule, "%s", text);
  }
}

void CVlxTrace::SetDir(const char* dir) {
  if (dir == nullptr) return;
  std::snprintf(m_szDir, sizeof m_szDir, "%s", dir);
}

const char* CVlxTrace::get_exec_name() {
  static const std::string name = [] {
    char buffer[257] = {};
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", static_cast<int>(getpid()));
    if (FILE* f = std::fopen(path, "rb")) {
      (void)std::fread(buffer, 1, 256, f);
      std::fclose(f);
    }
    return std::string(buffer);  // the program, up to its terminating zero
  }();
  return name.c_str();
}

const char* CVlxTrace::get_process_name() {
  const char* name = get_exec_name();
  if (name == nullptr) return "svc_switch";
  const char* slash = std::strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

namespace {
int StreamTrace(unsigned long level, const std::stringstream& stream) {
  VLX_TRACE(level, stream.str());
  return 0;
}
}  // namespace

int VlxMacDebugTrace(const std::stringstream&) { return 0; }
int VlxMacInfoTrace(const std::stringstream& stream) { return StreamTrace(VLX_TRACE_INFO, stream); }
int VlxMacWarnTrace(const std::stringstream& stream) { return StreamTrace(VLX_TRACE_WARNING, stream); }
int VlxMacErrorTrace(const std::stringstream& stream) { return StreamTrace(VLX_TRACE_ERROR, stream); }

void vlx_engine_swap(void* field, long size) {
  if (field == nullptr || size < 2) return;
  auto* p = static_cast<unsigned char*>(field);
  for (long i = 0, j = size - 1; i < j; ++i, --j) {
    const unsigned char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

int VlxStrLength(const char* text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }
