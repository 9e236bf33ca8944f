// The trace object of one engine library and the macros that build its
// lines. A call site tests the level, builds the line in a 1024-octet buffer
// (at most 960 characters are kept) and hands it to trace_string: to the
// host's sink when one is installed, else to the trace bundle (through the
// trace front) with module "Engine". The level is fixed at 2, so state lines
// are never built. An assertion line never stops the program.
//
// Each library links its own copy of this code (hidden names), so each has
// its own trace object.
#pragma once

#include <atomic>
#include <sstream>

#include "audio/codec/text_formator.h"
#include "video/common/vlx_mutex.h"

enum : unsigned long {
  VLX_TRACE_ERROR = 0,
  VLX_TRACE_WARNING = 1,
  VLX_TRACE_INFO = 2,
  VLX_TRACE_STATE = 3,
};

// Implemented by the host; its result is ignored. length is the line's
// length in octets.
class IVlxTraceSink {
 public:
  virtual int OnTrace(unsigned long level, char* text, int length) = 0;

 protected:
  ~IVlxTraceSink() = default;
};

class CVlxTrace {
 public:
  // Never null; made by the first call and kept to process end.
  static CVlxTrace* instance();

  int GetTraceLevel() const { return m_nTraceLevel; }
  bool Passes(unsigned long level) const { return static_cast<long>(level) <= m_nTraceLevel; }
  static const char* Prefix(unsigned long level);

  // Takes effect for the next line. Not owned; it must stay valid, and
  // callable from any thread, while installed.
  void SetExternalSink(IVlxTraceSink* sink) { m_pSink.store(sink, std::memory_order_release); }
  IVlxTraceSink* GetExternalSink() const { return m_pSink.load(std::memory_order_acquire); }

  // Any level to a sink; without one, levels 0 to 2 to the bundle.
  void trace_string(unsigned long level, char* text);

  void SetDir(const char* dir);  // kept, read by nothing
  int load() { return 1; }
  void Write(unsigned long, const char*) {}

  // The process's command line as read once from /proc ("" when
  // unreadable), and its part after the last "/".
  static const char* get_exec_name();
  static const char* get_process_name();

 private:
  CVlxTrace() = default;

  static std::atomic<CVlxTrace*> s_ptrace;
  static CVlxMutex s_Mutex;

  int m_nTraceLevel = 2;
  std::atomic<IVlxTraceSink*> m_pSink{nullptr};
  char m_szDir[512] = {};
};

// Lines of the string-stream form, as the rendering code writes them. Each
// answers 0; the debug one writes nothing.
int VlxMacDebugTrace(const std::stringstream& stream);
int VlxMacInfoTrace(const std::stringstream& stream);
int VlxMacWarnTrace(const std::stringstream& stream);
int VlxMacErrorTrace(const std::stringstream& stream);

// Reverses the size octets at field in place (the engine runs on
// little-endian hosts only); sizes below 2 change nothing.
void vlx_engine_swap(void* field, long size);
// 0 for null, else the octets before the terminating zero.
int VlxStrLength(const char* text);

#define VLX_TRACE(level, stream)                                      \
  do {                                                                \
    CVlxTrace* vlx_trace_ = CVlxTrace::instance();                    \
    if (vlx_trace_->Passes(level)) {                                  \
      char vlx_line_[1024];                                           \
      CTextFormator vlx_fmt_(vlx_line_, sizeof(vlx_line_));           \
      vlx_fmt_ << CVlxTrace::Prefix(level) << stream;                 \
      vlx_trace_->trace_string(level, vlx_fmt_);                      \
    }                                                                 \
  } while (0)

#define VLX_ERROR_TRACE(stream) VLX_TRACE(VLX_TRACE_ERROR, stream)
#define VLX_WARNING_TRACE(stream) VLX_TRACE(VLX_TRACE_WARNING, stream)
#define VLX_INFO_TRACE(stream) VLX_TRACE(VLX_TRACE_INFO, stream)
#define VLX_STATE_TRACE(stream) VLX_TRACE(VLX_TRACE_STATE, stream)

// "VLX Error: common/VlxTaskThread:120 Assert failed: (aEh)": module is the
// source's path below the source root, text the expression as written.
#define VLX_ASSERT_TRACE(module, text) \
  VLX_ERROR_TRACE(module << ":" << __LINE__ << " Assert failed: " << text)
