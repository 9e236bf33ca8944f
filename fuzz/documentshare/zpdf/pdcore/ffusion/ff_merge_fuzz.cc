// Font object bytes on their way to the screen: merged into a container
// that holds the font already, the merged container written out, and both
// the bytes and the written resource given to the text-output space, which
// parses them, rewrites them to the classic form and has FreeType load
// them; then a selection and a glyph.
#include <cstdint>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

void Draw(CFFSpace& space, const uint8_t* bytes, size_t size) {
  FFDELIVERYSPECS_tag spec;
  spec.pointer = const_cast<uint8_t*>(bytes);
  spec.word2 = static_cast<uint32_t>(size);
  if (space.FFAddFont(2, spec) == 0) return;
  FFFontDesc_tag desc;
  desc.height = 24;
  desc.weight = 400;
  if (space.FFSelectFont(&desc) == 0) {
    space.FFRenderGlyph(U'A');
    space.FFRenderGlyph(U'B');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  static const pfr_test::Bytes base = pfr_test::Pfr0Box();
  CPfr pfr;
  uint32_t total = 0;
  if (pfr.ReadContent(base.data(), base.size(), total) != kPfrOk) __builtin_trap();
  CFFSpace space(nullptr);
  space.FFSetAspectRatio(1.0);
  uint32_t n = 0;
  if (pfr.MergeExtractData2(copy.get(), size, nullptr, n) == kPfrOk) {
    CEnhanceBuf out(1024, 4096);
    if (pfr.WriteContent(out, nullptr, n) == kPfrOk) Draw(space, out.GetBuffer(), out.GetCount());
  }
  Draw(space, copy.get(), size);
  return 0;
}
