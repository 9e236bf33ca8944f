// Writes the seed corpus of the text-object fuzz target with our own
// writers: a descriptor, a face description, an embedded font, a string and
// a run that uses them, alone and as one page.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

namespace {

// Builds five text objects that refer to each other by ID and saves them for two document versions
// in both serialization forms. The run names the string and the descriptor, the descriptor names
// the same string as its face name, and the font names the face description. Save puts the form
// and the version in front of the records, the two bytes the fuzz target takes off before it reads
// objects.
void Save(const std::string& path, unsigned char mode, unsigned char version, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  const unsigned char head[2] = {static_cast<unsigned char>(mode == PDSER_EARLY ? 1 : 0), version};
  std::fwrite(head, 1, 2, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The target takes the version byte modulo 16, so 6 and 14 arrive unchanged.
  for (unsigned char version : {6, 14}) {
    CPDDocument doc;
    doc.SetVersion(version);
    auto desc = std::make_unique<CPDFontDescriptor>(&doc);
    tagPDFontDescriptor d;
    d.nHeight = 240;
    d.wWeight = 700;
    d.byStyle = 0xC1;
    // This is the ID given to the string object below, as are the 1 and 3 used by the run and the
    // font for the descriptor and the face.
    d.dwFaceNameID = 2;
    d.nShadowID = -1;
    desc->SetPDFontDescriptorStru(d);
    desc->SetObjectID(1);
    auto face = std::make_unique<CPDFontDesc>();
    face->SetPDDocument(&doc);
    face->SetFaceName(L"Times New Roman");
    CPDFontSubset codes;
    for (unsigned short c : {65, 66, 67}) codes.Add(c, 0);
    face->AddSubset(codes);
    face->SetObjectID(3);
    auto font = std::make_unique<CPDFont>();
    font->SetPDDocument(&doc);
    const std::vector<uint8_t> pfr = {'P', 'F', 'R', '0', 0, 1, 2, 3};
    font->SetPDFontExtraData(pfr.data(), static_cast<uint32_t>(pfr.size()));
    font->SetFontDescID(3);
    auto name = std::make_unique<CPDStringObject>();
    name->SetPDDocument(&doc);
    // Three characters of two bytes each, low byte first; the counts passed below are 3
    // characters, not 6 bytes.
    const unsigned char units[] = {'A', 0, 'B', 0, 'C', 0};
    name->SetPDStringObjectStru(tagPDStringObject{1, 3});
    name->SetPDStringObjectExtraData(units, 1, 3);
    name->SetObjectID(2);
    auto run = std::make_unique<CPDText>();
    run->SetPDDocument(&doc);
    tagPDText r;
    r.x = 100;
    r.y = 200;
    r.foreColor = {100, 0, 0};
    r.byOptions = kPDTextHasAdvances;
    r.dwCount = 3;
    r.dwStringID = 2;
    r.dwFontDescriptorID = 1;
    run->SetPDTextStru(r);
    // One advance for each of the run's three characters, 12 bytes in all. The count, this array
    // and the advances option have to change together.
    const int32_t advances[] = {10, 20, 30};
    run->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances), sizeof advances);
    // The run comes last because the target gives a run the descriptor it has read before it.
    CPDIDObject* all[] = {desc.get(), face.get(), font.get(), name.get(), run.get()};
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      const std::string suffix = std::to_string(version) + (mode == PDSER_EARLY ? "_early" : "_current");
      CPDMemArchive page;
      for (CPDIDObject* obj : all) {
        CPDMemArchive one;
        // A record that fails in this form is skipped both as a file and in the page.
        if (!obj->SerializeToArchive(one, mode)) continue;
        Save(dir + "/type" + std::to_string(obj->GetObjectType()) + "_v" + suffix, mode, version, one);
        obj->SerializeToArchive(page, mode);
      }
      Save(dir + "/page_v" + suffix, mode, version, page);
    }
  }
  return 0;
}
