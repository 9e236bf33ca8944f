/*
 * Tests a window with a painted frame, a title bar and a client view, which can also follow a view
 * in another window. The style mask governs most of it: a change posts a notification, lays out
 * the rectangles again and leads to a new frame picture, and its bit 0x01 marks a following
 * window. setFollowView_idOffset() sets that bit, and once shown the window is a child of the
 * view's window and moves along. The ways to close differ in whom they tell and whether they act
 * at all.
 */
#include "widgetkit/popups/rovanta_shadow_window.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/key_event.h"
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
using TitleBar = RovantaShadowWindowTitleBar;

// No two pieces share a colour, so one sampled pixel is enough to name the piece it came from.
constexpr Pixel kTL{255, 0, 0, 255}, kTop{0, 255, 0, 255}, kTR{0, 0, 255, 255}, kLeft{255, 255, 0, 255},
    kRight{0, 255, 255, 255}, kBL{255, 0, 255, 255}, kBottom{128, 128, 128, 255}, kBR{0, 0, 0, 255},
    kArrow{255, 128, 0, 255}, kWhite{255, 255, 255, 255};

// A 60 x 60 frame picture, each piece's place in its own colour (y up):
// the bottom 22 rows are the bottom corners, the bottom edge (x 20 to 24)
// and the arrow's middle (x 25 to 39); the top 22 rows the top pieces.
platform::gfx::Image FramePicture() {
  platform::gfx::Image img(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      // The middle, x 20 to 39 and y 22 to 37, stays transparent; the white sampled inside a
      // finished frame therefore does not come from this picture.
      Pixel p{0, 0, 0, 0};
      // The order of the tests matters: the corners are taken out first, then x 20 to 24, and what
      // is left, 25 to 39, is the arrow.
      if (y < 22) p = x < 20 ? kBL : x >= 40 ? kBR : x < 25 ? kBottom : kArrow;
      else if (y >= 38) p = x < 20 ? kTL : x >= 40 ? kTR : kTop;
      else if (x < 20) p = kLeft;
      else if (x >= 40) p = kRight;
      img.SetPixel(x, 59 - y, p);
    }
  return img;
}

// A view that counts the keys that reach it.
class KeyCatcher : public View {
 public:
  using View::View;
  // Needed for MakeFirstResponder(), without which the window would not send its keys here.
  bool AcceptsFirstResponder() const override { return true; }
  bool KeyDown(const platform::ui::KeyEvent&) override {
    ++keys;
    return true;
  }
  int keys = 0;
};

// A followed view may also want to hear that the window has closed. Other tests follow a plain
// View, so this interface is optional.
class FollowerView : public View, public RovantaShadowWindowFollower {
 public:
  using View::View;
  void onActionWindowClosed(RovantaShadowWindow*) override { ++closed; }
  int closed = 0;
};

// The screen 1280 x 1024 (y down) with its top 24 points taken; text 6.5
// points a character at 13.
class RovantaShadowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Centring and the drag limit are measured from this smaller frame, not from the whole screen.
    Screen::SetVisibleFrameForTesting(Rect(0, 24, 1280, 1000));
    ASSERT_TRUE(art_.Put("close_default", 16, 16, kWhite));
    ASSERT_TRUE(FramePicture().WritePngFile(art_.path() + "/bg_audio_dialog_witharrow.png"));
    host_ = platform::ui::Window::Create({600, 400});
    host_->SetScreenFrame(Rect(100, 100, 600, 400));
    host_->Show();
  }
  void TearDown() override { host_.reset(); }
  template <typename T>
  T* HostView(const Rect& frame) {
    // The host keeps the view and the caller gets a plain pointer, restored to the type just
    // created.
    return static_cast<T*>(host_->content_view().AddSubview(std::make_unique<T>(frame)));
  }
  static int Count(const char* name, const std::function<void()>& f) {
    int n = 0;
    // The observer lives just for this call, so it counts what is posted while f runs, whichever
    // object posts it.
    platform::ScopedObserver o(platform::NotificationCenter::Default(), name,
                               [&](const platform::Notification&) { ++n; });
    f();
    return n;
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
  widgetkit_testing::ScopedResourceFolder art_;
  std::unique_ptr<platform::ui::Window> host_;
};

TEST_F(RovantaShadowWindowTest, RectanglesFollowTheStyleBits) {
  RovantaShadowWindow w(Rect(0, 0, 300, 200), 0x02);
  RovantaShadowWindowContentView* v = w.shadowContentView();
  ASSERT_TRUE(v);
  // The width loses 11 on both sides, 300 - 22 = 278, and the height 17 below and 39 above, 200 -
  // 56 = 144. The title bar's 30 starts where the client ends, 17 + 144 = 161, and leaves 9 to the
  // top.
  EXPECT_EQ(v->clientRect(), Rect(11, 17, 278, 144));
  EXPECT_EQ(v->getTitleBar()->frame(), Rect(11, 161, 278, 30));
  EXPECT_EQ(v->titleRect(), Rect(11, 161, 278, 30));
  EXPECT_EQ(w.getClientViewOffset(), (platform::gfx::Size{22, 56}));
  w.setClientView(std::make_unique<View>(Rect(0, 0, 5, 5)));
  // The client view's own 5 x 5 is ignored; it takes the client rectangle now and again after a
  // change of style.
  EXPECT_EQ(w.clientView()->frame(), Rect(11, 17, 278, 144));

  const int changes = Count(kRovantaShadowWindowShadowMaskChangedNotification, [&] { w.setRvStyleMask(0x43); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(v->arrowOffset(), 11);
  // With 0x40 there is no title bar, so the client takes the whole dialog rectangle and the title
  // rectangle is empty.
  EXPECT_EQ(v->dialogRect(), Rect(11, 6, 278, 185));  // (11, 6, W - 22, H - 15)
  EXPECT_EQ(v->clientRect(), v->dialogRect());
  EXPECT_EQ(v->titleRect(), Rect());
  EXPECT_TRUE(v->getTitleBar()->IsHidden());
  EXPECT_EQ(w.clientView()->frame(), v->dialogRect());
  w.setRvStyleMask(0x23);
  EXPECT_EQ(v->arrowOffset(), -3);  // 0x20 wins over 0x01

  // The two conversions must undo one another in both orders, for a style with a title bar and one
  // without, also at a negative origin and a fractional height.
  for (int mask : {0x02, 0x40}) {
    w.setRvStyleMask(mask);
    for (const Rect& r : {Rect(0, 0, 300, 200), Rect(40, -7, 100, 80.5)}) {
      EXPECT_EQ(w.frameRectForClientRect(w.clientRectForFrameRect(r)), r) << mask;
      EXPECT_EQ(w.clientRectForFrameRect(w.frameRectForClientRect(r)), r) << mask;
    }
  }
  w.setRvStyleMask(0x02);
  EXPECT_EQ(w.clientRectForFrameRect(Rect(0, 0, 300, 200)), Rect(11, 17, 278, 144));
  // 10 - 22 and 10 - 56 would be negative, so the size stops at 0 while the origin keeps its
  // margins.
  EXPECT_EQ(w.clientRectForFrameRect(Rect(0, 0, 10, 10)), Rect(11, 17, 0, 0));
}

TEST_F(RovantaShadowWindowTest, TheTitleBarPlacesItsCloseButtonAndCutsTheTitle) {
  TitleBar bar(Rect(0, 0, 278, 30));
  bar.setRvStyleMask(0x02);
  // 5 from the right edge: 278 - 16 - 5 = 257.
  EXPECT_EQ(bar.standardButtonWithTag(3)->frame(), Rect(257, 8, 16, 16));
  EXPECT_EQ(bar.standardButtonWithTag(3)->superview(), &bar);
  // The mask decides which buttons are in the bar; the others exist but have no superview.
  EXPECT_EQ(bar.standardButtonWithTag(0)->superview(), nullptr);
  bar.setTitle(std::string(46, 'T'));  // 299 points
  EXPECT_EQ(bar.getTitleField()->frame().x(), 22);
  // 299 points do not fit. The title leaves 22 free on both sides, 278 - 44 = 234, so it stays
  // centred though the button stands on one side.
  EXPECT_EQ(bar.getTitleField()->frame().width(), 234);
  bar.setRvStyleMask(0);  // no buttons: the title may use all but 12
  EXPECT_EQ(bar.getTitleField()->frame().width(), 266);
  bar.setTitle("Short");
  // 5 x 6.5 = 32.5 is rounded up to 33; (278 - 33) / 2 = 122.5 and (30 - 13) / 2 = 8.5.
  EXPECT_EQ(bar.getTitleField()->frame(), Rect(122.5, 8.5, 33, 13));  // its own width, centred
  // Tags beyond either end of the range give null, so a caller has to check the result.
  EXPECT_EQ(bar.standardButtonWithTag(4), nullptr);
  EXPECT_EQ(bar.standardButtonWithTag(-1), nullptr);
  // Brings the close button back, which the mask of 0 had taken out, before it is moved to the
  // left end.
  bar.setRvStyleMask(0x02);
  bar.moveCloseButtonPosition(0);
  EXPECT_EQ(bar.standardButtonWithTag(3)->frame().x(), 10);
  EXPECT_TRUE(bar.standardButtonWithTag(0)->IsHidden());
}

TEST_F(RovantaShadowWindowTest, DraggingTheBarStopsTenPointsAboveTheVisibleTopOnly) {
  RovantaShadowWindow w(Rect(0, 0, 300, 200), 0x02);
  w.show();  // centred on the visible frame
  // (1280 - 300) / 2 = 490 across, and 24 + (1000 - 200) / 2 = 424 down from the visible top.
  EXPECT_EQ(w.window().screen_frame(), Rect(490, 424, 300, 200));
  w.window().SetScreenFrame(Rect(100, 100, 300, 200));
  // Both points are in window coordinates, y down, and the window is expected to move by their
  // difference.
  auto drag = [&](Point from, Point to) {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = from;
    w.window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kDragged;
    e.location = to;
    w.window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    w.window().DispatchMouseEvent(e);
  };
  // The bar's middle, in window points.
  drag({150, 30}, {150, 30 - 150});
  // 150 up from y 100 would be -50; the window stops at 24 - 10 = 14.
  EXPECT_EQ(w.window().screen_frame(), Rect(100, 14, 300, 200));  // 10 above the visible top at 24
  drag({150, 30}, {650, 30 + 900});
  // The bottom edge is now at 914 + 200 = 1114, below the screen's 1024: the limit holds for the
  // top alone.
  EXPECT_EQ(w.window().screen_frame(), Rect(600, 914, 300, 200));  // sideways and down: free
  // Bit 0x01 makes it a following window, whose place comes from its view, so the bar no longer
  // drags it.
  w.setRvStyleMask(0x03);
  drag({150, 30}, {200, 80});
  EXPECT_EQ(w.window().screen_frame(), Rect(600, 914, 300, 200));  // following: no drag
}

TEST_F(RovantaShadowWindowTest, AFollowingWindowStandsAboveItsAnchorAndFollows) {
  auto* anchor = HostView<FollowerView>(Rect(100, 200, 80, 40));
  RovantaShadowWindow w(Rect(0, 0, 300, 200), 0x02);
  // Following adds 0x01 to the mask, and that change is what posts the one notification.
  int changes = Count(kRovantaShadowWindowShadowMaskChangedNotification, [&] { w.setFollowView_idOffset(anchor, 10); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(w.rvStyleMask(), 0x03);
  w.show();
  EXPECT_EQ(w.window().parent_window(), host_.get());
  // (40, 10) in the view is (140, 210) in the host, (240, 714) on the y-up
  // screen: the bottom edge 5 below it, centred.
  EXPECT_EQ(w.frame(), Rect(90, 709, 300, 200));
  host_->SetScreenFrame(Rect(150, 100, 600, 400));
  EXPECT_EQ(w.frame(), Rect(140, 709, 300, 200));
  anchor->SetFrameOrigin({100, 220});
  // The view moves 20 down in the host, where y counts down, so the window's y on the y-up screen
  // falls by 20.
  EXPECT_EQ(w.frame(), Rect(140, 689, 300, 200));

  // A null view ends the following: the bit is cleared, the window detached and the follower told
  // once. A second end, below, has nothing left to tell.
  w.setFollowView_idOffset(nullptr, std::nullopt);  // as removeFollowView
  EXPECT_EQ(w.followView(), nullptr);
  EXPECT_EQ(w.window().parent_window(), nullptr);
  EXPECT_EQ(w.rvStyleMask(), 0x02);
  EXPECT_EQ(anchor->closed, 1);
  w.removeFollowView();
  EXPECT_EQ(anchor->closed, 1);
  host_->SetScreenFrame(Rect(300, 100, 600, 400));
  // The host moved by 150, yet the frame is the one from before the following ended.
  EXPECT_EQ(w.frame(), Rect(140, 689, 300, 200));  // no longer follows
}

TEST_F(RovantaShadowWindowTest, AFollowViewThatGoesOrIsReplacedLeavesNothingBehind) {
  auto* a = HostView<View>(Rect(10, 10, 40, 40));
  auto* b = HostView<View>(Rect(60, 10, 40, 40));
  auto* c = HostView<View>(Rect(110, 10, 40, 40));
  RovantaShadowWindow w(Rect(0, 0, 200, 100), 0x02);
  w.setFollowView_idOffset(a, 0);
  w.show();
  w.setFollowView_idOffset(b, 0);
  // b is replaced before the window was shown for it, and a after; neither may leave an
  // observation behind.
  w.setFollowView_idOffset(c, 0);
  w.show();
  (void)a->RemoveFromSuperview();  // owned by the host: destroyed
  (void)b->RemoveFromSuperview();
  EXPECT_EQ(w.followView(), c);
  // The returned pointer owns the view, so the view is destroyed at the reset below and not at the
  // removal.
  auto owned = c->RemoveFromSuperview();
  owned.reset();
  EXPECT_EQ(w.followView(), nullptr);
  EXPECT_EQ(w.window().parent_window(), nullptr);
  host_->SetScreenFrame(Rect(200, 100, 600, 400));  // nothing left to hear it
  // The end of the followed view clears the style bit too, as an explicit removal does.
  EXPECT_EQ(w.rvStyleMask() & 0x01, 0);
}

TEST_F(RovantaShadowWindowTest, ReturnPressesTheDefaultButtonAndStillArrives) {
  RovantaShadowWindow w(Rect(0, 0, 300, 200), 0x02);
  auto client = std::make_unique<KeyCatcher>(Rect());
  // Kept before the move, because the window owns the view afterwards and client is empty.
  KeyCatcher* catcher = client.get();
  w.setClientView(std::move(client));
  auto* button = static_cast<platform::ui::Button*>(
      catcher->AddSubview(std::make_unique<platform::ui::Button>(Rect(0, 0, 60, 20), "OK")));
  int presses = 0;
  button->action = [&](platform::ui::Control&) { ++presses; };
  // The button belongs to the catcher; the window must drop its pointer when the button goes, as
  // checked at the end.
  w.setDefaultButtonForHybrid(button);
  w.show();
  ASSERT_TRUE(w.window().MakeFirstResponder(catcher));
  w.window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kReturn));
  EXPECT_EQ(presses, 1);
  // The window presses the button without using up the key, so Return is counted by the catcher as
  // well.
  EXPECT_EQ(catcher->keys, 1);
  w.window().DispatchKeyEvent(platform::ui::KeyEvent::Character("a"));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(catcher->keys, 2);
  (void)button->RemoveFromSuperview();  // gone: the window forgets it
  EXPECT_EQ(w.defaultButtonForHybrid(), nullptr);
  w.window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kReturn));
  // Without a default button Return is an ordinary key and still arrives.
  EXPECT_EQ(catcher->keys, 3);
}

TEST_F(RovantaShadowWindowTest, CloseTellsOthersAndActiveHideDoesNot) {
  RovantaShadowWindow w(Rect(0, 0, 300, 200), 0x02);
  w.show();
  EXPECT_TRUE(w.window().IsVisible());
  // activeHide() hides the window without a word, while close() below also posts the notification.
  EXPECT_EQ(Count(kRovantaShadowWindowNonActiveHideNotification, [&] { w.activeHide(); }), 0);
  EXPECT_FALSE(w.window().IsVisible());
  w.show();
  EXPECT_EQ(Count(kRovantaShadowWindowNonActiveHideNotification, [&] { w.close(); }), 1);
  EXPECT_FALSE(w.window().IsVisible());
  w.show();
  // This call acts for a following window; here there is no followed view, so the window stays
  // open.
  w.closeAndSendAction(true);  // not following: stays
  EXPECT_TRUE(w.window().IsVisible());
  // The close button closes the window.
  static_cast<platform::ui::Button*>(w.standardButtonWithTag(3))->PerformClick();
  EXPECT_FALSE(w.window().IsVisible());
  // The first term is the title's own width, 4 characters x 6.5 = 26.
  EXPECT_EQ(RovantaShadowWindow::getFitTitleWindowWidth("abcd"), 26 + 12 + 0 + 16);
}

TEST_F(RovantaShadowWindowTest, TheFrameIsCutFromOnePictureAndMadeOncePerSizeAndStyle) {
  RovantaShadowWindow w(Rect(0, 0, 200, 100), 0x02);
  RovantaShadowWindowContentView* v = w.shadowContentView();
  // The first request builds the frame; the same size and style later return the same image, which
  // the pointer comparison and the count of 1 show.
  auto frame = v->shadowImageInRect(Rect(0, 0, 200, 100));
  ASSERT_TRUE(frame);
  struct Sample {
    int x, y;
    Pixel p;
  } samples[] = {{5, 5, kBL},      {195, 5, kBR},   {5, 95, kTL},     {195, 95, kTR},  {100, 5, kBottom},
                 {100, 95, kTop},  {5, 50, kLeft},  {195, 50, kRight}, {100, 50, kWhite}, {20, 50, kWhite}};
  for (const Sample& s : samples) EXPECT_EQ(ImageAt(*frame, s.x, s.y), s.p) << s.x << "," << s.y;
  EXPECT_EQ(v->shadowImageInRect(Rect(0, 0, 200, 100)), frame);
  EXPECT_EQ(v->frames_made(), 1);

  // The style belongs to what the kept image was made for, so the next request builds a second
  // one.
  w.setRvStyleMask(0x03);  // following: the arrow replaces the bottom edge's middle
  auto arrow = v->shadowImageInRect(Rect(0, 0, 200, 100));
  EXPECT_EQ(v->frames_made(), 2);
  // The arrow piece is 50 wide and starts at (200 - 50) / 2 = 75. Its first column is x 5 of the
  // picture, so x 100 shows picture x 30, inside the arrow's 25 to 39.
  EXPECT_EQ(ImageAt(*arrow, 100, 5), kArrow);
  // One column into the piece is picture x 6, which still has the corner's colour.
  EXPECT_EQ(ImageAt(*arrow, 76, 5), kBL);  // the arrow piece's own left end
  // The piece starts at (W - 50) / 2 of the picture: its x 24 and 25.
  EXPECT_EQ(ImageAt(*arrow, 94, 5), kBottom);
  EXPECT_EQ(ImageAt(*arrow, 95, 5), kArrow);
  // Left of 75 the ordinary bottom edge goes on.
  EXPECT_EQ(ImageAt(*arrow, 60, 5), kBottom);

  auto empty = v->shadowImageInRect(Rect(0, 0, 0, 40));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size().width, 0);
  platform::gfx::RecordingContext rec;
  // A view of no size may still be drawn, but an image it draws must have no width.
  v->SetFrameSize({0, 0});
  v->Draw(rec, v->bounds());
  for (const auto& op : rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawImage))
    EXPECT_EQ(op.image_width, 0);
  // With no picture to cut from, the result is null, unlike the empty image for an empty
  // rectangle; a caller has to expect both.
  CountrySourceData::SetResourceFolder("/nonexistent");
  RovantaShadowWindow bare(Rect(0, 0, 200, 100), 0x02);
  EXPECT_EQ(bare.shadowContentView()->shadowImageInRect(Rect(0, 0, 200, 100)), nullptr);
}

}  // namespace
