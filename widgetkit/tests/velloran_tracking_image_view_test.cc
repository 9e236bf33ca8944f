/*
 * Checks image views that swap pictures with the mouse and show tooltips of two kinds. The fixture
 * places a window at a known spot on a 1280 x 1024 screen, because the info tip is kept within the
 * screen's edges. Mouse events go through the window, while tip positions are relative to the
 * view, with y counted up from its bottom edge. Run loop, measurer and screen frame are global:
 * they are set before the window exists and reset after it is gone.
 */
#include "widgetkit/velloran_tracking_image_view.h"

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::MouseEvent;
using platform::ui::Screen;
using widgetkit_testing::MakeImage;

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    window_ = platform::ui::Window::Create({400, 300});
    // Its top-left corner at (100, 200) of the y-down screen.
    window_->SetScreenFrame(Rect(100, 200, 400, 300));
    window_->Show();
  }
  void TearDown() override {
    // The window goes first, while the clock and measurer are still installed. Both are members of
    // the fixture, so the global pointers to them must not outlive it.
    window_.reset();
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    Screen::SetFrameForTesting(Rect());
  }
  template <typename T>
  T* AddView(const Rect& frame) {
    return static_cast<T*>(window_->content_view().AddSubview(std::make_unique<T>(frame)));
  }
  void Mouse(MouseEvent::Type type, Point at) {
    MouseEvent e;
    e.type = type;
    e.location = at;
    window_->DispatchMouseEvent(e);
  }
  // A tooltip whose window is w x h.
  static std::unique_ptr<CVelloranTooltip> Tip(double w, double h) {
    auto tip = std::make_unique<CVelloranTooltip>("tip");
    tip->window().SetSize({w, h});
    return tip;
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::ViewImage::Ptr normal_ = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kRed; });
  platform::ui::ViewImage::Ptr hover_ = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kGreen; });
  platform::ui::ViewImage::Ptr pressed_ = MakeImage(4, 4, [](int, int) { return widgetkit_testing::kBlue; });
};

TEST_F(ImageViewTest, PicturesFollowTheMouse) {
  auto* v = AddView<VelloranTrackingImageView>(Rect(10, 10, 20, 20));
  v->initNormalImage_hoverImage_pressedImg(normal_, hover_, pressed_);
  EXPECT_EQ(v->image(), normal_);
  Mouse(MouseEvent::Type::kMoved, {15, 15});
  EXPECT_EQ(v->image(), hover_);
  Mouse(MouseEvent::Type::kDown, {15, 15});
  EXPECT_EQ(v->image(), pressed_);
  Mouse(MouseEvent::Type::kUp, {15, 15});
  EXPECT_EQ(v->image(), hover_);
  Mouse(MouseEvent::Type::kDown, {15, 15});
  Mouse(MouseEvent::Type::kUp, {200, 200});  // released outside
  // No move was sent after the press, so the view has to tell from the release point that the
  // pointer left.
  EXPECT_EQ(v->image(), normal_);
  EXPECT_FALSE(v->isMouseInsideView());
}

TEST_F(ImageViewTest, InfoTipCentredUnderTheViewAndKeptOnTheScreen) {
  auto* v = AddView<VelloranInfoImageView>(Rect(100, 100, 20, 20));
  v->setInfoTip("Info");
  v->customizeUITip(Tip(200, 40));
  // Centred across: (20 - 200) / 2 = -90. y -40 puts the tip's full height below the view's bottom
  // edge.
  EXPECT_EQ(v->getUITipPos(), (Point{-90, -40}));

  // Near the right edge: the view's left at screen x 1200; the tip would
  // end at 1200 - 90 + 200 = 1310, 30 past the edge.
  auto* right = AddView<VelloranInfoImageView>(Rect(1100, 100, 20, 20));
  window_->SetSize({1200, 300});
  right->customizeUITip(Tip(200, 40));
  EXPECT_EQ(right->getUITipPos(), (Point{-90 - 30, -40}));
}

TEST_F(ImageViewTest, InfoTipGoesAboveAtTheBottomOfTheScreen) {
  window_->SetScreenFrame(Rect(100, 1024 - 300, 400, 300));
  // 10 points above the screen's bottom edge.
  auto* v = AddView<VelloranInfoImageView>(Rect(100, 270, 20, 20));
  // The view ends at screen y 724 + 290 = 1014, leaving 10 of the 40 points the tip needs. It goes
  // above instead, past the view's height of 20 and a gap of 5.
  v->customizeUITip(Tip(200, 40));
  EXPECT_EQ(v->getUITipPos()->y, 20 + 5);
}

TEST_F(ImageViewTest, InfoTipShowsWhileHovered) {
  auto* v = AddView<VelloranInfoImageView>(Rect(100, 100, 20, 20));
  v->initVelloranInfoImageView_hoverImage_pressedImg_tipWidth(normal_, hover_, pressed_, 0);
  v->setInfoTip("Info");
  Mouse(MouseEvent::Type::kMoved, {110, 110});
  ASSERT_NE(v->uiTipMgr(), nullptr);
  ASSERT_NE(v->uiTipMgr()->uiTip(), nullptr);
  EXPECT_TRUE(v->uiTipMgr()->uiTip()->window().IsVisible());
  Mouse(MouseEvent::Type::kMoved, {300, 250});
  // Leaving drops the tip but keeps the manager, which is still dereferenced here.
  EXPECT_EQ(v->uiTipMgr()->uiTip(), nullptr);
  // Lets work that may still be queued run while the view exists.
  RunLoop::Current().RunUntilIdle();
}

TEST_F(ImageViewTest, CustomizedTipIsTheManagersWithTheViewAsDelegate) {
  auto* v = AddView<VelloranInfoImageView>(Rect(100, 100, 20, 20));
  v->setInfoTip("Info");
  auto tip = Tip(200, 40);
  // The address is taken before the move, which leaves tip empty; ownership goes with
  // customizeUITip.
  CVelloranTooltip* raw = tip.get();
  v->customizeUITip(std::move(tip));
  ASSERT_NE(v->uiTipMgr(), nullptr);
  EXPECT_EQ(v->uiTipMgr()->uiTip(), raw);
  EXPECT_EQ(v->uiTipMgr()->delegate(), v);
  EXPECT_EQ(v->uiTipMgr()->parentView(), v);
  EXPECT_EQ(v->uiTipMgr()->tipDescription(), "Info");
}

TEST_F(ImageViewTest, RichTipBesideTheViewOrWhereTheRoutineSays) {
  auto* v = AddView<VelloranRichTipImageView>(Rect(50, 50, 20, 20));
  // With neither a controller nor a routine set, the position is the origin.
  EXPECT_EQ(v->tipPos(), (Point{0, 0}));
  auto controller = std::make_unique<CVelloranRichTextTooltipController>();
  const std::string text = "Rich";
  controller->setTip(CVelloranRichTipFactory::makeStandardBlackTipWithText_width(&text, 120));
  v->initNormalImage_hoverImage_pressedImg_tipController(normal_, hover_, pressed_, std::move(controller));
  EXPECT_EQ(v->tipController()->target(), v);
  // The height follows from the text, so it is read back, not written down. For a height of 60 the
  // tip would start at y -20, its middle level with the view's.
  const double th = v->tipController()->tip()->frame().height();
  EXPECT_EQ(v->tipPos(), (Point{20 + 25, -(th - 20) / 2}));
  Mouse(MouseEvent::Type::kMoved, {60, 60});
  EXPECT_TRUE(v->tipController()->tip()->window().IsVisible());
  Mouse(MouseEvent::Type::kMoved, {300, 250});
  // Unlike the info tip, this one is hidden but kept: the controller still returns it.
  EXPECT_FALSE(v->tipController()->tip()->window().IsVisible());

  // The routine overrules the position worked out from the tip's size.
  v->setTipPosBlock([] { return Point{-7, 3}; });
  EXPECT_EQ(v->tipPos(), (Point{-7, 3}));
}

}  // namespace
