// Diagnostics of the codec library: one process-wide trace object that hands
// finished lines to the trace bundle (through the trace front, which finds
// tndtrace.bundle in the application folder), and a fixed-capacity line
// formatter (text_formator.h) that never allocates. Without the bundle every line vanishes.
#pragma once

#include "audio/codec/text_formator.h"
#include "platform/base/export.h"

// Line levels; a line is built only when the current level is at least its own.
enum : unsigned long {
  TNDAE_CODEC_TRACE_ERROR = 0,
  TNDAE_CODEC_TRACE_WARNING = 1,
  TNDAE_CODEC_TRACE_INFO = 2,
  TNDAE_CODEC_TRACE_STATE = 4,
};

class QVX_EXPORT CTndAECodecTrace {
 public:
  static CTndAECodecTrace& instance();

  int GetTraceLevel() const { return m_level; }
  // A negative level becomes 2; returns 1.
  int SetTraceLevel(int level);
  bool Passes(unsigned long level) const { return static_cast<long>(level) <= m_level; }
  // Level 0 goes out as an error, 1 as a warning, anything else as information.
  void trace_string(unsigned long level, const char* text);

  static const char* Prefix(unsigned long level);

 private:
  CTndAECodecTrace() = default;
  int m_level = 2;
};

// Builds and sends one line: TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR,
// "[G711]:" << "CTndAeCodecG711::EncodeFrame, ..." << value << ",this=" << this).
#define TNDAE_CODEC_TRACE(level, stream)                                      \
  do {                                                                        \
    CTndAECodecTrace& tndae_trace_ = CTndAECodecTrace::instance();            \
    if (tndae_trace_.Passes(level)) {                                         \
      char tndae_line_[1024];                                                 \
      CTextFormator tndae_fmt_(tndae_line_, sizeof(tndae_line_));             \
      tndae_fmt_ << CTndAECodecTrace::Prefix(level) << stream;                \
      tndae_trace_.trace_string(level, tndae_fmt_);                           \
    }                                                                         \
  } while (0)
