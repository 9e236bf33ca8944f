/*
 * Checks the transitions that reveal the new page through a growing shape: a plus, an ellipse, a
 * diamond, a wedge and wheel sectors. The fake page records calls and shapes while a routine runs,
 * and the tests compare chosen entries with geometry worked out from the page size and the step.
 * Hooks sample the screen in mid-run, before the current call is painted, and the screen at the
 * end must equal the new page wherever it is compared.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using transit_test::Differences;
using transit_test::kNew;
using transit_test::kOld;
using transit_test::SameColor;
using transit_test::OneStep;
using transit_test::Scene;
namespace gfx = platform::gfx;


// Holds the four edges, not a position and size, so {267, 0, 533, 600} is 266 wide.
struct Box {
  long l, t, r, b;
  friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.l << "," << b.t << "," << b.r << "," << b.b << ")";
}
Box Of(const tagPDRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(TransitPlusOut, BarsAtThirdStep) {
  Scene scene(800, 600, OneStep(19));
  ASSERT_EQ(scene.Call(TransitPlusOut, 0x0F0B), 1);
  // A step shows two bars, so those of t = 3 are calls 4 and 5. Around the centre (400, 300) they
  // span 400 - 133 to 400 + 133 and 300 - 100 to 300 + 100.
  ASSERT_GE(scene.page.calls.size(), 6u);
  // t = 3: a = 133, b = 100.
  EXPECT_EQ(Of(scene.page.calls[4].rect), (Box{267, 0, 533, 600}));
  EXPECT_EQ(Of(scene.page.calls[5].rect), (Box{0, 200, 800, 400}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitCircleOut, GrowsToRadiiThatPassTheCorners) {
  Scene scene(800, 600, OneStep(18));
  ASSERT_EQ(scene.Call(TransitCircleOut, 0x0F05), 1);
  const auto& shapes = scene.page.shapes;
  ASSERT_EQ(shapes.size(), 19u);
  EXPECT_TRUE(shapes[0].ellipse);
  EXPECT_EQ(Of(shapes[0].box), (Box{367, 276, 433, 324}));  // t = 1
  // 565 and 424 are 400 and 300 times the square root of two, cut to whole pixels: the size at
  // which a centred ellipse reaches the page's corners.
  EXPECT_EQ(Of(shapes.back().box), (Box{400 - 565, 300 - 424, 400 + 565, 300 + 424}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitDiamondOut, CoversThePageFromStepNine) {
  Scene scene(90, 60, OneStep(19));
  int calls = 0;
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    // Call 10 sees the result of nine steps. A centred diamond reaching 90 sideways and 60 up and
    // down just holds the corners, as 45 / 90 + 30 / 60 = 1.
    if (++calls == 10) {
      EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");  // after t = 9
    }
  };
  ASSERT_EQ(scene.Call(TransitDiamondOut, 0x0F06), 1);
  const auto& first = scene.page.shapes[0].points;  // t = 1: a = 10, b = 6
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].x, 35);
  EXPECT_EQ(first[0].y, 30);
  EXPECT_EQ(first[1].x, 45);
  EXPECT_EQ(first[1].y, 24);
}

TEST(TransitWedge, HalfAngleNinetyShowsTheTopHalf) {
  // One read brings t = 12.5.
  Scene scene(200, 100, static_cast<uint64_t>(50000.0 / 26 * 12.5) + 1);
  bool looked = false;
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    // The current call is already in the list but not yet on the screen, so a count of two means
    // that one step is visible.
    if (scene.page.calls.size() != 2) return;
    const gfx::Image screen = scene.Screen();
    EXPECT_TRUE(SameColor(screen.PixelAt(100, 45), kNew[1]));
    EXPECT_TRUE(SameColor(screen.PixelAt(5, 45), kNew[0]));
    EXPECT_TRUE(SameColor(screen.PixelAt(100, 55), kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(195, 55), kOld));
    looked = true;
  };
  ASSERT_EQ(scene.Call(TransitWedge, 0x0F10), 1);
  EXPECT_TRUE(looked);
  const auto& wedge = scene.page.shapes[0].points;
  // A half angle of 90 degrees gives 183 points, the first of them the centre. The radius of 223
  // is the page's diagonal, so the wedge reaches past the corners.
  ASSERT_EQ(wedge.size(), 2u * 90u + 3u);
  // R = 223: from the left of the centre over the top to its right (the
  // sine of the 90 degrees as written falls a hair short of 1, so the
  // truncated point lies a pixel inside).
  EXPECT_EQ(wedge[0].x, 100);
  EXPECT_EQ(wedge[1].x, 100 - 222);
  EXPECT_EQ(wedge[1].y, 50);
  EXPECT_EQ(wedge.back().x, 100 + 222);
  EXPECT_EQ(wedge.back().y, 50);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitWheelSpoke, SectorsWidenUntilTheDiscIsWhole) {
  const struct {
    TransitionRoutine* routine;
    unsigned short code;
    int steps;
    size_t points;
  } cases[] = {{TransitWheel1Spoke, 0x0F11, 19, 363}, {TransitWheel2Spoke, 0x0F12, 26, 365},
               {TransitWheel3Spoke, 0x0F13, 32, 367}, {TransitWheel4Spoke, 0x0F14, 38, 369},
               {TransitWheel8Spoke, 0x0F15, 50, 377}};
  for (const auto& c : cases) {
    Scene scene(120, 80, OneStep(c.steps));
    ASSERT_EQ(scene.Call(c.routine, c.code), 1);
    EXPECT_EQ(scene.page.shapes.size(), static_cast<size_t>(c.steps) + 1) << c.code;  // one past the steps
    // The full wheel has 361 points plus two for each spoke: 363 for one, 377 for eight.
    EXPECT_EQ(scene.page.shapes.back().points.size(), c.points) << c.code;  // t >= steps - 1
    EXPECT_EQ(scene.page.finishes, 1);
    // Before the whole page is shown, the full wheel already covers it.
    scene.page.calls.pop_back();
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << c.code;
  }
}

}  // namespace
