/*
 * Keeps the process's trace devices in a linked list and filters records by module name. The T120_
 * functions are thin entries to one manager, whose recursive mutex guards the list during open,
 * close and refresh. A write passes the filter, is formatted at the fill position of the device's
 * buffer and, as the descriptor stays -1, is left there for the next record to overwrite. The
 * filter is separate state under its own mutex: init_reg_filter_from replaces its expressions and
 * regex_match runs through them.
 */
#include "rtp/platform/cm_t120_trace_file.h"

#include <regex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/wall_clock_policy.h"
#include "rtp/platform/rtp_util_functions.h"
#include "rtp/platform/tandor_config.h"

namespace {

using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;

// Room per buffered line. A device allocates this much for each line and one byte for the
// terminator, so 4 lines take 4097 bytes.
constexpr size_t kLineBytes = 1024;
constexpr int kMaxFilterLines = 100;

// The mutex covers the expressions both while they are replaced and while they are matched, so a
// match never sees a half-built list.
struct Filter {
  std::mutex mutex;
  std::vector<std::unique_ptr<regex_t, void (*)(regex_t*)>> expressions;
};
Filter& GetFilter() {
  static Filter filter;
  return filter;
}
// For compiled expressions only: regfree releases what regcomp allocated, and delete releases the
// structure itself.
void FreeRegex(regex_t* r) {
  regfree(r);
  delete r;
}

// The manager lives for the process; devices are destroyed with it.
CCmT120TraceFileMgr& Manager() {
  static CCmT120TraceFileMgr mgr;
  return mgr;
}

}  // namespace

CCmT120TraceFile::CCmT120TraceFile(const char* path, long sizeLimit, bool shared)
    : m_path(path != nullptr ? path : ""), m_size_limit(sizeLimit), m_shared(shared) {
  m_buffer_size = m_lines * kLineBytes + 1;
  m_buffer = new char[m_buffer_size]();
}

CCmT120TraceFile::~CCmT120TraceFile() {
  flush_buffer();
  delete[] m_buffer;
}

// Writes one terminated record and returns its length without the terminator. A null output or a
// size of 0 gives 0 and writes nothing.
size_t CCmT120TraceFile::format_record(char* out, size_t size, bool shared, const char* module,
                                       const char* text) {
  if (out == nullptr || size == 0) return 0;
  const long long us = wall_clock_policy::now();
  const time_t seconds = static_cast<time_t>(us / 1000000);
  tm local{};
  localtime_r(&seconds, &local);
  // The clock value is in microseconds: 1234567 gives 1 second above and 234 milliseconds here.
  const long ms = static_cast<long>((us / 1000) % 1000);
  const long tid = static_cast<long>(syscall(SYS_gettid));
  const int pid = static_cast<int>(getpid());
  char head[128];
  if (shared) {
    std::snprintf(head, sizeof head, "[%02d/%02d/%04d %02d:%02d:%02d.%03ld pid=%u tid=%d]",
                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, ms, static_cast<unsigned>(pid),
                  static_cast<int>(tid));
  } else {
    std::snprintf(head, sizeof head, "[%02d/%02d/%04d %02d:%02d:%02d.%03ld pid=%d tid=%d]",
                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, ms, pid, static_cast<int>(tid));
  }
  const int n = module != nullptr
                    ? std::snprintf(out, size, "%s %s:%s\n", head, module, text ? text : "")
                    : std::snprintf(out, size, "%s %s\n", head, text ? text : "");
  if (n < 0) return 0;
  // snprintf returns the length the full text would have had. For a size of 1025 and a text of
  // 2000 the answer is 1024, the characters really stored, so a caller can add it to its fill
  // position.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

void CCmT120TraceFile::write(int a, const char* module, const char* text) {
  if (m_shared) {
    write_shared(a, module, text);
    return;
  }
  // A match means the record is left out. The module is tested even when a is 0 and its name would
  // not be printed. Shared devices have returned by now and skip the filter.
  if (module != nullptr && regex_match(module)) return;
  const size_t n = format_record(m_buffer + m_fill, m_buffer_size - m_fill, false,
                                 a != 0 ? module : nullptr, text);
  // Returning before m_fill moves keeps each record at the start of the buffer, where buffer()
  // shows the latest one while buffered() stays 0.
  if (m_fd < 0) return;  // formatted and dropped
  m_fill += n;
  if (++m_count >= m_lines) flush_buffer();
}

void CCmT120TraceFile::write_shared(int, const char*, const char*) {
  // Shared devices write straight to their file, and none is ever open.
}

void CCmT120TraceFile::flush_buffer() {
  // Without a file there is nothing to write; the buffer empties.
  m_fill = 0;
  m_count = 0;
  if (m_buffer != nullptr) m_buffer[0] = '\0';
}

// Empties the buffer first, because a new line count replaces it and the fill position would not
// fit the new one. With an unchanged or non-positive count the buffer is kept and just the limit
// changes.
void CCmT120TraceFile::refresh_settings(long sizeLimit, int lines) {
  flush_buffer();
  m_size_limit = sizeLimit;
  if (lines > 0 && lines != m_lines) {
    m_lines = lines;
    delete[] m_buffer;
    m_buffer_size = static_cast<size_t>(lines) * kLineBytes + 1;
    m_buffer = new char[m_buffer_size]();
  }
}

CCmT120TraceFileMgr::~CCmT120TraceFileMgr() {
  // The wait happens only if a device is still open, so a process without one exits without the
  // delay.
  if (m_head != nullptr) ms_sleep(200);  // lets traces of other threads finish at exit
  while (m_head != nullptr) {
    // The next pointer is read before the delete, since it lives inside the device being deleted.
    CCmT120TraceFile* next = m_head->m_next;
    delete m_head;
    m_head = next;
  }
}

// There is one device per path. A second open of the same path returns the first device and
// ignores the new limit and mode. The manager owns what it returns, so a device is given back
// through close and not deleted by the caller.
CCmT120TraceFile* CCmT120TraceFileMgr::open(const char* path, long sizeLimit, bool shared) {
  if (path == nullptr) return nullptr;
  Guard guard(m_mutex);
  for (CCmT120TraceFile* d = m_head; d != nullptr; d = d->m_next) {
    if (d->path() == path) return d;
  }
  auto* device = new CCmT120TraceFile(path, sizeLimit, shared);
  device->m_next = m_head;
  m_head = device;
  ++m_count;
  return device;
}

void CCmT120TraceFileMgr::close(CCmT120TraceFile* device) {
  if (device == nullptr) return;
  Guard guard(m_mutex);
  // Walks over the links instead of the devices, so removing the first one needs no special case:
  // the link is then m_head itself. The argument is only compared until it is found, and a pointer
  // that is not in the list changes nothing.
  for (CCmT120TraceFile** link = &m_head; *link != nullptr; link = &(*link)->m_next) {
    if (*link == device) {
      *link = device->m_next;
      --m_count;
      delete device;
      return;
    }
  }
}

void CCmT120TraceFileMgr::refresh(long sizeLimit, int lines) {
  Guard guard(m_mutex);
  for (CCmT120TraceFile* d = m_head; d != nullptr; d = d->m_next) d->refresh_settings(sizeLimit, lines);
}

CCmT120TraceFile* T120_Open_Trace_Dev(const char* path, long sizeLimit, bool shared, int) {
  return Manager().open(path, sizeLimit, shared);
}

void T120_Close_Trace_Dev(CCmT120TraceFile* device) { Manager().close(device); }

void T120_Write_Trace_Dev(CCmT120TraceFile* device, int a, const char* module, const char* text) {
  if (device != nullptr) device->write(a, module, text);
}

void T120_Refresh_Settings(long sizeLimit, int lines) { Manager().refresh(sizeLimit, lines); }

void init_reg_filter() { init_reg_filter_from(get_trace_filter_file_name()); }

// Replaces the filter with the file's expressions, at most 100. A missing or empty file leaves the
// present filter as it is.
void init_reg_filter_from(const char* path) {
  if (path == nullptr || *path == '\0') return;
  FILE* f = std::fopen(path, "re");
  if (f == nullptr) return;
  std::vector<std::string> lines;
  char line[kLineBytes];
  while (static_cast<int>(lines.size()) < kMaxFilterLines && std::fgets(line, sizeof line, f)) {
    // The line end is not part of the expression.
    line[std::strcspn(line, "\r\n")] = '\0';
    lines.emplace_back(line);
  }
  std::fclose(f);
  if (lines.empty()) return;
  Filter& filter = GetFilter();
  // Taken after the file has been read, so threads in regex_match do not wait for the disk.
  std::lock_guard<std::mutex> lock(filter.mutex);
  filter.expressions.clear();
  for (const std::string& text : lines) {
    std::unique_ptr<regex_t, void (*)(regex_t*)> r(new regex_t, &FreeRegex);
    if (regcomp(r.get(), text.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
      // regfree may only be given an expression that regcomp accepted, so release() takes the
      // structure away from FreeRegex and it is deleted directly. One bad expression then empties
      // the whole filter, and no module is left out.
      delete r.release();  // not compiled: nothing to free
      filter.expressions.clear();
      return;
    }
    filter.expressions.push_back(std::move(r));
  }
}

// Finds a match anywhere in the text unless the expression is anchored: "rtp" matches "my_rtp_x",
// "^rtp" does not. Null text or an empty filter gives false.
bool regex_match(const char* text) {
  if (text == nullptr) return false;
  Filter& filter = GetFilter();
  std::lock_guard<std::mutex> lock(filter.mutex);
  for (const auto& r : filter.expressions) {
    if (regexec(r.get(), text, 0, nullptr, 0) == 0) return true;
  }
  return false;
}
