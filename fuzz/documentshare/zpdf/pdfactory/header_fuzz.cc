// The document header reader over arbitrary bytes: plain, read-only and
// deciphered reads. A header that reads is written again, and that
// writing reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace {

std::vector<unsigned char> WriteAgain(CPDDocumentHeader& h, CPDDocument& doc, bool crypt,
                                      unsigned char flags) {
  CPDMemArchive out;
  const bool ok = crypt ? h.EncryptToArchive(out, doc, PDSER_CURRENT, flags)
                        : h.SerializeToArchive(out, doc, PDSER_CURRENT);
  if (!ok) return {};
  return std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  // First byte: bit 0 decipher, bit 4 cipher enabled, bits 1-3 the string flags.
  const unsigned char ctl = data[0];
  const bool decrypt = (ctl & 1) != 0;
  const unsigned char flags = ctl & 0x0E;
  static pdfuzz::XorCipher cipher;
  CPDCrypto::SetCipher(&cipher);
  CPDCrypto::SetEnabled((ctl & 0x10) != 0);

  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  CPDDocumentHeader h;
  const bool ok = decrypt ? h.DecryptFromArchive(in, doc, flags) : h.SerializeFromArchive(in, doc);
  if (ok && in.Tell() != static_cast<long>(h.GetHeaderSize())) std::abort();

  CPDMemArchive in2(const_cast<unsigned char*>(data + 1), size - 1, 0);
  CPDDocumentHeader look;
  look.ReadDocHeaderFromArchive(in2);

  if (ok) {
    const std::vector<unsigned char> once = WriteAgain(h, doc, decrypt, flags);
    if (!once.empty()) {
      CPDMemArchive back(const_cast<unsigned char*>(once.data()), once.size(), 0);
      CPDDocumentHeader h2;
      const bool ok2 = decrypt ? h2.DecryptFromArchive(back, doc, flags)
                               : h2.SerializeFromArchive(back, doc);
      if (!ok2) std::abort();
      if (WriteAgain(h2, doc, decrypt, flags) != once) std::abort();
    }
  }
  CPDCrypto::ResetForTesting();
  return 0;
}
