// Glyphs per second drawn by the text-output space into its 32-bit text
// image (both roads, on a recording context, so the image is built and
// handed over but not composited), against FreeType rendering the same
// glyphs at the same size and copying their bitmaps alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/glyph_rasterizer.h"
#include "platform/gfx/recording_context.h"

namespace {

// Compares two ways of turning the same 64 characters into glyph images at 24 pixels. One selects
// a font into a CFFSpace and calls FFTextOut on a recording context; the other renders each glyph
// with GlyphRasterizer and copies its bits into a flat buffer. Both start from the same font
// fixture and count 64 items per iteration, so their item rates are glyphs per second.
constexpr int kGlyphs = 64;
constexpr int16_t kPixels = 24;

std::vector<wchar_t> Text() {
  std::vector<wchar_t> text;
  // The text repeats A, A, B, which makes 43 A and 21 B in 64 characters.
  for (int i = 0; i < kGlyphs; ++i) text.push_back(i % 3 == 2 ? L'B' : L'A');
  return text;
}

void BM_SpaceTextOut(benchmark::State& state) {
  const int scaled = static_cast<int>(state.range(0));
  PDSetActiveDoc({true, 100, 14});
  const pfr_test::Bytes font = pfr_test::Pfr0Box();
  CFFSpace space(nullptr);
  space.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
  FFDELIVERYSPECS_tag spec;
  // spec holds a bare pointer into font. font is declared before space and is therefore destroyed
  // after it.
  spec.pointer = const_cast<uint8_t*>(font.data());
  spec.word2 = static_cast<uint32_t>(font.size());
  space.FFAddFont(2, spec);
  FFFontDesc_tag desc;
  desc.height = kPixels;
  desc.weight = 400;
  desc.red = 255;
  if (space.FFSelectFont(&desc) != 0) {
    state.SkipWithError("no font");
    return;
  }
  space.SetTextGreyLevel(4);
  space.FFSetAlignment(kFFAlignLeft | kFFAlignBaseline);
  platform::gfx::RecordingContext rec;
  space.FFSetDC(&rec);
  const std::vector<wchar_t> text = Text();
  for (auto _ : state) {
    // Clearing first keeps the recorded calls of earlier iterations from piling up.
    rec.Clear();
    tagPDPoint pos{0, 0};
    benchmark::DoNotOptimize(space.FFTextOut(10, 100, text.data(), kGlyphs, nullptr, pos, &desc, tagPOINT{10, 100},
                                             scaled, 1, 0));
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
  PDResetActiveDoc();
}
BENCHMARK(BM_SpaceTextOut)->Arg(0)->Arg(1)->ArgName("scaled");

void BM_FreeTypeRenderAndCopy(benchmark::State& state) {
  const pfr_test::Bytes font = pfr_test::Pfr0Box();
  CPfr pfr;
  uint32_t total = 0;
  pfr.ReadContent(font.data(), font.size(), total);
  CEnhanceBuf classic(4096, 4096);
  uint32_t size = 0;
  // The font is written out again into classic, and the face is opened from those bytes and not
  // from the fixture's own.
  pfr.WritePfr0Content(classic, nullptr, size);
  auto face = platform::gfx::GlyphRasterizer::FromData({classic.GetBuffer(), classic.GetCount()});
  // A 2 by 2 matrix in 16.16 fixed point, where 65536 is 1.0, so glyphs are neither scaled nor
  // slanted.
  const int32_t identity[4] = {65536, 0, 0, 65536};
  if (!face || !face->SetSize(0, kPixels, identity)) {
    state.SkipWithError("no face");
    return;
  }
  const std::vector<wchar_t> text = Text();
  // Room for two bytes per pixel of a 24 by 24 cell: 64 * 24 * 24 * 2 = 73,728 bytes.
  std::vector<uint8_t> out(static_cast<size_t>(kGlyphs) * kPixels * kPixels * 2);
  platform::gfx::GlyphBitmap g;
  for (auto _ : state) {
    size_t at = 0;
    for (wchar_t c : text) {
      face->Render(static_cast<char32_t>(c), false, g);
      // Limits the copy to the room left. Once out is full n is 0, so at never passes the end.
      const size_t n = std::min(g.bits.size(), out.size() - at);
      std::memcpy(out.data() + at, g.bits.data(), n);
      at += n;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FreeTypeRenderAndCopy);

}  // namespace
