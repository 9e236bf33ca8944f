/*
 * Formats printf-style calls into one string and hands it to Write, which every log line passes
 * through. Write updates the bounded cache under the mutex, then calls the test sink and prints to
 * the trace or to standard error with the mutex released. The accessors take the same mutex and
 * return copies.
 */
#include "outside/tndrlogger/tndr_logger.h"

#include <cstdarg>
#include <cstdio>

#include "outside/playercontract/trace_front.h"

namespace {

// Measures first, then prints. The first vsnprintf uses up its argument list, hence the copy. For
// "code 2004" n is 9: the buffer gets 10 bytes for the terminator and is cut back to 9. A null
// format or a formatting error gives an empty text.
std::string Format(const char* format, va_list args) {
  if (format == nullptr) return {};
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

TNDRLogger& TNDRLogger::sharedLogger() {
  // Never deleted, so destructors that run at exit can still log.
  static TNDRLogger* logger = new TNDRLogger();
  return *logger;
}

void TNDRLogger::log(const char* module, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  sharedLogger().Write(module, level, text);
}

void TNDRLogger::legacyLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  sharedLogger().Write(nullptr, level, text);
}

void TNDRLogger::Write(const char* module, int level, const std::string& text) {
  const std::string mod = module != nullptr ? module : "";
  std::function<void(int, const std::string&, const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Copied so that it can be called after the lock is released; a sink that reads the cache
    // would otherwise deadlock on mu_.
    sink = sink_;
    if (level >= 4) {
      remoteLogCache_ += (mod.empty() ? "" : "[" + mod + "] ") + text + "\n";
      if (remoteLogCache_.size() > kRemoteLogCacheLimit)
        remoteLogCache_.erase(0, remoteLogCache_.size() - kRemoteLogCacheLimit);
    }
  }
  if (sink) sink(level, mod, text);
  if (tndtra_trace_enabled(level)) {
    TNDTRACERAW(level, mod.c_str(), "", text.c_str());
    return;
  }
  std::fprintf(stderr, "%s%s%s\n", mod.c_str(), mod.empty() ? "" : ": ", text.c_str());
}

std::string TNDRLogger::remoteLogURL() const {
  std::lock_guard<std::mutex> lock(mu_);
  return remoteLogURL_;
}

void TNDRLogger::setRemoteLogURL(std::string url) {
  std::lock_guard<std::mutex> lock(mu_);
  remoteLogURL_ = std::move(url);
}

std::string TNDRLogger::remoteLogCache() const {
  std::lock_guard<std::mutex> lock(mu_);
  return remoteLogCache_;
}

void TNDRLogger::setRemoteLogCache(std::string text) {
  std::lock_guard<std::mutex> lock(mu_);
  remoteLogCache_ = std::move(text);
}

void TNDRLogger::setSinkForTesting(std::function<void(int, const std::string&, const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(mu_);
  sink_ = std::move(sink);
}
