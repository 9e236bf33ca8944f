// The page record reader over arbitrary bytes. A page that reads is
// written again; that record must read back and write the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

std::vector<unsigned char> WriteAgain(CPDWbPage& page, unsigned char mode) {
  CPDMemArchive out;
  if (!page.SerializeToArchive(out, mode)) return {};
  return std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  pdpagefuzz::Setup();
  const unsigned char mode = pdpagefuzz::ModeOf(data[0]);
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  CPDWbPage page(&doc);
  page.SetSkipAnimationFlag((data[0] & 2) != 0);
  if (!page.SerializeFromArchive(in, mode)) return 0;
  const std::vector<unsigned char> once = WriteAgain(page, mode);
  if (once.empty()) return 0;
  CPDMemArchive back(const_cast<unsigned char*>(once.data()), once.size(), 0);
  CPDWbPage again(&doc);
  again.SetSkipAnimationFlag((data[0] & 2) != 0);
  if (!again.SerializeFromArchive(back, mode)) std::abort();
  if (WriteAgain(again, mode) != once) std::abort();
  return 0;
}
