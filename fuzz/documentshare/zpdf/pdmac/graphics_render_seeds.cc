// Writes the seed corpus of the renderer's fuzz target: pages of records
// from the random-record generator (their drawing records name the small
// ids the records are stored under), and records of one kind each.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

void Save(const std::string& path, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  for (uint32_t page = 0; page < 8; ++page) {
    CPDMemArchive ar;
    for (uint32_t i = 0; i < 24; ++i) {
      pdgraphicsgen::Rng rng(page * 100 + i);
      auto record = pdgraphicsgen::RandomRecord(rng);
      record->SetPDDocument(&doc);
      record->SetObjectID(i);
      record->SerializeToArchive(ar, PDSER_CURRENT);
    }
    Save(dir + "/page" + std::to_string(page), ar);
  }
  for (uint32_t seed = 0; seed < 40; ++seed) {
    pdgraphicsgen::Rng rng(seed);
    CPDMemArchive ar;
    auto brush = pdgraphicsgen::RandomBrush(rng);
    brush->SetPDDocument(&doc);
    brush->SerializeToArchive(ar, PDSER_CURRENT);
    auto record = pdgraphicsgen::RandomRecord(rng);
    record->SetPDDocument(&doc);
    record->SerializeToArchive(ar, PDSER_CURRENT);
    Save(dir + "/pair" + std::to_string(seed), ar);
  }
  return 0;
}
