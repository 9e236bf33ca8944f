// Component packages from the network: any bytes unpack or are refused,
// and nothing is ever written outside the destination folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gpc/common/unpack/gpc_unpack.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = [] {
    std::string t = (fs::temp_directory_path() / "fuzz_unpack_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    return fs::path(t);
  }();
  const fs::path archive = root / "pack.7z";
  const fs::path dest = root / "out" / "dest";
  FILE* f = std::fopen(archive.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  GpcDecompressFile7z(archive.c_str(), dest.c_str());
  // Only the destination may have appeared beside the archive.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec))
    if (e.path().filename() != "pack.7z" && e.path().filename() != "out") std::abort();
  for (const auto& e : fs::directory_iterator(root / "out", ec))
    if (e.path().filename() != "dest") std::abort();
  fs::remove_all(root / "out", ec);
  return 0;
}
