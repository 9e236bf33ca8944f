/*
 * Keeps the process's one trace object and routes each finished line to the trace front under a
 * single module tag. Filtering happens earlier, in the macro through Passes; trace_string itself
 * sends any non-null text whatever the current level.
 */
#include "audio/codec/tnd_ae_codec_trace.h"

#include "outside/playercontract/trace_front.h"

namespace {
constexpr char kModuleTag[] = "[TndAECodec]";
}  // namespace

CTndAECodecTrace& CTndAECodecTrace::instance() {
  static CTndAECodecTrace* const s_ptrace = new CTndAECodecTrace();  // lives to process end
  return *s_ptrace;
}

int CTndAECodecTrace::SetTraceLevel(int level) {
  // Level 2 passes errors, warnings and information but not state lines (4); 0 leaves errors
  // alone.
  m_level = level < 0 ? 2 : level;
  return 1;
}

const char* CTndAECodecTrace::Prefix(unsigned long level) {
  switch (level) {
    case TNDAE_CODEC_TRACE_ERROR: return "AE_CODEC Error: ";
    case TNDAE_CODEC_TRACE_WARNING: return "AE_CODEC Warning: ";
    case TNDAE_CODEC_TRACE_INFO: return "AE_CODEC Info: ";
    default: return "AE_CODEC State: ";
  }
}

void CTndAECodecTrace::trace_string(unsigned long level, const char* text) {
  if (text == nullptr) return;
  if (level == TNDAE_CODEC_TRACE_ERROR) {
    // Sent as an argument to "%s", so a percent sign in the text is not read as a format.
    TNDERROR2(kModuleTag, "%s", text);
  } else if (level == TNDAE_CODEC_TRACE_WARNING) {
    TNDWARN2(kModuleTag, "%s", text);
  } else {
    TNDINFO2(kModuleTag, "%s", text);
  }
}
