/*
 * Checks the end point chosen for a triangle's gradient, the pixels a fill leaves in a bitmap and
 * the operations it records. The first corner is the gradient's centre; the end point is worked
 * out from it and the opposite side.
 */
#include "documentshare/zpdf/pdmac/pd_triangle_fill.h"

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Point;

TEST(TriangleFillTest, GradientEnd) {
  const struct {
    const char* name;
    Point a, b, c, end;
  } cases[] = {
      {"centre's x on the midpoint's: towards the side", {50, 50}, {0, 0}, {100, 0}, {50, 0}},
      {"no equality: the nearest point of bc, rounded", {30, 40}, {0, 0}, {100, 10}, {34, 3}},
      {"a shares b's x: towards b", {0, 50}, {0, 0}, {100, 10}, {0, 0}},
      {"a shares c's y: towards c", {30, 10}, {0, 0}, {100, 10}, {100, 10}},
  };
  // Second row: the foot of the perpendicular lies 3400 / 10100 = 0.337 along bc, at (33.7, 3.4),
  // rounded to (34, 3). In the third row the shared x wins over that rule, which would give (5,
  // 0).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GradientTriangleEnd(c.a, c.b, c.c), c.end);
  }
}

platform::gfx::Gradient RedToBlue() {
  platform::gfx::Gradient g;
  g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  return g;
}

// The triangle from (50, 50) to the top side shades vertically: red at the
// centre, blue at the side, one colour along a row; outside it nothing.
TEST(TriangleFillTest, ShadesTowardsTheSide) {
  platform::gfx::BitmapContext bitmap(100, 60, platform::gfx::BitmapContext::Origin::kTopLeft);
  const platform::gfx::Gradient g = RedToBlue();
  EXPECT_EQ(GradientTriangleFill(&bitmap, {50, 50}, {0, 0}, {100, 0}, &g), 1);
  const platform::gfx::Image image = bitmap.ToImage();
  // Row 2 has its middle at y = 2.5, 95% of the way to the side, so blue is about 242.
  EXPECT_GT(image.PixelAt(50, 2).b, 240);
  EXPECT_GT(image.PixelAt(50, 46).r, 200);
  EXPECT_EQ(image.PixelAt(40, 10), image.PixelAt(60, 10));
  // At y = 40 the triangle spans only x from 40 to 60.
  EXPECT_EQ(image.PixelAt(5, 40).a, 0);
}

TEST(TriangleFillTest, NeedsContextAndGradientAndRestoresState) {
  const platform::gfx::Gradient g = RedToBlue();
  EXPECT_EQ(GradientTriangleFill(nullptr, {0, 0}, {1, 0}, {0, 1}, &g), 0);
  platform::gfx::RecordingContext recorder;
  EXPECT_EQ(GradientTriangleFill(&recorder, {0, 0}, {1, 0}, {0, 1}, nullptr), 0);
  // Checked before the valid call on the same recorder: a refused fill leaves not even a save
  // behind.
  EXPECT_TRUE(recorder.ops().empty());
  EXPECT_EQ(GradientTriangleFill(&recorder, {0, 0}, {10, 0}, {0, 10}, &g), 1);
  using Kind = platform::gfx::RecordingContext::OpKind;
  EXPECT_EQ(recorder.OpsOfKind(Kind::kSave).size(), recorder.OpsOfKind(Kind::kRestore).size());
  const auto gradients = recorder.OpsOfKind(Kind::kLinearGradient);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_FALSE(gradients[0].gradient.extend_start || gradients[0].gradient.extend_end);
}

}  // namespace
