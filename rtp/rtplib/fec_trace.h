// Trace lines of the FEC and H.264 code: through the library's trace
// front at category 0 (error), 10 (warning) or 20 (info).
#pragma once

#include <cstdio>
#include <string>

#include "rtp/platform/cm_t120_trace.h"

namespace fec_trace {

constexpr int kError = 0;
constexpr int kWarning = 10;
constexpr int kInfo = 20;

inline void Line(int category, const std::string& text) {
  CCmT120Trace::instance()->trace_string(category, text.c_str());
}

// " this=<address>", as the lines end.
inline std::string This(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, " this=%p", p);
  return text;
}

}  // namespace fec_trace
