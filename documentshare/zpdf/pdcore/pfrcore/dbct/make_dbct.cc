// Writes the double-byte translation tables from the C library's Shift_JIS
// converter: "DBCt-128.bin" takes Shift_JIS double-byte codes (encoding 1)
// to UTF-16 code units (encoding 0), "DBCt-129.bin" the other way. Each is
// a run of big-endian pairs (source, translation) in ascending order of the
// source; a UTF-16 unit that several codes give maps back to the lowest.
//   make_dbct OUTPUT_FOLDER
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;

bool Save(const std::string& path, const Pairs& pairs) {
  std::vector<uint8_t> bytes;
  for (const auto& [from, to] : pairs) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(from >> 8), static_cast<uint8_t>(from),
                               static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(to)});
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_dbct OUTPUT_FOLDER\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-16BE", "SHIFT_JIS");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("make_dbct: Shift_JIS converter");
    return 1;
  }
  Pairs forward;
  std::map<uint16_t, uint16_t> backward;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrail(trail)) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[8];
      char* ip = in;
      char* op = reinterpret_cast<char*>(out);
      size_t inLeft = 2;
      size_t outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) continue;
      if (sizeof out - outLeft != 2) continue;  // one code unit of the basic plane only
      const auto code = static_cast<uint16_t>((lead << 8) | trail);
      const auto unit = static_cast<uint16_t>((out[0] << 8) | out[1]);
      forward.emplace_back(code, unit);
      backward.emplace(unit, code);  // the first (lowest) code stays
    }
  }
  iconv_close(cd);
  std::sort(forward.begin(), forward.end());
  const Pairs back(backward.begin(), backward.end());
  const std::string dir = argv[1];
  if (forward.empty() || !Save(dir + "/DBCt-128.bin", forward) || !Save(dir + "/DBCt-129.bin", back)) {
    std::fprintf(stderr, "make_dbct: cannot write the tables into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
