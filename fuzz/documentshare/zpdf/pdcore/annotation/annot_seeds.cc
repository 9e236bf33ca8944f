// Writes the annotation fuzz target's seeds with our own writers: one
// record of each kind in each form, whole and enciphered.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"

namespace {

// Widens a C string to 16-bit units. n is the length without the terminator, but the terminator is
// stored too: "Arial" gives n = 5 in a 12-byte block. The unsigned char cast keeps bytes above 127
// from being sign-extended. Callers pass the block to a setter and do not free it themselves.
unsigned short* Units(const char* s, unsigned long& n) {
  n = std::char_traits<char>::length(s);
  auto* p = static_cast<unsigned short*>(PDAllocMem((n + 1) * 2));
  for (unsigned long i = 0; i <= n; ++i) p[i] = static_cast<unsigned char>(s[i]);
  return p;
}

// The objects are tied to doc, so doc has to outlive the returned vector; main declares it first
// for that.
std::vector<std::unique_ptr<CPDAnnotation>> Samples(CPDDocument& doc) {
  std::vector<std::unique_ptr<CPDAnnotation>> v;
  const tagPDAnnotShape shape{1, 150, 300, 1500, 900, 28, 255, 0, 0};
  auto line = std::make_unique<CPDAnnotLine>();
  line->SetPDAnnotLineStru(shape);
  v.push_back(std::move(line));
  auto rect = std::make_unique<CPDAnnotRect>();
  rect->SetPDAnnotRectStru(shape);
  v.push_back(std::move(rect));
  auto ellipse = std::make_unique<CPDAnnotEllipse>();
  ellipse->SetPDAnnotEllipseStru(shape);
  v.push_back(std::move(ellipse));
  auto check = std::make_unique<CPDAnnotCheckMark>();
  check->SetPDAnnotCheckMarkStru(shape);
  v.push_back(std::move(check));
  auto x = std::make_unique<CPDAnnotXCheckMark>();
  x->SetPDAnnotXCheckMarkStru(shape);
  v.push_back(std::move(x));
  PDPointArray pts;
  // Gives the zigzag (0,0), (150,300), (300,0), (450,300), (600,0). Both strokes below share these
  // five points, and their records end in the same 5.
  for (int i = 0; i < 5; ++i) pts.Add({i * 150, (i % 2) * 300}, 0);
  auto pen = std::make_unique<CPDAnnotFreeHand>();
  pen->SetPDAnnotFreeHandStru({0, 28, 0, 0, 255, 5});
  pen->SetPDAnnotFreeHandData(pts);
  v.push_back(std::move(pen));
  auto hl = std::make_unique<CPDAnnotHilight>();
  hl->SetPDAnnotHilightStru({0, 283, 255, 255, 0, 5});
  hl->SetPDAnnotHilightData(pts);
  v.push_back(std::move(hl));
  auto text = std::make_unique<CPDAnnotText>();
  text->SetPDAnnotTextStru({.red = 10, .x = 300, .y = 600, .height = 300, .rotation = 900});
  unsigned long n = 0;
  unsigned short* font = Units("Arial", n);
  text->SetPDAnnotTextFontName(font, n);
  unsigned short* body = Units("one\rtwo", n);
  // The body is passed with its terminator, 8 units for 7 characters, whereas the font name and
  // the pointer's label are passed without theirs.
  text->SetPDAnnotTextExtraData(body, n + 1);
  v.push_back(std::move(text));
  auto pointer = std::make_unique<CPDPointer>();
  pointer->SetPDPointerStru({0, 0, 255, 0, 1500, 1500, 0});
  unsigned short* label = Units("Presenter", n);
  pointer->SetPDPointerTextData(label, n);
  v.push_back(std::move(pointer));
  for (size_t i = 0; i < v.size(); ++i) {
    v[i]->SetPDDocument(&doc);
    v[i]->SetObjectID(0x40 + i);
    v[i]->SetNodeID(7);
  }
  return v;
}

// The leading byte is the one the fuzz target reads as its flags; the archive follows from the
// second byte on. A file that cannot be opened is skipped.
void Save(const std::string& path, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  PDTestCipher cipher;
  // The key has to equal the one the fuzz target sets, so that wrapped seeds are read back under
  // the same cipher settings.
  cipher.key = 0;
  CPDCrypto::SetCipher(&cipher);
  CPDDocument doc;
  auto samples = Samples(doc);
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    // Bit 0 marks the early form and bit 1 is added for wrapped records, so a wrapped early seed
    // starts with 3.
    const unsigned char form = mode == PDSER_EARLY ? 1 : 0;
    const std::string suffix = mode == PDSER_EARLY ? "_early" : "_current";
    CPDMemArchive all, allWrapped;
    for (auto& obj : samples) {
      const std::string type = std::to_string(obj->GetObjectType());
      CPDMemArchive one, wrapped;
      obj->SerializeToArchive(one, mode);
      // Each object is written a second time into the running archive, which gives the target's
      // record loop a seed with several records in a row.
      obj->SerializeToArchive(all, mode);
      Save(dir + "/type" + type + suffix, form, one);
      // Wrapping may throw an int. The plain seed is already saved by then, so only this object's
      // wrapped seed is left out and the loop moves on.
      try {
        obj->EncryptToArchive(wrapped, mode);
        obj->EncryptToArchive(allWrapped, mode);
      } catch (int) {
        continue;
      }
      Save(dir + "/wrapped" + type + suffix, form | 2, wrapped);
    }
    Save(dir + "/all" + suffix, form, all);
    Save(dir + "/all_wrapped" + suffix, form | 2, allWrapped);
  }
  CPDCrypto::SetCipher(nullptr);
  return 0;
}
