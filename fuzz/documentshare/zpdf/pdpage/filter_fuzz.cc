// The filter effect's record over arbitrary bytes, in both forms: what
// reads writes back to the same bytes, and the record then steps on a
// group (mask made, redrawn, undone, finished) and drives its generator
// over an exact 37 x 19 mask at the progress values the input names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "fuzz/documentshare/zpdf/pdpage/behavior_fuzz_support.h"

namespace {

bool SameBytes(CPDMemArchive& a, const uint8_t* data, size_t size) {
  return static_cast<size_t>(a.GetArchiveSize()) == size && std::memcmp(a.GetBuffer(), data, size) == 0;
}

void Steps(pdbehaviorfuzz::Scene& s, CPDFilterEffect& f, const uint8_t* rest, size_t n) {
  tagPDAnimObject t;
  t.group = s.group;
  t.level = PDANIM_LEVEL_WHOLE;
  f.RandomOrder().Seed(7);
  for (size_t i = 0; i < n && i < 6; ++i) {
    f.Animate(nullptr, -0.25f + static_cast<float>(rest[i]) / 170.0f, s.timeLine.get(), &t);
  }
  f.Animate(nullptr, -1.0f, s.timeLine.get(), &t);
  f.Animate(nullptr, 1.0f, s.timeLine.get(), &t);
  constexpr uint16_t kW = 37, kH = 19;
  constexpr uint32_t kR = ((kW + 15) / 16) * 2;
  std::unique_ptr<uint8_t[]> bits(new uint8_t[kR * (kH + 2)]);
  for (size_t i = 0; i < n && i < 6; ++i) {
    std::memset(bits.get(), 0, kR * (kH + 2));
    f.Generate(kW, kH, bits.get(), kR, -0.25f + static_cast<float>(rest[i]) / 170.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdbehaviorfuzz::Setup();
  if (size < 1) return 0;
  pdbehaviorfuzz::Scene s;
  const bool early = (data[0] & 1) != 0;
  CPDMemArchive in(const_cast<uint8_t*>(data + 1), static_cast<unsigned long>(size - 1), 0);
  CPDFilterEffect f;
  f.SetPDDocument(&s.doc);
  const bool read = early ? f.Do_Read_Early(in) : f.SerializeFromArchive(in, PDSER_CURRENT, s.page);
  if (!read) return 0;
  const size_t used = static_cast<size_t>(in.Tell());
  CPDMemArchive out;
  if (early) {
    if (!f.Do_Write_Early(out)) std::abort();
    if (!SameBytes(out, data + 1, used)) std::abort();
  } else {
    if (!f.SerializeToArchive(out, PDSER_CURRENT)) std::abort();
    CPDMemArchive back(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize()), 0);
    CPDFilterEffect again;
    again.SetPDDocument(&s.doc);
    if (!again.SerializeFromArchive(back, PDSER_CURRENT, s.page) || !again.Compare(&f)) std::abort();
  }
  Steps(s, f, data + 1 + used, size - 1 - used);
  return 0;
}
