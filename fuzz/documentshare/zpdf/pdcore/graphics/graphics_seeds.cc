// Writes the seed corpus of the graphics-record fuzz target from the
// random-record generator: single records, a run of records as a page
// holds them, and path data in both forms.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "fuzz/documentshare/zpdf/pdcore/graphics/graphics_fuzz_input.h"

namespace {

void Save(const std::string& path, unsigned char selector, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&selector, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  CPDMemArchive page;
  for (uint32_t seed = 0; seed < 120; ++seed) {
    pdgraphicsgen::Rng rng(seed);
    auto record = pdgraphicsgen::RandomRecord(rng);
    record->SetPDDocument(&doc);
    CPDMemArchive one;
    if (!record->SerializeToArchive(one, PDSER_CURRENT)) continue;
    Save(dir + "/record" + std::to_string(seed), pdgraphicsfuzz::kRecords, one);
    // On the page under small ids, which the drawing records name.
    record->SetObjectID(seed);
    record->SerializeToArchive(page, PDSER_CURRENT);
  }
  Save(dir + "/page", pdgraphicsfuzz::kRecords, page);
  for (uint32_t seed = 0; seed < 20; ++seed) {
    for (bool rle : {false, true}) {
      pdgraphicsgen::Rng rng(seed);
      auto path = pdgraphicsgen::RandomPathData(rng, rle, 60);
      CPDDoc scratch(nullptr);
      CPDMemArchive ar;
      path->SerializeToArchive(ar, scratch);
      Save(dir + (rle ? "/rle" : "/plain") + std::to_string(seed),
           rle ? pdgraphicsfuzz::kRunLengthPath : pdgraphicsfuzz::kPlainPath, ar);
    }
  }
  return 0;
}
