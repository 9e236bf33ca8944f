// Writes the paragraph fuzz target's seed corpus with our own writer:
// paragraphs without runs, with runs and text, in both forms.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"

namespace {

// The leading byte is the one the fuzz target picks the form from; the records follow it directly.
void Save(const std::string& path, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

// The counts in the record have to agree with the data handed over at the end: textLength is in
// characters, while SetExtraData takes the text's size in bytes, so "Hi there" is 8 in one and 16
// in the other.
void Fill(CPDParagraph& p, unsigned runs, const wchar_t* text) {
  tagPDParagraph rec{};
  rec.bulletX = -5;
  rec.level = 2;
  rec.paragraphFormat.lineSpacingFlag = 1;
  rec.paragraphFormat.lineSpacingValue = 30;
  rec.bulletFormat.kind = 1;
  rec.bulletFormat.pictureId = 0xFFFFFFFFu;
  rec.bulletFormat.bulletTextId = 7;
  rec.runCount = static_cast<uint16_t>(runs);
  std::wstring s = text;
  rec.textLength = static_cast<uint32_t>(s.size());
  p.SetPDParagraphStru(rec);
  std::vector<tagPDTextRun> list;
  // Each run starts two further on and has its own last value: the third is 4 and 12.
  for (unsigned i = 0; i < runs; ++i) list.push_back(tagPDTextRun{2 * i, 0, 1, 2, 3, 10 + i});
  // The extra byte keeps the request above zero for an empty text; it is not counted in the size
  // passed on.
  auto* bytes = static_cast<unsigned char*>(PDAllocMem(2 * s.size() + 1));
  for (size_t i = 0; i < s.size(); ++i) {
    // Low byte first, so 'H' becomes 0x48 0x00 whatever the width of wchar_t.
    bytes[2 * i] = static_cast<unsigned char>(s[i]);
    bytes[2 * i + 1] = static_cast<unsigned char>(s[i] >> 8);
  }
  p.SetExtraData(list.data(), list.size(), bytes, 2 * s.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  const struct {
    const char* name;
    unsigned runs;
    const wchar_t* text;
  } samples[] = {{"empty", 0, L""}, {"two_runs", 2, L"Hi there"}, {"three_runs", 3, L"a b c d e"}};
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    CPDMemArchive all;
    for (const auto& s : samples) {
      CPDParagraph p;
      p.SetPDDocument(&doc);
      Fill(p, s.runs, s.text);
      CPDMemArchive one;
      p.SerializeToArchive(one, mode);
      // Also appended to the combined archive, which thus holds the three samples in one form, one
      // after another.
      p.SerializeToArchive(all, mode);
      Save(dir + "/" + s.name + (mode == PDSER_EARLY ? "_early" : "_current"), mode == PDSER_EARLY ? 1 : 0, one);
    }
    Save(dir + std::string("/all") + (mode == PDSER_EARLY ? "_early" : "_current"), mode == PDSER_EARLY ? 1 : 0,
         all);
  }
  return 0;
}
