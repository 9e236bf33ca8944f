// Writes the seed corpus of the page's animation-event fuzz target with the
// context's own writer: each kind the page takes, with contexts at several
// steps, and a flush without one.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

std::vector<unsigned char> Context(int next, unsigned elapsed, bool withEffect) {
  CPDAnimContext context;
  context.SetPageNumber(1);
  context.AddOneSequenceStatus(new CPDSequenceStatus(tagSequenceStatus{0, next, elapsed}));
  if (withEffect) context.AddOneEffectStatus(new CPDEffectStatus(tagPDEffectStatus{0, 0, 1, 20}));
  CPDMemArchive ar;
  context.SerializeToArchive(ar);
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  struct Seed {
    unsigned char kind;
    unsigned char value;
    std::vector<unsigned char> context;
  };
  const Seed seeds[] = {
      {129, 0, Context(0, 0, false)}, {129, 0, Context(1, 30, true)}, {130, 0, Context(2, 0, true)},
      {131, 1, Context(-1, 0, false)}, {134, 0, Context(3, 0, true)}, {136, 0, {}},
  };
  int n = 0;
  for (const Seed& s : seeds) {
    const std::string path = dir + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const unsigned char head[6] = {s.kind, s.value, 0, 0, 0, 1};
    std::fwrite(head, 1, sizeof head, f);
    if (!s.context.empty()) std::fwrite(s.context.data(), 1, s.context.size(), f);
    std::fclose(f);
  }
  return 0;
}
