// Record framing over arbitrary bytes: headers, sizes, ids, extra header
// bytes and body budgets of flat and nested records in both forms. The
// first byte picks the form. Unknown records must come back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/documentshare/zpdf/pdcore/framing_fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  while (in.Tell() < in.GetArchiveSize()) {
    const long start = in.Tell();
    const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(in, doc, mode);
    const bool unknown = type % 2 == 1 && type != pdfuzz::kVariantType;
    CPDMemArchive out;
    const bool ok = pdfuzz::ReadOne(in, doc, mode, &out, 0);
    const long end = in.Tell();
    if (end <= start) break;  // nothing more can be read here
    if (ok && unknown) {
      // Kept whole: the same bytes come back.
      const long n = end - start;
      if (out.GetArchiveSize() != n || std::memcmp(out.GetBuffer(), data + 1 + start, n) != 0) {
        std::abort();
      }
    }
  }
  return 0;
}
