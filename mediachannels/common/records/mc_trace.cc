/*
 * Four printf-style entry points hand their argument lists to one trace macro at levels 1, 2, 4
 * and 8, while KQ_TRACE discards its input.
 */
#include "mediachannels/common/records/mc_trace.h"

#include <cstdarg>

#include "outside/playercontract/trace_front.h"

// The macro's answer is held in r because va_end has to run before the return.
#define MC_TRACE_WRAPPER(name, level)                                   \
  int name(const char* module, const char* format, ...) {              \
    va_list args;                                                       \
    va_start(args, format);                                             \
    const int r = TNDTRACE2(level, module, nullptr, format, args);      \
    va_end(args);                                                       \
    return r;                                                           \
  }

extern "C" {
MC_TRACE_WRAPPER(MacDebugTrace2, 1)
MC_TRACE_WRAPPER(MacInfoTrace2, 2)
MC_TRACE_WRAPPER(MacWarnTrace2, 4)
MC_TRACE_WRAPPER(MacErrorTrace2, 8)

void KQ_TRACE(int, const char*, ...) {}
}
