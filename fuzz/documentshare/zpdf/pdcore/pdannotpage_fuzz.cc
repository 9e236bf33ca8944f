// The annotation layer's readers over arbitrary bytes: the plain chain,
// the enciphered chain (pass-through cipher) and the pointer section, each
// with and without a sender. The first byte picks the reader (bits 0-1),
// the layout (bit 2) and a sender (bit 3). A layer read is written back
// and read again; a sender's marks must all be the sender's.
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"

namespace {

bool ReadForm(CPDAnnotationPage& layer, CPDArchive& in, int form, unsigned char mode, unsigned long sender) {
  switch (form) {
    case 0: return layer.SerializeFromArchive(in, mode, sender);
    case 1: return layer.DecryptFromArchive(in, mode, sender);
    case 2: return layer.SerializePointersFromArchive(in, mode, sender);
    default: return layer.DecryptPointersFromArchive(in, mode, sender);
  }
}

bool WriteForm(CPDAnnotationPage& layer, CPDArchive& out, int form, unsigned char mode) {
  switch (form) {
    case 0: return layer.SerializeToArchive(out, mode);
    case 1: return layer.EncryptToArchive(out, mode);
    case 2: return layer.SerializePointersToArchive(out, mode);
    default: return layer.EncryptPointersToArchive(out, mode);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  static const bool registered = [] {
    PDAnnotRegisterKinds();
    return true;
  }();
  (void)registered;
  const int form = data[0] & 3;
  const unsigned char mode = (data[0] & 4) ? PDSER_EARLY : PDSER_CURRENT;
  const unsigned long sender = (data[0] & 8) ? 0x51 : CPDAnnotationPage::kNoSender;
  PDTestCipher cipher;
  cipher.key = 0;
  CPDCrypto::SetCipher(&cipher);
  {
    CPDDocument doc;
    CPDAnnotationPage layer(&doc, 0);
    CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
    if (ReadForm(layer, in, form, mode, sender)) {
      for (unsigned short t = 0; t < layer.GetAnnotationTableCount(); ++t) {
        const CPDObjectTable* table = layer.GetAnnotationTableAt(t);
        for (unsigned long i = 0; sender != 0 && i < table->GetItemCount(); ++i) {
          if (PDAnnotationNodeID(table->GetItemAt(i)->pObject) != sender) std::abort();
        }
      }
      CPDMemArchive out;
      if (WriteForm(layer, out, form, mode)) {
        CPDAnnotationPage back(&doc, 0);
        CPDMemArchive again(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
        ReadForm(back, again, form, mode, CPDAnnotationPage::kNoSender);
      }
    }
  }
  CPDCrypto::SetCipher(nullptr);
  if (cipher.freed != cipher.handedOut) std::abort();
  return 0;
}
