/*
 * Checks the full-screen OpenGL video view, which covers a borderless window but draws its picture
 * where a parent view sits in another window. The fixture builds both windows at the same size, so
 * a place in one is the same place in the other, and ties the two views together in both
 * directions. Pictures and moves of the parent reach the screen on the next display-link tick,
 * without a main-thread redraw. Key and mouse input is checked through the notifications it posts,
 * and the context menu through the parent's superview.
 */
#include "video/render/vlx_mac_pure_opengl_render_view.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/key_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_render_notifications.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::video::DisplayLink;

std::vector<char> Rgb24(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // Pads rows to four bytes: width 64 takes 192 bytes, so a 64 x 36 picture is 6912 bytes.
  const size_t row = ((24 * size_t(width) + 31) / 32) * 4;
  std::vector<char> bytes(row * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bytes[y * row + 3 * x] = char(r);
      bytes[y * row + 3 * x + 1] = char(g);
      bytes[y * row + 3 * x + 2] = char(b);
    }
  return bytes;
}

bool Near(const Image::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}
std::string Describe(const Image::Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Stands in for the parent view: tells the full-screen view when it moves.
class Parent : public platform::ui::View {
 public:
  using View::View;
  VlxMacPureOpenGLRenderView* full_screen = nullptr;

 protected:
  // Runs on a frame change such as SetFrame. The pointer is borrowed and stays null in a parent
  // that a test adds without linking it.
  void FrameChanged(const Rect&) override {
    if (full_screen) full_screen->parentPlacementChanged();
  }
};

class MenuHost : public platform::ui::View, public VlxOpenGLVideoMenuSource {
 public:
  using View::View;
  std::shared_ptr<platform::ui::Menu> menu = std::make_shared<platform::ui::Menu>();
  std::shared_ptr<platform::ui::Menu> menuForOpenGLVideoView() override { return menu; }
};

// Collects the object pointer of each notification posted under one name while it lives. Tests
// compare these addresses with their own event, which shows that the very same event was passed
// on.
class Heard {
 public:
  explicit Heard(const char* name)
      : observer_(platform::NotificationCenter::Default(), name,
                  [this](const platform::Notification& n) { objects.push_back(n.object); }) {}
  // Declared before the observer, so the list exists before the first notification can arrive and
  // is destroyed after the observer has gone.
  std::vector<const void*> objects;

 private:
  platform::ScopedObserver observer_;
};

class FullScreenViewTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop());
    app_ = platform::ui::Window::Create({800, 450});
    // The parent covers x from 100 to 420 and y from 50 to 230 in the app window, which owns it.
    parent_ = new Parent(Rect(100, 50, 320, 180));
    app_->content_view().AddSubview(std::unique_ptr<platform::ui::View>(parent_));
    magic_ = std::make_unique<PureOpenGLViewMagicWindow>(Rect(0, 0, 800, 450));
    PureOpenGLViewController controller;
    // The raw pointer is read before ownership is taken out of the controller. The controller ends
    // with this function, while the view lives on in the magic window.
    view_ = controller.shadowview();
    ASSERT_NE(view_, nullptr);
    std::unique_ptr<VlxMacPureOpenGLRenderView> owned = controller.TakeShadowView();
    owned->SetFrame(Rect(0, 0, 800, 450));
    // Links both ways: the view learns whose place to take, and the parent learns whom to tell
    // when it moves.
    view_->setparentView4GLView(parent_);
    parent_->full_screen = view_;
    ASSERT_EQ(view_->setRenderBackgroundColor(&background_), 0);
    magic_->window().content_view().AddSubview(std::move(owned));
  }
  void TearDown() override {
    // The full-screen view goes with its window first, while the parent it was given still exists.
    magic_.reset();
    app_.reset();
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  void Tick() {
    loop().RunFor(DisplayLink::kInterval);
    loop().RunUntilIdle();
  }
  Image::Pixel At(int x, int y) { return magic_->window().Snapshot().PixelAt(x, y); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> app_;
  Parent* parent_ = nullptr;
  std::unique_ptr<PureOpenGLViewMagicWindow> magic_;
  VlxMacPureOpenGLRenderView* view_ = nullptr;
  Color background_ = Color::FromRgba8(0, 0, 200);
};

TEST_F(FullScreenViewTest, ThePictureTakesTheParentsPlaceAndFollowsItOnTheNextTick) {
  EXPECT_EQ(magic_->IsMagicWindow(), 1);
  EXPECT_TRUE(magic_->window().borderless());
  EXPECT_TRUE(view_->display_link_running());
  (void)magic_->window().Snapshot();
  std::vector<char> red = Rgb24(64, 36, 255, 0, 0);
  ASSERT_EQ(view_->renderFrame_Length_Width_Height_ColorSpace(red.data(), red.size(), 64, 36, 0), 0);
  loop().RunUntilIdle();
  // The snapshot above has done the window's first draw, so a pending redraw here could come just
  // from the delivered picture.
  EXPECT_FALSE(magic_->window().NeedsDisplay());  // no main-thread redraw asked for
  Tick();
  // The parent's centre is (100 + 160, 50 + 90) = (260, 140), and (101, 51) is just inside its
  // top-left corner. The points at (98, 140) and (500, 300) lie outside and show the background.
  EXPECT_TRUE(Near(At(260, 140), 255, 0, 0)) << Describe(At(260, 140));
  EXPECT_TRUE(Near(At(101, 51), 255, 0, 0)) << Describe(At(101, 51));
  EXPECT_TRUE(Near(At(98, 140), 0, 0, 200)) << Describe(At(98, 140));
  EXPECT_TRUE(Near(At(500, 300), 0, 0, 200)) << Describe(At(500, 300));

  // Moved, no new picture: drawn at the new place on the next tick.
  const uint64_t before = view_->surface()->presents_composited();
  // The new place spans x from 400 to 720 and y from 200 to 380, with its centre at (560, 290).
  // The old centre must go back to the background, so the tick has to redraw more than the new
  // place.
  parent_->SetFrame(Rect(400, 200, 320, 180));
  Tick();
  EXPECT_EQ(view_->surface()->presents_composited(), before + 1);
  EXPECT_TRUE(Near(At(560, 290), 255, 0, 0)) << Describe(At(560, 290));
  EXPECT_TRUE(Near(At(260, 140), 0, 0, 200)) << Describe(At(260, 140));
  Tick();  // nothing changed: nothing drawn
  EXPECT_EQ(view_->surface()->presents_composited(), before + 1);
}

TEST_F(FullScreenViewTest, ClearFrameLeavesTheBackgroundAndOverlaysWithoutAMainThreadRedraw) {
  Image badge(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) badge.SetPixel(x, y, {255, 255, 0, 255});
  // The badge covers (110, 60) but not the picture's centre at (260, 140), so the two points tell
  // overlay and picture apart before and after the clear.
  ASSERT_EQ(view_->addPicture_withID_withRect(&badge, 1, {kVlxRenderRectFractions, 0.0f, 0.0f,
                                                          0.25f, 0.25f}),
            0);
  std::vector<char> red = Rgb24(64, 36, 255, 0, 0);
  ASSERT_EQ(view_->renderFrame_Length_Width_Height_ColorSpace(red.data(), red.size(), 64, 36, 0), 0);
  (void)magic_->window().Snapshot();
  Tick();
  EXPECT_TRUE(Near(At(260, 140), 255, 0, 0)) << Describe(At(260, 140));
  EXPECT_TRUE(Near(At(110, 60), 255, 255, 0)) << Describe(At(110, 60));
  ASSERT_EQ(view_->clearFrame(), 0);
  loop().RunUntilIdle();
  // Clearing asks for no main-thread redraw either; the next tick puts the background on screen
  // with exactly one present.
  EXPECT_FALSE(magic_->window().NeedsDisplay());
  const uint64_t before = view_->surface()->presents_composited();
  Tick();
  EXPECT_EQ(view_->surface()->presents_composited(), before + 1);
  EXPECT_TRUE(Near(At(260, 140), 0, 0, 200)) << Describe(At(260, 140));
  EXPECT_TRUE(Near(At(110, 60), 255, 255, 0)) << Describe(At(110, 60));
  // Bad sizes are refused as in the windowed view.
  EXPECT_EQ(view_->renderFrame_Length_Width_Height_ColorSpace(red.data(), 10, 64, 36, 0), -1);
}

TEST_F(FullScreenViewTest, KeysInTheMagicWindowArePostedAndGoNoFurther) {
  // Would accept and count any key that reached it. It is made first responder, so a count of 0
  // means that the window stopped the key before normal dispatch.
  class KeyView : public platform::ui::View {
   public:
    using View::View;
    bool AcceptsFirstResponder() const override { return true; }
    bool KeyDown(const platform::ui::KeyEvent&) override {
      ++keys;
      return true;
    }
    int keys = 0;
  };
  auto* target = new KeyView(Rect(0, 0, 10, 10));
  magic_->window().content_view().AddSubview(std::unique_ptr<platform::ui::View>(target));
  ASSERT_TRUE(magic_->window().MakeFirstResponder(target));
  Heard heard("kSVCOpenGLViewFullSceenKeyDownNotification");
  const platform::ui::KeyEvent key = platform::ui::KeyEvent::Character("f");
  magic_->window().DispatchKeyEvent(key);
  ASSERT_EQ(heard.objects.size(), 1u);
  EXPECT_EQ(heard.objects[0], &key);
  EXPECT_EQ(target->keys, 0);
}

TEST_F(FullScreenViewTest, MouseEventsArePosted) {
  Heard down("kSVCOpenGLViewFullSceenMouseDownNotification");
  Heard up("kSVCOpenGLViewFullSceenMouseUpNotification");
  Heard moved("kSVCOpenGLViewFullSceenMouseMovedNotification");
  platform::ui::MouseEvent e;
  e.location = {10, 10};
  // The handlers are called directly, without window dispatch. Each list must hold exactly one
  // entry, so no handler posts under another's name as well.
  view_->MouseDown(e);
  view_->MouseUp(e);
  view_->MouseMoved(e);
  EXPECT_EQ(down.objects, (std::vector<const void*>{&e}));
  EXPECT_EQ(up.objects, (std::vector<const void*>{&e}));
  EXPECT_EQ(moved.objects, (std::vector<const void*>{&e}));
}

// The view watches its visible rectangle, so moves the magic window sees
// over it are posted; after clean-up it watches nothing.
TEST_F(FullScreenViewTest, MovesOverTheViewReachThePostThroughItsTrackingArea) {
  ASSERT_EQ(view_->tracking_areas().size(), 1u);
  EXPECT_EQ(view_->tracking_areas()[0].rect, view_->VisibleRect());
  Heard moved("kSVCOpenGLViewFullSceenMouseMovedNotification");
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kMoved;
  e.location = {400, 200};
  // Sent through the window rather than to the view, so the move arrives by way of the tracking
  // area.
  magic_->window().DispatchMouseEvent(e);
  EXPECT_EQ(moved.objects.size(), 1u);
  view_->SetFrame(Rect(0, 0, 400, 225));
  // A new frame replaces the tracking area instead of adding a second one, which could post the
  // same move twice.
  ASSERT_EQ(view_->tracking_areas().size(), 1u);
  EXPECT_EQ(view_->tracking_areas()[0].rect, Rect(0, 0, 400, 225));
  view_->cleanUp();
  EXPECT_TRUE(view_->tracking_areas().empty());
}

TEST_F(FullScreenViewTest, TheMenuComesFromTheParentsSuperview) {
  platform::ui::MouseEvent right;
  right.type = platform::ui::MouseEvent::Type::kDown;
  right.button = platform::ui::MouseEvent::Button::kSecondary;
  EXPECT_EQ(view_->MenuForEvent(right), nullptr);  // the content view has none
  auto* host = new MenuHost(Rect(0, 0, 800, 450));
  app_->content_view().AddSubview(std::unique_ptr<platform::ui::View>(host));
  auto* parent = new Parent(Rect(0, 0, 100, 100));
  host->AddSubview(std::unique_ptr<platform::ui::View>(parent));
  // Points the view at a parent whose superview does supply a menu. The lookup follows the parent
  // given last, and the result is the host's own menu object, not a copy.
  view_->setparentView4GLView(parent);
  EXPECT_EQ(view_->MenuForEvent(right), host->menu);
}

}  // namespace
