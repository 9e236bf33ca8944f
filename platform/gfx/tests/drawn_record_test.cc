// A bitmap context's record of what it drew since a mark: every pixel a
// drawing call changes lies in the record, and a small drawing leaves a
// small record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/mask1.h"

namespace {

namespace gfx = platform::gfx;
using gfx::BitmapContext;
using gfx::Color;
using gfx::PixelBox;
using gfx::Point;
using gfx::Rect;

// The bands in Background are 3 high, so a height divisible by 3 lets them fill the canvas
// exactly.
constexpr int kW = 120, kH = 90;

// A background that any drawing changes: a gradient of grey and alpha.
void Background(BitmapContext& b) {
  // The save and restore keep the copy blend and the last band's colour from leaking into the
  // drawing under test.
  b.Save();
  b.SetBlendMode(gfx::BlendMode::kCopy);
  for (int y = 0; y < kH; y += 3) {
    // At the last band y is 87, giving 174, 168 and alpha 207, so no channel wraps. Alpha stays
    // between 120 and 207, so painting opaque and clearing to nothing both show up as changes.
    b.SetFillColor(Color::FromRgba8(uint8_t(y * 2), uint8_t(255 - y), 90, uint8_t(120 + y)));
    b.FillRect(Rect(0, y, kW, 3));
  }
  b.Restore();
}

// Boxes are half-open: x0 and y0 belong to the box, x1 and y1 do not. An empty list holds no
// pixel.
bool Inside(const std::vector<PixelBox>& boxes, int x, int y) {
  for (const PixelBox& b : boxes) {
    if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
  }
  return false;
}

struct Case {
  std::string name;
  std::function<void(BitmapContext&)> draw;
  // A limit of kW * kH, 10800, cannot catch a record that is too large unless its boxes overlap,
  // so those cases mainly test coverage.
  int64_t most;  // the record's area may not pass this
};

std::vector<Case> Cases() {
  // The mask case captures these bytes by value because its function runs after Cases has
  // returned. They are 48 bits, enough for 16 by 3 pixels.
  const std::vector<uint8_t> bits = {0xA5, 0xFF, 0x3C, 0x0F, 0xF0, 0x81};
  return {
      {"fill", [](BitmapContext& c) { c.SetFillColor(Color::FromRgba8(255, 0, 0)); c.FillRect(Rect(10.3, 20.6, 13.2, 7.1)); }, 400},
      {"fill turned",
       [](BitmapContext& c) {
         c.Translate(60, 40);
         c.Rotate(0.6);
         c.Scale(1.5, 0.7);
         c.SetFillColor(Color{0, 0, 1, 0.6});
         c.FillRect(Rect(-10, -8, 20, 16));
       },
       3500},
      {"miter spike",
       [](BitmapContext& c) {
         c.SetLineWidth(6);
         c.SetLineJoin(gfx::LineJoin::kMiter);
         c.SetMiterLimit(4);
         c.SetStrokeColor(Color::FromRgba8(0, 0, 0));
         c.BeginPath();
         c.MoveTo({30, 60});
         c.LineTo({40, 20});
         c.LineTo({50, 60});
         c.StrokePath();
       },
       3200},
      {"square caps",
       [](BitmapContext& c) {
         // A square cap on a diagonal reaches further than half the line width. Its corners lie
         // 4.5 * sqrt(2), about 6.4, from the end point along an axis, so the ink spans about 13.6
         // to 46.4 each way. That is a 34 by 34 box, 1156 pixels.
         c.SetLineWidth(9);
         c.SetLineCap(gfx::LineCap::kSquare);
         c.SetLineJoin(gfx::LineJoin::kRound);
         c.SetStrokeColor(Color::FromRgba8(0, 255, 0));
         c.BeginPath();
         c.MoveTo({20, 20});
         c.LineTo({40, 40});
         c.StrokePath();
       },
       1600},
      {"stroked rect scaled",
       [](BitmapContext& c) {
         // The scale widens the line as well as the rectangle: 10..30 by 10..26 with a 6 pixel
         // line covers 7..33 by 7..29, 572 pixels. A record that added the unscaled half width
         // would miss the outer edge.
         c.Scale(2, 2);
         c.SetLineWidth(3);
         c.SetStrokeColor(Color::FromRgba8(10, 20, 30));
         c.StrokeRect(Rect(5, 5, 10, 8));
       },
       3600},
      {"image scaled",
       [](BitmapContext& c) {
         BitmapContext cell(4, 3);
         cell.SetFillColor(Color::FromRgba8(250, 250, 0));
         cell.FillRect(Rect(0, 0, 4, 3));
         // The half-pixel corner makes the 17 by 9 rectangle touch 18 columns and 10 rows, and the
         // partly covered edge pixels must be in the record too.
         c.DrawImage(Rect(70.5, 50.5, 17, 9), cell.Snapshot());
       },
       400},
      {"half-clear image", 
       [](BitmapContext& c) {
         BitmapContext cell(4, 3);
         cell.SetFillColor(Color::FromRgba8(250, 0, 250));
         cell.FillRect(Rect(0, 0, 4, 3));
         c.SetAlpha(0.5);
         c.DrawImage(Rect(70, 50, 16, 12), cell.Snapshot());
       },
       int64_t(kW) * kH},
      {"shadowed fill",
       [](BitmapContext& c) {
         c.SetShadow(gfx::Shadow{gfx::Size(6, -6), 8, Color{0, 0, 0, 0.8}});
         c.SetFillColor(Color::FromRgba8(255, 255, 255));
         c.FillRect(Rect(30, 30, 10, 10));
       },
       int64_t(kW) * kH},
      {"gradient in a clip",
       [](BitmapContext& c) {
         // The gradient has no rectangle of its own, so the clip is what bounds the record: 30 by
         // 20 is 600 pixels, under the limit of 1000.
         c.ClipToRect(Rect(15, 25, 30, 20));
         gfx::Gradient g;
         g.stops = {{0, Color::FromRgba8(255, 0, 0)}, {1, Color::FromRgba8(0, 0, 255)}};
         c.DrawLinearGradient(g, {0, 0}, {100, 0});
       },
       1000},
      {"text", [](BitmapContext& c) { c.DrawText("Wg", {50, 50}, gfx::Font{"DejaVu Sans", 30}, Color::FromRgba8(0, 0, 0)); },
       int64_t(kW) * kH},
      {"copy blend clears under a half-clear fill",
       [](BitmapContext& c) {
         // Under the copy blend a clear colour erases what is there. A record that skipped fully
         // transparent fills would miss these 400 pixels.
         c.SetBlendMode(gfx::BlendMode::kCopy);
         c.SetFillColor(Color::Clear());
         c.FillRect(Rect(80, 10, 20, 20));
       },
       900},
      {"mask clears",
       [bits](BitmapContext& c) { gfx::ClearUnderMask(c, bits, 16, 3, 2, 97, 80); },
       300},
      {"area clears", [](BitmapContext& c) { gfx::ClearArea(c, -5, 70, 12, 40); }, 300},
  };
}

TEST(DrawnRecordTest, EveryChangedPixelIsInTheRecordAndSmallDrawsStaySmall) {
  for (const BitmapContext::Origin origin : {BitmapContext::Origin::kBottomLeft, BitmapContext::Origin::kTopLeft}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name + (origin == BitmapContext::Origin::kTopLeft ? " (y down)" : " (y up)"));
      BitmapContext b(kW, kH, origin);
      Background(b);
      const std::vector<uint8_t> before = b.PremultipliedRgba();
      // The mark comes after the background, whose bands would otherwise fill the record and hide
      // any missed pixel.
      b.MarkDrawn();
      EXPECT_TRUE(b.DrawnSinceMark().empty());
      b.Save();
      c.draw(b);
      b.Restore();
      const std::vector<uint8_t> after = b.PremultipliedRgba();
      const std::vector<PixelBox> boxes(b.DrawnSinceMark().begin(), b.DrawnSinceMark().end());
      int changed = 0, missed = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const size_t i = (size_t(y) * kW + x) * 4;
          // All four bytes are compared, so a change in alpha alone counts.
          if (std::equal(before.begin() + i, before.begin() + i + 4, after.begin() + i)) continue;
          ++changed;
          if (!Inside(boxes, x, y)) ++missed;
        }
      }
      // A drawing that changed nothing would pass the coverage check without testing it.
      EXPECT_GT(changed, 0);
      EXPECT_EQ(missed, 0);
      int64_t area = 0;
      // Areas are summed box by box, so overlapping boxes count their shared pixels twice against
      // the limit.
      for (const PixelBox& box : boxes) area += box.area();
      EXPECT_LE(area, c.most);
    }
  }
}

TEST(DrawnRecordTest, ManyBoxesJoinAndTheMarksTellContextsApart) {
  BitmapContext b(kW, kH, BitmapContext::Origin::kTopLeft);
  const uint64_t first = b.MarkDrawn();
  b.SetFillColor(Color::FromRgba8(1, 2, 3));
  // Twelve separate squares on a diagonal, then one inside the first.
  for (int i = 0; i < 12; ++i) b.FillRect(Rect(i * 9, i * 7, 4, 4));
  b.FillRect(Rect(1, 1, 1, 1));
  ASSERT_LE(b.DrawnSinceMark().size(), gfx::DrawnBoxes::kBoxes);
  for (int i = 0; i < 12; ++i) {
    // Joining boxes may enlarge the record but must not lose a square, so a pixel inside each one
    // is looked up.
    EXPECT_TRUE(Inside({b.DrawnSinceMark().begin(), b.DrawnSinceMark().end()}, i * 9 + 2, i * 7 + 2)) << i;
  }
  // Drawing leaves the mark as it was; the next MarkDrawn call is what changes it.
  EXPECT_EQ(b.mark(), first);
  const uint64_t second = b.MarkDrawn();
  EXPECT_NE(second, first);
  EXPECT_TRUE(b.DrawnSinceMark().empty());
  BitmapContext other(kW, kH);
  // A context that was never marked already has a mark of its own, distinct from both marks of the
  // first context, so a mark from one cannot pass for another's.
  EXPECT_NE(other.mark(), second);
  EXPECT_NE(other.mark(), first);
}

TEST(DrawnRecordTest, CopiedPixelsAreTheSourcesInTheBoxesOnly) {
  BitmapContext from(kW, kH, BitmapContext::Origin::kTopLeft), to(kW, kH, BitmapContext::Origin::kTopLeft);
  Background(from);
  const std::vector<uint8_t> src = from.PremultipliedRgba();
  // The first box starts left of the canvas, the second runs past the right and bottom edges, and
  // the third lies wholly inside the first. Copying must clip the first two and cope with the
  // overlap.
  const std::vector<PixelBox> boxes = {{-3, 5, 7, 9}, {100, 80, 130, 95}, {4, 6, 6, 8}};
  to.MarkDrawn();
  ASSERT_TRUE(to.CopyPixels(from, boxes));
  const std::vector<uint8_t> got = to.PremultipliedRgba();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const size_t i = (size_t(y) * kW + x) * 4;
      const bool in = Inside(boxes, x, y);
      // The target was never drawn on, so a pixel outside the boxes must still be zero in all four
      // bytes.
      for (int k = 0; k < 4; ++k) ASSERT_EQ(got[i + k], in ? src[i + k] : 0) << x << "," << y;
      if (in) {
        // The copy counts as drawing: what it writes must be in the target's record.
        ASSERT_TRUE(Inside({to.DrawnSinceMark().begin(), to.DrawnSinceMark().end()}, x, y));
      }
    }
  }
  // One column of difference in size is enough for a refusal.
  BitmapContext small(kW - 1, kH);
  EXPECT_FALSE(to.CopyPixels(small, boxes));
}

}  // namespace
