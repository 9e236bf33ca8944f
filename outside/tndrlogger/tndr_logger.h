// The companion's log: one line per call, to the trace bundle when it is
// loaded and to standard error otherwise. Warnings and errors are also
// kept, newest last, in a bounded cache the base framework sends to the
// remote log. Levels: 1 trace, 2 information, 4 warning, 8 error.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "platform/base/export.h"

class QVX_EXPORT TNDRLogger {
 public:
  static TNDRLogger& sharedLogger();

  static void log(const char* module, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The same, without a module.
  static void legacyLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Where the remote log goes; empty (the default): nowhere.
  std::string remoteLogURL() const;
  void setRemoteLogURL(std::string url);
  // Recent warnings and errors, at most kRemoteLogCacheLimit characters.
  std::string remoteLogCache() const;
  void setRemoteLogCache(std::string text);
  static constexpr std::size_t kRemoteLogCacheLimit = 3000;

  // Tests: every line also goes here (level, module, text); null: none.
  void setSinkForTesting(std::function<void(int, const std::string&, const std::string&)> sink);

  void Write(const char* module, int level, const std::string& text);

 private:
  TNDRLogger() = default;
  mutable std::mutex mu_;
  std::string remoteLogURL_;
  std::string remoteLogCache_;
  std::function<void(int, const std::string&, const std::string&)> sink_;
};
