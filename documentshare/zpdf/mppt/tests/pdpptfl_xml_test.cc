/*
 * Checks the gradient fills that take a list of stops: linear, radial, rectangular and path, along
 * with the geometry and sorting helpers beside them. Most tests draw into a recording context and
 * inspect the operations it logged, and a trace hook reports the triangles of the rectangular and
 * path fills. One test paints real bitmaps and compares pixels. The hook and the current graphics
 * context are set through free functions and outlast a single call, so they must be reset before
 * the objects they refer to go away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

class XmlGradientTest : public ::testing::Test {
 protected:
  // The stops are out of order on purpose, at 100, 0 and 50 percent, so that a fill has to sort
  // them. Each holds a colour with red in the low byte, a transparency and a position. gc_ takes
  // the address of rec_, which is therefore declared first and destroyed last.
  XmlGradientTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    stops_ = {{0x0000FF, 0, 100}, {0x00FF00, 0, 0}, {0xFF0000, 0.5f, 50}};
  }
  // The trace callbacks capture locals of the test body by reference, and those are dead by now,
  // so the hook must not survive into the next test. The current context is dropped before gc_ is
  // destroyed.
  void TearDown() override {
    SetTriangleTraceForTesting(nullptr);
    DvSetCurrentGC(nullptr);
  }
  // The record borrows the storage of stops_, so that vector must not grow or shrink while the
  // record is in use. Fields not set here are zero. The tests pass kind 17 to the linear fill, 19
  // to the radial, 22 to the rectangular and 23 to the path fill.
  tagPDPptXMLGradFill Fill(int kind) {
    tagPDPptXMLGradFill f{};
    f.pathKind = kind;
    f.stopCount = static_cast<int32_t>(stops_.size());
    f.stops = stops_.data();
    return f;
  }
  RecordingContext rec_;
  GraphicContext gc_;
  PDMutablePath region_;
  std::vector<tagPDPptgs> stops_;
};

TEST_F(XmlGradientTest, StopsAreSortedByPosition) {
  tagPDPptXMLGradFill f = Fill(17);
  ASSERT_TRUE(GradientLinearFill(&gc_, &region_, {0, 0}, {200, 100}, 0, {0, 0}, &f, nullptr, 0, 0, 0));
  const auto ops = rec_.OpsOfKind(Kind::kLinearGradient);
  ASSERT_EQ(ops.size(), 1u);
  const auto& s = ops[0].gradient.stops;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].offset, 0.0);
  EXPECT_EQ(s[1].offset, 0.5);
  EXPECT_EQ(s[2].offset, 1.0);
  // Channels over 256; alpha 1 - transparency.
  EXPECT_DOUBLE_EQ(s[0].color.g, 255 / 256.0);
  EXPECT_DOUBLE_EQ(s[1].color.b, 255 / 256.0);
  EXPECT_DOUBLE_EQ(s[1].color.a, 0.5);
  EXPECT_DOUBLE_EQ(s[2].color.r, 255 / 256.0);
  EXPECT_FALSE(ops[0].gradient.extend_start || ops[0].gradient.extend_end);
  EXPECT_EQ(rec_.OpsOfKind(Kind::kClipToPath).size(), 1u);
}

TEST_F(XmlGradientTest, LinearEndPoints) {
  // Angles are in tenths of a degree and y grows downwards, so 900 runs from top to bottom. The
  // diagonals go from corner to corner even though the box is not square: 450 gives (0, 0) to
  // (200, 100), which is not a true 45 degrees. Negative angles wrap, so -450 matches 3150.
  struct Case {
    int angle;
    Point start, end;
  } cases[] = {
      {0, {0, 50}, {200, 50}},      {900, {100, 0}, {100, 100}}, {2700, {100, 100}, {100, 0}},
      {450, {0, 0}, {200, 100}},    {-450, {0, 100}, {200, 0}},  {1800, {200, 50}, {0, 50}},
      {1350, {200, 0}, {0, 100}},   {2250, {200, 100}, {0, 0}},  {3150, {0, 100}, {200, 0}},
  };
  for (const Case& c : cases) {
    tagPDPptXMLGradFill f = Fill(17);
    f.linear.angle = c.angle;
    // Without this the operations of earlier cases would still be counted and the size check below
    // would fail from the second case on.
    rec_.Clear();
    ASSERT_TRUE(GradientLinearFill(&gc_, &region_, {0, 0}, {200, 100}, 0, {0, 0}, &f, nullptr, 0, 0, 0));
    const auto ops = rec_.OpsOfKind(Kind::kLinearGradient);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].points[0], c.start) << c.angle;
    EXPECT_EQ(ops[0].points[1], c.end) << c.angle;
  }
}

TEST_F(XmlGradientTest, CircleRectangles) {
  struct Case {
    tagPDPptFillRect focus;
    Rect circle;  // top, left, bottom, right
  } cases[] = {
      {{50, 50, 50, 50}, {-61, -11, 162, 212}},
      // Focus at the top-left corner: radius the diagonal.
      {{0, 100, 0, 100}, {-223, -223, 224, 224}},
  };
  for (const Case& c : cases) {
    tagPDPptXMLGradFill f = Fill(19);
    f.path.fillToRect = c.focus;
    Rect r{};
    CalCircleRect({0, 0}, {200, 100}, &f, nullptr, 0, r);
    EXPECT_EQ(r.left, c.circle.left);
    EXPECT_EQ(r.top, c.circle.top);
    EXPECT_EQ(r.right, c.circle.right);
    EXPECT_EQ(r.bottom, c.circle.bottom);
  }
  tagPDPptXMLGradFill f = Fill(19);
  f.path.fillToRect = {50, 50, 50, 50};
  ASSERT_TRUE(GradientRadialFill(&gc_, &region_, {0, 0}, {200, 100}, 0, {0, 0}, &f, nullptr, 0, 0, 0));
  const auto ops = rec_.OpsOfKind(Kind::kRadialGradient);
  ASSERT_EQ(ops.size(), 1u);
  // The centre is taken from the rounded rectangle, (-11 + 212) / 2 = 100.5 and (-61 + 162) / 2 =
  // 50.5, hence the half pixel. Unlike the linear fill, the radial one extends past its end.
  EXPECT_EQ(ops[0].points[0], (Point{100.5, 50.5}));
  EXPECT_TRUE(ops[0].gradient.extend_end);
}

TEST_F(XmlGradientTest, CustomFocus) {
  tagPDPptXMLGradFill f = Fill(22);
  f.path.fillToRect = {30, 70, 20, 80};  // left, right, top, bottom
  // Direction 5 stands for a focus that is none of the four corners or the centre.
  EXPECT_EQ(GetFillDirection({0, 0}, {100, 100}, &f, nullptr, 0), 5);
  tagPOINT p{};
  CalRctangleCenter({0, 0}, {100, 100}, &f, nullptr, 0, p);
  // A left inset of 30 and a right inset of 70 use up the whole width of 100, so the focus
  // collapses to x = 30. In the same way y is 20.
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 20);
  // Left inset 80 with right 60: the focus rectangle has no width, at 80.
  f.path.fillToRect = {80, 60, 20, 80};
  CalRctangleCenter({0, 0}, {100, 100}, &f, nullptr, 0, p);
  EXPECT_EQ(p.x, 80);
  // Insets whose sums leave 32 bits still give a focus.
  f.path.fillToRect = {-2065694717, -2071690108, 7, 3};
  // No result is compared after this call and the next; they just have to return with such insets.
  CalRctangleCenter({0, 0}, {100, 100}, &f, nullptr, 0, p);
  Rect circle{};
  CalCircleRect({0, 0}, {100, 100}, &f, nullptr, 0, circle);
  const struct {
    int l, t, d;
  } dirs[] = {{100, 100, 0}, {0, 100, 1}, {50, 50, 2}, {100, 0, 3}, {0, 0, 4}, {50, 0, 5}};
  // The right and bottom insets stay 0 here, so the direction follows from left and top alone: 50
  // and 50 count as the centre even though the insets are not symmetrical.
  for (const auto& d : dirs) {
    f.path.fillToRect = {d.l, 0, d.t, 0};
    EXPECT_EQ(GetFillDirection({0, 0}, {1, 1}, &f, nullptr, 0), d.d) << d.l << "," << d.t;
  }
}

TEST_F(XmlGradientTest, RectangleTrianglesByDirection) {
  // An edge that touches the apex would give a flat triangle, so a corner focus leaves two
  // triangles and an inner one four. In the last case the insets put the focus rectangle's left at
  // 10 + 30 = 40 and its top at 20 + 10 = 30, so the apex is its centre, ((40 + 110) / 2, (30 +
  // 70) / 2) = (75, 50).
  struct Case {
    int l, t;
    std::vector<Point> edges;  // the second corner of each triangle
    Point apex;
  } cases[] = {
      {100, 100, {{10, 20}, {110, 20}}, {110, 70}},  // left and top
      {50, 50, {{10, 20}, {10, 70}, {110, 70}, {110, 20}}, {60, 45}},
      {0, 0, {{10, 70}, {110, 70}}, {10, 20}},  // bottom and right
      // Custom: the apex at the centre of the inset focus rectangle
      // (40, 30)-(110, 70), all four edges.
      {30, 20, {{10, 20}, {10, 70}, {110, 70}, {110, 20}}, {75, 50}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<Point>> tris;
    // The callback fills a vector local to this iteration, so each case installs its own hook
    // before it draws.
    SetTriangleTraceForTesting([&](Point a, Point b, Point d) { tris.push_back({a, b, d}); });
    tagPDPptXMLGradFill f = Fill(22);
    f.path.fillToRect = {c.l, 0, c.t, 0};
    rec_.Clear();
    rec_.AddRect(platform::gfx::Rect(10, 20, 100, 50));  // the shape's outline, which the fill clips to
    ASSERT_TRUE(GradientRectangularFill(&gc_, &region_, {10, 20}, {100, 50}, 0, {0, 0}, &f, nullptr, 0, 0, 0));
    ASSERT_EQ(tris.size(), c.edges.size()) << c.l;
    for (size_t i = 0; i < tris.size(); ++i) {
      // Just the apex and the second corner are compared; the third corner of a triangle is not.
      EXPECT_EQ(tris[i][0], c.apex) << c.l;
      EXPECT_EQ(tris[i][1], c.edges[i]) << c.l << " " << i;
    }
    const auto images = rec_.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, platform::gfx::Rect(10, 20, 100, 50));
  }
}

TEST_F(XmlGradientTest, BitmapAboveThePixelCapDrawsNothing) {
  size_t n = 0;
  SetTriangleTraceForTesting([&](Point, Point, Point) { ++n; });
  tagPDPptXMLGradFill f = Fill(22);
  f.path.fillToRect = {50, 0, 50, 0};
  // The box has 100 million pixels. The fill still returns true, so a caller cannot tell from the
  // result that nothing was drawn. The zero triangle count shows that it gives up before it starts
  // on the bitmap.
  EXPECT_TRUE(GradientRectangularFill(&gc_, &region_, {0, 0}, {10000, 10000}, 0, {0, 0}, &f, nullptr, 0, 0, 0));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(rec_.OpsOfKind(Kind::kDrawImage).empty());
}

TEST_F(XmlGradientTest, BoxBeyondThePageDrawsTheVisiblePartOnly) {
  // A box far larger than the page (and than the pixel cap) still fills the
  // page: the bitmap covers the part the clip leaves visible and goes to
  // that part of the box, upright and turned.
  for (float rotation : {0.0f, 30.0f}) {
    SCOPED_TRACE(rotation);
    RecordingContext page(platform::gfx::Rect(0, 0, 64, 64));
    GraphicContext gc(&page, PDFloatRect{0, 0, 64, 64}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    size_t n = 0;
    SetTriangleTraceForTesting([&](Point, Point, Point) { ++n; });
    tagPDPptXMLGradFill f = Fill(22);
    f.rotateWithShape = 1;
    f.path.fillToRect = {50, 50, 50, 50};
    // The outline has to be in the context before the call, since the fill clips to it.
    page.AddRect(platform::gfx::Rect(-50000, -50000, 100000, 100000));
    EXPECT_TRUE(GradientRectangularFill(&gc, &region_, {-50000, -50000}, {100000, 100000}, rotation, {0, 0}, &f,
                                        nullptr, 0, 0, 0));
    EXPECT_GT(n, 0u);
    const auto images = page.OpsOfKind(Kind::kDrawImage);
    ASSERT_EQ(images.size(), 1u);
    const platform::gfx::Rect r = images[0].rect;
    // The page's corners in the drawing's space lie within 64 * sqrt(2) of
    // the origin; the margin adds a few pixels.
    EXPECT_LE(r.width(), 2 * 64 * 1.5 + 16);
    EXPECT_LE(r.height(), 2 * 64 * 1.5 + 16);
    // 64 x sqrt(2) is about 90.5, which the test rounds up to 96. With 8 pixels of margin that
    // gives 104 from the origin on each side, or 208 across.
    EXPECT_LE(std::max(std::abs(r.min_x()), std::abs(r.max_x())), 64 * 1.5 + 8);
    EXPECT_LE(std::max(std::abs(r.min_y()), std::abs(r.max_y())), 64 * 1.5 + 8);
    // gc ends with this iteration, long before TearDown() runs, so the current context has to be
    // cleared here.
    DvSetCurrentGC(nullptr);
  }
}

TEST_F(XmlGradientTest, SmallPageShowsWhatTheWholeShapeShowsThere) {
  // A 64-pixel page looking at the middle of a 600-pixel box agrees with a
  // page that holds all of it: upright or following the shape, turned,
  // mirrored.
  struct Case {
    const char* what;
    bool withShape;
    float rotation;
    double sy;
  } cases[] = {{"upright", false, 0, 1},       {"mirrored", false, 0, -1}, {"with the shape", true, 0, 1},
               {"turned", true, 30, 1}, {"turned, mirrored", true, 30, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto draw = [&](platform::gfx::BitmapContext& ctx, int side, double shift) {
      GraphicContext gc(&ctx, PDFloatRect{0, 0, float(side), float(side)}, 0);
      gc.SetMapMode(GraphicContext::kMapPixels);
      // Points go through these calls from the last to the first: the box centre (300, 300) moves
      // to the origin, is mirrored there if sy is -1, and lands at 700 - shift. Mirroring about
      // the centre keeps the box in the same place. On the whole page it covers 400 to 1000.
      ctx.Translate(700 - shift, 700 - shift);
      ctx.Scale(1, c.sy);
      ctx.Translate(-300, -300);
      ctx.AddRect(platform::gfx::Rect(0, 0, 600, 600));
      tagPDPptXMLGradFill f = Fill(22);
      f.rotateWithShape = c.withShape;
      f.path.fillToRect = {50, 50, 50, 50};
      EXPECT_TRUE(GradientRectangularFill(&gc, &region_, {0, 0}, {600, 600}, c.rotation, {300, 300}, &f, nullptr, 0,
                                          0, 0));
      DvSetCurrentGC(nullptr);
    };
    platform::gfx::BitmapContext whole(1400, 1400, platform::gfx::BitmapContext::Origin::kTopLeft);
    platform::gfx::BitmapContext small(64, 64, platform::gfx::BitmapContext::Origin::kTopLeft);
    draw(whole, 1400, 0);
    // With a shift of 650 the box runs from -250 to 350, so it covers the small page, and the
    // focus falls inside it at (50, 50). Pixel (x, y) here matches (650 + x, 650 + y) on the whole
    // page.
    draw(small, 64, 650);
    const platform::gfx::Image a = whole.ToImage(), b = small.ToImage();
    int painted = 0, off = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const auto p = a.PixelAt(650 + x, 650 + y), q = b.PixelAt(x, y);
        painted += q.a > 0;
        // A difference of up to 2 per channel is accepted, since the two bitmaps are rendered and
        // placed separately.
        off += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 || std::abs(p.a - q.a) > 2;
      }
    }
    // Without this check two blank pictures would agree and the test would pass.
    EXPECT_EQ(painted, 64 * 64);
    EXPECT_EQ(off, 0);
  }
}

TEST_F(XmlGradientTest, TurnedOutlineFarBeyondTheBoxIsDrawnAtTheDevicesResolution) {
  // A rectangle's gradient turned with the shape: the turned outline's
  // bounds set the bitmap, which goes into the shape's 40-pixel box. An
  // outline 30000 pixels across would make a bitmap of hundreds of
  // megabytes for a few hundred pixels on the page.
  RecordingContext page(platform::gfx::Rect(0, 0, 64, 64));
  GraphicContext gc(&page, PDFloatRect{0, 0, 64, 64}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  size_t n = 0;
  SetTriangleTraceForTesting([&](Point, Point, Point) { ++n; });
  tagPDPptXMLGradFill f = Fill(22);
  f.rotateWithShape = 1;
  f.path.fillToRect = {50, 50, 50, 50};
  // The outline is far larger than the 40-pixel box it is passed with, so a bitmap sized from it
  // alone would be about 30000 pixels wide.
  std::vector<tagPOINT> pts = {{0, 0}, {30000, 0}, {15000, 24000}};
  page.AddRect(platform::gfx::Rect(0, 0, 40, 40));
  ASSERT_TRUE(GradientRectangularFill(&gc, &region_, {0, 0}, {40, 40}, 10, {20, 20}, &f, pts.data(),
                                      static_cast<unsigned long>(pts.size()), 0, 0));
  EXPECT_GT(n, 0u);
  const auto images = page.OpsOfKind(Kind::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The box and its turn: within the page.
  const platform::gfx::Rect r = images[0].rect;
  EXPECT_LE(r.width(), 64);
  EXPECT_LE(r.height(), 64);
  // The bitmap may hold at most two pixels per unit of the drawn rectangle, plus one for rounding.
  // With a width of 64 that is 129 pixels.
  EXPECT_LE(images[0].image_width, 2 * r.width() + 1);
  EXPECT_LE(images[0].image_height, 2 * r.height() + 1);
  DvSetCurrentGC(nullptr);
}

TEST_F(XmlGradientTest, PathGradientFansOverTheTurnedOutline) {
  const struct {
    std::vector<tagPOINT> outline;
    // A closed outline of three points has three edges and gives one triangle for each, while two
    // points give a single triangle.
    size_t triangles;
  } cases[] = {{{{0, 0}, {100, 0}, {50, 80}}, 3}, {{{0, 0}, {100, 50}}, 1}};
  for (const auto& c : cases) {
    size_t n = 0;
    SetTriangleTraceForTesting([&](Point, Point, Point) { ++n; });
    tagPDPptXMLGradFill f = Fill(23);
    f.rotateWithShape = 1;
    f.path.fillToRect = {50, 50, 50, 50};
    // The fill takes a pointer to non-const points, so it gets a copy of the case's outline.
    std::vector<tagPOINT> pts = c.outline;
    rec_.AddRect(platform::gfx::Rect(0, 0, 100, 80));
    ASSERT_TRUE(GradientPathFill(&gc_, &region_, {0, 0}, {100, 80}, 0, {50, 40}, &f, pts.data(),
                                 static_cast<unsigned long>(pts.size()), 0, 0));
    EXPECT_EQ(n, c.triangles);
  }
}

TEST_F(XmlGradientTest, NoStopsIsRefusedByEveryType) {
  tagPDPptXMLGradFill f = Fill(17);
  // The stops pointer stays valid, so the count of zero alone must cause the refusal. The outline
  // passed below has three proper points for the same reason.
  f.stopCount = 0;
  const tagPOINT pts[] = {{0, 0}, {10, 0}, {5, 5}};
  // The array itself is const, so the calls below must not write through this pointer.
  tagPOINT* p = const_cast<tagPOINT*>(pts);
  EXPECT_FALSE(GradientLinearFill(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f, p, 3, 0, 0));
  EXPECT_FALSE(GradientRadialFill(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f, p, 3, 0, 0));
  EXPECT_FALSE(GradientRectangularFill(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f, p, 3, 0, 0));
  EXPECT_FALSE(GradientPathFill(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &f, p, 3, 0, 0));
  EXPECT_FALSE(GradientLinearFill(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, nullptr, p, 3, 0, 0));
  // A refusal has to come before the first drawing operation, so even a clip left in the log would
  // fail this.
  EXPECT_TRUE(rec_.ops().empty());
}

TEST(XmlStops, PositionFractions) {
  const float percents[] = {20, 50, 100};
  float* out = nullptr;
  unsigned long n = 0;
  ASSERT_TRUE(AdjustPositionInfo(nullptr, percents, 3, &out, n, 0));
  // Three percentages give four fractions, because a leading 0 is added. The function allocates
  // the array and the caller frees it with PDFreeMem.
  EXPECT_EQ(std::vector<float>(out, out + n), (std::vector<float>{0, 0.2f, 0.5f, 1}));
  PDFreeMem(out);
  out = nullptr;
  ASSERT_TRUE(AdjustPositionInfo(nullptr, percents, 3, &out, n, 1));
  // The last argument turns each given position p into 1 - p, so 20 percent becomes 0.8. The added
  // leading 0 stays 0, and the values are no longer in rising order.
  EXPECT_EQ(std::vector<float>(out, out + n), (std::vector<float>{0, 0.8f, 0.5f, 0}));
  PDFreeMem(out);
  EXPECT_FALSE(AdjustPositionInfo(nullptr, percents, 0, &out, n, 0));
}

TEST(XmlStops, SortsManyStopsWithTheirColours) {
  // More stops than a 16-bit signed index reaches.
  const size_t n = 65535;
  std::vector<float> loc(n), comp(4 * n);
  for (size_t i = 0; i < n; ++i) {
    // 7919 shares no factor with 65535, so the products modulo n give each value from 0 to 65534
    // exactly once, in scattered order. Floats hold whole numbers of this size exactly.
    loc[i] = float((i * 7919) % n);
    // All four components of a stop carry its position, so a colour that did not move along with
    // its stop shows up as a mismatch.
    for (int k = 0; k < 4; ++k) comp[4 * i + k] = loc[i];
  }
  // The upper bound is the index of the last element, not the count.
  QuickSort(loc.data(), comp.data(), 0, n - 1);
  EXPECT_TRUE(std::is_sorted(loc.begin(), loc.end()));
  for (size_t i = 0; i < n; i += 997) EXPECT_EQ(comp[4 * i + 3], loc[i]);
  // Starts from the array just sorted upwards, so the input is in exactly the opposite order.
  ReverseQuickSort(loc.data(), comp.data(), 0, n - 1);
  EXPECT_TRUE(std::is_sorted(loc.rbegin(), loc.rend()));
  EXPECT_EQ(comp[0], loc[0]);
  // The repeated 1 checks that equal keys are both kept and end up side by side.
  std::vector<float> v = {3, 1, 2, 1};
  QuickSortF(v.data(), 0, 3);
  EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3}));
}

}  // namespace
}  // namespace pdpptwin
