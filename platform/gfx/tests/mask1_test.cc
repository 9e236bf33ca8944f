#include "platform/gfx/mask1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap_context.h"

namespace platform::gfx {
namespace {

std::unique_ptr<BitmapContext> Filled(int w, int h) {
  auto b = std::make_unique<BitmapContext>(w, h, BitmapContext::Origin::kTopLeft);
  b->SetFillColor(Color{1, 0, 0, 1});
  b->FillRect(Rect{0, 0, double(w), double(h)});
  return b;
}

// Rows of alpha as '#' (opaque) and '.' (cleared).
std::vector<std::string> Alphas(const BitmapContext& b) {
  const Image img = b.ToImage();
  std::vector<std::string> rows;
  for (int y = 0; y < img.height(); ++y) {
    std::string row;
    for (int x = 0; x < img.width(); ++x)
      row += img.PixelAt(x, y).a == 255 ? '#' : img.PixelAt(x, y).a == 0 ? '.' : '?';
    rows.push_back(row);
  }
  return rows;
}

TEST(MaskTest, SetBitsClearPixelsMostSignificantBitLeftmost) {
  auto b = Filled(10, 3);
  // Width 10: rows of two bytes. Row 0: 1010 0000 01; row 1: 0100 0000 00.
  const std::vector<uint8_t> bits = {0xA0, 0x40, 0x40, 0x00};
  ASSERT_TRUE(ClearUnderMask(*b, bits, 10, 2, 2, 0, 0));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{".#.######.", "#.########", "##########"}));
}

TEST(MaskTest, PartsOutsideTheBitmapAreLeftOut) {
  auto b = Filled(4, 3);
  const std::vector<uint8_t> bits = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};  // 8 wide, 3 rows, all set
  ASSERT_TRUE(ClearUnderMask(*b, bits, 8, 3, 2, -2, 1));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "....", "...."}));
  auto far = Filled(4, 3);
  EXPECT_TRUE(ClearUnderMask(*far, bits, 8, 3, 2, 10, 10));
  EXPECT_EQ(Alphas(*far)[0], "####");
}

TEST(MaskTest, RowsUpStartFromTheBottomRowOfTheirPlace) {
  auto b = Filled(4, 4);
  // 4 wide, 3 rows: 1000, 0100, 0010 (one byte a row), placed at y = 1.
  const std::vector<uint8_t> bits = {0x80, 0x40, 0x20};
  ASSERT_TRUE(ClearUnderMask(*b, bits, 4, 3, 1, 0, 1, false, true));
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "##.#", "#.##", ".###"}));
  // Cut at the top of the bitmap: the rows that fall on it are the first two.
  auto cut = Filled(4, 2);
  ASSERT_TRUE(ClearUnderMask(*cut, bits, 4, 3, 1, 0, -1, false, true));
  EXPECT_EQ(Alphas(*cut), (std::vector<std::string>{"#.##", ".###"}));
}

TEST(MaskTest, TooFewBytesAreRefused) {
  auto b = Filled(4, 2);
  const std::vector<uint8_t> bits = {0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(ClearUnderMask(*b, bits, 16, 2, 2, 0, 0));  // two rows need four bytes
  EXPECT_FALSE(ClearUnderMask(*b, bits, 17, 1, 2, 0, 0));  // 17 pixels need three bytes a row
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"####", "####"}));
}

TEST(MaskTest, ClearAreaStaysOnTheBitmap) {
  auto b = Filled(4, 3);
  ClearArea(*b, 2, -1, 5, 3);
  EXPECT_EQ(Alphas(*b), (std::vector<std::string>{"##..", "##..", "####"}));
  ClearArea(*b, 0, 0, -3, 2);  // nothing of a negative side
  EXPECT_EQ(Alphas(*b)[0], "##..");
}

TEST(MaskTest, ViewOfABitmapSeesLaterDrawing) {
  BitmapContext b(4, 4, BitmapContext::Origin::kTopLeft);
  const RetainedImage view = RetainedImage::ViewOf(b);
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(view.width(), 4);
  b.SetFillColor(Color{0, 0, 1, 1});
  b.FillRect(Rect{0, 0, 2, 4});
  BitmapContext out(4, 4, BitmapContext::Origin::kTopLeft);
  out.DrawImage(Rect{0, 0, 4, 4}, view, ImageDraw{Rect{}, false, false});
  EXPECT_EQ(out.ToImage().PixelAt(0, 0).b, 255);
  EXPECT_EQ(out.ToImage().PixelAt(3, 0).a, 0);
}

// Soft pixels of every kind: opaque, clear and half-transparent, in a
// pattern that shows a column or row off by one.
std::unique_ptr<BitmapContext> Soft(int w, int h) {
  auto b = std::make_unique<BitmapContext>(w, h, BitmapContext::Origin::kTopLeft);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int k = (x * 7 + y * 13) % 5;
      if (k == 0) continue;
      b->SetFillColor(
          Color::FromRgba8(uint8_t(x * 9), uint8_t(y * 11), uint8_t(200 - x), k == 4 ? 255 : uint8_t(k * 60)));
      b->FillRect(Rect{double(x), double(y), 1, 1});
    }
  }
  return b;
}

std::unique_ptr<BitmapContext> Backdrop(int w, int h) {
  auto b = Soft(w, h);
  b->SetFillColor(Color{0.1, 0.5, 0.9, 0.5});
  b->FillRect(Rect{0, 0, double(w), double(h)});
  return b;
}

// Where a composite through a mask is placed.
struct Placement {
  const char* what;
  int tx, ty;          // the target's whole-pixel translation
  bool clips;          // two clip rectangles besides
  int x, y;            // the source's place
  int x0, y0, x1, y1;  // the rectangle
  int mx, my;          // the mask's place
  bool invert;
};

// Compositing what `make` draws through the mask onto a w x h backdrop
// gives, byte for byte, what clearing it under the mask and drawing it
// over gives; and every pixel it changed is in the target's record.
void ExpectClearingThenDrawingOver(const std::function<std::unique_ptr<BitmapContext>()>& make,
                                   const std::vector<uint8_t>& bits, int mw, int mh, size_t row_bytes,
                                   const Placement& c, int w, int h) {
  SCOPED_TRACE(c.what);
  const auto source = make();
  auto prepare = [&](BitmapContext& t) {
    t.Translate(c.tx, c.ty);
    if (c.clips) {
      const Rect rects[] = {Rect{0, 0, 14, 30}, Rect{20, 10, 20, 6}};
      t.ClipToRects(rects);
    }
  };
  auto want = Backdrop(w, h);
  want->Save();
  prepare(*want);
  auto cleared = make();
  ASSERT_TRUE(ClearUnderMask(*cleared, bits, mw, mh, row_bytes, c.mx - c.x, c.my - c.y, c.invert));
  want->ClipToRect(Rect{double(c.x0), double(c.y0), double(c.x1 - c.x0), double(c.y1 - c.y0)});
  ImageDraw how;
  how.smooth = false;
  want->DrawImage(Rect{double(c.x), double(c.y), double(source->width()), double(source->height())},
                  RetainedImage::ViewOf(*cleared), how);
  want->Restore();

  auto got = Backdrop(w, h);
  got->Save();
  prepare(*got);
  got->MarkDrawn();
  ASSERT_TRUE(CompositeWhereMaskShows(*got, *source, c.x, c.y, c.x0, c.y0, c.x1, c.y1, bits, mw, mh, row_bytes, c.mx,
                                      c.my, c.invert));
  got->Restore();
  const std::vector<uint8_t> before = Backdrop(w, h)->PremultipliedRgba(), after = got->PremultipliedRgba();
  const std::vector<uint8_t> expected = want->PremultipliedRgba();
  const auto differ = std::mismatch(after.begin(), after.end(), expected.begin());
  EXPECT_TRUE(differ.first == after.end()) << "first difference at pixel " << (differ.first - after.begin()) / 4 << ": "
                                           << int(*differ.first) << " for " << int(*differ.second);
  EXPECT_NE(after, before);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = (size_t(y) * w + x) * 4;
      if (std::equal(before.begin() + i, before.begin() + i + 4, after.begin() + i)) continue;
      bool in = false;
      for (const PixelBox& b : got->DrawnSinceMark()) in = in || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
      ASSERT_TRUE(in) << x << "," << y;
    }
  }
}

TEST(MaskTest, CompositeWhereMaskShowsIsClearingThenDrawingOver) {
  // A 21 x 5 mask (three bytes a row, the last one part used), its rows
  // set and clear in runs that start and end inside bytes.
  const std::vector<uint8_t> bits = {0x0F, 0xF0, 0x38, 0xFF, 0x00, 0xF8, 0x81, 0x7E,
                                     0x00, 0x3C, 0xC3, 0xA8, 0x00, 0xFF, 0x10};
  const Placement cases[] = {
      {"plain", 0, 0, false, 5, 4, 5, 4, 31, 21, 7, 6, false},
      {"inverted", 0, 0, false, 5, 4, 5, 4, 31, 21, 7, 6, true},
      {"moved target and cut rectangle", 3, -2, false, 5, 4, 8, 5, 20, 20, 6, 7, false},
      {"clipped twice", 0, 0, true, 2, 3, 0, 0, 40, 30, 3, 9, false},
      {"past the target's edges", -4, 0, false, 30, -6, 0, -10, 50, 40, 30, -2, true},
  };
  for (const Placement& c : cases)
    ExpectClearingThenDrawingOver([] { return Soft(26, 17); }, bits, 21, 5, 3, c, 40, 30);
}

// Opaque columns of many colours with empty margins, as a filled shape
// leaves in its off-screen, and a half-transparent square over them.
std::unique_ptr<BitmapContext> Blocks(int w, int h) {
  auto b = std::make_unique<BitmapContext>(w, h, BitmapContext::Origin::kTopLeft);
  for (int x = 3; x < w - 6; ++x) {
    b->SetFillColor(Color::FromRgba8(uint8_t(x * 5), 100, uint8_t(200 - x), 255));
    b->FillRect(Rect{double(x), 1, 1, double(h - 2)});
  }
  b->SetFillColor(Color{0.2, 0.9, 0.3, 0.5});
  b->FillRect(Rect{21, 4, 6, 3});
  return b;
}

TEST(MaskTest, CompositeOfOpaqueBlocksIsClearingThenDrawingOver) {
  // 70 x 6, ten bytes a row: whole shown and hidden pairs of bytes, bytes
  // half hidden, and single columns hidden at byte edges.
  const std::vector<uint8_t> bits = {
      0x00, 0x00, 0xF0, 0x00, 0x00, 0xF0, 0x00, 0x00, 0xF0, 0xC0,  //
      0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x0F, 0x81, 0x7E, 0x3C, 0x00,  //
      0xF0, 0x00, 0x00, 0xF0, 0x00, 0x00, 0xF0, 0x00, 0x00, 0xF0,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x01, 0x80, 0xFF, 0x00, 0x00, 0xFF, 0xAA, 0x55, 0x00, 0x40,  //
      0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0,
  };
  const Placement cases[] = {
      {"mask at the source", 0, 0, false, 4, 3, 0, 0, 96, 20, 4, 5, false},
      {"inverted", 0, 0, false, 4, 3, 0, 0, 96, 20, 4, 5, true},
      {"mask three columns in", 0, 0, false, 4, 3, 0, 0, 96, 20, 7, 4, false},
      {"rectangle five columns into the mask", 2, 1, false, 4, 3, 9, 2, 80, 18, 4, 5, false},
      {"rectangle cut inside the mask, inverted", 0, 0, false, 4, 3, 15, 0, 61, 20, 4, 9, true},
  };
  for (const Placement& c : cases)
    ExpectClearingThenDrawingOver([] { return Blocks(80, 12); }, bits, 70, 6, 10, c, 96, 20);
}

// Source over destination for one premultiplied channel, each pixel on its
// own: the destination times 255 - the source's alpha, divided by 255 and
// rounded (t = x * a + 128, (t + t / 256) / 256), plus the source, at most
// 255.
uint8_t OverChannel(uint8_t s, uint8_t s_alpha, uint8_t d) {
  const unsigned t = unsigned(d) * (255u - s_alpha) + 128u;
  return uint8_t(std::min(255u, ((t + (t >> 8)) >> 8) + s));
}

// A mask of every kind of byte pair: both clear, both set, one of each,
// and mixed bits, different on each row.
std::vector<uint8_t> MixedMask(int row_bytes, int rows) {
  const uint8_t kinds[] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x5A, 0x81, 0x0F, 0xF0, 0x00, 0x3C, 0xFF, 0x7E};
  std::vector<uint8_t> bits(size_t(row_bytes) * rows);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = kinds[(i * 5 + i / size_t(row_bytes)) % 16];
  return bits;
}

// Spans under the mask of every length up to 72 columns, starting at each
// bit of a mask byte: whatever the wide steps leave for the narrower ones
// and the column-by-column tail (up to 31 columns), every pixel comes out
// as the pixel-by-pixel rule gives it (shown: source over destination;
// hidden: as it was), and nothing outside the span changes. Over sources
// of opaque runs (the copies and blends of whole vectors) and of mixed
// pixels (the blends channel by channel).
TEST(MaskTest, EverySpanUnderTheMaskMatchesThePixelByPixelRule) {
  constexpr int kW = 96, kH = 8, kSx = 4, kSy = 1, kMx = 6, kMy = 2, kMw = 80, kMh = 5, kRowBytes = 10;
  const std::vector<uint8_t> bits = MixedMask(kRowBytes, kMh);
  const std::pair<const char*, std::function<std::unique_ptr<BitmapContext>()>> sources[] = {
      {"opaque runs", [] { return Blocks(84, 7); }},
      {"mixed pixels", [] { return Soft(84, 7); }},
  };
  const std::vector<uint8_t> backdrop = Backdrop(kW, kH)->PremultipliedRgba();
  for (const auto& [kind, make] : sources) {
    const auto source = make();
    const std::vector<uint8_t> src = source->PremultipliedRgba();
    for (const bool invert : {false, true}) {
      for (int offset = 0; offset < 8; ++offset) {
        for (int length = 0; length <= 72; ++length) {
          SCOPED_TRACE(std::string(kind) + (invert ? ", inverted" : "") + ", from mask column " +
                       std::to_string(offset) + ", " + std::to_string(length) + " columns");
          const int x0 = kMx + offset, x1 = x0 + length;
          ASSERT_LE(x1, kMx + kMw);
          ASSERT_LE(x1, kSx + source->width());
          auto got = Backdrop(kW, kH);
          ASSERT_TRUE(CompositeWhereMaskShows(*got, *source, kSx, kSy, x0, 0, x1, kH, bits, kMw, kMh, kRowBytes, kMx,
                                              kMy, invert));
          std::vector<uint8_t> want = backdrop;
          for (int y = kSy; y < kSy + source->height(); ++y) {
            for (int x = x0; x < x1; ++x) {
              if (y >= kMy && y < kMy + kMh) {
                const int mc = x - kMx;
                const bool set = (bits[size_t(y - kMy) * kRowBytes + size_t(mc / 8)] & (0x80 >> (mc % 8))) != 0;
                if (set != invert) continue;
              }
              const uint8_t* s = &src[(size_t(y - kSy) * size_t(source->width()) + size_t(x - kSx)) * 4];
              uint8_t* d = &want[(size_t(y) * kW + size_t(x)) * 4];
              for (int ch = 0; ch < 4; ++ch) d[ch] = OverChannel(s[ch], s[3], d[ch]);
            }
          }
          const std::vector<uint8_t> after = got->PremultipliedRgba();
          ASSERT_EQ(after.size(), want.size());
          for (size_t i = 0; i < after.size(); i += 4) {
            if (std::equal(after.begin() + i, after.begin() + i + 4, want.begin() + i)) continue;
            const int x = int(i / 4 % kW), y = int(i / 4 / kW);
            ADD_FAILURE() << "pixel " << x << "," << y << (x >= x0 && x < x1 ? " in" : " outside") << " the span: "
                          << int(after[i]) << "," << int(after[i + 1]) << "," << int(after[i + 2]) << ","
                          << int(after[i + 3]) << " for " << int(want[i]) << "," << int(want[i + 1]) << ","
                          << int(want[i + 2]) << "," << int(want[i + 3]);
            return;
          }
        }
      }
    }
  }
}

TEST(MaskTest, CompositeWhereMaskShowsRefusesWhatItCannotDrawExactly) {
  const std::vector<uint8_t> bits(2 * 4, 0);
  const auto source = Soft(8, 4);
  const std::vector<std::pair<const char*, std::function<void(BitmapContext&)>>> states = {
      {"scaled", [](BitmapContext& t) { t.Scale(2, 2); }},
      {"half a pixel", [](BitmapContext& t) { t.Translate(0.5, 0); }},
      {"half transparent", [](BitmapContext& t) { t.SetAlpha(0.5); }},
      {"another blend", [](BitmapContext& t) { t.SetBlendMode(BlendMode::kMultiply); }},
      {"shadowed",
       [](BitmapContext& t) {
         t.SetShadow(Shadow{Size(1, 1), 2, Color{0, 0, 0, 1}});
       }},
      {"clip on half pixels",
       [](BitmapContext& t) {
         t.ClipToRect(Rect{0.5, 0, 10, 10});
       }},
      {"clip of a path",
       [](BitmapContext& t) {
         t.BeginPath();
         t.MoveTo({0, 0});
         t.LineTo({10, 0});
         t.LineTo({0, 10});
         t.ClosePath();
         t.ClipToPath();
       }},
  };
  for (const auto& [what, state] : states) {
    SCOPED_TRACE(what);
    auto t = Backdrop(12, 12);
    const std::vector<uint8_t> before = t->PremultipliedRgba();
    t->Save();
    state(*t);
    EXPECT_FALSE(CompositeWhereMaskShows(*t, *source, 0, 0, 0, 0, 12, 12, bits, 8, 4, 2, 0, 0));
    t->Restore();
    EXPECT_EQ(t->PremultipliedRgba(), before);
  }
  auto up = std::make_unique<BitmapContext>(12, 12);  // y up
  EXPECT_FALSE(CompositeWhereMaskShows(*up, *source, 0, 0, 0, 0, 12, 12, bits, 8, 4, 2, 0, 0));
  auto t = Backdrop(12, 12);
  EXPECT_FALSE(CompositeWhereMaskShows(*t, *source, 0, 0, 0, 0, 12, 12, bits, 8, 5, 2, 0, 0));  // five rows, four given
}

}  // namespace
}  // namespace platform::gfx
