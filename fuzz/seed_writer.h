// What the seed tools share: one seed file, "seed<n>" in the corpus folder;
// false on failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzzseeds {

inline bool WriteSeed(const char* folder, int n, const std::vector<uint8_t>& bytes) {
  const std::string path = std::string(folder) + "/seed" + std::to_string(n);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzzseeds
