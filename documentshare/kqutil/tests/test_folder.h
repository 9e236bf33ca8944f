// A private scratch folder for a test, removed with its contents.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kqutil_test {

class TestFolder {
 public:
  // A TMPDIR that is unset or not absolute falls back to /tmp.
  TestFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") +
                          "/kqutil-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name only after it succeeds. On
    // failure path() stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kqutil_test
