// Outside bytes as a compression frame and as an archive record.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_compress.h"
#include "documentshare/kqutil/pdutil/tests/mem_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  {
    const unsigned long room = size * 8 + 64;
    std::vector<unsigned char> out(room);
    unsigned long len = room;
    const int rc = Decompress(data, out.data(), size, &len);
    // Success needs a whole frame and fits the room; a failure leaves the
    // length alone.
    if (rc == 0 ? (len > room || size < kPDFrameOverhead) : len != room) std::abort();
  }
  {
    pdutil_test::MemArchive archive(std::vector<unsigned char>(data, data + size));
    unsigned long len = 0;
    std::unique_ptr<unsigned char[]> block(PDCompress::DecompressFromArchive(archive, &len));
    if (block != nullptr) {
      // A block is never empty and lies within what was allocated.
      if (len == 0) std::abort();
      volatile unsigned char last = block[len - 1];
      (void)last;
    }
  }
  return 0;
}
