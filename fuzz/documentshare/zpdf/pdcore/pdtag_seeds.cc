// Writes the seed corpus of the quick-start tag fuzz target with our own
// writers: the string objects of each control's kind name and value, then
// the tag list that names them.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "fuzz/documentshare/zpdf/pdcore/pdtag_fuzz_page.h"

namespace {

// The caller gets a bare pointer and hands it to the page through AddToPage.
CPDStringObject* Utf16(const std::wstring& text, CPDDocument* doc) {
  auto* s = new CPDStringObject;
  s->SetPDDocument(doc);
  std::vector<unsigned char> bytes;
  // Two bytes per character, low byte first, so J (0x4A) becomes 4A 00. Bits above the lowest 16
  // are dropped. The sizes passed below count characters, not bytes: "Join" is 4, with 8 bytes of
  // data.
  for (wchar_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
  s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::wstring b = L"%TNDQS_RUN_BGN%", s = L"%TNDQS_RUN_SPR%", e = L"%TNDQS_RUN_END%";
  // Each set becomes one seed file, tags0 to tags2, and each pair in it becomes one tag.
  const std::vector<std::pair<std::wstring, std::wstring>> sets[] = {
      {{L"Tandor QS Image Button", b + L"JoinIMG1" + s + L"Join" + s + L"join" + e},
       {L"Tandor QS Text Button", b + L"JoinTEXT2" + s + L"255" + s + L"65280" + e}},
      {{L"tandor qs hyperlink", b + L"Site" + s + L"our site" + e}},
      {{L"Tandor QS Checkbox", b + L"Remember" + s + L"CHECKED" + e}, {L"Unknown", b + e}},
  };
  int n = 0;
  for (const auto& set : sets) {
    // A new document for each set starts the ids afresh, as in the target, which makes one
    // document per input.
    CPDDocument doc;
    CPDWbPage* page = pdtagfuzz::MakeCurrentPage(doc);
    CPDMemArchive ar;
    CPDTags tags;
    tags.SetPDDocument(&doc);
    for (const auto& [kind, value] : set) {
      CPDStringObject* k = Utf16(kind, &doc);
      CPDStringObject* v = Utf16(value, &doc);
      // Kind, then value: objects must join the page in the order they are written below, or the
      // ids stored in the tag would name other strings when the target adds them.
      const unsigned long kid = pdtagfuzz::AddToPage(page, k);
      const unsigned long vid = pdtagfuzz::AddToPage(page, v);
      k->SerializeToArchive(ar, PDSER_CURRENT);
      v->SerializeToArchive(ar, PDSER_CURRENT);
      auto* tag = new CPDTag;
      tag->SetIDs(static_cast<uint32_t>(kid), static_cast<uint32_t>(vid));
      tags.AddTag(tag);
    }
    // The list goes last, so the target already has its strings on the page when it reads the
    // list.
    tags.SerializeToArchive(ar, PDSER_CURRENT);
    const std::string path = dir + "/tags" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
    std::fclose(f);
  }
  return 0;
}
