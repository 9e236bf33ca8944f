#include "outside/playercontract/trace_front.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "outside/playercontract/trace_front_testing.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace {

using TndTraceFunction = int (*)(int, const char*, const char*, const char*, va_list);
using TndTraceRawFunction = int (*)(int, const char*, const char*, const char*);

// Written only while binding; read by every trace call from any thread.
// Constant-initialised, so traces from other static initialisers of this
// component before the front binds find them null and answer -1.
constinit std::atomic<TndTraceFunction> g_tndtrace{nullptr};
constinit std::atomic<TndTraceRawFunction> g_tndtraceraw{nullptr};
// The bundle decides its debug mode once, as it loads: once it has refused
// a debug record it refuses them all while it stays bound, and callers
// need not format any more of them.
constinit std::atomic<bool> g_debug_refused{false};

constexpr int kDebugLevel = 1;

// Passes result on, noting a debug record refused (the bundle's 0).
int Noted(int level, int result) {
  if (level == kDebugLevel && result == 0) g_debug_refused.store(true, std::memory_order_relaxed);
  return result;
}

class tndtra_init_class {
 public:
  tndtra_init_class() : bundle_name_("tndtrace.bundle") { Bind(std::string()); }
  ~tndtra_init_class() { Unbind(); }

  bool Bind(const std::string& folder) {
    g_debug_refused.store(false);
    try {
      if (LoadTraceModule(folder)) {
        g_tndtrace.store(bundle_->GetFunctionAs<TndTraceFunction>("TNDTRACE"));
        g_tndtraceraw.store(bundle_->GetFunctionAs<TndTraceRawFunction>("TNDTRACERAW"));
      }
    } catch (const std::exception&) {
      // Tracing is never worth failing the component's load for.
    }
    return g_tndtrace.load() != nullptr && g_tndtraceraw.load() != nullptr;
  }

  void Unbind() {
    g_tndtrace.store(nullptr);
    g_tndtraceraw.store(nullptr);
    g_debug_refused.store(false);
    bundle_.reset();
  }

 private:
  // The bundle beside the application; true when its folder was found.
  bool LoadTraceModule(const std::string& folder) {
    const std::string where = folder.empty() ? platform::paths::ApplicationFolder() : folder;
    if (where.empty()) return false;
    bundle_ = platform::Bundle::OpenNamed(where, bundle_name_);
    return bundle_ != nullptr;
  }

  std::string bundle_name_;
  std::unique_ptr<platform::Bundle> bundle_;
};

tndtra_init_class tndtra_init_instance;

int Forward(int level, const char* module, const char* format, va_list args) {
  const TndTraceFunction trace = g_tndtrace.load(std::memory_order_acquire);
  return trace != nullptr ? Noted(level, trace(level, module, nullptr, format, args)) : -1;
}

}  // namespace

bool tndtra_trace_enabled(int) { return g_tndtraceraw.load(std::memory_order_acquire) != nullptr; }

bool tndtra_trace_taken(int level) {
  return tndtra_trace_enabled(level) && !(level == kDebugLevel && g_debug_refused.load(std::memory_order_relaxed));
}

bool tndtra_rebind_for_testing(const std::string& folder) {
  tndtra_init_instance.Unbind();
  return tndtra_init_instance.Bind(folder);
}

void tndtra_unbind_for_testing() { tndtra_init_instance.Unbind(); }

extern "C" {

int TNDTRACE2(int level, const char* module, const char* submodule, const char* format,
              va_list args) {
  const TndTraceFunction trace = g_tndtrace.load(std::memory_order_acquire);
  return trace != nullptr ? Noted(level, trace(level, module, submodule, format, args)) : -1;
}

int TNDTRACERAW(int level, const char* module, const char* submodule, const char* text) {
  const TndTraceRawFunction trace = g_tndtraceraw.load(std::memory_order_acquire);
  return trace != nullptr ? Noted(level, trace(level, module, submodule, text)) : -1;
}

#define TNDTRA_LEVEL_FUNCTION(name, level)                  \
  int name(const char* format, ...) {                       \
    va_list args;                                           \
    va_start(args, format);                                 \
    const int result = Forward(level, nullptr, format, args); \
    va_end(args);                                           \
    return result;                                          \
  }

#define TNDTRA_MODULE_LEVEL_FUNCTION(name, level)           \
  int name(const char* module, const char* format, ...) {   \
    va_list args;                                           \
    va_start(args, format);                                 \
    const int result = Forward(level, module, format, args); \
    va_end(args);                                           \
    return result;                                          \
  }

TNDTRA_LEVEL_FUNCTION(TNDDEBUG, 1)
TNDTRA_LEVEL_FUNCTION(TNDINFO, 2)
TNDTRA_LEVEL_FUNCTION(TNDWARN, 4)
TNDTRA_LEVEL_FUNCTION(TNDERROR, 8)
TNDTRA_MODULE_LEVEL_FUNCTION(TNDDEBUG2, 1)
TNDTRA_MODULE_LEVEL_FUNCTION(TNDINFO2, 2)
TNDTRA_MODULE_LEVEL_FUNCTION(TNDWARN2, 4)
TNDTRA_MODULE_LEVEL_FUNCTION(TNDERROR2, 8)

void InitTraceLevel() {}
void InitializeTrace() {}
void ShutdownTrace() {}
void OutputDebugString(int, const char*) {}
void SetTraceType(int) {}
void TRACEBUF(char*, int, int) {}
int GetTraceLevel() { return 0; }

}  // extern "C"
