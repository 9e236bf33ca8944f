// Writes the seed corpus of fuzz_byte_stream: small records written with the
// stream's own writer, each behind an operation list that reads them back.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "fuzz/documentshare/kqutil/fuzz_byte_stream.h"

namespace {

using namespace fuzz_byte_stream;

// Puts the operation count, the operations and then the bytes that record wrote into one file. ops
// must hold fewer than 32 entries, because the target takes the count modulo 32 and would read the
// rest as payload.
bool WriteSeed(const std::string& folder, const char* name, const std::vector<unsigned char>& ops,
               void (*record)(CByteStream&)) {
  CByteStream s(256);
  record(s);
  std::vector<unsigned char> bytes;
  bytes.push_back(static_cast<unsigned char>(ops.size()));
  bytes.insert(bytes.end(), ops.begin(), ops.end());
  // Tell() after writing is the record's length, so unused room in the stream stays out of the
  // seed.
  if (s.GetData() != nullptr) bytes.insert(bytes.end(), s.GetData(), s.GetData() + s.Tell());
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed after a short write too, and
  // an error on the final flush counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  // The casts pick the overload of << for each value, so the types written match the operation
  // list in order.
  ok &= WriteSeed(folder, "ints", {kUChar, kChar, kShort, kUShort, kInt, kUInt}, [](CByteStream& s) {
    s << static_cast<unsigned char>(1) << 'c' << int16_t(-2) << uint16_t(0x1234) << int32_t(-5)
      << uint32_t(0x01020304);
  });
  ok &= WriteSeed(folder, "reals", {kFloat, kDouble, kDouble}, [](CByteStream& s) {
    s << 1.5f << 1.0 << -2.25e10;
  });
  ok &= WriteSeed(folder, "strings", {kString, kString, kString, kUInt}, [](CByteStream& s) {
    s.WriteString("ab");
    s.WriteString(nullptr);
    s.WriteString("a longer text of a record");
    s << uint32_t(7);
  });
  // Reads bytes 0 to 3, seeks to 2, reads two bytes up to 4, skips 6 - 8 = -2 back to 2, then
  // reads a 32-bit value that straddles both words.
  ok &= WriteSeed(folder, "raw_and_seek",
                  {static_cast<unsigned char>(kRead | (4 << 4)), static_cast<unsigned char>(kSeek | (2 << 4)),
                   kUShort, static_cast<unsigned char>(kSkip | (6 << 4)), kUInt},
                  [](CByteStream& s) { s << uint32_t(0xCAFEBABE) << uint32_t(0x0BADF00D); });
  // The record is only five bytes long, so the eight-byte double cannot fit either, wherever the
  // string read leaves the position.
  ok &= WriteSeed(folder, "short_record", {kString, kDouble}, [](CByteStream& s) {
    s << uint32_t(100) << static_cast<unsigned char>('x');  // length past the end
  });
  return ok ? 0 : 1;
}
