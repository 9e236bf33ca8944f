// Writes the seed corpus of fuzz_zip_bitmap: members made by our own zip
// coder from a few bitmaps (flat, striped, noisy) of several lengths, each
// behind the two bytes of its expected size, and one member with a size that
// disagrees.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"

namespace {

bool Write(const std::string& path, uint32_t expected, const void* member, uint32_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint8_t head[2] = {uint8_t(expected), uint8_t(expected >> 8)};
  const bool ok = std::fwrite(head, 1, 2, f) == 2 && std::fwrite(member, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (!InitZipEngine()) return 1;
  int n = 0;
  int written = 0;
  for (uint32_t length : {1u, 64u, 1000u, 40000u}) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<uint8_t> bits(length);
      uint32_t x = 0x9E3779B9u * (length + 1);
      for (uint32_t i = 0; i < length; ++i) {
        x = x * 1664525u + 1013904223u;
        bits[i] = kind == 0 ? 0x7F : kind == 1 ? uint8_t(i / 16 % 2 ? 0xFF : 0x00) : uint8_t(x >> 24);
      }
      uint32_t size = 0;
      // The coder refuses bitmaps that would not get smaller.
      void* member = ZipCompress(bits.data(), length, &size);
      if (!member) continue;
      const std::string base = std::string(argv[1]) + "/seed" + std::to_string(n++);
      bool ok = Write(base, length, member, size);
      if (ok && length == 1000 && kind == 1) ok = Write(base + "_short", length - 1, member, size);
      TShFreeMem(member);
      if (!ok) return 1;
      ++written;
    }
  }
  return written > 0 ? 0 : 1;
}
