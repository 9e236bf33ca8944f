// Writes the seed corpora of the document-object fuzz targets with our own
// writers; a corpus folder whose name holds "decrypt" gets wrapped records.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_record.h"
#include "fuzz/documentshare/zpdf/pdcore/pdobj_fuzz_samples.h"

namespace {

// Writes one corpus per run, either plain drawing records or records wrapped by the cipher. Both
// ways go through the two serialization forms, save each record alone, and also collect the
// records of a form in one archive that is saved last. Save puts the form in front as the first
// byte, whose low bit the fuzz targets read to choose the same form again.
void Save(const std::string& dir, const std::string& name, unsigned char mode, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  const unsigned char first = mode == PDSER_EARLY ? 1 : 0;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

const char* Suffix(unsigned char mode) { return mode == PDSER_EARLY ? "_early" : "_current"; }

void Records(const std::string& dir) {
  // The document is declared before the samples, so it is destroyed after the objects that were
  // given its address.
  CPDDocument doc;
  auto samples = pdobjfuzz::Samples(doc);
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDMemArchive all;
    for (auto& obj : samples) {
      CPDMemArchive one;
      // An object that cannot be written in this form gets no file and is left out of the page
      // too.
      if (!obj->SerializeToArchive(one, mode)) continue;
      Save(dir, "type" + std::to_string(obj->GetObjectType()) + "_" +
                    std::to_string(obj->GetObjectID()) + Suffix(mode),
           mode, one);
      obj->SerializeToArchive(all, mode);
    }
    Save(dir, std::string("page") + Suffix(mode), mode, all);
  }
}

void Decrypt(const std::string& dir) {
  PDTestCipher cipher;
  cipher.key = 0;
  // The cipher is a local registered by address, so it has to be set before the first wrap and
  // unset before this function returns.
  CPDCrypto::SetCipher(&cipher);
  CPDDocument doc;
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDMemArchive all;
    // 64, 67, 71 and 72 lie in the range 64 to 72 that the decrypt target accepts for an unwrapped
    // object; 48 and 1 lie outside it.
    for (unsigned short type : {64, 67, 71, 72, 48, 1}) {
      PDTestRecord inner(&doc);
      inner.SetObjectType(type);
      // The ID follows from the type: 64 gives 0x140.
      inner.SetObjectID(0x100u + type);
      inner.body = {1, 2, 3, static_cast<unsigned char>(type)};
      CPDMemArchive one;
      CPDEncryptedObject::EncryptToArchive(inner, one, mode);
      Save(dir, "wrapped" + std::to_string(type) + Suffix(mode), mode, one);
      CPDEncryptedObject::EncryptToArchive(inner, all, mode);
    }
    Save(dir, std::string("wrapped_all") + Suffix(mode), mode, all);
  }
  CPDCrypto::SetCipher(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The whole argument is searched, parent folders included.
  if (dir.find("decrypt") != std::string::npos) {
    Decrypt(dir);
  } else {
    Records(dir);
  }
  return 0;
}
