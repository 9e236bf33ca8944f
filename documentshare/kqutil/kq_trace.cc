#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>

#include "documentshare/include/hmf/kq/kq_cstring.h"
#include "documentshare/include/hmf/kq/kq_hexstring.h"
#include "documentshare/include/hmf/kq/kq_trace_file.h"
#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/kqutil/kq_trace_line.h"
#include "platform/base/encoding.h"

namespace KQ {
namespace {

// Formatting starts with room for 512 characters and doubles it until the
// text fits. The wide formatter only says "did not fit", also for texts it
// can never format, so the room is bounded.
constexpr size_t kFirstRoom = 512;
constexpr size_t kMaxRoom = size_t(1) << 24;

int VFormat(char* buf, size_t room, const char* format, va_list args) {
  return std::vsnprintf(buf, room, format, args);
}
int VFormat(wchar_t* buf, size_t room, const wchar_t* format, va_list args) {
  return std::vswprintf(buf, room, format, args);
}

}  // namespace

template <class T>
void CStringT<T>::Format(const T* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <class T>
void CStringT<T>::FormatV(const T* format, va_list args) {
  m_str.clear();
  if (format == nullptr) return;
  for (size_t room = kFirstRoom; room <= kMaxRoom; room *= 2) {
    m_str.resize(room);
    va_list copy;
    va_copy(copy, args);
    const int r = VFormat(m_str.data(), room, format, copy);
    va_end(copy);
    if (r >= 0 && static_cast<size_t>(r) < room) {
      m_str.resize(static_cast<size_t>(r));
      return;
    }
    if (r < 0 && sizeof(T) == sizeof(char)) break;  // a narrow failure is not about room
  }
  m_str.clear();
}

template class CStringT<char>;
template class CStringT<wchar_t>;

const char* CHexString::Create(const void* begin, const void* end) {
  delete[] m_text;
  m_text = nullptr;
  const unsigned char* first = static_cast<const unsigned char*>(begin);
  const unsigned char* last = static_cast<const unsigned char*>(end);
  if (first == nullptr || last < first) return nullptr;
  const size_t n = static_cast<size_t>(last - first);
  const size_t room = n * 5 + 100;
  m_text = new char[room];
  char* out = m_text;
  for (size_t row = 0; row < n; row += 16) {
    const unsigned char* p = first + row;
    const size_t in_row = n - row < 16 ? n - row : 16;
    out += std::snprintf(out, 12, "%08x : ",
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu));
    for (size_t i = 0; i < 16; ++i) {
      if (i < in_row) {
        std::snprintf(out, 4, "%02x ", p[i]);
      } else {
        std::memcpy(out, "   ", 3);
      }
      out += 3;
    }
    // Columns 59 to 61 are blank; the characters start at column 62.
    std::memcpy(out, "   ", 3);
    out += 3;
    for (size_t i = 0; i < in_row; ++i) {
      const unsigned char c = p[i];
      *out++ = (c == 0 || c == '\n') ? ' ' : static_cast<char>(c);
    }
    *out++ = '\n';
  }
  *out = 0;
  return m_text;
}

}  // namespace KQ

namespace kqutil {

std::string FormatTraceLine(const std::tm& local, long clock_count, const char* module,
                            const char* message) {
  KQ::CStringT<char> line;
  line.Format("%4d-%02d-%02d %02d:%02d:%02d.%03d %s[%d] %s", local.tm_year + 1900,
              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
              static_cast<int>(clock_count % 1000000), module != nullptr ? module : "", 0,
              message != nullptr ? message : "");
  return line.c_str();
}

}  // namespace kqutil

namespace {

bool g_normal_on = true;
bool g_console_on = false;
bool g_file_on = false;

// Wide text goes out as UTF-8; characters that have no UTF-8 form become '?'.
std::string WideToLineText(const wchar_t* s) {
  if (s == nullptr) return "";
  const std::wstring_view text(s);
  std::string out;
  if (platform::text::WideToUtf8(text, out)) return out;
  out.clear();
  for (wchar_t c : text) {
    std::string one;
    out += platform::text::WideToUtf8(std::wstring_view(&c, 1), one) ? one : "?";
  }
  return out;
}

std::string BuildLine(const void* module, const void* format, va_list args, int wide) {
  std::string mod;
  std::string msg;
  if (wide == 0) {
    KQ::VL2TT<char> text(static_cast<const char*>(format), args);
    mod = module != nullptr ? static_cast<const char*>(module) : "";
    msg = text.c_str();
  } else {
    KQ::VL2TT<wchar_t> text(static_cast<const wchar_t*>(format), args);
    mod = WideToLineText(static_cast<const wchar_t*>(module));
    msg = WideToLineText(text.c_str());
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return kqutil::FormatTraceLine(local, static_cast<long>(std::clock()), mod.c_str(), msg.c_str());
}

void WriteStdout(const void* module, const void* format, va_list args, int wide) {
  const std::string line = BuildLine(module, format, args, wide);
  std::fputs(line.c_str(), stdout);
}

}  // namespace

TraceFile& TraceFile::Instance() {
  static TraceFile instance;
  return instance;
}

TraceFile::TraceFile() { std::setlocale(LC_CTYPE, ""); }

TraceFile::~TraceFile() { Close(); }

void TraceFile::Close() {
  if (m_file != nullptr) std::fclose(m_file);
  m_file = nullptr;
}

bool TraceFile::SetFile(const char* path) {
  Close();
  if (path == nullptr) return false;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  m_file = ::fdopen(fd, "a");
  if (m_file == nullptr) {
    ::close(fd);
    return false;
  }
  return true;
}

void TraceFile::vtrace(ETracePriority, const void* module, const void* format, va_list args,
                       int wide) {
  FILE* f = Instance().m_file;
  if (f == nullptr) return;
  const std::string line = BuildLine(module, format, args, wide);
  std::fputs(line.c_str(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

extern "C" {

void _kq_vtrace_normal(ETracePriority, const void* module, const void* format, va_list args,
                       int wide) {
  WriteStdout(module, format, args, wide);
}

void _kq_vtrace_console(ETracePriority, const void* module, const void* format, va_list args,
                        int wide) {
  WriteStdout(module, format, args, wide);
}

void _kq_vtrace_ex(ETracePriority priority, const void* module, const void* format, va_list args,
                   int wide) {
  if (g_normal_on) {
    va_list copy;
    va_copy(copy, args);
    _kq_vtrace_normal(priority, module, format, copy, wide);
    va_end(copy);
  }
  if (g_console_on) {
    va_list copy;
    va_copy(copy, args);
    _kq_vtrace_console(priority, module, format, copy, wide);
    va_end(copy);
  }
  if (g_file_on) {
    va_list copy;
    va_copy(copy, args);
    TraceFile::vtrace(priority, module, format, copy, wide);
    va_end(copy);
  }
}

kq_vtrace_func kq_trace_remove_normal() {
  g_normal_on = false;
  return _kq_vtrace_normal;
}

kq_vtrace_func kq_trace_set_console() {
  g_console_on = true;
  return _kq_vtrace_console;
}

kq_vtrace_func kq_trace_set_file(const char* path) {
  TraceFile::Instance().SetFile(path);
  g_file_on = true;
  return TraceFile::vtrace;
}

void kq_trace_reset_for_testing() {
  g_normal_on = true;
  g_console_on = false;
  g_file_on = false;
  TraceFile::Instance().Close();
}

void kqa_traceinfo(const char*, ...) {}
void kqw_traceinfo(const wchar_t*, ...) {}
void kqa_vtraceinfo(const char*, va_list) {}
void kqw_vtraceinfo(const wchar_t*, va_list) {}

}  // extern "C"
