/*
 * Checks colour conversion, image helpers and the cutting of bracketed text. The image tests build
 * small pictures whose pixels tell where they came from, draw or transform them, and sample the
 * result. Drawing helpers take no context and paint on the current one, so where two canvases are
 * alive a scoped context picks the target. Coordinates run upwards from the bottom left. Helpers
 * that have nothing to change hand back the very image they were given.
 */
#include "widgetkit/tnd_meeting_additions.h"

#include <gtest/gtest.h>

#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using namespace TndMeetingAdditions;
using namespace widgetkit_testing;
using platform::gfx::Color;

TEST(TndColorTest, NumbersBecomeChannelsOver255) {
  // The two number forms differ in layout: with a separate alpha the low three bytes are red,
  // green and blue, while in the four-byte form red is the top byte and alpha the lowest, so 0x80
  // alone is black at 128 / 255.
  struct Case {
    Color got, want;
  } cases[] = {
      {colorWithRGB_alpha(0x0FFFFFFF, 1), Color{1, 1, 1, 1}},  // the top byte is ignored
      {colorWithRGB_alpha(0xFFFFFF, 1), Color{1, 1, 1, 1}},
      {colorWithRGB_alpha(0x123456, 0.5f), Color{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0.5}},
      {colorWithRGBA(0x00000080), Color{0, 0, 0, 128 / 255.0}},
      {colorWithRGBA(0x11223344), Color{0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0}},
      {cgcolorWithRGB_alpha(0xBBBBBB, 1), Color{187 / 255.0, 187 / 255.0, 187 / 255.0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.got.r, c.want.r);
    EXPECT_DOUBLE_EQ(c.got.g, c.want.g);
    EXPECT_DOUBLE_EQ(c.got.b, c.want.b);
    // Alpha is handed over as a float in some cases, so it is compared at float precision and the
    // channels at double.
    EXPECT_FLOAT_EQ(float(c.got.a), float(c.want.a));
  }
}

// A 30 x 30 image of nine 10 x 10 cells, each its own colour: column c and
// row r (from the bottom) give red 80 c + 40, green 80 r + 40.
Pixel Cell(int c, int r) { return Pixel{uint8_t(80 * c + 40), uint8_t(80 * r + 40), 0, 255}; }
platform::ui::ViewImage::Ptr NineCells() {
  // Integer division maps pixels 0..9, 10..19 and 20..29 to cells 0, 1 and 2.
  return MakeImage(30, 30, [](int x, int y) { return Cell(x / 10, y / 10); });
}

TEST(TndImageTest, NinePartDrawingStretchesTheEdgesAndKeepsTheCorners) {
  struct Sample {
    int x, y;
    Pixel plain, ex;  // drawSplitNinePartToFrame / ...Ex
  } samples[] = {
      {5, 5, Cell(0, 0), Cell(0, 0)},      {95, 5, Cell(2, 0), Cell(2, 0)},
      {5, 55, Cell(0, 2), Cell(0, 2)},     {95, 55, Cell(2, 2), Cell(2, 2)},
      {5, 30, Cell(0, 1), Cell(0, 1)},     {95, 30, Cell(2, 1), Cell(2, 1)},
      {50, 5, Cell(1, 0), Cell(1, 0)},     {50, 55, Cell(1, 2), Cell(1, 2)},
      {50, 30, Cell(1, 1), Cell(1, 1)},
      // The first form stretches the whole middle column over the height,
      // so its bottom cell reaches a third of the way up; the second keeps
      // the strips ry high.
      {50, 15, Cell(1, 0), Cell(1, 1)},    {50, 45, Cell(1, 2), Cell(1, 1)},
  };
  auto image = NineCells();
  // Both canvases live at once, so each drawing below names its target with a scoped context.
  Canvas plain(100, 60), ex(100, 60);
  {
    platform::ui::ScopedCurrentContext c(&plain.context());
    drawSplitNinePartToFrame_withRadius(*image, Rect(0, 0, 100, 60), 10);
  }
  {
    platform::ui::ScopedCurrentContext c(&ex.context());
    drawSplitNinePartToFrameEx_withRadiusX_withRadiusY(*image, Rect(0, 0, 100, 60), 10, 10);
  }
  // In the middle column at y = 15, the first form maps 60 rows onto 30, reading source row 7.5 in
  // the bottom cell. The second keeps a bottom strip of 10, so 15 already falls in the middle
  // cell.
  for (const Sample& s : samples) {
    EXPECT_EQ(plain.At(s.x, s.y), s.plain) << s.x << "," << s.y;
    EXPECT_EQ(ex.At(s.x, s.y), s.ex) << s.x << "," << s.y;
  }
}

TEST(TndImageTest, NinePartDrawingHonoursTheFrameOrigin) {
  auto image = NineCells();
  Canvas canvas(120, 80);
  // The frame covers x 20..80 and y 10..50. The samples at (25, 15) and (75, 45) lie in its corner
  // cells, those at x = 15 and x = 85 just outside.
  drawSplitNinePartToFrame_withRadiusX_withRadiusY(*image, Rect(20, 10, 60, 40), 10, 10);
  EXPECT_EQ(canvas.At(15, 30), kNone);
  EXPECT_EQ(canvas.At(25, 15), Cell(0, 0));
  EXPECT_EQ(canvas.At(75, 45), Cell(2, 2));
  EXPECT_EQ(canvas.At(85, 45), kNone);
}

TEST(TndImageTest, ThreePartDrawingIsAsHighAsTheImage) {
  auto image = MakeImage(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
  Canvas canvas(100, 40);
  // The radius is the width of the two end caps: the first and last 10 columns keep their size and
  // the middle 10 stretch over 80. The frame's height of 40 is not filled.
  drawSplitThirdPartToFrame_withRoundRadius(*image, Rect(0, 0, 100, 40), 10);
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(50, 5), kGreen);
  EXPECT_EQ(canvas.At(95, 5), kBlue);
  EXPECT_EQ(canvas.At(50, 20), kNone);
  // The joined form returns a new image of the frame's size instead of drawing.
  auto joined = joinSplitThirdPartToFrame_withRoundRadius(*image, Rect(0, 0, 60, 10), 10);
  EXPECT_EQ(joined->size(), (platform::gfx::Size{60, 10}));
  EXPECT_EQ(ImageAt(*joined, 55, 5), kBlue);
  EXPECT_EQ(ImageAt(*joined, 30, 5), kGreen);
}

// 40 x 20: the left half red but for its bottom-right quarter, green; the
// right half blue.
platform::ui::ViewImage::Ptr Marked() {
  // No two quarters along the bottom are alike, so a turn in the wrong direction cannot pass as
  // the right one.
  return MakeImage(40, 20, [](int x, int y) { return x >= 20 ? kBlue : (x >= 10 && y < 10) ? kGreen : kRed; });
}

TEST(TndImageTest, RotationTurnsAnticlockwiseAndSizesTheResult) {
  auto image = Marked();
  // A quarter turn takes (x, y) to (20 - y, x). The green part, x 10..20 and y 0..10, therefore
  // ends at x 10..20, y 10..20, and the blue half at y 20..40.
  auto quarter = imageRotated(image, 90);
  ASSERT_EQ(quarter->size(), (platform::gfx::Size{20, 40}));
  // The left half went to the bottom; its bottom-right quarter to the
  // bottom-right corner... of the turned image: x 10..20, y 10..20.
  EXPECT_EQ(ImageAt(*quarter, 5, 5), kRed);
  EXPECT_EQ(ImageAt(*quarter, 15, 15), kGreen);
  EXPECT_EQ(ImageAt(*quarter, 5, 15), kRed);
  EXPECT_EQ(ImageAt(*quarter, 10, 30), kBlue);

  auto half = imageRotated(image, -180);
  ASSERT_EQ(half->size(), (platform::gfx::Size{40, 20}));
  EXPECT_EQ(ImageAt(*half, 5, 5), kBlue);
  // A half turn takes (x, y) to (40 - x, 20 - y), which puts green at x 20..30, y 10..20.
  EXPECT_EQ(ImageAt(*half, 25, 15), kGreen);
  EXPECT_EQ(ImageAt(*half, 35, 5), kRed);

  auto tilted = imageRotated(image, 45);
  // The side of 60 equals 40 + 20. The tilted picture itself spans only about 42.4 each way, which
  // leaves the corners empty.
  EXPECT_EQ(tilted->size(), (platform::gfx::Size{60, 60}));
  EXPECT_EQ(ImageAt(*tilted, 30, 30).a, 255);  // the middle is covered
  EXPECT_EQ(ImageAt(*tilted, 1, 1), kNone);    // the corners are not

  // Pointers are compared: whole turns return the same image, not an equal copy.
  EXPECT_EQ(imageRotated(image, 720).get(), image.get());
  EXPECT_EQ(imageRotated(image, 0).get(), image.get());
}

TEST(TndImageTest, FlippedDrawingTurnsTheImageUpsideDown) {
  auto image = MakeImage(10, 10, [](int, int y) { return y >= 5 ? kRed : kBlue; });
  Canvas canvas(30, 30);
  drawFlippedInRect_operation(*image, Rect(10, 10, 10, 10), Operation::kSourceOver);
  // Drawn after the flipped one to show that the flip does not leak into later drawing on the same
  // context.
  image->DrawInRect(Rect(0, 0, 10, 10), {}, Operation::kSourceOver, 1);
  EXPECT_EQ(canvas.At(15, 12), kRed);
  EXPECT_EQ(canvas.At(15, 18), kBlue);
  EXPECT_EQ(canvas.At(5, 2), kBlue);  // drawn plainly: upright
  EXPECT_EQ(canvas.At(5, 8), kRed);
  EXPECT_EQ(canvas.At(25, 25), kNone);
}

TEST(TndImageTest, SubImagesAreCutSideBySideAsHighAsTheImage) {
  auto image = NineCells();
  auto one = subImageInRect(*image, Rect(10, 0, 10, 10));
  ASSERT_EQ(one->size(), (platform::gfx::Size{10, 10}));
  EXPECT_EQ(ImageAt(*one, 5, 5), Cell(1, 0));
  // The height and the step do not shape the parts: each is 30 high like the image, not 10, and
  // part i starts at i times the rectangle's width, whatever the step of 99 says.
  auto parts = subImagesInRect_stepX_count(*image, Rect(0, 0, 10, 10), 99, 3);
  ASSERT_EQ(parts.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(parts[i]->size(), (platform::gfx::Size{10, 30}));
    EXPECT_EQ(ImageAt(*parts[i], 5, 5), Cell(i, 0));
    EXPECT_EQ(ImageAt(*parts[i], 5, 25), Cell(i, 2));
  }
}

TEST(TndImageTest, BadgeSitsInTheBottomRightCorner) {
  auto image = MakeImage(20, 20, [](int, int) { return kWhite; });
  auto badge = MakeImage(4, 4, [](int, int) { return kRed; });
  auto badged = imageByApplyingBadge_withAlpha_scale(image, badge, 1, 0.5f);
  EXPECT_NE(badged.get(), image.get());
  // Applying the badge resizes the caller's own badge image, to the scale times the image's side:
  // 0.5 * 20 = 10. It then covers x 10..20, y 0..10.
  EXPECT_EQ(badge->size(), (platform::gfx::Size{10, 10}));
  EXPECT_EQ(ImageAt(*badged, 15, 5), kRed);
  EXPECT_EQ(ImageAt(*badged, 5, 5), kWhite);
  EXPECT_EQ(ImageAt(*badged, 15, 15), kWhite);
  EXPECT_EQ(ImageAt(*image, 15, 5), kWhite);  // the receiver is left alone
  // Without a badge the same image comes back, not a copy.
  EXPECT_EQ(imageByApplyingBadge_withAlpha_scale(image, nullptr, 1, 1).get(), image.get());
}

TEST(TndImageTest, TilesRepeatFromTheOrigin) {
  auto image = MakeImage(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
  Canvas canvas(20, 4);
  // Tiles start at x = 1, 5, 9 and so on, and at -3 on the other side. Pixel 0 is thus the last
  // column of the tile at -3, which is blue; the rectangle cuts the pattern off at x = 16.
  drawTiledInRect_origin_operation(*image, Rect(0, 0, 16, 4), {1, 0}, Operation::kSourceOver);
  EXPECT_EQ(canvas.At(0, 1), kBlue);  // the cell before the origin's
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(3, 1), kBlue);
  EXPECT_EQ(canvas.At(5, 1), kRed);
  EXPECT_EQ(canvas.At(18, 1), kNone);
}

TEST(TndStringTest, BracketedPartIsCutOut) {
  // The range gives the place and length of the inner text after the markers are gone: in
  // "x<B>bold</b>y" it is 4 characters from index 1 of "xboldy". An opening marker without a later
  // closing one is still removed, but the range stays empty.
  struct Case {
    const char* in;
    const char *open, *close;
    const char* out;
    TndAdditions::Range range;
  } cases[] = {
      {"a[b]c", "[", "]", "abc", {1, 1}},
      {"a[bc", "[", "]", "abc", {}},
      {"no brackets", "[", "]", "no brackets", {}},
      {"x<B>bold</b>y", "<b>", "</B>", "xboldy", {1, 4}},  // letter case ignored
      {"[a]b]c", "[", "]", "a]bc", {0, 3}},                 // the last close
      {"a]b[c", "[", "]", "a]bc", {}},                      // close only before open
      {"", "[", "]", "", {}},
      {"a[b]", "", "]", "a[b]", {}},
  };
  for (const Case& c : cases) {
    // The function edits the string in place, so each case works on its own copy.
    std::string s = c.in;
    EXPECT_EQ(TndAdditions::getRangeFromSeparator(&s, c.open, c.close), c.range) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
  EXPECT_EQ(TndAdditions::getRangeFromSeparator(nullptr, "[", "]"), TndAdditions::Range{});
}

}  // namespace
