/*
 * Writes levelled trace lines to one log file shared by the process. rtp_trace drops lines above
 * the configured level, then gets the single CRtpTraceFile, lets Check() open or empty the file,
 * and prints the finished line. The holder's mutex covers creating and resetting that object, not
 * the writing. When the file can't be opened the line is dropped, and the next accepted call tries
 * again.
 */
#include "rtp/platform/rtp_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "outside/util/wall_clock_policy.h"
#include "platform/base/paths.h"
#include "rtp/platform/rtp_config.h"

namespace {

constexpr const char kConfigFile[] = "RtpConfig.ini";
constexpr const char kLogFile[] = "rtp.log";

struct TraceFileHolder {
  std::mutex mutex;
  std::unique_ptr<CRtpTraceFile> file;
  std::string folder;
};
// A function-local static is built on first use, so tracing works even from the constructors of
// other static objects.
TraceFileHolder& Holder() {
  static TraceFileHolder holder;
  return holder;
}

const char* LevelName(int level) {
  static const char* const names[] = {"EMERG",   "ALERT",  "CRIT", "ERROR",
                                      "WARNING", "NOTICE", "INFO", "DEBUG"};
  return level >= 0 && level < 8 ? names[level] : "UNKNOWN";
}

// Accepts both kinds of slash: "a/b\c.cc" gives "c.cc".
const char* BaseName(const char* path) {
  if (path == nullptr) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

}  // namespace

CRtpTraceFile* CRtpTraceFile::getInstance() {
  TraceFileHolder& holder = Holder();
  std::lock_guard<std::mutex> lock(holder.mutex);
  if (!holder.file) {
    // The constructor is private, which rules out std::make_unique.
    holder.file.reset(new CRtpTraceFile());
    holder.file->m_folder = holder.folder;
    holder.file->Open();
  }
  return holder.file.get();
}

void CRtpTraceFile::reset_for_testing(const std::string& folder) {
  TraceFileHolder& holder = Holder();
  std::lock_guard<std::mutex> lock(holder.mutex);
  // Pointers from getInstance() dangle after this, so no trace may be in progress.
  holder.file.reset();
  holder.folder = folder;
}

CRtpTraceFile::~CRtpTraceFile() {
  if (m_file != nullptr) std::fclose(m_file);
}

void CRtpTraceFile::Open() {
  const std::string folder =
      m_folder.empty() ? platform::paths::TemporaryItemsFolder() : m_folder;
  if (folder.empty()) return;
  const std::string path = folder + "/" + kLogFile;
  // A link planted in place of the log is refused, not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  m_file = fdopen(fd, "a");
  // Once fdopen succeeds, the FILE owns the descriptor and fclose closes it; only on failure must
  // it be closed here.
  if (m_file == nullptr) ::close(fd);
}

void CRtpTraceFile::Check() {
  if (m_file == nullptr) Open();
  if (m_file == nullptr) return;
  CRTPConfig* config = CRTPConfig::getInstance(kConfigFile);
  const double megabytes = config != nullptr ? config->getDouble("MaxLogFileSize", 2) : 2;
  const long position = std::ftell(m_file);
  // The default of 2 allows 2097152 bytes; a fraction works too, 0.5 giving 524288.
  if (position > static_cast<long>(megabytes * 1048576)) {
    // Emptied through the open descriptor: only this file is touched.
    std::fflush(m_file);
    // Without the rewind ftell could go on reporting the old length, and the next call would empty
    // the file again.
    if (ftruncate(fileno(m_file), 0) == 0) std::rewind(m_file);
  }
}

void CRtpTraceFile::print(const char* text) {
  if (text == nullptr || m_file == nullptr) return;
  std::fputs(text, m_file);
  std::fflush(m_file);
}

void rtp_trace(int level, const char* sourceFile, int line, const char* format, ...) {
  CRTPConfig* config = CRTPConfig::getInstance(kConfigFile);
  const int traceLevel = config != nullptr ? config->getInt("TraceLevel", 6) : 6;
  // Tested before any formatting, so a dropped line costs only the setting lookup. With the
  // default 6, INFO is written and DEBUG is not.
  if (traceLevel < level) return;
  CRtpTraceFile* file = CRtpTraceFile::getInstance();
  file->Check();

  char message[2048] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    // A message longer than 2047 characters is cut, not refused.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
  }
  const long long us = wall_clock_policy::now();
  const time_t seconds = static_cast<time_t>(us / 1000000);
  tm local{};
  localtime_r(&seconds, &local);
  char when[32];
  std::strftime(when, sizeof when, "%m-%d %H:%M:%S", &local);
  const unsigned ms = static_cast<unsigned>((us % 1000000) / 1000);
  char text[2048 + 256];
  // Milliseconds are padded to four digits: 123456 microseconds past the second print as ".0123".
  std::snprintf(text, sizeof text, "[%s][%s.%.4u][%s:%d]: %s\n", LevelName(level), when, ms,
                BaseName(sourceFile), line, message);
  file->print(text);
}
