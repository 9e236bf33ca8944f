// Gradient fills: stop normalisation, the translation of classic and
// transparency gradients, the painters' geometry on the recording backend.
#include "documentshare/zpdf/mppt/GdiplusRender/gp_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

tagPDPptXMLGradFill WithStops(std::vector<tagPDPptgs>& stops) {
  tagPDPptXMLGradFill f{};
  f.stopCount = static_cast<int32_t>(stops.size());
  f.stops = stops.data();
  return f;
}

TEST(GradientStops, Normalisation) {
  struct Case {
    std::vector<int32_t> positions;
    std::vector<float> expected;
    std::vector<uint32_t> colours;  // by input index
  } cases[] = {
      {{50}, {0, 0.5f, 1}, {0, 0, 0}},
      {{100, 0}, {0, 1}, {1, 0}},
      {{0, 100}, {0, 1}, {0, 1}},
      {{30, 60}, {0, 0.3f, 0.6f, 1}, {0, 0, 1, 1}},
      {{40, 40}, {0, 0.4f, 0.4f, 1}, {1, 1, 0, 0}},  // equal positions come out reversed
  };
  for (const Case& c : cases) {
    std::vector<tagPDPptgs> stops;
    for (size_t i = 0; i < c.positions.size(); ++i)
      stops.push_back({0x10 + uint32_t(i), 0, c.positions[i]});
    std::vector<Color> colours;
    std::vector<float> positions;
    ASSERT_EQ(prepareGradientFillData(WithStops(stops), colours, positions), 1);
    EXPECT_EQ(positions, c.expected);
    ASSERT_EQ(colours.size(), c.colours.size());
    for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(colours[i].GetR(), 0x10 + c.colours[i]) << i;
  }
  std::vector<tagPDPptgs> none;
  std::vector<Color> colours;
  std::vector<float> positions;
  EXPECT_EQ(prepareGradientFillData(WithStops(none), colours, positions), 0);
}

TEST(GradientStops, ColourWithAlpha) {
  const tagPDPptgs stop{0x00302010, 0.25f, 0};
  const Color c = MakeARGB(&stop);
  EXPECT_EQ(c.GetValue(), 0xBF102030u);
  EXPECT_EQ(MakeARGB(nullptr).GetValue(), 0xFFFFFFFFu);
}

tagPDPptGradientFillEx TwoColours(int style, int variant) {
  tagPDPptGradientFillEx f{};
  f.gradientKind = 2;
  f.style = style;
  f.variant = variant;
  f.color1 = 0xA;
  f.color2 = 0xB;
  return f;
}

TEST(GradientTranslation, VariantsAndStyles) {
  auto v3 = generateXmlGradFill(TwoColours(1, 3));
  ASSERT_TRUE(v3);
  ASSERT_EQ(v3->stops.size(), 3u);
  EXPECT_EQ(v3->stops[0].color, 0xAu);
  EXPECT_EQ(v3->stops[0].position, 0);
  EXPECT_EQ(v3->stops[1].color, 0xBu);
  EXPECT_EQ(v3->stops[1].position, 50);
  EXPECT_EQ(v3->stops[2].color, 0xAu);
  EXPECT_EQ(v3->stops[2].position, 100);
  EXPECT_EQ(v3->fill.linear.angle, 900);

  // Variant 2 reverses the stops; the sort restores them, so it draws as
  // variant 1.
  auto v1 = generateXmlGradFill(TwoColours(2, 1)), v2 = generateXmlGradFill(TwoColours(2, 2));
  std::vector<Color> c1, c2;
  std::vector<float> p1, p2;
  prepareGradientFillData(v1->fill, c1, p1);
  prepareGradientFillData(v2->fill, c2, p2);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(p1, p2);

  struct StyleCase {
    int style;
    int32_t pathKind, angle;
  } styles[] = {{1, 17, 900}, {2, 17, 0}, {3, 17, 450}, {4, 17, 1350}, {7, 23, 0}, {128, 22, 0}, {6, 22, 0}, {8, 17, 0}};
  for (const StyleCase& s : styles) {
    auto x = generateXmlGradFill(TwoColours(s.style, 1));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->fill.pathKind, s.pathKind) << s.style;
    if (s.pathKind == 17) {
      EXPECT_EQ(x->fill.linear.angle, s.angle) << s.style;
    }
  }
  tagPDPptGradientFillEx preset{};
  preset.gradientKind = 3;
  preset.preset = 25;
  EXPECT_FALSE(generateXmlGradFill(preset));
  preset.preset = 1;
  preset.transparency1 = 0.1f;
  preset.transparency2 = 0.9f;
  auto p = generateXmlGradFill(preset);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->stops.size(), 5u);
  EXPECT_FLOAT_EQ(p->stops[1].transparency, 0.1f);
  EXPECT_FLOAT_EQ(p->stops[2].transparency, 0.9f);
}

// Gradient kind 1 derives its second colour from the first and the degree.
TEST(GradientTranslation, OneColourDerivesTheSecond) {
  struct Case {
    float degree;
    uint32_t derived;
  } cases[] = {{0.25f, 100 | 50 << 8}, {0.75f, 227 | 177 << 8 | 127u << 16}};
  for (const Case& c : cases) {
    tagPDPptGradientFill f{};
    f.gradientKind = 1;
    f.style = 2;
    f.variant = 1;
    f.color1 = 200 | 100 << 8;
    f.degree = c.degree;
    RecordingContext rec;
    CGPath box;
    box.AddEllipseInRect({0, 0, 10, 10});
    box.AddTo(rec);
    EXPECT_EQ(CPDGdiplusObjFactory::createGradientBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, f, &box), 1);
    const auto g = rec.OpsOfKind(Kind::kLinearGradient);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].gradient.stops.size(), 2u);
    const auto& end = g[0].gradient.stops[1].color;
    EXPECT_EQ(end.r * 256, c.derived & 0xFF) << c.degree;
    EXPECT_EQ(end.g * 256, c.derived >> 8 & 0xFF) << c.degree;
    EXPECT_EQ(end.b * 256, c.derived >> 16 & 0xFF) << c.degree;
  }
}

TEST(LinearGradient, EndPoints) {
  Point s, e;
  GetLinearGardientPoint({0, 0, 100, 100}, 45, s, e);
  // (-20, 50) and (120, 50) turned 45 degrees about (50, 50).
  EXPECT_NEAR(s.x, 50 - 70 * std::cos(0.785398), 1);
  EXPECT_NEAR(s.y, 50 - 70 * std::sin(0.785398), 1);
  EXPECT_NEAR(e.x, 50 + 70 * std::cos(0.785398), 1);
  EXPECT_NEAR(e.y, 50 + 70 * std::sin(0.785398), 1);
  GetLinearGardientPoint({0, 0, 100, 40}, 270, s, e);
  EXPECT_EQ(s, (Point{50, 40}));
  EXPECT_EQ(e, (Point{50, 0}));
  GetLinearGardientPoint({0, 0, 100, 40}, 360 + 180, s, e);
  EXPECT_EQ(s, (Point{100, 20}));
}

// A white stop comes out as 255 / 256 in the linear painter.
TEST(LinearGradient, ComponentsOver256) {
  std::vector<tagPDPptgs> stops = {{0xFFFFFF, 0, 0}, {0, 0, 100}};
  tagPDPptXMLGradFill f = WithStops(stops);
  f.pathKind = 17;
  RecordingContext rec;
  CGPath box;
  box.AddEllipseInRect({0, 0, 10, 10});
  box.AddTo(rec);
  CPDGdiplusObjFactory::createXmlGradientBrush(&rec, {0, 0}, {10, 10}, 0, {5, 5}, f, &box, 1);
  const auto g = rec.OpsOfKind(Kind::kLinearGradient);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_DOUBLE_EQ(g[0].gradient.stops[0].color.r, 255 / 256.0);
  EXPECT_FALSE(g[0].gradient.extend_start);
  EXPECT_FALSE(g[0].gradient.extend_end);
}

TEST(PathGradient, FillDirection) {
  struct Case {
    tagPDPptFillRect r;  // left, right, top, bottom
    int code;
  } cases[] = {{{0, 0, 0, 0}, 2}, {{100, 0, 100, 0}, 0}, {{0, 0, 100, 0}, 1}, {{50, 50, 50, 50}, 2},
               {{100, 0, 0, 0}, 3}, {{0, 100, 0, 100}, 4}, {{30, 0, 30, 0}, 5}};
  for (const Case& c : cases) {
    tagPDPptXMLGradFill f{};
    f.path.fillToRect = c.r;
    EXPECT_EQ(GetFillDirection(f), c.code) << c.r.left << " " << c.r.top;
  }
}

// Style 5 variant 1: the focus at the top-left corner, the tile doubled
// to the left and up, only the bottom and right triangles painted (twice
// each); fill-to (30, 30) paints none.
TEST(PathGradient, RectangleTriangles) {
  tagPDPptGradientFillEx ex = TwoColours(5, 1);
  auto x = generateXmlGradFill(ex);
  ASSERT_TRUE(x);
  tagPDRect tile{};
  CalcuTileRect({0, 0}, {100, 50}, x->fill, tile);
  EXPECT_EQ(tile.left, -100);
  EXPECT_EQ(tile.top, -50);
  EXPECT_EQ(tile.right, 100);
  EXPECT_EQ(tile.bottom, 50);
  tagPOINT focus{};
  CalcuCenterPointOfPathGradientBrush({0, 0}, {100, 50}, x->fill, focus);
  EXPECT_EQ(focus.x, 0);
  EXPECT_EQ(focus.y, 0);

  RecordingContext rec;
  std::vector<Color> colours;
  std::vector<float> positions;
  prepareGradientFillData(x->fill, colours, positions);
  platform::gfx::Gradient g;
  for (size_t i = 0; i < colours.size(); ++i) g.stops.push_back({positions[i], {0, 0, 0, 1}});
  EXPECT_TRUE(GradientTriangleFill(&rec, {0, 0}, {-100, 50}, {100, 50}, g));
  const auto draws = rec.OpsOfKind(Kind::kLinearGradient);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].points[1], (Point{0, 50}));  // the foot on the far side
  EXPECT_FALSE(GradientTriangleFill(nullptr, {0, 0}, {1, 1}, {2, 0}, g));
}

// The rectangle path on a 100 x 50 bitmap: the focus at the centre paints
// the box; fill-to (30, 30) (direction 5) paints nothing; a tile of
// -10000 % on every side paints the box from its own part of the tile.
TEST(PathGradient, RectanglePainterOnABitmap) {
  struct Case {
    tagPDPptFillRect fillTo, tile;
    bool painted;
  } cases[] = {{{50, 50, 50, 50}, {0, 0, 0, 0}, true},
               {{30, 0, 30, 0}, {0, 0, 0, 0}, false},
               {{50, 50, 50, 50}, {-10000, -10000, -10000, -10000}, true}};
  for (const Case& c : cases) {
    std::vector<tagPDPptgs> stops = {{0x0000FF, 0, 0}, {0xFF0000, 0, 100}};
    tagPDPptFillFormat fill{};
    fill.kind = 13;
    fill.xmlGrad.pathKind = 22;
    fill.xmlGrad.rotateWithShape = 1;
    fill.xmlGrad.path.fillToRect = c.fillTo;
    fill.xmlGrad.tileRect = c.tile;
    fill.xmlGrad.stopCount = 2;
    fill.xmlGrad.stops = stops.data();
    platform::gfx::BitmapContext ctx(100, 50, platform::gfx::BitmapContext::Origin::kTopLeft);
    CGPath box;
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    box.AddLines(corners, 4);
    box.Close();
    GdiplusFillPath(&ctx, {0, 0}, {100, 50}, fill, 0, {50, 25}, 0, 0, box);
    const auto centre = ctx.ToImage().PixelAt(50, 25), corner = ctx.ToImage().PixelAt(2, 25);
    if (c.painted) {
      EXPECT_GT(centre.r, 200) << c.tile.left;  // red at the focus
      // Blue towards the tile's edge: near the box's edge for the box-sized
      // tile, far outside it for the huge one.
      if (c.tile.left == 0) {
        EXPECT_GT(corner.b, 150);
      } else {
        EXPECT_GT(corner.r, 200);
      }
    } else {
      EXPECT_EQ(centre.a, 0);
      EXPECT_EQ(corner.a, 0);
    }
    EXPECT_EQ(ctx.refusals(), 0u);
  }
}

// A rectangle's path gradient far larger than the page paints only the part
// the page shows, and that part as the whole would: a 64-pixel page looking
// at the middle of a 600-unit shape agrees with a page that holds all of it,
// upright, turned, mirrored and scaled.
TEST(PathGradient, RectanglePainterOnASmallPageMatchesTheWholeShape) {
  std::vector<tagPDPptgs> stops = {{0x0000FF, 0, 0}, {0x00FF00, 0, 40}, {0xFF0000, 0, 100}};
  tagPDPptFillFormat fill{};
  fill.kind = 13;
  fill.xmlGrad.pathKind = 22;
  fill.xmlGrad.rotateWithShape = 1;
  fill.xmlGrad.path.fillToRect = {50, 50, 50, 50};
  fill.xmlGrad.stopCount = 3;
  fill.xmlGrad.stops = stops.data();
  struct Case {
    const char* what;
    double angle, sx, sy;
  } cases[] = {{"upright", 0, 1, 1}, {"turned", 0.5, 1, 1}, {"mirrored", 0, 1, -1}, {"scaled", 0, 1.5, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shape's middle lands at (700, 700) on the whole page; the small
    // page sees 650..714 of it.
    auto draw = [&](platform::gfx::BitmapContext& ctx, double shift) {
      ctx.Translate(700 - shift, 700 - shift);
      ctx.Rotate(c.angle);
      ctx.Scale(c.sx, c.sy);
      ctx.Translate(-300, -300);
      CGPath box;
      const Point corners[] = {{0, 0}, {600, 0}, {600, 600}, {0, 600}};
      box.AddLines(corners, 4);
      box.Close();
      GdiplusFillPath(&ctx, {0, 0}, {600, 600}, fill, 0, {300, 300}, 0, 0, box);
      EXPECT_EQ(ctx.refusals(), 0u);
    };
    platform::gfx::BitmapContext whole(1400, 1400, platform::gfx::BitmapContext::Origin::kTopLeft);
    platform::gfx::BitmapContext small(64, 64, platform::gfx::BitmapContext::Origin::kTopLeft);
    draw(whole, 0);
    draw(small, 650);
    const platform::gfx::Image a = whole.ToImage(), b = small.ToImage();
    int painted = 0, off = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const auto p = a.PixelAt(650 + x, 650 + y), q = b.PixelAt(x, y);
        painted += q.a > 0;
        off += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 || std::abs(p.a - q.a) > 2;
      }
    }
    EXPECT_EQ(painted, 64 * 64);
    EXPECT_EQ(off, 0);
  }
}

// A corner focus (style 5, variant 1: top left) follows the shape's flip.
TEST(PathGradient, CornerFocusFollowsTheFlip) {
  for (unsigned char flipV : {0, 1}) {
    auto x = generateXmlGradFill(TwoColours(5, 1));
    ASSERT_TRUE(x);
    x->stops = {{0x0000FF, 0, 0}, {0xFF0000, 0, 100}};  // red at the focus
    x->fill.stops = x->stops.data();
    x->fill.rotateWithShape = 1;
    tagPDPptFillFormat fill{};
    fill.kind = 13;
    fill.xmlGrad = x->fill;
    platform::gfx::BitmapContext ctx(100, 50, platform::gfx::BitmapContext::Origin::kTopLeft);
    CGPath box;
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    box.AddLines(corners, 4);
    box.Close();
    GdiplusFillPath(&ctx, {0, 0}, {100, 50}, fill, 0, {50, 25}, 0, flipV, box);
    const auto top = ctx.ToImage().PixelAt(2, 2), bottom = ctx.ToImage().PixelAt(2, 47);
    EXPECT_GT(flipV ? bottom.r : top.r, 200) << int(flipV);
    EXPECT_LT(flipV ? top.r : bottom.r, 200) << int(flipV);
  }
}

}  // namespace
}  // namespace GdiplusRender
