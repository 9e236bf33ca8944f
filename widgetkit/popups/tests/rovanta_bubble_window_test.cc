/*
 * Tests a bubble that hangs from an anchor point by a notch in its top edge and closes by a button
 * of its own. Creating one shows it as a child of the parent window; closing hides it, detaches it
 * and runs the routine if one was given. The fixture writes pictures in known colours to a
 * resource folder, so a sampled pixel tells which piece of the frame landed there. Window frames
 * are y up, mouse points y down.
 */
#include "widgetkit/popups/rovanta_bubble_window.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::View;
using widgetkit_testing::ImageAt;
using widgetkit_testing::Pixel;

constexpr Pixel kEdge{0, 255, 0, 255}, kNotch{128, 0, 128, 255}, kCorner{255, 0, 0, 255},
    kWhite{255, 255, 255, 255};

// A 100 x 60 frame picture: corners red, edges green, and the notch's
// middle (x 45 to 55 of the top rows) purple (y up).
platform::gfx::Image BubblePicture() {
  platform::gfx::Image img(100, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool side = x < 20 || x >= 80, cap = y < 22 || y >= 38;
      Pixel p{0, 0, 0, 0};
      if (side && cap) p = kCorner;
      else if (side || cap) p = kEdge;
      // Comes last because it paints over the edge colour. The top 18 rows match the height of the
      // notch piece that the frame test describes.
      if (y >= 42 && x >= 45 && x <= 55) p = kNotch;
      // The loop counts y upwards while image rows count down, hence 59 - y.
      img.SetPixel(x, 59 - y, p);
    }
  return img;
}

class RovantaBubbleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pictures are on disk before a test builds its first bubble; a failed write ends the
    // set-up here.
    ASSERT_TRUE(BubblePicture().WritePngFile(art_.path() + "/bg_shadow_dialog_witharrow.png"));
    ASSERT_TRUE(art_.Put("close_default", 12, 12, kWhite));
    ASSERT_TRUE(art_.Put("bubble_close_hover", 12, 12, kEdge));
    ASSERT_TRUE(art_.Put("bubble_close_pressed", 12, 12, kCorner));
    parent_ = platform::ui::Window::Create({400, 300});
    parent_->Show();
  }
  // The bubbles are local to the test bodies, so they are gone before their parent is.
  void TearDown() override { parent_.reset(); }
  static std::unique_ptr<View> Content(double w, double h) { return std::make_unique<View>(Rect(0, 0, w, h)); }
  void Click(RovantaBubbleWindow& b, Point at) {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = at;
    b.window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    b.window().DispatchMouseEvent(e);
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
  widgetkit_testing::ScopedResourceFolder art_;
  std::unique_ptr<platform::ui::Window> parent_;
};

TEST_F(RovantaBubbleWindowTest, TheBubbleHangsFromItsAnchor) {
  RovantaBubbleWindow small(parent_.get(), Content(200, 150), {500, 600});
  // The content with its margins is 200 + 44 = 244 by 150 + 63 = 213, and the frame is widened to
  // 260 x 270. The origin fits the unwidened size: 500 - 244 + 45 = 301 and 600 - 213 = 387.
  EXPECT_EQ(small.frame(), Rect(301, 387, 260, 270));
  EXPECT_EQ(small.bubbleView().contentView()->frame(), Rect(22, 15, 200, 150));
  // Counted from the widened frame: 260 - 26 and 270 - 36 both give 234.
  EXPECT_EQ(small.bubbleView().closeButton()->frame(), Rect(234, 234, 12, 12));
  EXPECT_EQ(small.window().parent_window(), parent_.get());
  EXPECT_TRUE(small.window().IsVisible());
  RovantaBubbleWindow big(parent_.get(), Content(300, 250), {500, 600});
  // Here the content with its margins, 344 x 313, is used as it is.
  EXPECT_EQ(big.frame(), Rect(201, 287, 344, 313));  // the anchor on the top edge, 45 from the right
  big.resetAnchorPoint({500, 600});
  // Setting the same anchor twice must not shift the frame; the place is worked out afresh from
  // the point and not added to the last one.
  big.resetAnchorPoint({500, 600});
  EXPECT_EQ(big.frame(), Rect(201, 287, 344, 313));
  big.resetAnchorPoint({600, 700});
  EXPECT_EQ(big.frame(), Rect(301, 387, 344, 313));
}

TEST_F(RovantaBubbleWindowTest, TheButtonRunsTheRoutineAndCloses) {
  int runs = 0;
  RovantaBubbleWindow b(parent_.get(), Content(200, 150), {500, 600}, [&] { ++runs; });
  // The button's middle: (240, 240) y up in a 270-high window.
  Click(b, {240, 30});
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(b.window().IsVisible());
  EXPECT_EQ(b.window().parent_window(), nullptr);
  // Both ends of the link are checked: the parent must not keep a closed bubble among its
  // children.
  EXPECT_TRUE(parent_->child_windows().empty());

  RovantaBubbleWindow quiet(parent_.get(), Content(200, 150), {500, 600});
  Click(quiet, {240, 30});  // no routine: only closes
  EXPECT_FALSE(quiet.window().IsVisible());
  quiet.close();  // again: nothing more
}

TEST_F(RovantaBubbleWindowTest, TheCloseButtonShowsHoverAndAMissingPictureKeepsItsSlot) {
  RovantaBubbleWindow b(parent_.get(), Content(200, 150), {500, 600});
  platform::ui::MouseEvent move;
  move.type = platform::ui::MouseEvent::Type::kMoved;
  move.location = {240, 30};
  b.window().DispatchMouseEvent(move);
  // shown() is the index into the button's pictures: 0 at rest, 1 under the pointer, 2 pressed.
  EXPECT_EQ(b.bubbleView().closeButton()->shown(), 1);
  move.location = {100, 200};
  b.window().DispatchMouseEvent(move);
  EXPECT_EQ(b.bubbleView().closeButton()->shown(), 0);

  // Taken away between the two bubbles, so the first had its hover picture and the second is built
  // without it.
  std::filesystem::remove(art_.path() + "/bubble_close_hover.png");
  int runs = 0;
  RovantaBubbleWindow missing(parent_.get(), Content(200, 150), {500, 600}, [&] { ++runs; });
  const auto& images = missing.bubbleView().closeButtonImages();
  // A missing picture leaves an empty image and not a null one, so the pressed picture does not
  // slide into the hover place.
  ASSERT_TRUE(images[0] && images[1] && images[2]);
  EXPECT_EQ(images[1]->size().width, 0);
  EXPECT_EQ(images[2]->size().width, 12);  // the pressed one stays third
  move.location = {240, 30};
  // The hover now selects the empty image and the snapshot draws it; the button must bear that and
  // still take the click.
  missing.window().DispatchMouseEvent(move);
  (void)missing.window().Snapshot();
  Click(missing, {240, 30});
  EXPECT_EQ(runs, 1);
}

TEST_F(RovantaBubbleWindowTest, TheFrameCarriesTheNotchInItsTopEdge) {
  RovantaBubbleWindow b(parent_.get(), Content(200, 150), {500, 600});
  auto frame = b.bubbleView().shadowImageInRect(Rect(0, 0, 260, 270));
  ASSERT_TRUE(frame);
  EXPECT_EQ(ImageAt(*frame, 5, 5), kCorner);
  EXPECT_EQ(ImageAt(*frame, 130, 265), kEdge);
  EXPECT_EQ(ImageAt(*frame, 130, 135), kWhite);
  // The notch piece (29 x 18 from x 37 of the top rows) stretched into
  // (198, 252, 29, 20): its middle.
  EXPECT_EQ(ImageAt(*frame, 212, 262), kNotch);
  // At the same height but left of 198, where the notch piece starts, the plain edge has to show.
  EXPECT_EQ(ImageAt(*frame, 150, 262), kEdge);
  auto none = b.bubbleView().shadowImageInRect(Rect(0, 0, 0, 0));
  // An empty rectangle gives an image of no width, not null, so the result can be used without a
  // special case.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->size().width, 0);
}

}  // namespace
