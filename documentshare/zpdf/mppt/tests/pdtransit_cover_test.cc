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


// Runs the routine and looks at the screen once the first step is shown
// (after `callsPerStep` calls).
template <class Routine, class Look>
void AfterFirstStep(Scene& scene, Routine routine, unsigned short code, size_t callsPerStep, Look look) {
  bool looked = false;
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    if (scene.page.calls.size() != callsPerStep + 1) return;
    look(scene.Screen());
    looked = true;
  };
  ASSERT_EQ(scene.Call(routine, code), 1);
  EXPECT_TRUE(looked);
}

TEST(TransitCover, FromRightShowsTheNewPagesLeftPartAtTheRightEdge) {
  Scene scene(880, 40, OneStep(22));
  AfterFirstStep(scene, TransitCover, 0x0501, 1, [](const gfx::Image& screen) {
    // dx = 40; at t = 1, x = 800: the new page's first 80 columns.
    EXPECT_TRUE(SameColor(screen.PixelAt(799, 5), kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(800, 5), kNew[0]));
    EXPECT_TRUE(SameColor(screen.PixelAt(879, 30), kNew[2]));
  });
  const tagPDRect first = scene.page.calls[0].rect;
  EXPECT_EQ(first.left, 800);
  EXPECT_EQ(first.right, 880);
  EXPECT_EQ(scene.page.calls[0].flags, kTransitShowRestore);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitCover, FromLeftShowsTheNewPagesRightPartAtTheLeftEdge) {
  Scene scene(880, 40, OneStep(22));
  AfterFirstStep(scene, TransitCover, 0x0503, 1, [](const gfx::Image& screen) {
    EXPECT_TRUE(SameColor(screen.PixelAt(0, 5), kNew[1]));
    EXPECT_TRUE(SameColor(screen.PixelAt(79, 5), kNew[1]));
    EXPECT_TRUE(SameColor(screen.PixelAt(80, 5), kOld));
  });
  EXPECT_EQ(scene.page.calls[0].flags, kTransitShow);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitCover, EveryVariantEndsInPlaceAndOnlyFromRightRestores) {
  for (unsigned short code = 0x0501; code <= 0x0508; ++code) {
    Scene scene(66, 44, OneStep(22) * 3);  // late wake-ups: larger jumps
    ASSERT_EQ(scene.Call(TransitCover, code), 1);
    for (const auto& c : scene.page.calls) {
      if (c.flags != kTransitFinish) {
        EXPECT_EQ(c.flags, code == 0x0501 ? kTransitShowRestore : kTransitShow);
      }
    }
    EXPECT_EQ(scene.page.finishes, 1);
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << std::hex << code;
  }
  Scene scene(10, 10);
  EXPECT_EQ(scene.Call(TransitCover, 0x0509), 0);
  EXPECT_TRUE(scene.page.calls.empty());
}

TEST(TransitUnCover, ToLeftMovesTheOldPageAndUncoversTheNewInPlace) {
  Scene scene(600, 40, OneStep(15));
  // A mark on the old page's columns 80 to 89.
  const gfx::Color mark = gfx::Color::FromRgba8(255, 255, 255);
  scene.work.bitmap->SetFillColor(mark);
  scene.work.bitmap->FillRect(gfx::Rect(80, 0, 10, 40));
  AfterFirstStep(scene, TransitUnCover, 0x0801, 2, [&](const gfx::Image& screen) {
    // dx = 40; at t = 1, W1 = 520: old columns 80..599 at 0..519.
    EXPECT_TRUE(SameColor(screen.PixelAt(0, 5), mark));
    EXPECT_TRUE(SameColor(screen.PixelAt(9, 5), mark));
    EXPECT_TRUE(SameColor(screen.PixelAt(10, 5), kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(519, 5), kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(520, 5), kNew[1]));
  });
  const tagPDRect old = scene.page.calls[0].rect, uncovered = scene.page.calls[1].rect;
  EXPECT_EQ(old.right, 520);
  EXPECT_EQ(uncovered.left, 520);
  EXPECT_EQ(uncovered.right, 600);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitUnCover, EveryVariantEndsWithTheWholeNewPageShown) {
  for (unsigned short code = 0x0801; code <= 0x0808; ++code) {
    Scene scene(45, 30, OneStep(15) * 2);
    ASSERT_EQ(scene.Call(TransitUnCover, code), 1);
    EXPECT_EQ(scene.page.finishes, 1);
    // The last steps keep one pixel of the old page; the page is shown
    // whole before the finish.
    ASSERT_GE(scene.page.calls.size(), 2u);
    const auto& shown = scene.page.calls[scene.page.calls.size() - 2];
    EXPECT_EQ(shown.flags, kTransitShow);
    EXPECT_EQ(shown.rect.right, 45);
    EXPECT_EQ(shown.rect.bottom, 30);
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << std::hex << code;
    EXPECT_EQ(Differences(scene.page.snapshot, scene.NewPage()), "") << std::hex << code;
  }
}

// A new-page context that only borrows its bitmap (the screen stands in for
// it when no page picture could be made) may be drawn into while the steps
// show: every step still shows the new page as it was when the run began.
TEST(TransitCoverAndUnCover, ABorrowedNewPageIsTakenAsItWasAtTheStart) {
  struct Case {
    unsigned char (*routine)(void*, void*, unsigned long, unsigned short, unsigned char, tagPDRect*,
                             CPDTransitionPage*, void*);
    unsigned short code;
  };
  for (const Case& c : {Case{TransitCover, 0x0501}, Case{TransitCover, 0x0508}, Case{TransitUnCover, 0x0801},
                        Case{TransitUnCover, 0x0805}}) {
    Scene scene(60, 30, transit_test::OneStep(15));
    const gfx::Image before = scene.NewPage();
    GraphicContext borrowed(scene.next.bitmap, PDFloatRect{0, 0, 60, 30}, 0);
    GraphicContext* target = &borrowed;
    scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
      scene.next.Fill(gfx::Color::FromRgba8(255, 255, 255));
    };
    tagPDRect rect{0, 0, 60, 30};
    ASSERT_EQ(c.routine(&scene.work.target, &target, 1, c.code, 0, &rect, &scene.page, nullptr), 1);
    EXPECT_EQ(Differences(scene.Screen(), before), "") << std::hex << c.code;
  }
}

// Where the new page is transparent, what the work context held (the old
// page) shows through the part that has come in; where it is opaque, the
// new page alone.
TEST(TransitCoverAndUnCover, TheNewPagesTransparentPixelsShowTheOldPage) {
  struct Case {
    unsigned char (*routine)(void*, void*, unsigned long, unsigned short, unsigned char, tagPDRect*,
                             CPDTransitionPage*, void*);
    unsigned short code;
    int steps;
    size_t callsPerStep;
    int x;  // a column of the part come in after the first step
  };
  // Cover from the right: x = 55 onward holds the new page's columns 0 on.
  // Uncover to the left: W1 = 13 x 4 = 52, the new page in place from 52.
  for (const Case& c : {Case{TransitCover, 0x0501, 22, 1, 57}, Case{TransitUnCover, 0x0801, 15, 2, 55}}) {
    Scene scene(60, 30, transit_test::OneStep(c.steps));
    // The new page's top third transparent.
    scene.next.bitmap->Save();
    scene.next.bitmap->SetBlendMode(gfx::BlendMode::kCopy);
    scene.next.bitmap->SetFillColor(gfx::Color::FromRgba8(0, 0, 0, 0));
    scene.next.bitmap->FillRect(gfx::Rect(0, 0, 60, 10));
    scene.next.bitmap->Restore();
    AfterFirstStep(scene, c.routine, c.code, c.callsPerStep, [&](const gfx::Image& screen) {
      EXPECT_TRUE(SameColor(screen.PixelAt(c.x, 5), kOld)) << std::hex << c.code;
      EXPECT_TRUE(SameColor(screen.PixelAt(c.x, 20), c.code == 0x0501 ? kNew[2] : kNew[3])) << std::hex << c.code;
    });
  }
}

TEST(TransitUnCover, WithoutAPictureOfTheOldPageItStops) {
  Scene scene(20, 20);
  GraphicContext empty;
  GraphicContext* target = &empty;
  tagPDRect rect{0, 0, 20, 20};
  EXPECT_EQ(TransitUnCover(&target, &scene.next.target, 1, 0x0801, 0, &rect, &scene.page, nullptr), 0);
  EXPECT_TRUE(scene.page.calls.empty());
  EXPECT_EQ(scene.Call(TransitUnCover, 0x0809), 0);
}

}  // namespace
