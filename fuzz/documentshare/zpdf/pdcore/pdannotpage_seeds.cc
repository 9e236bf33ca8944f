// Writes the annotation layer fuzz corpus with our own writers: a layer of
// two tables and three pointers in each form and layout.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"

namespace {

// The first byte is the selector that the fuzz target reads: form in bits 0-1, layout in bit 2,
// sender in bit 3.
void Save(const std::string& dir, const std::string& name, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  PDAnnotRegisterKinds();
  PDTestCipher cipher;
  cipher.key = 0;
  // The cipher is a local of main, so the pointer is taken back before main returns.
  CPDCrypto::SetCipher(&cipher);
  CPDDocument doc;
  CPDAnnotationPage layer(&doc, 0);
  // Lines get node ids 11 to 13 and pointers 21 to 23, while both use object ids 1 to 3.
  for (unsigned long i = 1; i <= 3; ++i) {
    auto* line = new CPDAnnotLine();
    line->SetNodeID(10 + i);
    line->SetObjectID(i);
    line->SetPDAnnotLineStru(tagPDAnnotLine{.kind = static_cast<unsigned char>(i), .x2 = 300, .y2 = 300});
    // A result of 0 means the layer did not take the object, so it is still ours to delete.
    if (layer.AddAnnotationObject(line) == 0) delete line;
    // Raising the recorded size once, after the first line, forces the second table without
    // writing thousands of marks.
    if (i == 1) layer.GetAnnotationTableAt(0)->SetObjectTableSize(32760);  // the next opens a second table
    auto* pointer = new CPDPointer();
    pointer->SetNodeID(20 + i);
    pointer->SetObjectID(i);
    if (layer.AddPointerObject(pointer) == 0) delete pointer;
  }
  const char* forms[] = {"chain", "enciphered_chain", "pointers", "enciphered_pointers"};
  for (unsigned char form = 0; form < 4; ++form) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      // A fresh archive for each turn keeps one form's bytes out of the next file.
      CPDMemArchive out;
      const bool ok = form == 0   ? layer.SerializeToArchive(out, mode)
                      : form == 1 ? layer.EncryptToArchive(out, mode)
                      : form == 2 ? layer.SerializePointersToArchive(out, mode)
                                  : layer.EncryptPointersToArchive(out, mode);
      if (!ok) continue;
      // Form 2 in the early layout gives 2 | 4 = 6 and the name pointers_early; its sender twin
      // gets 6 | 8 = 14.
      const unsigned char early = mode == PDSER_EARLY ? 4 : 0;
      const std::string name = std::string(forms[form]) + (early ? "_early" : "_current");
      Save(dir, name, static_cast<unsigned char>(form | early), out);
      // The bytes are the same and only the selector differs. The target then reads with sender
      // 0x51, which is none of the node ids given above.
      Save(dir, name + "_sender", static_cast<unsigned char>(form | early | 8), out);
    }
  }
  CPDCrypto::SetCipher(nullptr);
  return 0;
}
