/*
 * Filters trace lines by the external mask and formats them for the adapter; TraceLine never
 * checks the mask, so callers ask TraceEnabled first.
 */
#include "mediachannels/mstream/ms_trace.h"

#include "outside/util/util_adapter_trace.h"

namespace qvxms {

// A mask of 1 passes warnings (1 > 0) but stops info (1 > 1).
bool TraceEnabled(int level) { return get_external_trace_mask() > level - 1; }

void TraceLine(int level, const std::string& message, const char* file, int line) {
  std::string text = "[UTIL] ";
  // Any level other than info or warning is labelled an error.
  text += level == kTraceInfo ? "INFO: " : level == kTraceWarning ? "WARNING: " : "ERROR: ";
  text += "[QVXMS]: ";
  text += message;
  if (level == kTraceWarning) text += " [" + std::string(file) + ":" + std::to_string(line) + "]";
  util_adapter_trace(level, 0, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace qvxms
