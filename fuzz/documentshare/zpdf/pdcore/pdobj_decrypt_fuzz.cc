// Unwrapping enciphered objects from arbitrary bytes with a pass-through
// cipher: wrappers one after another, each consumed whatever it holds;
// every deciphered buffer goes back to the cipher. The first byte picks
// the form.
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  static const bool registered = [] {
    RegisterDrawingObjects();
    return true;
  }();
  (void)registered;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  PDTestCipher cipher;
  cipher.key = 0;
  CPDCrypto::SetCipher(&cipher);
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  if (CPDEncryptedObject::DecryptFromArchive(in, nullptr, mode) || in.Tell() != 0) std::abort();
  for (int n = 0; n < 1024 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj = CPDEncryptedObject::DecryptFromArchive(in, &doc, mode);
    if (obj && (obj->GetObjectType() < 64 || obj->GetObjectType() > 72)) std::abort();
    if (in.Tell() <= start) break;
  }
  CPDCrypto::SetCipher(nullptr);
  if (cipher.freed != cipher.handedOut) std::abort();
  return 0;
}
