#include "player/tracing/tnd_exception_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "player/tracing/tndtrace.h"
#include "player/tracing/trace_record.h"

namespace tndtrace {
namespace {

constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr int kMaxFrames = 128;
constexpr char kModule[] = "tndtrace";

// backtrace_symbols_fd writes the symbol texts into this descriptor; the
// handler reads them back to write one record per frame. A memory file is
// rewound each time; the pipe fallback is non-blocking, so a full pipe
// loses frames instead of hanging the dying process.
constinit std::atomic<int> g_scratch_write{-1};
constinit std::atomic<int> g_scratch_read{-1};
constinit std::atomic<bool> g_scratch_rewinds{false};

void PrepareScratch() {
  if (g_scratch_write.load() >= 0) return;
  const int memory = memfd_create("tndtrace-stack", MFD_CLOEXEC);
  if (memory >= 0) {
    g_scratch_rewinds.store(true);
    g_scratch_read.store(memory);
    g_scratch_write.store(memory);
    return;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_scratch_rewinds.store(false);
    g_scratch_read.store(ends[0]);
    g_scratch_write.store(ends[1]);
  }
}

// A text built without allocating, cut at its capacity.
class SafeText {
 public:
  SafeText& Append(const char* s) {
    while (*s != 0 && length_ + 1 < sizeof buffer_) buffer_[length_++] = *s++;
    buffer_[length_] = 0;
    return *this;
  }
  SafeText& Append(const char* s, size_t n) {
    for (size_t i = 0; i < n && length_ + 1 < sizeof buffer_; ++i) buffer_[length_++] = s[i];
    buffer_[length_] = 0;
    return *this;
  }
  SafeText& AppendNumber(int value) {
    char digits[12];
    size_t n = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Append("-");
    while (n > 0) Append(&digits[--n], 1);
    return *this;
  }
  const char* c_str() const { return buffer_; }
  size_t length() const { return length_; }
  void Clear() {
    length_ = 0;
    buffer_[0] = 0;
  }

 private:
  char buffer_[kMaxTextField] = {};
  size_t length_ = 0;
};

void WriteError(const SafeText& text) { WriteRecordFromSignalHandler(8, kModule, text.c_str()); }

// False when the symbol texts could not be made. Stack use stays a few
// kilobytes: the handler may run on a small alternate stack.
bool WriteStackRecords(void* const* frames, int count, int sig) {
  const int out = g_scratch_write.load();
  const int in = g_scratch_read.load();
  if (out < 0 || in < 0) return false;
  const bool rewinds = g_scratch_rewinds.load();
  if (rewinds && (ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0)) return false;
  backtrace_symbols_fd(frames, count, out);
  if (rewinds && lseek(in, 0, SEEK_SET) != 0) return false;

  // One frame per line; a frame longer than the record's text is cut.
  constexpr size_t kFrameRoom = kMaxTextField - 40;
  SafeText text;
  text.Append("stack ");
  bool pending = false;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        text.Append(", sigid = ").AppendNumber(sig).Append("\n");
        WriteError(text);
        text.Clear();
        text.Append("stack ");
        pending = false;
      } else if (text.length() < kFrameRoom) {
        text.Append(&chunk[i], 1);
        pending = true;
      }
    }
  }
  if (pending) {
    text.Append(", sigid = ").AppendNumber(sig).Append("\n");
    WriteError(text);
  }
  return true;
}

}  // namespace

void TndExceptionHandler::installSignalHandler() {
  PrepareScratch();
  // The first unwind loads the unwinder and may allocate: do it here, not
  // in the handler.
  void* warm[2];
  backtrace(warm, 2);

  struct sigaction action {};
  action.sa_handler = &TndExceptionHandler::signalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;  // use the thread's alternate stack where it has one
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void TndExceptionHandler::removeSignalHandler() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void TndExceptionHandler::signalHandler(int sig) {
  const int saved_errno = errno;
  removeSignalHandler();

  {
    SafeText first;
    first.Append("signalHandler(), sig = ").AppendNumber(sig).Append("\n");
    WriteError(first);
  }
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  if (count > 0 && WriteStackRecords(frames, count, sig)) {
    SafeText last;
    last.Append("End of processing of signalHandler(), sig = ").AppendNumber(sig).Append("\n");
    WriteError(last);
  }

  // The signal is blocked while it is handled: raising it again leaves it
  // pending, and on return the default action ends the process by it. A
  // fault alone would do that by faulting again, but a raised or sent
  // signal would otherwise let the process run on.
  errno = saved_errno;
  raise(sig);
}

}  // namespace tndtrace
