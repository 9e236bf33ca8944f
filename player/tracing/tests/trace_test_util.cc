/*
 * Gives the trace tests a scratch folder and ways to look at what was written there. ReadTraceFile
 * builds on ReadBytes and passes the bytes to ParseTraceFile, whereas ReadBytes and ListFolder
 * answer with an empty result when the path cannot be opened.
 */
#include "player/tracing/tests/trace_test_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace tndtrace::testing {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored in favour of /tmp. mkdtemp replaces the X characters in place, so
  // the pattern must be a writable string.
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/tndtrace-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    // path_ stays empty, which tells the destructor that there is nothing to remove.
    return;
  }
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  // FTW_DEPTH visits contents before their folder, since remove needs an empty directory; FTW_PHYS
  // keeps the walk from following links out of the folder.
  nftw(
      path_.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  uint8_t chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  close(fd);
  return bytes;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<TraceRecord> ReadTraceFile(const std::string& path) {
  std::vector<TraceRecord> records;
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_TRUE(ParseTraceFile(bytes, &records)) << path << " is not an intact trace file ("
                                               << records.size() << " records read)";
  return records;
}

}  // namespace tndtrace::testing
