// PDU reading over arbitrary bytes, as the receiving dispatch reads: the
// header through a plain CPDNetworkPDU for the type, then the PDU again
// with its class. Bit 0 of the first byte binds a cipher. Every PDU read
// must write a PDU that reads back and writes the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pdu/pd_pdu_factory.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace {

bool WriteCurrent(CPDNetworkPDU& pdu, CPDMemArchive& out) {
  return pdu.SerializeToArchive(out, nullptr, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  pdfuzz::XorCipher cipher;
  CPDCrypto::SetCipher((data[0] & 1) != 0 ? &cipher : nullptr);
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), static_cast<unsigned long>(size - 1), 0);
  while (in.Tell() < in.GetArchiveSize()) {
    const long start = in.Tell();
    std::unique_ptr<CPDNetworkPDU> pdu = PDReadPDU(in);
    if (in.Tell() <= start) break;  // nothing more can be read here
    if (!pdu) continue;
    CPDMemArchive once;
    if (!WriteCurrent(*pdu, once)) continue;
    CPDMemArchive again(once.GetBuffer(), static_cast<unsigned long>(once.GetArchiveSize()), 0);
    std::unique_ptr<CPDNetworkPDU> back = PDReadPDU(again);
    if (!back || back->GetPDUType() != pdu->GetPDUType() || again.Tell() != once.GetArchiveSize()) {
      std::abort();
    }
    CPDMemArchive twice;
    if (!WriteCurrent(*back, twice) || twice.GetArchiveSize() != once.GetArchiveSize() ||
        std::memcmp(twice.GetBuffer(), once.GetBuffer(), static_cast<size_t>(once.GetArchiveSize())) != 0) {
      std::abort();
    }
  }
  CPDCrypto::ResetForTesting();
  return 0;
}
