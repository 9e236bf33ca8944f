// The trace bundle's exported functions and its load step. These are the
// only names the bundle exports; they forward to internal functions, so no
// call inside the bundle goes through an exported (interposable) name.
#include <cstdarg>
#include <cstdlib>

#include "player/tracing/tndtrace.h"

#define TNDTRACE_EXPORT extern "C" __attribute__((visibility("default")))

TNDTRACE_EXPORT int TNDTRACE(int level, const char* module, const char* submodule,
                             const char* format, va_list args) {
  return tndtrace::TNDTRACE(level, module, submodule, format, args);
}

TNDTRACE_EXPORT int TNDTRACERAW(int level, const char* module, const char* submodule,
                                const char* text) {
  return tndtrace::TNDTRACERAW(level, module, submodule, text);
}

#define TNDTRACE_LEVEL_FUNCTION(name, level)                           \
  TNDTRACE_EXPORT int name(const char* format, ...) {                 \
    va_list args;                                                      \
    va_start(args, format);                                            \
    const int result = tndtrace::TNDTRACE(level, nullptr, nullptr, format, args); \
    va_end(args);                                                      \
    return result;                                                     \
  }

#define TNDTRACE_MODULE_LEVEL_FUNCTION(name, level)                   \
  TNDTRACE_EXPORT int name(const char* module, const char* format, ...) { \
    va_list args;                                                      \
    va_start(args, format);                                            \
    const int result = tndtrace::TNDTRACE(level, module, nullptr, format, args); \
    va_end(args);                                                      \
    return result;                                                     \
  }

TNDTRACE_LEVEL_FUNCTION(TNDDEBUG, 1)
TNDTRACE_LEVEL_FUNCTION(TNDINFO, 2)
TNDTRACE_LEVEL_FUNCTION(TNDWARN, 4)
TNDTRACE_LEVEL_FUNCTION(TNDERROR, 8)
TNDTRACE_MODULE_LEVEL_FUNCTION(TNDDEBUG2, 1)
TNDTRACE_MODULE_LEVEL_FUNCTION(TNDINFO2, 2)
TNDTRACE_MODULE_LEVEL_FUNCTION(TNDWARN2, 4)
TNDTRACE_MODULE_LEVEL_FUNCTION(TNDERROR2, 8)

namespace {

tndtrace::Settings LoadSettings() {
  tndtrace::Settings settings;
#ifdef TNDTRACE_TESTING_BUNDLE
  // Only the test copy of the bundle (built into the test folder, never into
  // the application) takes its folder from the test; with none it writes
  // nothing. It stays off the session bus.
  const char* folder = std::getenv("TNDTRACE_TEST_FOLDER");
  settings.folder = folder != nullptr ? folder : "";
  if (const char* tracer = std::getenv("TNDTRACE_TEST_TRACER")) settings.tracer_name = tracer;
  settings.announce = false;
#endif
  return settings;
}

// The bundle is linked not to unload (its crash handler and observer point
// into it), so this lives from the first load to process exit.
struct BundleLifetime {
  BundleLifetime() { tndtrace::Load(LoadSettings()); }
  ~BundleLifetime() { tndtrace::Close(); }
};
BundleLifetime g_bundle_lifetime;

}  // namespace
