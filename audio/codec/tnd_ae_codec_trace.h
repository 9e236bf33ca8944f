// Diagnostics of the codec library: one process-wide trace object that hands
// finished lines to the trace bundle (through the trace front, which finds
// tndtrace.bundle in the application folder), and a fixed-capacity line
// formatter that never allocates. Without the bundle every line vanishes.
#pragma once

#include <cstddef>
#include <string>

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

// Decimal text of value into buffer (terminated, moved to the start).
// 0x80000003 for a null buffer or a length below 3, 0x80000000 when the
// digits and sign do not fit, else 0.
template <typename T>
long xtoa_tnd(T value, char* buffer, int length);
extern template QVX_EXPORT long xtoa_tnd<long long>(long long value, char* buffer, int length);

// Appends text to a caller's buffer. The last 64 bytes are never written, so
// the zero fill of the constructor keeps the text terminated; longer text is
// cut without notice.
class QVX_EXPORT CTextFormator {
 public:
  enum Ordix { HEX = 0, DEC = 1 };

  CTextFormator(char* buffer, size_t capacity);
  virtual ~CTextFormator() = default;

  void reset();
  void advance(const char* text);

  CTextFormator& operator<<(const char* text);
  CTextFormator& operator<<(const std::string& text);
  CTextFormator& operator<<(char value);
  CTextFormator& operator<<(unsigned char value);
  CTextFormator& operator<<(short value);
  CTextFormator& operator<<(unsigned short value);
  CTextFormator& operator<<(int value);
  CTextFormator& operator<<(unsigned int value);
  CTextFormator& operator<<(long value);
  CTextFormator& operator<<(unsigned long value);
  CTextFormator& operator<<(long long value);
  CTextFormator& operator<<(float value);
  CTextFormator& operator<<(double value);
  CTextFormator& operator<<(const void* address);
  CTextFormator& operator<<(Ordix ordix);

  bool get_hex_flag() const { return m_hex; }
  void set_hex_flag(bool hex) { m_hex = hex; }
  operator char*() { return m_buffer; }
  size_t length() const { return m_position; }

 private:
  void AppendBytes(const char* text, size_t length);
  template <typename T>
  CTextFormator& AppendNumber(T value, const char* decimal, const char* hex);

  char* m_buffer;
  size_t m_capacity;
  size_t m_position = 0;
  bool m_hex = false;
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
