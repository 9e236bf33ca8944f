// Entry effects that move or scale the group: step counts and flags, where
// the group is drawn and at what size, and what each step shows.
#include <gtest/gtest.h>

#include <cmath>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/pdanimate_frame.h"
#include "documentshare/zpdf/mppt/tests/fake_animation_page.h"

namespace {

using namespace animate_test;

class Motion : public AnimateTest {};

// Shows per effect, whole and halved for a text build: in place, n shows
// with flags 16 and a finishing 22; moving, n shows with flags 1, the last
// with 6.
TEST_F(Motion, StepsAndFlagsWholeAndHalved) {
  struct Case {
    unsigned short code;
    size_t whole, halved;
    bool inPlace;
  } cases[] = {
      {0x0B01, 20, 10, true},   {0x0D01, 3, 1, false},   {0x0D08, 3, 1, false},  {0x0D09, 4, 2, false},
      {0x0D0C, 4, 2, false},    {0x0D17, 12, 6, false},  {0x0D1B, 12, 6, false}, {0x0D11, 12, 6, false},
      {0x0D16, 12, 6, false},   {0x0D1D, 27, 14, false}, {0x0501, 40, 20, true}, {0x0506, 40, 20, true},
      {0x0D1C, 75, 35, false},  {0x0D0D, 100, 50, false}, {0x0D10, 100, 50, false}, {0x0601, 0, 0, true},
  };
  for (const Case& c : cases) {
    for (bool halved : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.code << (halved ? " halved" : ""));
      CPDShapeGroup* g = halved ? TextBuild(c.code) : Group(2000, 1500, 1800, 900);
      if (halved) {
        ASSERT_GT(g->GetAnimatingChildSteps(), 1u);
      }
      fakePage.calls.clear();
      EXPECT_EQ(Play(g, c.code), 1);
      const auto shows = fakePage.Shows();
      ASSERT_FALSE(shows.empty());
      if (c.inPlace) {
        if (c.whole != 0) {
          EXPECT_EQ(shows.size(), (halved ? c.halved : c.whole) + 1);
        }
        for (size_t i = 0; i + 1 < shows.size(); ++i) EXPECT_EQ(shows[i].flags, kAnimShow);
        EXPECT_EQ(shows.back().flags, kAnimShowFinish);
      } else {
        EXPECT_EQ(shows.size(), halved ? c.halved : c.whole);
        for (size_t i = 0; i + 1 < shows.size(); ++i) EXPECT_EQ(shows[i].flags, kAnimRestore);
        EXPECT_EQ(shows.back().flags, kAnimMoveFinish);
      }
    }
  }
}

// Crawl from the left: the group travels from just off the page's left
// edge; each step shows the dirty rectangle joining its places, 300 twips
// wider a side.
TEST_F(Motion, CrawlFromTheLeft) {
  CPDShapeGroup* g = Group(2000, 1500, 1800, 900, 1);
  Play(g, 0x0D0D);
  ASSERT_EQ(drawn.size(), 100u);
  const long X0 = pdanimate::Round(2000 - 99 * (3800.0 / 100));
  EXPECT_EQ(drawn[0].at.x, X0);  // the record is at the display rectangle
  EXPECT_EQ(drawn[0].at.y, 1500);
  EXPECT_EQ(drawn[99].at.x, 2000);
  const auto shows = fakePage.Shows();
  EXPECT_EQ(shows[0].rect.left, -1800 - 300);
  EXPECT_EQ(shows[0].rect.right, X0 + 1800 + 300);
  EXPECT_EQ(shows[0].rect.top, 1200);
  EXPECT_EQ(shows[0].rect.bottom, 2700);
  EXPECT_EQ(shows[1].rect.left, X0 - 300);
}

// From the right, a group whose left edge is at the page's right edge
// moves zero twips a step.
TEST_F(Motion, CrawlFromTheRightEdgeStandsStill) {
  CPDShapeGroup* g = Group(9600, 1500, 1800, 900, 1);
  Play(g, 0x0D0F);
  ASSERT_EQ(drawn.size(), 100u);
  for (const Drawn& d : drawn) EXPECT_EQ(d.at.x, 9600);
}

// A text build flies in one step: drawn at its place at once, flags 6.
TEST_F(Motion, FlyHalvedIsOneStepInPlace) {
  CPDShapeGroup* g = TextBuild(0x0D05);
  Play(g, 0x0D05);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].at.x, 0);
  EXPECT_EQ(drawn[0].at.y, 0);
  EXPECT_EQ(fakePage.Shows()[0].flags, kAnimMoveFinish);
}

// Peek shows the group's own rectangle and rebuilds the travel rectangle
// with the same flags.
TEST_F(Motion, PeekRebuildsItsTravel) {
  CPDShapeGroup* g = Group(2000, 1500, 1800, 900, 1);
  Play(g, 0x0D0A);  // from the bottom
  const auto rebuilds = fakePage.Of(FakeAnimationPage::kRebuild);
  ASSERT_EQ(rebuilds.size(), 4u);
  EXPECT_EQ(rebuilds[0].rect.bottom, 1500 + 2 * 900);
  EXPECT_EQ(rebuilds[0].flags, kAnimRestore);
  EXPECT_EQ(rebuilds[3].flags, kAnimMoveFinish);
  EXPECT_EQ(drawn[0].at.y, pdanimate::Round(1500 + 3 * (900.0 / 4)));
  EXPECT_EQ(fakePage.Shows()[0].rect.left, 2000);
  EXPECT_EQ(fakePage.Shows()[0].rect.right, 3800);
}

// Stretch from the bottom grows upwards, showing the widened rectangle,
// and rebuilds the whole group's rectangle after every step but the last.
TEST_F(Motion, StretchFromTheBottom) {
  CPDShapeGroup* g = Group(2000, 1500, 1800, 900, 1);  // one shape of 900 x 450 at (2000, 1500)
  Play(g, 0x0D1B);
  ASSERT_EQ(drawn.size(), 12u);
  EXPECT_EQ(drawn[0].size.cx, 900);
  EXPECT_EQ(drawn[0].size.cy, pdanimate::Round(450 / 12.0));
  EXPECT_EQ(drawn[11].size.cy, 450);
  // About the bottom centre of the group's box: the shape sinks towards it.
  EXPECT_GT(drawn[0].at.y, drawn[11].at.y);
  EXPECT_EQ(fakePage.Of(FakeAnimationPage::kRebuild).size(), 11u);
  const auto shows = fakePage.Shows();
  EXPECT_EQ(shows[0].rect.left, 2000 - 150);
  EXPECT_EQ(shows[0].rect.bottom, 1500 + 900 + 150);
}

// Swivel widens, narrows and widens again, ending at full width.
TEST_F(Motion, SwivelEndsAtFullWidth) {
  CPDShapeGroup* g = Group(2000, 1500, 1800, 900, 1);
  Play(g, 0x0D1C);
  ASSERT_EQ(drawn.size(), 75u);
  EXPECT_EQ(drawn[0].size.cx, pdanimate::Round(900 / 15.0));
  EXPECT_EQ(drawn[14].size.cx, 900);
  EXPECT_EQ(drawn[15].size.cx, 900);  // shrinking from full
  EXPECT_EQ(drawn[29].size.cx, pdanimate::Round(900 / 15.0));
  EXPECT_EQ(drawn[74].size.cx, 900);
  for (const Drawn& d : drawn) EXPECT_EQ(d.size.cy, 450);
}

// Zoom out starts at 3.75 times the size; from the page centre it starts
// at 20 twips on the shorter side.
TEST_F(Motion, ZoomStarts) {
  CPDShapeGroup* g = Group(2000, 1500, 1800, 900, 1);
  Play(g, 0x0D13);
  ASSERT_EQ(drawn.size(), 12u);
  EXPECT_EQ(drawn[0].size.cx, pdanimate::Round(900 * 3.75));
  EXPECT_EQ(drawn[0].size.cy, pdanimate::Round(450 * 3.75));
  EXPECT_EQ(drawn[11].size.cx, 900);
  const auto shows = fakePage.Shows();
  EXPECT_EQ(shows[0].rect.right, 9600);  // the page
  EXPECT_EQ(shows[0].rect.bottom, 7200);

  const tagPDSize wide = pdanimate::ZoomFromCentreStart(2000, 1000);
  EXPECT_EQ(wide.cx, 40);
  EXPECT_EQ(wide.cy, 20);
  const tagPDSize tall = pdanimate::ZoomFromCentreStart(1000, 3000);
  EXPECT_EQ(tall.cx, 20);
  EXPECT_EQ(tall.cy, 60);
  // The first step's size on the way from that start.
  drawn.clear();
  CPDShapeGroup* c = Group(1000, 1000, 2000, 1000, 1);
  Play(c, 0x0D15);
  ASSERT_EQ(drawn.size(), 12u);
  const float sx = static_cast<float>(1.0 - 11 * ((2000.0 - 40) / 12) / 2000);
  EXPECT_EQ(drawn[0].size.cx, pdanimate::Round(1000.0 * sx));
  EXPECT_EQ(drawn[11].size.cx, 1000);
  // The last step draws the group in place.
  EXPECT_EQ(drawn[11].at.x, 1000);
  EXPECT_EQ(drawn[11].at.y, 1000);
}

// The spiral's last step has angle 0: offset 0 and factor 1.
TEST_F(Motion, SpiralEndsInPlace) {
  CPDShapeGroup* g = Group(3000, 2000, 1800, 900, 2);
  Play(g, 0x0D1D);
  ASSERT_EQ(drawn.size(), 27u * 2);
  // Offset 0: each item in place.
  EXPECT_EQ(drawn[52].at.x, 3000);
  EXPECT_EQ(drawn[52].at.y, 2000);
  EXPECT_EQ(drawn[53].at.x, 3450);
  EXPECT_EQ(drawn[53].at.y, 2225);
  EXPECT_EQ(drawn[52].size.cy, 450);
  EXPECT_EQ(drawn[53].size.cx, 900);
  EXPECT_EQ(drawn[0].size.cx, pdanimate::Round(900.0 / 27));
  const auto shows = fakePage.Shows();
  ASSERT_EQ(shows.size(), 27u);
  // The first dirty rectangle starts off the page's left edge.
  EXPECT_EQ(shows[0].rect.left, -1800 - 300);
}

}  // namespace
