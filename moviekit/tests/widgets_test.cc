/*
 * Exercises image rotation, the flat button and the tooltip through pixels, recorded drawing
 * operations and a clock moved by hand. The button and tooltip fixtures build on ViewTest and add
 * what their arithmetic depends on: a known grey backdrop, or a text measurer of fixed width.
 * Button tests send mouse events at the button's centre and read the pixel back. Tooltip tests
 * step time to just before and just after a deadline, so the exact Advance values matter.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/common/av_tool_tip.h"
#include "moviekit/player/rotate_image.h"
#include "moviekit/tests/moviekit_test_util.h"

namespace {

using namespace moviekit_testing;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::MouseEvent;
using Op = RecordingContext::OpKind;

// Red left half, blue right half, 40 x 20.
platform::ui::ViewImage::Ptr HalfAndHalf() {
  return MakeImage(40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
}

TEST(RotateImageTest, QuarterTurnsAboutTheCentre) {
  // A square, so every quarter turn keeps the drawing rectangle.
  auto square = MakeImage(20, 20, [](int x, int y) { return x < 10 && y < 10 ? kRed : kBlue; });
  // The red quarter starts around (5, 5). Angles 45 and 90 give one quarter turn, 135 and 180 two,
  // 200 three; 0, 300, 400 and -10 leave red where it began.
  struct Case {
    float angle;
    Point red;  // the red quarter's pixel afterwards (y up)
  } cases[] = {
      {45, {15, 5}},  {90, {15, 5}},  {135, {15, 15}}, {180, {15, 15}}, {200, {5, 15}},
      {300, {5, 5}},  {0, {5, 5}},    {400, {5, 5}},   {-10, {5, 5}},
  };
  for (const Case& c : cases) {
    auto out = rotateImage(square, c.angle);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->size().width, 20);
    EXPECT_EQ(ImageAt(*out, int(c.red.x), int(c.red.y)), kRed) << c.angle;
    // Even an angle that turns nothing must give a new image, not the one passed in.
    EXPECT_NE(out.get(), square.get());
  }
}

TEST(RotateImageTest, AQuarterTurnOfAWideImageKeepsItsSize) {
  auto out = rotateImage(HalfAndHalf(), 45);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->size().width, 40);
  EXPECT_EQ(out->size().height, 20);
  // The image squeezed to 20 x 40 and turned: red now on the bottom half
  // (a quarter turn anticlockwise takes the left side down).
  EXPECT_EQ(ImageAt(*out, 20, 5), kRed);
  EXPECT_EQ(ImageAt(*out, 20, 15), kBlue);
  // A null image gives null back instead of failing.
  EXPECT_EQ(rotateImage(nullptr, 90), nullptr);
}

class FlatButtonTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A backdrop of 200 gives the darkening sum a known operand and differs from the solid
    // colours, so an undrawn button can be told apart.
    window_->SetBackgroundColor(platform::gfx::Color::FromRgba8(200, 200, 200));
  }
};

TEST_F(FlatButtonTest, PressedWithoutAPressedImageDrawsTheNormalImageDarker) {
  // The button covers x 10 to 50 and y 10 to 30, so (30, 20) is its centre.
  auto* b = Add<AVFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kGrey), nullptr, nullptr);
  EXPECT_EQ(At(30, 20), kGrey);
  Mouse(MouseEvent::Type::kDown, {30, 20});
  ASSERT_TRUE(b->IsHighlighted());
  // Plus-darker of 128 over 200: 200 + 128 - 255.
  EXPECT_EQ(At(30, 20), (Pixel{73, 73, 73, 255}));
  // Releasing must bring back the plain normal image, with no darkening left over.
  Mouse(MouseEvent::Type::kUp, {30, 20});
  EXPECT_EQ(At(30, 20), kGrey);
}

TEST_F(FlatButtonTest, ImagesByState) {
  auto* b = Add<AVFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), Solid(4, 4, kGreen), Solid(4, 4, kBlue));
  b->setMouseEnteredImage(Solid(4, 4, kWhite));
  Mouse(MouseEvent::Type::kMoved, {30, 20});
  EXPECT_TRUE(b->myEntered());
  EXPECT_EQ(At(30, 20), kWhite);
  // The pointer is still inside here, so the pressed image has to win over the entered one.
  Mouse(MouseEvent::Type::kDown, {30, 20});
  EXPECT_EQ(At(30, 20), kGreen);
  Mouse(MouseEvent::Type::kUp, {30, 20});
  // Disabling must also clear the entered state, although the pointer has not left the button.
  b->SetEnabled(false);
  EXPECT_EQ(At(30, 20), kBlue);
  EXPECT_FALSE(b->myEntered());
  // Nothing at all without a normal image.
  auto* empty = Add<AVFlatButton>(Rect(100, 10, 40, 20));
  // Only the pressed image is given, and the centre (120, 20) still shows the backdrop.
  empty->setButtonImage_MouseDownImage_DisabledImage(nullptr, Solid(4, 4, kGreen), nullptr);
  EXPECT_EQ(At(120, 20), (Pixel{200, 200, 200, 255}));
}

TEST_F(FlatButtonTest, ACompositeLargerThanTheButtonIsStretchedASmallerOneCentred) {
  auto* b = Add<AVFlatButton>(Rect(10, 10, 40, 20));
  b->setButtonImage_MouseDownImage_DisabledImage(Solid(4, 4, kRed), nullptr, nullptr);
  b->setCompositeImage(Solid(60, 30, kGreen));
  std::vector<RecordingContext::Op> draws = Ops(Op::kDrawImage);
  ASSERT_EQ(draws.size(), 2u);
  // The first draw is the normal image and the second the composite, with its rectangle in the
  // button's own coordinates: 60 x 30 is cut down to the full 40 x 20.
  EXPECT_EQ(draws[1].rect, Rect(0, 0, 40, 20));
  b->setCompositeImage(Solid(11, 6, kGreen));
  draws = Ops(Op::kDrawImage);
  ASSERT_EQ(draws.size(), 2u);
  // (40 - 11) cut to 29, halved; (20 - 6) halved.
  EXPECT_EQ(draws[1].rect, Rect(14.5, 7, 11, 6));
}

// 4.8 points a character at 12: twelve characters measure 57.6.
class ToolTipTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Set after the base set-up, so that nothing done there can replace this measurer.
    platform::gfx::TextMeasurer::SetCurrent(&narrow_);
  }
  void TearDown() override {
    // The manager is shared by the whole process, so it is reset between tests; otherwise a
    // pending close or a visible panel could reach the next one.
    AVToolTipMgr::ResetForTesting();
    ViewTest::TearDown();
  }
  // Width per character as a share of the font size: 0.4 x 12 = 4.8.
  platform::gfx::FixedTextMeasurer narrow_{0.4};
};

TEST_F(ToolTipTest, ContentWidthIsTheTruncatedMessageWidthPlusTen) {
  AVToolTipMgr* mgr = AVToolTipMgr::sharedInstance();
  EXPECT_EQ(mgr, AVToolTipMgr::sharedInstance());
  platform::ui::Window* panel = mgr->tipPanel();
  EXPECT_EQ(panel->size().width, 100);
  EXPECT_EQ(panel->level(), platform::ui::Window::kStatusLevel);
  EXPECT_FALSE(panel->CanBecomeKey());
  mgr->showToolTip_timeout_centerPoint("00:01:02 / 1", 0, {300, 200});
  // 57.6 is truncated to 57, and 10 more makes 67; rounding would have given 68.
  EXPECT_EQ(panel->size().width, 67);
  EXPECT_EQ(panel->size().height, 24);
  // The pointer's tip on the point, the balloon above it.
  EXPECT_EQ(panel->screen_frame(), Rect(300 - 33.5, 176, 67, 24));
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(mgr->contentView()->message(), "00:01:02 / 1");
}

TEST_F(ToolTipTest, ATimeOutOfZeroStaysUntilClosed) {
  AVToolTipMgr* mgr = AVToolTipMgr::sharedInstance();
  mgr->showToolTip_timeout_centerPoint("tip", 0, {100, 100});
  // Far longer than any timed close used here, to show that zero schedules none.
  Advance(30);
  EXPECT_TRUE(mgr->tipPanel()->IsVisible());
  EXPECT_FALSE(mgr->animation()->isAnimating());
  mgr->closeToolTip();
  EXPECT_TRUE(mgr->animation()->isAnimating());
  Advance(0.25);
  // The fade is about half done after 0.25; the tolerance leaves room for the animation's steps.
  EXPECT_NEAR(mgr->tipPanel()->alpha_value(), 0.5, 0.07);
  Advance(0.3);
  EXPECT_FALSE(mgr->tipPanel()->IsVisible());
  // The opacity returns to full once the panel is hidden, ready for the next show.
  EXPECT_EQ(mgr->tipPanel()->alpha_value(), 1.0);
}

TEST_F(ToolTipTest, ASecondShowMovesTheTimedClose) {
  AVToolTipMgr* mgr = AVToolTipMgr::sharedInstance();
  mgr->showToolTip_timeout_centerPoint("tip", 1, {100, 100});
  Advance(0.2);
  mgr->showToolTip_timeout_centerPoint("tip", 1, {120, 100});
  // The clock is now at 1.19: past the first show's deadline of 1.0, just short of the second's at
  // 0.2 + 1 = 1.2. A first close still alive would already have begun the fade.
  Advance(0.99);
  EXPECT_TRUE(mgr->closePending());
  EXPECT_FALSE(mgr->animation()->isAnimating());
  // At 1.21 the moved deadline has passed, so the close is no longer pending and the fade runs.
  Advance(0.02);
  EXPECT_FALSE(mgr->closePending());
  EXPECT_TRUE(mgr->animation()->isAnimating());
  Advance(0.6);
  EXPECT_FALSE(mgr->tipPanel()->IsVisible());
}

TEST(ToolTipViewTest, BalloonPath) {
  AVToolTipView view(Rect(0, 0, 100, 30));
  const Rect r(0, 0, 100, 30);
  const platform::gfx::Path p = view.createBezierPath(&r);
  const auto& e = p.elements();
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[0].op, platform::gfx::Path::Op::kMove);
  // The pointer is 8 wide and 4 high, centred on the width: it runs from (54, 4) to its tip at
  // (50, 0) and back up to (46, 4).
  EXPECT_EQ(e[0].p[0], (Point{54, 4}));
  EXPECT_EQ(e[1].p[0], (Point{50, 0}));
  EXPECT_EQ(e[2].p[0], (Point{46, 4}));
  const Rect box = p.BoundingBox();
  EXPECT_EQ(box, Rect(0, 0, 100, 24));  // the height is cut to 24
  // Rounded corners: the box's own corners lie outside.
  EXPECT_FALSE(p.Contains({0.3, 23.7}));
  EXPECT_TRUE(p.Contains({50, 12}));
  // At height 1 the pointer is only about 2 wide, so x 50 lies in it while x 40 falls beside it,
  // under the balloon's body.
  EXPECT_TRUE(p.Contains({50, 1}));
  EXPECT_FALSE(p.Contains({40, 1}));
  // A null rectangle gives an empty path.
  EXPECT_TRUE(view.createBezierPath(nullptr).IsEmpty());
}

}  // namespace
