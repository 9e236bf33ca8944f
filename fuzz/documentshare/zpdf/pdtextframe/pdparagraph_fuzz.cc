// The paragraph reader over arbitrary bytes, in the form the first byte
// picks (bit 0: early). Every record that reads is written, read again and
// written again: both writes must agree. The bytes a record claims for its
// runs and text must be within it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CPDMemArchive& ar) { return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  for (int n = 0; n < 256 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    CPDParagraph p;
    p.SetPDDocument(&doc);
    const bool ok = p.SerializeFromArchive(in, mode, nullptr);
    const long end = in.Tell();
    if (end <= start) break;
    if (!ok) continue;
    // What was read lies within the record.
    const uint64_t record = static_cast<uint64_t>(end - start);
    if (p.GetTextDataSize() > record || p.GetTextRunCount() * 15 > record) std::abort();
    CPDMemArchive first;
    if (!p.SerializeToArchive(first, mode)) continue;
    Bytes once = Contents(first);
    CPDMemArchive again(once.data(), once.size(), 0);
    CPDParagraph copy;
    copy.SetPDDocument(&doc);
    if (!copy.SerializeFromArchive(again, mode, nullptr)) std::abort();
    CPDMemArchive second;
    if (!copy.SerializeToArchive(second, mode) || Contents(second) != once) std::abort();
  }
  return 0;
}
