// The engine's trace lines: "[UTIL] " and a level word, then the message
// streamed with CCmTextFormator, to the utility framework's trace adapter.
// A line is built only when the external trace mask lets its level through
// (errors from 0, warnings from 1, information from 2) and, for
// information, the trace file keeps such lines (util_trace_line_wanted).
//
//   TNDAE_INFO_TRACE("CTndAePlaybackChannel::Foo, len:" << len);
//
// An assertion line names the unit's source (kept per unit as the
// engine's own names, such as "AudioEngine/src/common/TndAeMediaBlock"),
// the line and the failed expression, and is followed by the framework's
// assertion report; neither stops the program.
#pragma once

#include "outside/util/cm_text_formator.h"
#include "outside/util/util_adapter_trace.h"

constexpr int TNDAE_TRACE_ERROR = 0;
constexpr int TNDAE_TRACE_WARNING = 1;
constexpr int TNDAE_TRACE_INFO = 2;

#define TNDAE_TRACE_LINE_(level, word, message)                  \
  do {                                                           \
    if (util_trace_line_wanted(level)) {                         \
      char tndae_trace_buf_[1024];                               \
      CCmTextFormator tndae_f_(tndae_trace_buf_, 1024);          \
      tndae_f_ << "[UTIL] " << word << message;                  \
      util_adapter_trace((level), 0, tndae_f_, tndae_f_.tell()); \
    }                                                            \
  } while (0)

#define TNDAE_ERROR_TRACE(message) TNDAE_TRACE_LINE_(TNDAE_TRACE_ERROR, "ERROR: ", message)
#define TNDAE_WARNING_TRACE(message) TNDAE_TRACE_LINE_(TNDAE_TRACE_WARNING, "WARNING: ", message)
#define TNDAE_INFO_TRACE(message) TNDAE_TRACE_LINE_(TNDAE_TRACE_INFO, "INFO: ", message)

// Writes the assertion line for expression at source:line, then reports it.
void TndAeAssertFailed(const char* source, int line, const char* expression);
