// Playback through the real painter, brushes, pens and geometry onto a
// 200 x 200 bitmap context.
#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape_factory.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using Pixel = Image::Pixel;

// Pixel bytes run r, g, b, a. The page starts fully transparent, so kClear is what a pixel reads
// when nothing has painted it.
constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kClear{0, 0, 0, 0};

// The stage for the playback tests: a 100 x 100 box at (50, 50) on a 200 x 200 page, which leaves
// a margin of 50 on each side to show paint that strays. gc holds the address of ctx, so ctx stays
// declared before it and is destroyed after it.
struct Page {
  BitmapContext ctx{200, 200, BitmapContext::Origin::kTopLeft};
  GraphicContext gc{&ctx, nullptr, 0};
  // The centre has to follow position and size: 50 + 100 / 2 = 100.
  tagPOINT position{50, 50}, centre{100, 100};
  tagSIZE size{100, 100};
  tagPDPptFillFormat fill{};
  tagPDPptLineFormat line{};
  tagPDPptShadowFormat shadow{};
  tagPDPptThreeDFormat threeD{};
  Page() {
    fill.kind = 1;
    // Format colours are packed with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue,
    // the reverse of the usual web notation.
    fill.color.color = 0x0000FF;  // red
    line.dashStyle = 1;
    line.lineStyle = 1;
    line.pattern = kPptNone;
    line.color = 0xFF0000;  // blue
    // Centred on the box edge at 50, a width of 3 covers 48.5 to 51.5, so pixel 50 is wholly
    // inside the line and can be compared exactly.
    line.width = 3;
    line.startArrowStyle = line.endArrowStyle = kPptNone;
    shadow.type = kPptNone;
  }
  // The length is passed to PlayAutoShape separately as the literal 8, so the two must change
  // together.
  float adjust[8] = {5400, 5400, 5400, 5400, 5400, 5400, 5400, 5400};
  // Answers 1 when the type has a painter and 0 when it has none. Paint adds up in ctx, so a test
  // that looks at pixels uses a new Page for each call.
  int Play(unsigned long type, int version = 100) {
    return PlayAutoShape(type, &gc, position, size, 0, centre, 0, 0, adjust, 8, fill, line, shadow, threeD,
                         version, nullptr);
  }
};

TEST(Playback, RectangleFilledAndStroked) {
  Page page;
  EXPECT_EQ(page.Play(1), 1);
  const Image out = page.ctx.ToImage();
  EXPECT_EQ(out.PixelAt(100, 100), kRed);
  EXPECT_EQ(out.PixelAt(60, 120), kRed);
  EXPECT_EQ(out.PixelAt(50, 100), kBlue);
  EXPECT_EQ(out.PixelAt(149, 100), kBlue);
  EXPECT_EQ(out.PixelAt(100, 50), kBlue);
  // The bottom edge lies at 150 and its line reaches 151.5, so row 150 is blue while row 155 below
  // is untouched.
  EXPECT_EQ(out.PixelAt(100, 150), kBlue);
  EXPECT_EQ(out.PixelAt(20, 20), kClear);
  EXPECT_EQ(out.PixelAt(100, 155), kClear);
}

// Types without a painter draw nothing even with geometry; pie and chord
// are plain shapes.
TEST(Playback, TypesWithoutPainter) {
  struct Case {
    unsigned long type;
    int answer;
  } cases[] = {{108, 0}, {137, 0}, {223, 0}, {0, 0}, {226, 0}, {224, 1}, {225, 1}, {13, 1}, {45, 1}, {107, 1}};
  for (const Case& c : cases) {
    Page page;
    EXPECT_EQ(page.Play(c.type), c.answer) << c.type;
    // Only the types that answer 0 have their page checked. What the others leave at the centre
    // depends on their outline.
    if (c.answer == 0) {
      EXPECT_EQ(page.ctx.ToImage().PixelAt(100, 100), kClear) << c.type;
    }
  }
  // The factory is also asked directly. Zeroed formats, a null context and no adjust values are
  // enough here, because the shape is built but not drawn.
  tagPDPptFillFormat f{};
  tagPDPptLineFormat l{};
  tagPDPptShadowFormat s{};
  tagPDPptThreeDFormat t{};
  tagPOINT p{}, c{};
  tagSIZE z{};
  tagShapeDrawingProperty property(nullptr, p, z, c, 0, 0, 0, nullptr, 0, f, l, s, t, nullptr);
  EXPECT_EQ(CShapeFactory::MakeShape(108, property, nullptr), nullptr);
  EXPECT_NE(CShapeFactory::MakeShape(1, property, nullptr), nullptr);
}

// Both factories build the same rectangle.
TEST(Playback, CompatibleFactoryForOlderDocuments) {
  Page older, newer;
  EXPECT_EQ(older.Play(1, 99), 1);
  EXPECT_EQ(newer.Play(1, 100), 1);
  // Compares the whole buffer, so a single differing pixel anywhere fails, not just one at a few
  // sampled points.
  EXPECT_EQ(older.ctx.PremultipliedRgba(), newer.ctx.PremultipliedRgba());
}

// A line whose two ends carry triangle heads (classes 2, 2, width 4): the
// heads are 10.67 long and wide, so beside the line end they cover pixels
// the 4-px line does not.
class LineShape : public pd_geometric::Shape {
 public:
  // The path is added during construction, which leaves MakePaths nothing to do but report
  // success. Points and type bytes run in step, one byte per point, and the count 2 has to match
  // both.
  LineShape() : Shape(pd_geometric::GeometricProperty()) {
    const pd_geometric::Point pts[] = {{20, 100}, {180, 100}};
    const unsigned char types[] = {0x41, 0x01};
    AddPath(std::make_shared<pd_geometric::Path>(pts, types, 2, nullptr, pd_geometric::PathFillNone,
                                                 pd_geometric::PathStrokeNormal));
  }
  bool MakePaths() override { return true; }
};

TEST(Playback, ArrowLineHasHeadsAtBothEnds) {
  Page page;
  page.line.width = 4;
  page.line.startArrowStyle = page.line.endArrowStyle = 2;
  page.line.startLengthClass = page.line.startWidthClass = page.line.endLengthClass = page.line.endWidthClass = 2;
  // Drawn through CShape directly, since this outline comes from a test class and not from a type
  // number. The line settings are complete before the property is built from them.
  tagShapeDrawingProperty property(&page.gc, page.position, page.size, page.centre, 0, 0, 0, nullptr, 0, page.fill,
                                   page.line, page.shadow, page.threeD, nullptr);
  LineShape shape;
  CShape(property, &shape).Draw();
  const Image out = page.ctx.ToImage();
  EXPECT_EQ(out.PixelAt(100, 100), kBlue);  // the line
  EXPECT_EQ(out.PixelAt(100, 96), kClear);  // beside it
  // The line covers y 98 to 102, so rows 97 and 102 can only be painted by a head. With the tip at
  // x = 180, the head is still about 3.5 to each side of the axis at x = 173, which covers both
  // rows.
  EXPECT_EQ(out.PixelAt(172, 97), kBlue);   // the end head
  EXPECT_EQ(out.PixelAt(172, 102), kBlue);
  EXPECT_EQ(out.PixelAt(27, 97), kBlue);    // the start head
  EXPECT_EQ(out.PixelAt(27, 102), kBlue);
  EXPECT_EQ(out.PixelAt(186, 100), kClear);  // nothing past the tips
}

// A red-to-blue gradient at 0 degrees with preset shadow 1 at (6, 6).
TEST(Playback, GradientRectangleWithPresetShadow) {
  Page page;
  std::vector<tagPDPptgs> stops = {{0x0000FF, 0, 0}, {0xFF0000, 0, 100}};
  // Clears the solid fill from the Page constructor before the gradient is set.
  page.fill = {};
  page.fill.kind = 13;
  page.fill.xmlGrad.pathKind = 17;
  page.fill.xmlGrad.rotateWithShape = 1;
  page.fill.xmlGrad.stopCount = 2;
  // The fill keeps a bare pointer into the vector, so stops must stay alive and unchanged until
  // Play returns.
  page.fill.xmlGrad.stops = stops.data();
  page.line.dashStyle = page.line.pattern = kPptNone;
  page.shadow.type = 1;
  page.shadow.offsetX = page.shadow.offsetY = 6;
  page.shadow.color = 0x00808080;
  EXPECT_EQ(page.Play(1), 1);
  const Image out = page.ctx.ToImage();
  // Pixel 52 has its middle 2.5% along the gradient, which gives red of about 249 and blue of
  // about 6. Pixel 147 mirrors it at 97.5%. The bounds of 240 and 15 leave room for rounding.
  const Pixel left = out.PixelAt(52, 100), right = out.PixelAt(147, 100);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 15);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r, 15);
  // The offset of 6 moves the shadow's box to 56 to 156. The point (152, 152) is therefore in the
  // shadow but outside the shape, while x = 52 lies left of the shadow.
  EXPECT_EQ(out.PixelAt(152, 152), (Pixel{128, 128, 128, 255}));  // the shadow past the corner
  EXPECT_EQ(out.PixelAt(52, 152), kClear);                         // shifted: not under the left edge
  EXPECT_EQ(out.PixelAt(20, 20), kClear);
}

// Four different colours, so that a horizontal flip, a vertical flip and no flip each give another
// arrangement of corners.
std::vector<unsigned char> TwoByTwoPng() {
  Image img(2, 2);
  img.SetPixel(0, 0, kRed);
  img.SetPixel(1, 0, kGreen);
  img.SetPixel(0, 1, kBlue);
  img.SetPixel(1, 1, kWhite);
  return *img.EncodePng();
}

// The picture's corners where its quadrants land: upright, mirrored by
// flipH, upside down by flipV.
TEST(Playback, PictureOrientation) {
  // Stretched over the 100 x 100 box, each source pixel becomes a 50 x 50 quadrant. The samples
  // lie 10 inside the box corners, far from the seams at 100 where colours could blend.
  struct Case {
    int flipH, flipV;
    Pixel topLeft, topRight, bottomLeft;
  } cases[] = {{0, 0, kRed, kGreen, kBlue}, {1, 0, kGreen, kRed, kWhite}, {0, 1, kBlue, kWhite, kRed}};
  std::vector<unsigned char> png = TwoByTwoPng();
  for (const Case& c : cases) {
    Page page;
    tagPDPptShapePicture pic{};
    // 0.5 is the neutral setting: the test expects the colours back unchanged. Zero, as left by
    // the braces, would be a setting of its own.
    pic.brightness = 0.5f;
    pic.contrast = 0.5f;
    pic.picture.data = png.data();
    pic.picture.dataSize = static_cast<uint32_t>(png.size());
    pic.picture.dataKind = kPptImageFile;
    // The centre comes before the position here, the other way round than in PlayAutoShape. Both
    // are tagPOINT, so swapping them still compiles.
    EXPECT_EQ(PlayPicture(&page.gc, pic, page.centre, page.position, page.size, 0, c.flipH, c.flipV, 0), 1);
    const Image out = page.ctx.ToImage();
    EXPECT_EQ(out.PixelAt(60, 60), c.topLeft) << c.flipH << c.flipV;
    EXPECT_EQ(out.PixelAt(140, 60), c.topRight) << c.flipH << c.flipV;
    EXPECT_EQ(out.PixelAt(60, 140), c.bottomLeft) << c.flipH << c.flipV;
    EXPECT_EQ(out.PixelAt(40, 40), kClear);
  }
}

// Crops become percentages of the uncropped picture; a crop sum that
// leaves no width keeps them 0 (the picture is drawn whole).
TEST(Playback, PictureCropPercentages) {
  std::vector<unsigned char> png = TwoByTwoPng();
  // With the box 100 wide, a left crop of 100 makes the uncropped width 200, so 100 / 200 = 50% is
  // cut and the green right half fills the box. A crop of -100 makes the width 0, so no percentage
  // is taken and red stays at (60, 60).
  struct Case {
    float left, right;
    Pixel at60;
  } cases[] = {{100, 0, kGreen}, {-100, 0, kRed}, {0, 0, kRed}};
  for (const Case& c : cases) {
    Page page;
    tagPDPptShapePicture pic{};
    pic.brightness = pic.contrast = 0.5f;
    pic.cropLeft = c.left;
    pic.cropRight = c.right;
    pic.picture.data = png.data();
    pic.picture.dataSize = static_cast<uint32_t>(png.size());
    pic.picture.dataKind = kPptImageFile;
    PlayPicture(&page.gc, pic, page.centre, page.position, page.size, 0, 0, 0, 0);
    EXPECT_EQ(page.ctx.ToImage().PixelAt(60, 60), c.at60) << c.left;
  }
}

TEST(Playback, FreeformAndPolylineEntries) {
  // One Page serves all the calls because only the return values are checked, so paint left by an
  // earlier call does no harm.
  Page page;
  tagPOINT pts[] = {{0, 0}, {10, 0}, {10, 10}};
  int types[] = {0, 1, 1};
  EXPECT_EQ(PlayFreeform(&page.gc, 0, pts, types, 0, page.centre, page.position, page.size, 0, 0, page.fill,
                         page.line, page.shadow, page.threeD),
            0);
  // A null point list is refused even with a count of 3, just as a count of 0 is refused with
  // valid lists.
  EXPECT_EQ(PlayFreeform(&page.gc, 3, nullptr, types, 0, page.centre, page.position, page.size, 0, 0, page.fill,
                         page.line, page.shadow, page.threeD),
            0);
  EXPECT_EQ(PlayFreeform(&page.gc, 3, pts, types, 0, page.centre, page.position, page.size, 0, 0, page.fill,
                         page.line, page.shadow, page.threeD),
            1);
  // Polylines take neither point types nor a fill, only a line.
  EXPECT_EQ(PlayPolyline(&page.gc, 0, pts, 0, page.centre, page.position, page.size, 0, 0, page.line, page.shadow,
                         page.threeD),
            0);
  EXPECT_EQ(PlayPolyline(&page.gc, 3, pts, 0, page.centre, page.position, page.size, 0, 0, page.line, page.shadow,
                         page.threeD),
            1);
}

}  // namespace
}  // namespace GdiplusRender
