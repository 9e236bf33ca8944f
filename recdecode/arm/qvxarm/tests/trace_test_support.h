// What the trace file tests share: a private folder that goes away with the
// test, whole-file reads and writes, and the two clocks held still.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/T120_Timer.h"
#include "recdecode/arm/qvxarm/TraceSupport.h"

namespace trace_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvxarm_trace_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// The clocks every trace file reads, set by the test.
inline int64_t g_wall = 0x5F5E1000;
inline uint64_t g_micros = 0x1234ull * 1000;
inline int64_t Wall() { return g_wall; }
inline uint64_t Micros() { return g_micros; }

class StillClocks {
 public:
  StillClocks() {
    g_wall = 0x5F5E1000;
    g_micros = 0x1234ull * 1000;
    set_trace_wall_clock(Wall);
    set_t120_microsecond_clock(Micros);
  }
  ~StillClocks() {
    set_trace_wall_clock(nullptr);
    set_t120_microsecond_clock(nullptr);
  }
};

// Four big-endian bytes of a value, for fixtures that hold a clock's reading.
inline std::string Be32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

}  // namespace trace_test
