// Writes the seed corpora of the header and factory fuzz targets with our
// own writers: <dir> header|factory.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "fuzz/documentshare/zpdf/pdfactory/fuzz_support.h"

namespace {

// The byte first leads the file because both targets take their settings from data[0] and parse
// from the next byte on. A file that can't be opened is skipped silently, so dir must exist
// beforehand.
void Save(const std::string& dir, const std::string& name, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// Widening goes through unsigned char so that a byte above 0x7F is not sign-extended. No
// terminator is added; callers pass the length separately.
std::vector<unsigned short> Units(const char* s) {
  std::vector<unsigned short> u;
  for (; *s; ++s) u.push_back(static_cast<unsigned char>(*s));
  return u;
}

void Headers(const std::string& dir) {
  CPDDocument doc;
  const auto t = Units("Quarterly review"), d = Units("Numbers"), a = Units("Finance");
  for (uint8_t v : {5, 7, 13, 14}) {
    CPDDocumentHeader h;
    h.SetVersion(v).SetDocumentSize(4000).SetPageCount(3).SetLargeObjectOffset(3000);
    h.SetOriginalDocType(L"ppt");
    h.SetTitle(t.data(), static_cast<short>(t.size()));
    h.SetDescription(d.data(), static_cast<unsigned short>(d.size()));
    h.SetAuthor(a.data(), static_cast<unsigned short>(a.size()));
    CPDMemArchive ar;
    h.SerializeToArchive(ar, doc, PDSER_CURRENT);
    Save(dir, "header_v" + std::to_string(v), 0, ar);
    if (v == 14) {
      // Kept extra bytes after the strings.
      const unsigned char extra[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
      ar.Write(extra, sizeof extra);
      // Taken after the ten bytes are appended, so the size patched in at offset 5 covers them
      // too.
      const unsigned short size = static_cast<unsigned short>(ar.GetArchiveSize());
      ar.Seek(CPDArchive::PDSeekBegin, 5);
      ar << size;
      Save(dir, "header_v14_extra", 0, ar);

      // Static, because the cipher is registered by address and must outlive this block.
      static pdfuzz::XorCipher cipher;
      CPDCrypto::SetCipher(&cipher);
      CPDCrypto::SetEnabled(true);
      CPDMemArchive enc;
      h.EncryptToArchive(enc, doc, PDSER_CURRENT, 0x0E);
      // 0x1F sets bit 0 (decipher), bits 1-3 (0x0E, the flags given to EncryptToArchive) and bit 4
      // (cipher enabled). The target must derive those same flags to read the strings back.
      Save(dir, "header_v14_enciphered", 0x1F, enc);
      CPDCrypto::ResetForTesting();
    }
  }
}

void Factory(const std::string& dir) {
  CPDObjectFactory::ResetForTesting();
  pdfuzz::RegisterFuzzClasses();
  CPDDocument doc;
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDMemArchive ar;
    pdfuzz::FigureRecord fig;
    // FigureRecord::Do_Write_Early dereferences the document pointer, so it has to be set before
    // the early pass.
    fig.SetPDDocument(&doc);
    fig.SetObjectType(5);
    fig.SetObjectID(0x12345);
    const tagPDPoint pts[] = {{100, 100}, {103, 98}, {0, 9000}};
    fig.polygon.SetPoints(3, pts);
    const tagPDRect rs[] = {{1, 2, 30, 40}};
    fig.rects.SetRects(1, rs);
    const tagPDColorAlpha pal[] = {{1, 2, 3, 255}, {4, 5, 6, 128}};
    fig.palette.SetColors(2, pal);
    fig.variant.SetWordValue(0x1234);
    fig.line.SetLine({100, 100, 103, 98});
    fig.arc.SetArc({{-5, -5, 5, 5}, 30.0f, 270.0f});
    fig.SerializeToArchive(ar, mode);
    fig.SetObjectType(64);
    fig.SerializeToArchive(ar, mode);
    // Shapes of each kind; an auto shape's type follows its common part.
    for (unsigned char kind : {0, 1, 13, 16}) {
      // 81 is not among the codes of RegisterFuzzClasses. ReadShapeCommon expects a kind byte
      // right after the header, and the polygon is the first part of the body, so its fill mode is
      // what varies here.
      fig.SetObjectType(81);
      fig.polygon.SetFillMode(kind);
      fig.SerializeToArchive(ar, mode);
    }
    // A record of a code nobody registered, kept as unknown.
    fig.SetObjectType(200);
    fig.SerializeToArchive(ar, mode);
    Save(dir, std::string("records_") + (mode == PDSER_EARLY ? "early" : "current"),
         mode == PDSER_EARLY ? 1 : 0, ar);
  }
  CPDObjectFactory::ResetForTesting();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::string which = argc > 2 ? argv[2] : "";
  // Each test excludes only the other word, so with no second argument both corpora are written.
  if (which != "factory") Headers(dir);
  if (which != "header") Factory(dir);
  return 0;
}
