#include <gtest/gtest.h>

#include <cmath>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "documentshare/zpdf/pdmac/tests/pd_render_test_util.h"
#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

using namespace pdrendertest;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

class BrushTest : public RendererTest {
 protected:
  // Fills the rectangle (0, 0, right, bottom) in record units with the brush.
  static bool Fill(void* handle, const CPDBrush2& brush, int32_t right, int32_t bottom) {
    CPDRendering rendering(handle, nullptr);
    return rendering.DrawVector(RectVector({0, 0, right, bottom}).get(), nullptr, &brush, nullptr,
                                nullptr);
  }
};

TEST(HatchStyleTest, PatternNumbers) {
  const std::pair<int, int> cases[] = {{0, 0},   {5, 0},   {6, 1},   {12, 7},  {17, 12},
                                       {18, 21}, {29, 13}, {37, 48}, {51, 41}, {52, 0},
                                       {53, 34}, {54, 0},  {255, 0}};
  for (const auto& [style, number] : cases) EXPECT_EQ(GdipHatchStyle(style), number) << style;
}

TEST(PatternCellTest, ForeWhereTheBitIsSet) {
  unsigned char* cell = CreatePDPatternPackedDIB(13, 0x0000FF, 0xFF0000);
  ASSERT_NE(cell, nullptr);
  // Pattern 13: rows FF FF 00 00 ...; red fore, blue back.
  EXPECT_EQ(cell[0], 0xFF);
  EXPECT_EQ(cell[2], 0x00);
  EXPECT_EQ(cell[4 * 8 * 2 + 2], 0xFF);
  EXPECT_EQ(cell[4 * 8 * 2 + 0], 0x00);
  EXPECT_EQ(cell[3], 0);
  PDFreeMem(cell);
  EXPECT_EQ(CreatePDPatternPackedDIB(0, 0, 0), nullptr);
  EXPECT_EQ(CreatePDPatternPackedDIB(49, 0, 0), nullptr);
}

TEST_F(BrushTest, SolidKeepsItsAlpha) {
  RecordingTarget t;
  auto brush = SolidBrush(Rgba(255, 0, 0, 128));
  EXPECT_TRUE(Fill(t.handle(), *brush, 15, 15));
  const auto fills = t.recorder.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_DOUBLE_EQ(fills[0].color.a, 128 / 255.0);
  EXPECT_EQ(fills[0].rule, platform::gfx::FillRule::kWinding);
}

// The hatch cell keeps to device pixels: the same 8 x 8 cell at zoom 1 and
// at zoom 2.
TEST_F(BrushTest, HatchCellInDevicePixels) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    BitmapTarget t(24, 24, zoom);
    CPDBrush2 brush;
    auto* hatch = new CPDHatchBrush();
    hatch->SetStyle(29);  // pattern 13: two rows fore, two rows back
    hatch->SetForeColor(Rgba(255, 0, 0));
    hatch->SetBackColor(Rgba(0, 0, 255));
    brush.SetHatchBrush(hatch);
    EXPECT_TRUE(Fill(t.handle(), brush, 360, 360));
    const Image image = t.Pixels();
    for (int y = 0; y < 24; ++y) {
      const bool fore = (y % 4) < 2;
      EXPECT_EQ(image.PixelAt(3, y), (fore ? Image::Pixel{255, 0, 0, 255}
                                           : Image::Pixel{0, 0, 255, 255}))
          << y;
    }
  }
  // Styles without a pattern paint nothing.
  BitmapTarget t(8, 8);
  CPDBrush2 brush;
  auto* hatch = new CPDHatchBrush();
  hatch->SetStyle(52);
  brush.SetHatchBrush(hatch);
  Fill(t.handle(), brush, 120, 120);
  EXPECT_FALSE(Painted(t.Pixels(), 3, 3));
}

std::unique_ptr<CPDInterpColors> Interp(std::vector<tagPDColorAlpha> colours,
                                        std::vector<float> positions) {
  auto c = std::make_unique<CPDInterpColors>();
  c->SetCount(static_cast<uint32_t>(colours.size()));
  c->SetColors(colours.data());
  c->SetBlendPositions(positions.data());
  return c;
}

// Interpolation colours red at 0 and blue at 1 from (0, 0) to (150, 0):
// red on the left, blue on the right and nothing beyond the band.
TEST_F(BrushTest, LinearGradientWithinItsBand) {
  BitmapTarget t(20, 4);
  CPDBrush2 brush;
  auto* g = new CPDLinearGradientBrush(&brush);
  g->SetStartPoint({0, 0});
  g->SetEndPoint({150, 0});
  g->SetInterpColors(Interp({Rgba(255, 0, 0), Rgba(0, 0, 255)}, {0, 1}).release());
  brush.SetLinearGradientBrush(g);
  EXPECT_TRUE(Fill(t.handle(), brush, 300, 60));
  const Image image = t.Pixels();
  EXPECT_GT(image.PixelAt(0, 1).r, 200);
  EXPECT_GT(image.PixelAt(9, 1).b, 200);
  EXPECT_FALSE(Painted(image, 12, 1));
}

// Blend factors mix the start and end colours; two-colour, bell and
// triangular blends without interpolation colours paint nothing.
TEST_F(BrushTest, LinearGradientBlends) {
  auto make = [](unsigned char blendType) {
    auto brush = std::make_unique<CPDBrush2>();
    auto* g = new CPDLinearGradientBrush(brush.get());
    g->SetStartPoint({0, 0});
    g->SetEndPoint({150, 0});
    g->SetStartColor(Rgba(255, 0, 0));
    g->SetEndColor(Rgba(0, 0, 255));
    if (blendType == 3) {
      auto* f = new CPDFactorsBlend();
      const float factors[3] = {0, 0.25f, 1}, positions[3] = {0, 0.5f, 1};
      f->SetBlendCount(3);
      f->SetBlendFactors(factors);
      f->SetBlendPositions(positions);
      g->SetFactorsBlend(f);
    } else if (blendType == 1) {
      g->SetBellShapeBlend(new CPDScaleColors());
    } else if (blendType == 2) {
      g->SetTriangularShapeBlend(new CPDScaleColors());
    }
    brush->SetLinearGradientBrush(g);
    return brush;
  };
  {
    RecordingTarget t;
    auto brush = make(3);
    Fill(t.handle(), *brush, 150, 15);
    const auto gradients = t.recorder.OpsOfKind(Kind::kLinearGradient);
    ASSERT_EQ(gradients.size(), 1u);
    ASSERT_EQ(gradients[0].gradient.stops.size(), 3u);
    const auto& middle = gradients[0].gradient.stops[1];
    EXPECT_DOUBLE_EQ(middle.offset, 0.5);
    EXPECT_NEAR(middle.color.r, 0.75, 1e-6);
    EXPECT_NEAR(middle.color.b, 0.25, 1e-6);
    EXPECT_FALSE(gradients[0].gradient.extend_start || gradients[0].gradient.extend_end);
  }
  for (unsigned char blendType : {0, 1, 2}) {
    SCOPED_TRACE(int(blendType));
    RecordingTarget t;
    auto brush = make(blendType);
    ASSERT_EQ(brush->GetLinearGradientBrush()->GetBlendType(), blendType);
    Fill(t.handle(), *brush, 150, 15);
    EXPECT_TRUE(t.recorder.OpsOfKind(Kind::kLinearGradient).empty());
    EXPECT_TRUE(t.recorder.OpsOfKind(Kind::kFillPath).empty());
  }
}

// A path-gradient brush over a square boundary of 20 x 20 px, centre in
// the middle.
std::unique_ptr<CPDBrush2> PathGradient(std::vector<tagPDPoint> boundary,
                                        std::vector<unsigned char> types, bool withInterp) {
  auto brush = std::make_unique<CPDBrush2>();
  auto* g = new CPDPathGradientBrush(brush.get());
  g->SetPath(MakePath(boundary, types));
  g->SetCenterPoint({150, 150});
  g->SetCenterColor(Rgba(255, 0, 0));
  const tagPDColorAlpha surround = Rgba(0, 255, 0);
  g->SetSurroundColors(1, &surround);
  if (withInterp) {
    g->SetInterpColors(Interp({Rgba(0, 0, 255), Rgba(255, 0, 0)}, {0, 1}).release());
  }
  brush->SetPathGradientBrush(g);
  return brush;
}

std::unique_ptr<CPDVector> PathVector(std::vector<tagPDPoint> points,
                                      std::vector<unsigned char> types) {
  auto v = std::make_unique<CPDVector>();
  v->SetPath(MakePath(points, types));
  return v;
}

const std::vector<tagPDPoint> kSquare = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
const std::vector<unsigned char> kSquareTypes = {0, 1, 1, 0x81};

// Interpolation colours blue at 0 and red at 1: red at the centre, blue at
// the boundary, drawn as a fan over the underfill of the surround colour.
TEST_F(BrushTest, PathGradientFan) {
  BitmapTarget t(20, 20);
  auto brush = PathGradient(kSquare, kSquareTypes, true);
  auto vector = PathVector(kSquare, kSquareTypes);
  {
    CPDRendering rendering(t.handle(), nullptr);
    EXPECT_TRUE(rendering.DrawVector(vector.get(), nullptr, brush.get(), nullptr, nullptr));
  }
  const Image image = t.Pixels();
  const Image::Pixel centre = image.PixelAt(10, 10), edge = image.PixelAt(10, 0);
  EXPECT_GT(centre.r, centre.b);
  EXPECT_GT(edge.b, edge.r);
  EXPECT_LT(edge.g, 128);  // the gradient covers the underfill
  // The top triangle shades vertically: one colour along a row.
  EXPECT_EQ(image.PixelAt(8, 3), image.PixelAt(11, 3));
}

// Without interpolation colours, a plain, bell or triangular blend paints
// only the underfill: the first surround colour.
TEST_F(BrushTest, PathGradientWithoutStopsLeavesTheUnderfill) {
  BitmapTarget t(20, 20);
  auto brush = PathGradient(kSquare, kSquareTypes, false);
  auto vector = PathVector(kSquare, kSquareTypes);
  {
    CPDRendering rendering(t.handle(), nullptr);
    EXPECT_TRUE(rendering.DrawVector(vector.get(), nullptr, brush.get(), nullptr, nullptr));
  }
  EXPECT_EQ(t.Pixels().PixelAt(10, 10), (Image::Pixel{0, 255, 0, 255}));
}

// A boundary with a Bezier point gets a radial gradient about the centre
// whose radius is the largest distance in x or y.
TEST_F(BrushTest, CurvedBoundaryIsRadial) {
  RecordingTarget t;
  auto brush = PathGradient({{70, 70}, {230, 70}, {230, 230}, {70, 230}}, {0, 3, 3, 0x83}, true);
  auto vector = PathVector(kSquare, kSquareTypes);
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(vector.get(), nullptr, brush.get(), nullptr, nullptr);
  }
  const auto radial = t.recorder.OpsOfKind(Kind::kRadialGradient);
  ASSERT_EQ(radial.size(), 1u);
  EXPECT_EQ(radial[0].values, (std::vector<double>{0, 80}));
  EXPECT_TRUE(radial[0].gradient.extend_end);
  // Reversed: location 0 is the centre's colour (red).
  EXPECT_DOUBLE_EQ(radial[0].gradient.stops[0].color.r, 1);
}

// A boundary whose box is below one unit makes no fan bitmap: reported.
TEST_F(BrushTest, TinyBoundaryReportsFailure) {
  BitmapTarget t(4, 4);
  auto brush = PathGradient({{150, 150}, {150, 150}, {150, 150}}, {0, 1, 1}, true);
  auto vector = PathVector(kSquare, kSquareTypes);
  CPDRendering rendering(t.handle(), nullptr);
  EXPECT_FALSE(rendering.DrawVector(vector.get(), nullptr, brush.get(), nullptr, nullptr));
  CPDRegion2 region;
  auto* unit = new CPDRegionUnit();
  unit->SetPath(MakePath(kSquare, kSquareTypes));
  region.AddUnit(unit, 0);
  EXPECT_FALSE(rendering.DrawRegion(0, &region, brush.get(), nullptr));
}

TEST(PathFillDivisorTest, LongerSideNear1000) {
  const struct {
    double w, h;
    int s;
  } cases[] = {{1000, 1000, 1}, {1999, 10, 1}, {2500, 400, 2}, {400, 2500, 2}, {3000, 10, 3}};
  for (const auto& c : cases) EXPECT_EQ(PathFillDivisor(c.w, c.h), c.s) << c.w << " " << c.h;
}

// The fan of a 2500 x 400 boundary is drawn from a 1250 x 200 bitmap into
// the full box.
TEST(PathFillTest, ReducedBitmapStretchedBack) {
  RecordingTarget t;
  platform::gfx::Point points[4] = {{0, 0}, {2500, 0}, {2500, 400}, {0, 400}};
  platform::gfx::Gradient g;
  g.stops = {{0, platform::gfx::Color::Black()}, {1, platform::gfx::Color::White()}};
  EXPECT_EQ(CreateRectanglePathFill(&t.recorder, {1250, 200}, points, 4, g), 1);
  const auto images = t.recorder.OpsOfKind(Kind::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].image_width, 1250);
  EXPECT_EQ(images[0].image_height, 200);
  EXPECT_EQ(images[0].rect, platform::gfx::Rect(0, 0, 2500, 400));
  platform::gfx::Point one[1] = {{5, 5}};
  EXPECT_EQ(CreateRectanglePathFill(&t.recorder, {5, 5}, one, 1, g), 0);
}

}  // namespace

namespace {

// A texture of a 16 x 8 picture with no transform repeats every 16 brush
// units across and 8 down, each tile upright (drawn from its top row).
class TextureTest : public pdgraphicstest::GraphicsTest {
 protected:
  void TearDown() override {
    PDSetGraphicsDrawing(nullptr);
    GraphicsTest::TearDown();
  }
  CPDWbPage page{&doc};
};

TEST_F(TextureTest, TilesOfThePictureSize) {
  platform::gfx::Image picture(16, 8);
  picture.SetPixel(0, 0, {255, 0, 0, 255});
  const auto png = picture.EncodePng();
  ASSERT_TRUE(png.has_value());
  auto* bitmap = new CPDBitmap2();
  bitmap->SetBits(png->size(), png->data());
  const auto id = static_cast<uint32_t>(page.AddObject(bitmap, PDOBJSET_SHAPE_DRAWING, 0));
  CPDBrush2 brush;
  auto* texture = new CPDTextureBrush(&brush);
  texture->SetBitmapID(id);
  brush.SetTextureBrush(texture);

  PDInstallGraphicsRenderer();
  // 32 x 16 device pixels: 480 x 240 record units.
  RecordingTarget t;
  t.recorder = platform::gfx::RecordingContext(platform::gfx::Rect(0, 0, 32, 16));
  {
    CPDRendering rendering(t.handle(), &page);
    EXPECT_TRUE(rendering.DrawVector(RectVector({0, 0, 480, 240}).get(), nullptr, &brush,
                                     nullptr, &page));
  }
  const auto images = t.recorder.OpsOfKind(Kind::kDrawImage);
  ASSERT_EQ(images.size(), 30u * 30u);
  for (const auto& op : images) {
    EXPECT_EQ(op.rect.width(), 16);
    EXPECT_EQ(op.rect.height(), 8);
    EXPECT_EQ(std::fmod(op.rect.x(), 16.0), 0);
    EXPECT_EQ(std::fmod(op.rect.y(), 8.0), 0);
    EXPECT_TRUE(op.image_draw.follow_transform);
  }
  // The flip: the first tile of the first row lies at y' from -8 to 0.
  EXPECT_EQ(images[0].rect, platform::gfx::Rect(0, -8, 16, 8));
  EXPECT_NEAR(images[0].transform.d, -1.0 / 15, 1e-6);
}

}  // namespace
