// Helpers the audio plug-in's tests share: bytes from hex text, and a trace
// file that the stand-in trace bundle writes "level|module|text" lines to.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "player/tracing/trace_front_testing.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

// Spaces are ignored.
inline Bytes Hex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Binds the stand-in trace bundle of fake_app_dir to a private file for
// the object's life.
class TraceFile {
 public:
  explicit TraceFile(const char* fake_app_dir) {
    std::string pattern = (std::filesystem::temp_directory_path() / "audiotrace-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    folder_ = pattern;
    file_ = folder_ + "/traces.txt";
    setenv("KQUTIL_TRACE_FILE", file_.c_str(), 1);
    EXPECT_TRUE(tndtra_rebind_for_testing(fake_app_dir));
  }
  ~TraceFile() {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
    std::filesystem::remove_all(folder_);
  }
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  std::string Text() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string folder_, file_;
};

}  // namespace audiotest
