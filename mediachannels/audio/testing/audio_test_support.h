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

#include "outside/playercontract/trace_front_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

using qvx_testing::Hex;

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
