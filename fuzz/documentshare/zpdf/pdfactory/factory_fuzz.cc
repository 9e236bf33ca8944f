// The factory's record reading over arbitrary bytes: each record's object
// is made from its type code (and shape kind), the archive must come back
// to the record's start, and the object then reads the record. The first
// byte picks the form and the document's original version.
#include <cstdint>
#include <cstdlib>

#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  static const bool registered = [] {
    pdfuzz::RegisterFuzzClasses();
    return true;
  }();
  (void)registered;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  CPDDocument doc;
  doc.SetOriginalDocVersion((data[0] & 2) ? 100 : 14);
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  for (int n = 0; n < 4096 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(in, doc, mode, nullptr);
    if (in.Tell() != start) std::abort();
    if (!obj) break;
    if (obj->GetPDDocument() != &doc) std::abort();
    obj->SerializeFromArchive(in, mode, nullptr);
    if (in.Tell() <= start) break;  // nothing more can be read here
    CPDMemArchive out;
    obj->SerializeToArchive(out, mode);
  }
  return 0;
}
