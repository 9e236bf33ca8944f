// End to end: a page of three builds shown on cairo while the presenter
// presses space four times: what the screen shows after each press, and
// every drawing call the screen received.
#include <gtest/gtest.h>

#include <sstream>

#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;
using transit_test::SameColor;

// Colour i belongs to group i, which appears at press i + 1.
const gfx::Color kColors[3] = {gfx::Color::FromRgba8(200, 0, 0), gfx::Color::FromRgba8(0, 200, 0),
                               gfx::Color::FromRgba8(0, 0, 200)};

class PageEndToEndTest : public PageViewTest {
 protected:
  void ThreeBuilds() {
    const tagPDAnimationSettings b = Build();
    for (int i = 0; i < 3; ++i) {
      // Page units are 15 to a pixel. Lefts of 30, 210 and 390 become pixels 2, 14 and 26, and
      // each 150 by 120 group becomes 10 by 8 pixels.
      const int32_t left = 30 + 180 * i;
      AddPainted(std::string(1, char('A' + i)), {left, 30, left + 150, 150}, kColors[i],
                 static_cast<unsigned short>(i + 1), &b, static_cast<uint32_t>(i + 1));
    }
    Ready();
  }
  // Centre pixel of group i (pixels 2 + 12 i .. 12 + 12 i, 2 .. 10).
  gfx::Image::Pixel GroupPixel(int i) const { return viewer->ScreenAt(7 + 12 * i, 6); }
};

TEST_F(PageEndToEndTest, ThreeBuildsOnScreenAfterEachSpace) {
  doc.SetPresenter(1);
  ThreeBuilds();
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(Space());
    for (int i = 0; i < 3; ++i) {
      // After press 2, groups 0 and 1 show their colours and group 2 is still white. The fourth
      // press has no build left, so all three stay painted.
      EXPECT_TRUE(SameColor(GroupPixel(i), i < press ? kColors[i] : gfx::Color::White())) << i;
    }
    // One point below the groups and one in the corner margin: both must stay white, so painting
    // outside the groups is noticed.
    EXPECT_TRUE(SameColor(viewer->ScreenAt(20, 25), gfx::Color::White()));
    EXPECT_TRUE(SameColor(viewer->ScreenAt(0, 0), gfx::Color::White()));
  }
  EXPECT_EQ(viewer->messages, (std::vector<int>{10105}));
  // Every screen context handed out must have been given back.
  EXPECT_EQ(viewer->released, viewer->screenContexts);
}

TEST_F(PageEndToEndTest, TheScreenReceivesThePageThenOnlyEachBuiltRectangle) {
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  // Attached before the page is set up, so the full 40x30 draw ahead of the first build is
  // recorded too.
  viewer->recorder = &recorder;
  ThreeBuilds();
  std::vector<std::string> calls;
  // Turns the recorded calls into text and clears the recorder, so each press adds only its own
  // calls.
  auto take = [&] {
    for (const auto& op : recorder.ops()) {
      std::ostringstream s;
      switch (op.kind) {
        case gfx::RecordingContext::OpKind::kSave: s << "save"; break;
        case gfx::RecordingContext::OpKind::kRestore: s << "restore"; break;
        case gfx::RecordingContext::OpKind::kDrawImage:
          s << "image " << op.rect.x() << "," << op.rect.y() << " " << op.rect.width() << "x" << op.rect.height();
          break;
        // Other kinds of call are written out in full, so an unexpected one breaks the comparison
        // instead of passing unseen.
        default: s << op.ToString(); break;
      }
      calls.push_back(s.str());
    }
    recorder.Clear();
  };
  for (int press = 1; press <= 4; ++press) {
    Space();
    take();
    calls.push_back("--");
  }
  // Each build redraws just its group's rectangle, and the fourth press adds nothing but its "--"
  // mark.
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "image 0,0 40x30", "restore",  // the page before builds
                                             "save", "image 2,2 10x8", "restore", "--",  // A's frame
                                             "save", "image 14,2 10x8", "restore", "--",
                                             "save", "image 26,2 10x8", "restore", "--",
                                             "--"}));  // the page is left
}

}  // namespace
