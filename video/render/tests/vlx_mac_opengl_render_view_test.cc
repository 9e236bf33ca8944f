/*
 * Checks the windowed OpenGL video view by what ends up on screen. A test delivers a packed
 * picture, lets the main thread draw, advances a manual clock by one display-link interval, and
 * then reads pixels, the redraw countdown and the present count. Those numbers tell which of two
 * paths carried the picture: the normal draw into the window or the OpenGL surface. The fixture's
 * window owns the view, and many tests first settle it until the surface works alone. The last
 * test gives the display link its own thread.
 */
#include "video/render/vlx_mac_opengl_render_view.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_mac_opengl_render_view_parent.h"
#include "video/render/vlx_mac_video_raw_renderer.h"
#include "video/render/vlx_render_exports.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;
using platform::video::DisplayLink;

// A packed RGB24 picture of one colour, R first, rows padded to four bytes.
std::vector<char> Rgb24(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // Rounds the row up to whole 32-bit words. Width 64 gives (1536 + 31) / 32 = 48 words, or 192
  // bytes with no padding; width 63 also gives 192, of which 189 hold pixels.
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

// Lets each channel be off by a little, since colour conversion and drawing may round. Alpha is
// not compared.
bool Near(const Image::Pixel& p, int r, int g, int b, int within = 2) {
  return std::abs(p.r - r) <= within && std::abs(p.g - g) <= within && std::abs(p.b - b) <= within;
}

std::string Describe(const Image::Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a);
}

// Logs each main-thread draw as the kind it turned out to be.
class LoggingView : public VlxMacOpenGLRenderView {
 public:
  // The log is borrowed, not owned, and may be null, in which case draws are classified but not
  // kept.
  LoggingView(const Rect& frame, std::vector<std::string>* log)
      : VlxMacOpenGLRenderView(frame), log_(log) {}
  void Draw(platform::gfx::Context& context, const Rect& dirty) override {
    // The base class draws into a recorder in place of the window's context, so its operations can
    // be inspected afterwards. The log, not a window colour, therefore tells what a main-thread
    // draw did.
    platform::gfx::RecordingContext recorder;
    VlxMacOpenGLRenderView::Draw(recorder, dirty);
    bool copy = false, picture = false;
    for (const auto& op : recorder.ops()) {
      // A fill in copy mode replaces what is underneath, alpha included, instead of blending over
      // it. It decides the kind even if an image was drawn too.
      if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect &&
          op.paint.blend == platform::gfx::BlendMode::kCopy)
        copy = true;
      if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawImage) picture = true;
    }
    // The OpenGL draw clears its area to let the surface show; the normal
    // draw paints the picture opaque.
    if (log_) log_->push_back(copy ? "opengl" : picture ? "normal" : "normal-empty");
    (void)context;  // the window keeps what it had; only the kinds matter here
  }

 private:
  std::vector<std::string>* log_;
};

// Runs the display link and the main thread's work on one run loop with a manual clock, so ticks
// come when a test asks for them.
class RenderViewTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
    // Set before any view exists: a view starts its link on entering a window, and that link has
    // to tick on this loop.
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop());
    window_ = platform::ui::Window::Create({1000, 500});
  }
  // The window owns the view, so the borrowed pointer is dropped first and the window is destroyed
  // while the display-link loop is still set. The movie flag is a global and would carry over into
  // the next test if it stayed true.
  void TearDown() override {
    view_ = nullptr;
    window_.reset();
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
    g_SVS_QTMovieIsInializing = false;
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }

  VlxMacOpenGLRenderView* AddView(std::unique_ptr<VlxMacOpenGLRenderView> view) {
    // Taken before the move, because the content view owns the view from then on and view_ is just
    // a borrowed handle.
    view_ = view.get();
    window_->content_view().AddSubview(std::move(view));
    return view_;
  }
  VlxMacOpenGLRenderView* AddView() {
    return AddView(std::make_unique<VlxMacOpenGLRenderView>(Rect(0, 0, 1000, 500)));
  }
  // Passes the vector's real size as the length. The result is 0 for a picture taken and -1 for
  // one refused.
  int Deliver(std::vector<char>& bytes, int width, int height, int colorSpace = 0) {
    return view_->renderFrame_Length_Width_Height_ColorSpace(bytes.data(), bytes.size(), width,
                                                             height, colorSpace);
  }
  // Posted redraws, then the main thread's pass when one is wanted.
  void MainPass() {
    // The loop is drained first so that a redraw posted by a delivery is seen by the test on the
    // next line. The snapshot is taken to make the window draw; its image is dropped.
    loop().RunUntilIdle();
    if (window_->NeedsDisplay()) (void)window_->Snapshot();
  }
  // One display-link tick and what it posted.
  void Tick() {
    // The first call lets one interval pass so the link fires; the second runs what the tick
    // posted, such as a redraw request.
    loop().RunFor(DisplayLink::kInterval);
    loop().RunUntilIdle();
  }
  uint64_t Presented() { return view_->surface()->presents_composited(); }
  // Pictures until the surface carries them alone.
  void Settle(std::vector<char>& bytes, int width, int height) {
    // Twenty rounds are enough: a new view counts down from 10 through its normal draws, then
    // needs two OpenGL draws to reach -2, which makes 12. A failed assert returns from this helper
    // alone, so the calling test goes on.
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(Deliver(bytes, width, height), 0);
      MainPass();
      Tick();
    }
    ASSERT_LE(view_->countdown(), -2);
    ASSERT_FALSE(view_->normal_draw_shown());
    ASSERT_TRUE(view_->surface()->shown());
  }
  // Takes a new snapshot on each call, which also makes the window do any drawing it still owes.
  Image::Pixel At(int x, int y) { return window_->Snapshot().PixelAt(x, y); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
  VlxMacOpenGLRenderView* view_ = nullptr;
};

TEST_F(RenderViewTest, APictureFromBeforeTheWindowIsDrawnOnceTheViewHasOne) {
  auto owned = std::make_unique<VlxMacOpenGLRenderView>(Rect(0, 0, 1000, 500));
  // view_ is set by hand so that Deliver works while the view is still outside a window.
  view_ = owned.get();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  ASSERT_EQ(Deliver(red, 64, 48), 0);
  EXPECT_FALSE(view_->display_link_running());
  loop().RunUntilIdle();

  window_->content_view().AddSubview(std::move(owned));
  EXPECT_TRUE(view_->display_link_running());
  // No further picture is delivered. Fifteen rounds cover the 10 normal draws and the two OpenGL
  // ones, so by the end the one early picture must be on the surface.
  for (int i = 0; i < 15; ++i) {
    MainPass();
    Tick();
  }
  EXPECT_FALSE(view_->normal_draw_shown());
  EXPECT_TRUE(view_->surface()->shown());
  EXPECT_TRUE(Near(At(500, 250), 255, 0, 0)) << Describe(At(500, 250));
}

TEST_F(RenderViewTest, OfTwoPicturesInOneTickOnlyTheSecondIsDrawn) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  std::vector<char> blue = Rgb24(64, 48, 0, 0, 255);
  std::vector<char> green = Rgb24(64, 48, 0, 255, 0);
  const uint64_t before = Presented();
  ASSERT_EQ(Deliver(blue, 64, 48), 0);
  ASSERT_EQ(Deliver(green, 64, 48), 0);
  EXPECT_FALSE(window_->NeedsDisplay());  // the surface carries them
  Tick();
  // Two deliveries give one present, and the pixel is green: the later picture replaced the blue
  // one before the tick drew.
  EXPECT_EQ(Presented(), before + 1);
  EXPECT_TRUE(Near(At(500, 250), 0, 255, 0)) << Describe(At(500, 250));
  Tick();  // nothing new: nothing drawn
  EXPECT_EQ(Presented(), before + 1);
}

// Where the picture lands, as the normal draw records it (the surface
// draws through the same fit).
TEST_F(RenderViewTest, PicturesFitTheView) {
  // Mode 1 keeps the picture's shape, 640 / 480 = 1.3333. In a 1000 x 500 view the width is 500 *
  // 4 / 3 = 666 after rounding down, and the left edge is (1000 - 666) / 2 = 167. In 1000 x 1000
  // the height is 750 and the top edge 125. A view whose own ratio is very near the picture's is
  // filled without bars.
  struct Case {
    double view_width, view_height;
    int mode;
    Rect expected;  // top-left origin
  } cases[] = {
      {1000, 500, 1, Rect(167, 0, 666, 500)},
      {1000, 1000, 1, Rect(0, 125, 1000, 750)},
      {1000, 1001, 1, Rect(0, 125, 1000, 750)},  // 126 from the bottom
      {1000, 751, 1, Rect(0, 0, 1000, 751)},  // 1.3316 against 1.3333: no bars
      {1000, 749, 1, Rect(0, 0, 1000, 749)},  // 1.3351: no bars either
      {1000, 500, 0, Rect(0, 0, 1000, 500)},  // stretched
      {1000, 1000, 2, Rect(0, 0, 1000, 1000)},
  };
  std::vector<char> picture = Rgb24(640, 480, 10, 20, 30);
  for (const Case& c : cases) {
    // The view is in no window; Draw is called directly, so no tick or snapshot takes part.
    VlxMacOpenGLRenderView view(Rect(0, 0, c.view_width, c.view_height));
    view.setAspectRadioMode(c.mode);
    ASSERT_EQ(view.renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 640,
                                                              480, 0),
              0);
    platform::gfx::RecordingContext recorder;
    view.Draw(recorder, view.bounds());
    // Without this flag a draw that recorded no image would pass, as the loop would compare
    // nothing.
    bool drawn = false;
    for (const auto& op : recorder.ops()) {
      if (op.kind != platform::gfx::RecordingContext::OpKind::kDrawImage) continue;
      EXPECT_EQ(op.rect, c.expected) << c.view_width << "x" << c.view_height << " mode " << c.mode;
      drawn = true;
    }
    EXPECT_TRUE(drawn);
  }
}

TEST_F(RenderViewTest, TheSurfaceLetterboxesToo) {
  AddView();
  view_->setAspectRadioMode(1);
  Color yellow = Color::FromRgba8(255, 255, 0);
  ASSERT_EQ(view_->setRenderBackgroundColor(&yellow), 0);
  std::vector<char> white = Rgb24(640, 480, 255, 255, 255);
  Settle(white, 640, 480);
  const Image shot = window_->Snapshot();
  // The picture spans x = 167 to 833. The points at 170 and 829 lie just inside it and must be
  // white; 100 and 900 lie in the bars and must show the yellow background.
  EXPECT_TRUE(Near(shot.PixelAt(100, 250), 255, 255, 0)) << Describe(shot.PixelAt(100, 250));
  EXPECT_TRUE(Near(shot.PixelAt(170, 250), 255, 255, 255)) << Describe(shot.PixelAt(170, 250));
  EXPECT_TRUE(Near(shot.PixelAt(829, 250), 255, 255, 255)) << Describe(shot.PixelAt(829, 250));
  EXPECT_TRUE(Near(shot.PixelAt(900, 250), 255, 255, 0)) << Describe(shot.PixelAt(900, 250));
}

// A main-thread pass over part of the view draws the new picture into the
// surface: all of it reaches the screen, not only the part redrawn.
TEST_F(RenderViewTest, APartialRedrawPutsTheWholeNewPictureOnScreen) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  std::vector<char> blue = Rgb24(64, 48, 0, 0, 255);
  ASSERT_EQ(Deliver(blue, 64, 48), 0);
  // A delivery to a settled view asks for no main-thread redraw, so the test asks for one itself,
  // over a 10 x 10 corner. The pixel read at the end is at the centre, far outside that corner.
  view_->SetNeedsDisplayInRect(Rect(0, 0, 10, 10));
  MainPass();
  Tick();
  EXPECT_TRUE(Near(At(500, 250), 0, 0, 255)) << Describe(At(500, 250));
}

TEST_F(RenderViewTest, AfterATransitionFiveNormalDrawsThenTwoOpenGLDrawsThenTicksAlone) {
  std::vector<std::string> log;
  AddView(std::make_unique<LoggingView>(Rect(0, 0, 1000, 500), &log));
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  // Drops the draws made while settling, so the log starts at the transition.
  log.clear();

  view_->SetFrame(Rect(0, 0, 900, 500));  // a transition
  EXPECT_EQ(view_->countdown(), 5);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(Deliver(red, 64, 48), 0);
    MainPass();
    // Read after the main pass, so a present made by an OpenGL draw in that pass is not logged as
    // a tick.
    const uint64_t before = Presented();
    Tick();
    if (Presented() != before) log.push_back("tick");
  }
  // One entry for each of the ten rounds: a picture is drawn by the main thread or by the tick,
  // not by both. The countdown goes from 5 to 0 over the normal draws and on to -2 over the OpenGL
  // ones, after which the ticks take over.
  const std::vector<std::string> expected = {"normal", "normal", "normal", "normal", "normal",
                                             "opengl", "opengl", "tick",   "tick",   "tick"};
  EXPECT_EQ(log, expected);
}

TEST_F(RenderViewTest, AnIdleViewAsksForARedrawEvery120Ticks) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  int redraws = 0;
  for (int i = 0; i < 240; ++i) {
    Tick();
    // The snapshot satisfies the request and clears it, so each request is counted once. With no
    // new pictures, 240 ticks give 240 / 120 = 2 redraws.
    if (window_->NeedsDisplay()) {
      ++redraws;
      (void)window_->Snapshot();
    }
  }
  EXPECT_EQ(redraws, 2);
}

// The superview, logging whether the render view was still shown when it
// was asked to repaint.
class Parent : public platform::ui::View {
 public:
  using View::View;
  std::vector<std::string> log;
  void Draw(platform::gfx::Context&, const Rect&) override {
    // Reads the child's state at the moment the parent paints. A parent without children logs the
    // same text as one whose view is shown.
    const View* child = subviews().empty() ? nullptr : subviews().front();
    log.push_back(child && child->IsHidden() ? "parent, view hidden" : "parent, view shown");
  }
};

TEST_F(RenderViewTest, HidingTheViewRepaintsTheSuperviewFirst) {
  auto* parent = new Parent(Rect(0, 0, 1000, 500));
  window_->content_view().AddSubview(std::unique_ptr<platform::ui::View>(parent));
  auto owned = std::make_unique<VlxMacOpenGLRenderView>(Rect(0, 0, 1000, 500));
  view_ = owned.get();
  parent->AddSubview(std::move(owned));
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  // Settling has already painted the parent, so the log is emptied to leave just what hiding
  // causes.
  parent->log.clear();

  view_->setHidden(true);
  EXPECT_TRUE(view_->IsHidden());
  ASSERT_FALSE(parent->log.empty());
  // The first repaint must come while the view still counts as shown; this entry would say hidden
  // if the view were hidden before the repaint.
  EXPECT_EQ(parent->log.front(), "parent, view shown");
  EXPECT_EQ(view_->countdown(), 10);  // back to 10; the repaint was a normal draw of a view no longer valid
  EXPECT_TRUE(view_->normal_draw_shown());

  // While a movie is being loaded the view cannot be shown.
  g_SVS_QTMovieIsInializing = true;
  view_->setHidden(false);
  EXPECT_TRUE(view_->IsHidden());
  g_SVS_QTMovieIsInializing = false;
  view_->setHidden(false);
  EXPECT_FALSE(view_->IsHidden());
}

TEST_F(RenderViewTest, HidingIsTraced) {
  class Lines : public IVlxTraceSink {
   public:
    int OnTrace(unsigned long, char* text, int length) override {
      // Built from pointer and length, so it does not rely on a terminating zero.
      all.emplace_back(text, size_t(length));
      return 0;
    }
    std::vector<std::string> all;
  } lines;
  AddView();
  CVlxTrace::instance()->SetExternalSink(&lines);
  g_SVS_QTMovieIsInializing = true;
  view_->setHidden(true);
  // Detached before an assert can return, since the sink is a local object and the trace singleton
  // would otherwise keep pointing at it.
  CVlxTrace::instance()->SetExternalSink(nullptr);
  ASSERT_EQ(lines.all.size(), 1u);
  const std::string& line = lines.all[0];
  EXPECT_NE(line.find("[VlxMacOpenGLRenderView setHidden] flag = 1, self = "), std::string::npos)
      << line;
  EXPECT_NE(line.find(", superview = "), std::string::npos) << line;
  EXPECT_NE(line.find(", g_SVS_QTMovieIsInializing = 1"), std::string::npos) << line;
}

TEST_F(RenderViewTest, DuringALiveResizeTheWindowCarriesThePicture) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  // The view is settled, so the surface was showing and the normal draw was not. Beginning the
  // resize has to swap the two for each of the eight rounds.
  window_->BeginLiveResize();
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(Deliver(red, 64, 48), 0);
    MainPass();
    Tick();
    EXPECT_TRUE(view_->normal_draw_shown());
    EXPECT_FALSE(view_->surface()->shown());
  }
  EXPECT_LE(view_->countdown(), -2);  // live-resize draws do not count down
  window_->EndLiveResize();
  // The end of the resize counts as a transition and starts the countdown at 5, as a frame change
  // does.
  EXPECT_EQ(view_->countdown(), 5);
}

TEST_F(RenderViewTest, AnAncestorsEventRedrawsTheRenderViewsBelowIt) {
  auto* parent = new Parent(Rect(0, 0, 1000, 500));
  window_->content_view().AddSubview(std::unique_ptr<platform::ui::View>(parent));
  auto* first = new VlxMacOpenGLRenderView(Rect(0, 0, 500, 500));
  auto* second = new VlxMacOpenGLRenderView(Rect(500, 0, 500, 500));
  parent->AddSubview(std::unique_ptr<platform::ui::View>(first));
  parent->AddSubview(std::unique_ptr<platform::ui::View>(second));
  (void)window_->Snapshot();
  // A new view starts at 10, and the snapshot has drawn it once.
  EXPECT_EQ(first->countdown(), 9);
  // A null view and an unhandled code both return 0, as a real redraw does, so the result does not
  // tell whether anything was drawn.
  EXPECT_EQ(SendIncomingUIEventToOpenGlView(nullptr, 0, nullptr), 0);
  EXPECT_EQ(SendIncomingUIEventToOpenGlView(parent, 5, nullptr), 0);  // other codes: nothing
  EXPECT_FALSE(window_->NeedsDisplay());
  // Starts two levels above the render views, so the search has to go below direct children. The
  // view passed as the third argument is left out: first goes from 9 to 8 while second stays at 9.
  EXPECT_EQ(SendIncomingUIEventToOpenGlView(&window_->content_view(), 0, second), 0);
  EXPECT_EQ(first->countdown(), 8);  // drawn once more, at once
  EXPECT_EQ(second->countdown(), 9);
  EXPECT_FALSE(window_->NeedsDisplay());
}

// A view that keeps a shadow window counts the re-orders it is asked for.
class ShadowOwnerView : public platform::ui::View, public VlxShadowWindowOwner {
 public:
  using View::View;
  void reOrderShadowWindow() override { ++reorders; }
  int reorders = 0;
};

// From a view up through its superviews, each that keeps a shadow window
// re-orders it; views beside or below the chain are not asked.
TEST(ShadowWindowOrderTest, TheViewAndItsSuperviewsReOrderTheirShadowWindows) {
  // The root is on the stack and owns the rest, so the raw pointers below stay valid until the
  // test ends. The middle view keeps no shadow window, which shows that the walk passes over such
  // a view and goes on to the root.
  ShadowOwnerView root{platform::gfx::Rect(0, 0, 100, 100)};
  auto* middle = root.AddSubview(std::make_unique<platform::ui::View>(platform::gfx::Rect(0, 0, 50, 50)));
  auto* beside = static_cast<ShadowOwnerView*>(
      root.AddSubview(std::make_unique<ShadowOwnerView>(platform::gfx::Rect(50, 0, 50, 50))));
  auto* leaf = static_cast<ShadowOwnerView*>(
      middle->AddSubview(std::make_unique<ShadowOwnerView>(platform::gfx::Rect(0, 0, 10, 10))));
  auto* below = static_cast<ShadowOwnerView*>(
      leaf->AddSubview(std::make_unique<ShadowOwnerView>(platform::gfx::Rect(0, 0, 5, 5))));
  reOrderSuperViewShadowWindow(leaf);
  EXPECT_EQ(leaf->reorders, 1);
  EXPECT_EQ(root.reorders, 1);
  EXPECT_EQ(beside->reorders, 0);
  EXPECT_EQ(below->reorders, 0);
  reOrderSuperViewShadowWindow(nullptr);
  EXPECT_EQ(root.reorders, 1);
}

TEST_F(RenderViewTest, ClearFrameLeavesTheBackgroundAndTheOverlays) {
  AddView();
  Color green = Color::FromRgba8(0, 255, 0);
  ASSERT_EQ(view_->setRenderBackgroundColor(&green), 0);
  // Null is refused with -1 and the green set above stays, as the cleared view shows at the end.
  EXPECT_EQ(view_->setRenderBackgroundColor(nullptr), -1);
  Image badge(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) badge.SetPixel(x, y, {0, 0, 255, 255});
  // The fractions put the badge across the middle half of the 1000 x 500 view, x from 250 to 750
  // and y from 125 to 375. So (500, 250) reads the badge, and (20, 20) reads the picture or, once
  // that is cleared, the background.
  ASSERT_EQ(view_->addPicture_withID_withRect(&badge, 3, {kVlxRenderRectFractions, 0.25f, 0.25f,
                                                          0.75f, 0.75f}),
            0);
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  EXPECT_TRUE(Near(At(20, 20), 255, 0, 0)) << Describe(At(20, 20));
  EXPECT_TRUE(Near(At(500, 250), 0, 0, 255)) << Describe(At(500, 250));

  ASSERT_EQ(view_->clearFrame(), 0);
  MainPass();
  Tick();
  EXPECT_TRUE(Near(At(20, 20), 0, 255, 0)) << Describe(At(20, 20));
  EXPECT_TRUE(Near(At(500, 250), 0, 0, 255)) << Describe(At(500, 250));
}

// Y0 U Y1 V bytes written out; BT.601 studio range by hand:
// Y 128, U 100, V 150 -> R 165.5, G 123.4, B 73.9.
TEST_F(RenderViewTest, Yuy2ColoursComeOutAsComputedByHand) {
  AddView();
  std::vector<char> yuy2;
  // Each group of four bytes covers two pixels, so 32 groups make a 64-pixel row of 128 bytes, and
  // 24 rows make 3072 bytes.
  for (int i = 0; i < 32 * 24; ++i) {
    for (uint8_t byte : {uint8_t(128), uint8_t(100), uint8_t(128), uint8_t(150)})
      yuy2.push_back(char(byte));
  }
  // On the surface.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(Deliver(yuy2, 64, 24, VlxRenderColorSpaceYUY2), 0);
    MainPass();
    Tick();
  }
  ASSERT_TRUE(view_->surface()->shown());
  // The luma part is 1.164 * (128 - 16) = 130.4. Red adds 1.596 * (150 - 128) = 35.1 and blue adds
  // 2.018 * (100 - 128) = -56.5, which gives 165.5 and 73.9.
  EXPECT_TRUE(Near(At(500, 250), 166, 123, 74)) << Describe(At(500, 250));
  // Read back for the normal draw.
  std::vector<uint8_t> rgb(64 * 3 * 24, 1);
  // The buffer starts filled with 1, so bytes left unwritten would show. The first and last pixels
  // cover both ends of its 64 * 3 * 24 = 4608 bytes.
  view_->fetchRGBDataFromContent(rgb.data(), 64, 24);
  EXPECT_TRUE(Near({rgb[0], rgb[1], rgb[2], 255}, 166, 123, 74));
  EXPECT_TRUE(Near({rgb[rgb.size() - 3], rgb[rgb.size() - 2], rgb[rgb.size() - 1], 255}, 166, 123,
                   74));
}

TEST_F(RenderViewTest, PicturesWithBadSizesAreRefusedAndThePreviousOneStays) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  // 12288 bytes, more than a 64 x 48 picture needs as RGB24 (9216) or YUY2 (6144), so each length
  // claimed below stays within real memory.
  std::vector<char> big(64 * 48 * 4, char(200));
  // A 63 x 48 picture needs 48 * 192 = 9216 bytes, although its last row has just 189 bytes of
  // pixels, so 47 * 192 + 189 = 9213 is too short. The I420 length, 4608, is half of what RGB24
  // needs.
  struct Case {
    int width, height, colorSpace;
    size_t length;
  } cases[] = {
      {0, 48, 0, big.size()},
      {64, 0, 0, big.size()},
      {-64, 48, 0, big.size()},
      {8193, 1, 0, big.size()},
      {64, 48, 0, 48 * 192 - 1},              // RGB24 one byte short
      {63, 48, 0, 47 * 192 + 189},            // the last row's padding is needed too
      {64, 48, 1, 64 * 48 * 2 - 1},           // YUY2 one byte short
      {64, 48, 0, 64 * 48 * 3 / 2},           // an I420 picture passed as RGB24
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_->renderFrame_Length_Width_Height_ColorSpace(big.data(), c.length, c.width,
                                                                c.height, c.colorSpace),
              -1)
        << c.width << "x" << c.height << " cs" << c.colorSpace << " length " << c.length;
  }
  MainPass();
  Tick();
  // Draws again from whatever picture the view holds, which must still be the red one after eight
  // refusals.
  view_->reRender();
  MainPass();
  EXPECT_TRUE(Near(At(500, 250), 255, 0, 0)) << Describe(At(500, 250));
  // An unknown colour-space code keeps the format: YUY2 sizes are then
  // enough for RGB24 no more.
  std::vector<char> yuy2(64 * 48 * 2, char(128));
  // The 6144 bytes fit YUY2. The same buffer is accepted with code 7, so the format is still YUY2;
  // as RGB24 it would need 9216 and is refused.
  EXPECT_EQ(Deliver(yuy2, 64, 48, VlxRenderColorSpaceYUY2), 0);
  EXPECT_EQ(Deliver(yuy2, 64, 48, 7), 0);
  EXPECT_EQ(Deliver(yuy2, 64, 48, VlxRenderColorSpaceRGB24), -1);
}

TEST_F(RenderViewTest, CleanUpStopsTheDisplayLink) {
  AddView();
  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  Settle(red, 64, 48);
  view_->cleanUp();
  EXPECT_FALSE(view_->display_link_running());
  const uint64_t before = Presented();
  // Delivery still returns 0 after clean-up, but with the link stopped no tick presents the
  // picture.
  ASSERT_EQ(Deliver(red, 64, 48), 0);
  Tick();
  EXPECT_EQ(Presented(), before);
}

TEST_F(RenderViewTest, TheRendererMakesThisViewByDefault) {
  // Null selects no maker of the test's own, so the default view is made.
  SetVlxRenderViewMaker(nullptr);
  platform::ui::View* host = window_->content_view().AddSubview(
      std::make_unique<platform::ui::View>(Rect(10, 10, 320, 240)));
  IVlxVideoRenderer* renderer = nullptr;
  ASSERT_EQ(CreateVideoRenderer(host, &renderer), 0);
  ASSERT_EQ(host->subviews().size(), 1u);
  // The parent view, with this view filling it.
  auto* parent = dynamic_cast<VlxMacOpenGLRenderViewParent*>(host->subviews().front());
  ASSERT_NE(parent, nullptr);
  // The frame is relative to the host, so the host's offset of (10, 10) in the window must not
  // appear in it.
  EXPECT_EQ(parent->frame(), Rect(0, 0, 320, 240));
  VlxMacOpenGLRenderView* view = parent->drawing_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->frame(), Rect(0, 0, 320, 240));
  EXPECT_TRUE(view->display_link_running());
  // Release takes the parent view out of the host, so the raw pointers above are not used
  // afterwards.
  EXPECT_EQ(renderer->Release(), 0);
  EXPECT_TRUE(host->subviews().empty());
}

// Each trace overwrites the one before, so a test clears the line between calls to be sure that
// what it reads came from the latest one.
class LastTraceLine : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int length) override {
    line.assign(text, size_t(length));
    return 0;
  }
  std::string line;
};

TEST_F(RenderViewTest, TheLibraryEntryPointChecksItsArguments) {
  LastTraceLine trace;
  CVlxTrace::instance()->SetExternalSink(&trace);
  platform::ui::View host(Rect(0, 0, 320, 240));
  // A marker value that is never followed. Finding it unchanged after the failed call shows that
  // the out-pointer is not written on this error.
  IVlxVideoRenderer* renderer = reinterpret_cast<IVlxVideoRenderer*>(0x1);
  EXPECT_EQ(VlxCreateVideoRenderer(nullptr, &renderer), VLX_E_INVALIDARG);
  EXPECT_NE(trace.line.find("Assert failed"), std::string::npos) << trace.line;
  EXPECT_NE(trace.line.find("(hRenderWnd)"), std::string::npos) << trace.line;
  EXPECT_EQ(renderer, reinterpret_cast<IVlxVideoRenderer*>(0x1));
  trace.line.clear();
  EXPECT_EQ(VlxCreateVideoRenderer(&host, nullptr), VLX_E_INVALIDARG);
  EXPECT_NE(trace.line.find("(ppVideoRenderer)"), std::string::npos) << trace.line;
  trace.line.clear();
  // Both missing: only the out-pointer is reported.
  EXPECT_EQ(VlxCreateVideoRenderer(nullptr, nullptr), VLX_E_INVALIDARG);
  EXPECT_NE(trace.line.find("(ppVideoRenderer)"), std::string::npos) << trace.line;
  EXPECT_EQ(trace.line.find("(hRenderWnd)"), std::string::npos) << trace.line;
  CVlxTrace::instance()->SetExternalSink(nullptr);
  EXPECT_TRUE(host.subviews().empty());

  renderer = nullptr;
  ASSERT_EQ(VlxCreateVideoRenderer(&host, &renderer), VLX_S_OK);
  EXPECT_EQ(host.subviews().size(), 1u);
  EXPECT_EQ(renderer->Release(), 0);
}

// The display link on its own thread, stepped on a manual clock, while
// another thread delivers pictures and the main thread draws and then
// stops the link.
TEST(RenderViewThreads, DeliveringDrawingAndStoppingRace) {
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  platform::TickThreadStepper stepper(clock);
  // With no loop given, the display link runs on its own thread, and the stepper advances it on
  // the manual clock.
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
  auto window = platform::ui::Window::Create({320, 240});
  auto* view = new VlxMacOpenGLRenderView(Rect(0, 0, 320, 240));
  window->content_view().AddSubview(std::unique_ptr<platform::ui::View>(view));
  ASSERT_TRUE(view->display_link_running());

  std::vector<char> red = Rgb24(64, 48, 255, 0, 0);
  std::vector<char> blue = Rgb24(64, 48, 0, 0, 255);
  // Atomic because the main thread sets it while the delivering thread reads it.
  std::atomic<bool> done{false};
  std::thread deliverer([&] {
    for (int i = 0; !done; ++i) {
      // Alternates between two buffers that outlive the thread. Delivery goes on until after
      // clean-up, so it overlaps both the drawing and the stopping of the link.
      std::vector<char>& bytes = i % 2 ? red : blue;
      view->renderFrame_Length_Width_Height_ColorSpace(bytes.data(), bytes.size(), 64, 48, 0);
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 30; ++i) {
    stepper.RunFor(DisplayLink::kInterval);
    loop.RunUntilIdle();
    if (window->NeedsDisplay()) (void)window->Snapshot();
  }
  view->cleanUp();
  EXPECT_FALSE(view->display_link_running());
  done = true;
  // Joined before the window goes, because the window owns the view that the thread calls.
  deliverer.join();
  window.reset();
  // The run loop outlives this function, so it has to let go of the local clock first.
  loop.SetClock(nullptr);
  platform::RunLoop::ResetForTesting();
}

}  // namespace
