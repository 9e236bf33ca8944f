// The page header reader over arbitrary bytes, plain and deciphered. A
// header that reads is written again; that header reads back and writes
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "fuzz/documentshare/zpdf/pdpage/page_fuzz_support.h"

namespace {

// Gives back an empty vector when the write is refused. The caller takes that as nothing to check
// after the first write; after the second, an empty result differs from the first bytes and
// aborts.
std::vector<unsigned char> WriteAgain(CPDWbPageHeader& h, CPDDocument& doc, unsigned char mode,
                                      bool crypt, unsigned char flags) {
  CPDMemArchive out;
  const bool ok = crypt ? h.EncryptToArchive(out, doc, mode, flags) : h.SerializeToArchive(out, doc, mode);
  if (!ok) return {};
  return std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  pdpagefuzz::Setup();
  const unsigned char ctl = data[0];
  const unsigned char mode = pdpagefuzz::ModeOf(ctl);
  const bool crypt = (ctl & 2) != 0;
  // Bit 3 of the control byte becomes 0x04 and bit 4 becomes 0x10, so a control of 0x18 gives
  // 0x14; no other flag bit can come from the input.
  const unsigned char flags = static_cast<unsigned char>(((ctl >> 3) & 1 ? 0x04 : 0) | ((ctl >> 4) & 1 ? 0x10 : 0));
  static pdpagefuzz::XorCipher cipher;
  // The cipher and its switch are shared static state, so they are set on each run and reset
  // before the return below. The cipher object is static too, so the installed pointer stays
  // valid.
  CPDCrypto::SetCipher(&cipher);
  CPDCrypto::SetEnabled((ctl & 4) != 0);

  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  CPDWbPageHeader h;
  const bool ok = crypt ? h.DecryptFromArchive(in, doc, mode, flags) : h.SerializeFromArchive(in, doc, mode);
  if (ok) {
    const std::vector<unsigned char> once = WriteAgain(h, doc, mode, crypt, flags);
    if (!once.empty()) {
      CPDMemArchive back(const_cast<unsigned char*>(once.data()), once.size(), 0);
      CPDWbPageHeader h2;
      const bool ok2 = crypt ? h2.DecryptFromArchive(back, doc, mode, flags)
                             : h2.SerializeFromArchive(back, doc, mode);
      if (!ok2) std::abort();
      if (WriteAgain(h2, doc, mode, crypt, flags) != once) std::abort();
    }
  }
  CPDCrypto::ResetForTesting();
  return 0;
}
