// Small helpers of the trace tests: a scratch folder and file reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/tracing/trace_record.h"

namespace tndtrace::testing {

// A private folder under $TMPDIR (or /tmp), removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // With a trailing '/', as the trace settings want it.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
// Names (not paths) in folder, sorted.
std::vector<std::string> ListFolder(const std::string& folder);
// Parses the file; fails the calling test when it is not intact.
std::vector<TraceRecord> ReadTraceFile(const std::string& path);

}  // namespace tndtrace::testing
