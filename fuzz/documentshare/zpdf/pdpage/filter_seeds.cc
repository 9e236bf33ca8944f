// Writes the seed corpus of the filter fuzz target with our own writer:
// records of several transitions in both forms, each followed by a few
// progress bytes; and one current record of 257 bytes, a tail after its body
// in a header with a two-byte size field.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/behavior_fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  pdbehaviorfuzz::Setup();
  pdbehaviorfuzz::Scene s;
  const tagPDFilterEffect records[] = {{18, 23, 1}, {7, 0, 0}, {17, 22, 1}, {4, 25, 0}, {8, 0, 1},
                                       {15, 14, 1}, {2, 5, 0}, {12, 6, 1}, {5, 7, 0}};
  const unsigned char progress[] = {0, 40, 85, 168, 170};
  int n = 0;
  for (const tagPDFilterEffect& r : records) {
    for (unsigned char early : {0, 1}) {
      CPDFilterEffect f;
      f.SetPDDocument(&s.doc);
      f.SetPDFilterEffectStru(r);
      CPDMemArchive out;
      if (early != 0 ? !f.Do_Write_Early(out) : !f.SerializeToArchive(out, PDSER_CURRENT)) return 1;
      FILE* file = std::fopen((std::string(argv[1]) + "/filter" + std::to_string(n++)).c_str(), "wb");
      if (file == nullptr) return 1;
      std::fwrite(&early, 1, 1, file);
      std::fwrite(out.GetBuffer(), 1, static_cast<size_t>(out.GetArchiveSize()), file);
      std::fwrite(progress, 1, sizeof progress, file);
      std::fclose(file);
      if (early == 0 && n == 1) {
        const auto wide = pdpagefuzz::WithWiderSizeAndTail(out.GetBuffer(), static_cast<size_t>(out.GetArchiveSize()), 257);
        FILE* w = std::fopen((std::string(argv[1]) + "/filter_wide").c_str(), "wb");
        if (w == nullptr || wide.empty()) return 1;
        std::fwrite(&early, 1, 1, w);
        std::fwrite(wide.data(), 1, wide.size(), w);
        std::fwrite(progress, 1, sizeof progress, w);
        std::fclose(w);
      }
    }
  }
  return 0;
}
