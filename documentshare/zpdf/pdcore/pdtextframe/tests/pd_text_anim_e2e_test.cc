// End to end on cairo: a paragraph animated word by word ends drawing the
// same pixels as the paragraph drawn plainly. The drawing front paints each
// non-space character of a text pass as a box of its colour, one pixel per
// ten twips, so that a text drawn at another place, in another colour or
// not at all changes the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"
#include "platform/gfx/bitmap_context.h"

namespace {

using namespace pdtextanimtest;
namespace gfx = platform::gfx;

int BoxText(void* gc, const tagPDPoint& origin, const tagPDPoint&, tagPDColor, tagPDColor colour,
            const PDTextParameter& p, unsigned char, CPDWbPage*) {
  auto* context = static_cast<GraphicContext*>(gc);
  gfx::Context* target = context != nullptr ? context->GetCurrentGC() : nullptr;
  if (target == nullptr || p.pText == nullptr) return 0;
  const int h = p.pFontDesc != nullptr ? std::abs(p.pFontDesc->GetPDFontDescriptorStru().nHeight) : 0;
  target->SetFillColor(gfx::Color::FromRgba8(colour.red, colour.green, colour.blue));
  long x = origin.x;
  for (uint32_t i = 0; i < p.dwCount; ++i) {
    const long advance = p.pDelta != nullptr ? p.pDelta[i] : 100;
    if (p.pText[i] != L' ') target->FillRect(gfx::Rect(x / 10.0, origin.y / 10.0, advance * 0.6 / 10.0, h / 10.0));
    x += advance;
  }
  return 1;
}

const PDDrawFront kBoxFront{[](auto...) { return 1; }, [](auto...) { return 1; }, [](auto...) { return 1; },
                            [](auto...) { return 1; }, [](auto...) { return 1; }, &BoxText};

class TextAnimEndToEndTest : public TextAnimTest {
 protected:
  void SetUp() override {
    TextAnimTest::SetUp();
    PDSetDrawFront(&kBoxFront);
  }
  void TearDown() override {
    PDSetDrawFront(nullptr);
    TextAnimTest::TearDown();
  }
  static constexpr int kW = 400, kH = 120;
  struct Canvas {
    gfx::BitmapContext bitmap{kW, kH, gfx::BitmapContext::Origin::kTopLeft};
    GraphicContext gc{&bitmap, PDFloatRect{0, 0, float(kW), float(kH)}, 0};
    Canvas() {
      bitmap.SetFillColor(gfx::Color::White());
      bitmap.FillRect(gfx::Rect(0, 0, kW, kH));
    }
    gfx::Image Image() const { return bitmap.ToImage(); }
  };
  static int Ink(const gfx::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += image.PixelAt(x, y) == gfx::Image::Pixel{255, 255, 255, 255} ? 0 : 1;
    }
    return n;
  }
};

TEST_F(TextAnimEndToEndTest, ParagraphBuiltByWordEndsAsDrawnPlainly) {
  CPDText* bullet = Coloured(L"*", 200, 300, tagPDColor{0, 0, 160});
  CPDParagraph* p = One({Coloured(L"Hello big", 500, 300, tagPDColor{160, 0, 0}),
                         Coloured(L" world", 1400, 300, tagPDColor{0, 120, 0})},
                        bullet);
  Canvas plain;
  p->Draw(&plain.gc, page);
  const gfx::Image want = plain.Image();
  ASSERT_GT(Ink(want), 0);

  // The effect: every word starts hidden, then each appears in turn.
  const long units = p->InitializeTextXP(2);
  ASSERT_EQ(units, 2);  // ‹Hello›, and ‹·big› with ‹·world›
  std::vector<tagPDAnimObject> targets;
  for (int32_t u = 0; u < units; ++u) targets.push_back(UnitTarget(0, u));
  for (tagPDAnimObject& t : targets) {
    p->SetVisibility(0, &t);
    p->ResetOpacity(0.0f, &t);
  }
  auto frame = [&] {
    Canvas c;
    for (tagPDAnimObject& t : targets) p->DrawXP(&c.gc, 0, &t, page);
    return c.Image();
  };
  EXPECT_EQ(Ink(frame()), 0);
  auto differing = [&](const gfx::Image& got) {
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) differ += got.PixelAt(x, y) == want.PixelAt(x, y) ? 0 : 1;
    }
    return differ;
  };
  // Each word flies in from 30 pixels below at half size, then lands.
  int before = 0;
  for (tagPDAnimObject& t : targets) {
    p->SetVisibility(1, &t);
    p->ResetOpacity(1.0f, &t);
    p->Offset(0, 300, &t);
    p->Scale(0.5f, 0.5f, &t);
    const gfx::Image flying = frame();
    EXPECT_GT(Ink(flying), before);
    EXPECT_GT(differing(flying), 0);
    p->Scale(1.0f, 1.0f, &t);
    p->Offset(0, 0, &t);
    before = Ink(frame());
  }
  // At the end of the effect: the plain picture, pixel for pixel.
  const gfx::Image got = frame();
  ASSERT_EQ(got.width(), want.width());
  EXPECT_EQ(differing(got), 0);
  // Drawn as a whole text after the split, the same again.
  Canvas whole;
  p->DrawXP(&whole.gc, 0, static_cast<tagPDAnimObject*>(nullptr), page);
  EXPECT_TRUE(whole.Image().pixels().size() == want.pixels().size() &&
              std::equal(want.pixels().begin(), want.pixels().end(), whole.Image().pixels().begin()));
}

}  // namespace
