// A fresh private folder per test process (ctest runs tests in parallel).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::string MakeTestFolder(const char* tag) {
  std::string t = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
  return mkdtemp(t.data()) != nullptr ? t : std::string();
}
