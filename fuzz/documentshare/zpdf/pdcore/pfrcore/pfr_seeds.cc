// Writes the font resource fuzz targets' seed corpus with our own writers:
// each hand-built resource read and written whole, for a subset, and in the
// classic form.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_compound.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

void Save(const std::string& path, const CEnhanceBuf& buffer) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(buffer.GetBuffer(), 1, buffer.GetCount(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const struct {
    const char* name;
    pfr_test::Bytes bytes;
  } inputs[] = {{"pfr0", pfr_test::Pfr0V2()}, {"pfr0box", pfr_test::Pfr0Box()}, {"pfr1", pfr_test::Pfr1()}, {"wide", pfr_test::SyntheticPfr0(300, 6)}};
  CPfrSubset subset;
  subset.Add('A', 1);
  subset.Add('C', 1);
  for (const auto& in : inputs) {
    CPfr pfr;
    uint32_t total = 0;
    if (pfr.ReadContent(in.bytes.data(), in.bytes.size(), total) != kPfrOk) return 1;
    CEnhanceBuf whole(1024, 4096);
    CEnhanceBuf part(1024, 4096);
    CEnhanceBuf classic(1024, 4096);
    uint32_t size = 0;
    if (pfr.WriteContent(whole, nullptr, size) == kPfrOk) Save(dir + "/" + in.name + "_whole", whole);
    if (pfr.WriteContent(part, &subset, size) == kPfrOk) Save(dir + "/" + in.name + "_subset", part);
    if (pfr.WritePfr0Content(classic, nullptr, size) == kPfrOk) Save(dir + "/" + in.name + "_classic", classic);
  }
  // A run of two resources behind other bytes, and its extract stream.
  const pfr_test::Bytes run = pfr_test::Cat({{1, 2, 3, 4, 5}, pfr_test::Pfr0V2(), pfr_test::Pfr1()});
  CCompoundPfr compound;
  if (compound.Read(run.data(), run.size()) != kPfrOk) return 1;
  CEnhanceBuf written(1024, 4096);
  CEnhanceBuf extracts(1024, 4096);
  uint32_t size = 0;
  if (compound.Write(written, nullptr, 0, size) == kPfrOk) Save(dir + "/run_whole", written);
  if (compound.ExtractChars(extracts, &subset, size) == kPfrOk) Save(dir + "/run_extracts", extracts);
  return 0;
}
