// Font object bytes through a document's runtime font set: a face whose
// module holds a known resource takes the input as a second font object
// of new codes (parse, merge), the setup writes the merged resource and the
// engine reloads it (classic rewrite, FreeType's load); the module's data
// is parsed again after its container is dropped; the input also arrives
// as the first font of a face of its own. Then a selection and glyphs.
#include <cstdint>
#include <string>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

struct Fonts {
  CPDDocument& doc;
  CPDObjectTable* table;
  unsigned long index = 0;

  unsigned long Add(const std::wstring& face, std::initializer_list<unsigned short> codes, const uint8_t* bytes,
                    size_t size) {
    auto* desc = new CPDFontDesc();
    desc->SetObjectID(Id());
    desc->SetFaceName(face);
    CPDFontSubset subset;
    for (unsigned short c : codes) subset.Add(c, 0);
    desc->SetSubset(subset);
    table->AddObject(desc);
    auto* font = new CPDFont();
    font->SetObjectID(Id());
    font->SetFontDescID(static_cast<uint32_t>(desc->GetObjectID()));
    font->SetPDFontExtraData(bytes, static_cast<uint32_t>(size));
    table->AddObject(font);
    return font->GetObjectID();
  }
  unsigned long Id() { return 0x80000000u | (static_cast<unsigned long>(table->GetObjectTableID()) << 18) | ++index; }
};

void Draw(CFFSpace& space) {
  FFFontDesc_tag desc;
  desc.height = 24;
  desc.weight = 400;
  space.FFSetAspectRatio(1.0);
  if (space.FFSelectFont(&desc) == 0) {
    for (char32_t c : {U'A', U'B', U'C'}) space.FFRenderGlyph(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  static const pfr_test::Bytes base = pfr_test::Pfr0Box();
  CPDDocument doc;
  CPDObjectTable* table = doc.NewObjectTableAvailable();
  if (table == nullptr) return 0;
  Fonts fonts{doc, table};
  CPDRuntimeFont& set = doc.GetRuntimeFont();
  if (set.FFMergeFont(fonts.Add(L"Box", {0x41, 0x42}, base.data(), base.size())) != 1) __builtin_trap();
  const unsigned long input = fonts.Add(L"Box", {0x41, 0x43}, data, size);
  set.FFMergeFont(input);
  set.FFSetupFont();
  set.DeletePfr();
  set.FFMergeFont(fonts.Add(L"Box", {0x44}, base.data(), base.size()));
  set.FFSetupFont();
  set.FFMergeFont(fonts.Add(L"Input", {0x41}, data, size));
  set.FFSetupFont();
  if (CFFSpace* space = doc.GetFFSpace()) Draw(*space);
  return 0;
}
