// Seeds for the compression fuzz target: frames and archive records from our
// own writer, written into the folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_compress.h"
#include "documentshare/kqutil/pdutil/tests/mem_archive.h"

namespace {

using Bytes = std::vector<unsigned char>;

bool Save(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

Bytes Text(size_t n) {
  const std::string line = "page 3: text run, font 12, colour 0x336699; ";
  Bytes b;
  while (b.size() < n) b.insert(b.end(), line.begin(), line.end());
  b.resize(n);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  int i = 0;
  bool ok = true;
  for (size_t n : {1ul, 100ul, 3000ul, 9000ul}) {
    const Bytes data = Text(n);
    Bytes frame(n + 1024);
    unsigned long len = frame.size();
    if (Compress(data.data(), frame.data(), n, &len) != 0) return 1;
    frame.resize(len);
    ok &= Save(dir + "/frame" + std::to_string(i), frame);

    pdutil_test::MemArchive record;
    PDCompress::CompressToArchive(record, data.data(), n);  // raw up to 2,048 bytes
    ok &= Save(dir + "/record" + std::to_string(i), record.bytes());
    ++i;
  }
  return ok ? 0 : 1;
}
