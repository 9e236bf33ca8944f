/*
 * Checks VlxMacOpenGLRenderViewParent from outside: which of its two ways of drawing it uses on a
 * pass, when it asks for a redraw, and how it reacts to window changes, notifications and full
 * screen. Most tests put a parent into a real window through the fixture, then push pictures or
 * events in and step a manual clock, so timer ticks and main-thread work happen when the test says
 * so. Results are read from the parent's counters, recorded drawing operations, trace lines or
 * window snapshots. The fixture must undo process-wide state, since the run loop, trace sink and
 * movie flag outlive a test.
 */
#include "video/render/vlx_mac_opengl_render_view_parent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/tick_thread.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_render_exports.h"
#include "video/render/vlx_render_notifications.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Image;
using platform::gfx::Rect;

// Builds a flat test picture whose rows are rounded up to a multiple of 4 bytes. For width 64 that
// is (1536 + 31) / 32 = 48 words, so 192 bytes a row with no padding, and 64x36 takes 6912 bytes.
std::vector<char> Rgb24(int width, int height) {
  const size_t row = ((24 * size_t(width) + 31) / 32) * 4;
  return std::vector<char>(row * size_t(height), char(90));
}

// What each main-thread pass of the parent turned out to be.
class LoggingParent : public VlxMacOpenGLRenderViewParent {
 public:
  using VlxMacOpenGLRenderViewParent::VlxMacOpenGLRenderViewParent;
  // Runs the real Draw against a recorder instead of the given context, then classifies the pass
  // by what was recorded. A rectangle filled with the copy blend marks the pass as "opengl", and
  // other drawing counts as "normal". Nothing reaches the window's own context, so snapshots of a
  // window holding this class don't show the parent's own drawing.
  void Draw(platform::gfx::Context& context, const Rect& dirty) override {
    platform::gfx::RecordingContext recorder;
    VlxMacOpenGLRenderViewParent::Draw(recorder, dirty);
    bool copy = false;
    for (const auto& op : recorder.ops())
      if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect &&
          op.paint.blend == platform::gfx::BlendMode::kCopy)
        copy = true;
    // A pass that recorded nothing leaves no entry, so the log can be shorter than the number of
    // passes.
    if (!recorder.ops().empty()) log.push_back(copy ? "opengl" : "normal");
    (void)context;  // only the kinds matter here
  }
  std::vector<std::string> log;
};

// The tests read the effect straight after this returns, without running the loop, so they depend
// on observers being called during Post. The object matters: several handlers of the parent decide
// by it whether the message concerns them.
void Post(const char* name, const void* object) {
  platform::Notification n;
  n.name = name;
  n.object = object;
  platform::NotificationCenter::Default().Post(n);
}

// Collects trace output for the tests. It is registered by address as the external sink, so it
// must stay alive for as long as tracing can reach it.
class Lines : public IVlxTraceSink {
 public:
  // The text is copied by its given length, so it need not end in a null character and may be
  // reused by the caller afterwards.
  int OnTrace(unsigned long, char* text, int length) override {
    all.emplace_back(text, size_t(length));
    return 0;
  }
  // Counts lines that contain the part, not occurrences: a line holding it twice still adds one.
  int Count(const std::string& part) const {
    int n = 0;
    for (const std::string& line : all) n += line.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> all;
};

// Code outside the library posts the texts, not the symbols.
TEST(RenderNotificationNames, TextsAsPostedOutside) {
  // Symbol and text are not always the same word. Some texts carry a leading k that the symbol
  // lacks, and the reset-order text differs altogether, so renaming a symbol must not change its
  // string.
  const std::pair<const char*, const char*> names[] = {
      {kSVCOpenGLViewFullSceenMouseDownNotification, "kSVCOpenGLViewFullSceenMouseDownNotification"},
      {kSVCOpenGLViewFullSceenMouseUpNotification, "kSVCOpenGLViewFullSceenMouseUpNotification"},
      {kSVCOpenGLViewFullSceenMouseMovedNotification, "kSVCOpenGLViewFullSceenMouseMovedNotification"},
      {kSVCOpenGLViewFullSceenKeyDownNotification, "kSVCOpenGLViewFullSceenKeyDownNotification"},
      {AVOpenGLViewEnterCrashSectionNotification, "AVOpenGLViewEnterCrashSectionNotification"},
      {AVOpenGLViewLeaveCrashSectionNoticiation, "AVOpenGLViewLeaveCrashSectionNoticiation"},
      {SVCapplicationShouldHandleReopenNotification, "SVCapplicationShouldHandleReopenNotification"},
      {TndOpenGLSuperviewWillBeRemoved, "kTndOpenGLSuperviewWillBeRemoved"},
      {TndOpenGLSuperviewHideStateWillChangeHide, "kTndOpenGLSuperviewHideStateWillChangeHide"},
      {TndOpenGLSuperviewHideStateWillChangeShow, "kTndOpenGLSuperviewHideStateWillChangeShow"},
      {TndOpenGLNeedsRecoverBackground, "kTndOpenGLNeedsRecoverBackground"},
      {kVlxResetOrderPinPText, "kTndOpenGLResetOrder_4_PinP"},
      {TndDisplayReconfigurationNotification, "kTndDisplayReconfigurationNotification"},
  };
  // Compares the characters, not the pointers, which is what matters to a poster that has its own
  // copy of the text.
  for (const auto& [symbol, text] : names) EXPECT_STREQ(symbol, text);
}

TEST(DisplayReconfiguration, OnePostPerCallWhateverTheFlags) {
  int posts = 0;
  // Starts as a non-null address, so the final null check can only pass if the observer really
  // stored the notification's object.
  const void* object = &posts;
  platform::ScopedObserver observer(platform::NotificationCenter::Default(),
                                    "kTndDisplayReconfigurationNotification",
                                    [&](const platform::Notification& n) {
                                      ++posts;
                                      object = n.object;
                                    });
  const unsigned flags[] = {0, 1, 0x10, 0x20, 0xFFFFFFFFu};
  for (unsigned f : flags) VlxDisplayReconfigurationCallBack(1, f, nullptr);
  // The third argument is non-null here, yet the object seen by the observer must still be null:
  // the argument isn't passed on as the object. Five flag values and this call make the 6 posts
  // expected below.
  VlxDisplayReconfigurationCallBack(7, 0, &posts);
  EXPECT_EQ(posts, 6);
  EXPECT_EQ(object, nullptr);
}

// Gives each test a fresh run loop on a manual clock and an 800x450 window. Time stands still
// until Tick moves it, so timer counts in the tests are exact.
class ParentViewTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
    // Display-link ticks are put on the same loop as the timers, so one Tick drives both, on the
    // test's own thread.
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop());
    window_ = platform::ui::Window::Create({800, 450});
  }
  void TearDown() override {
    // The sink goes first. Tests register a Lines object local to their body, which is already
    // gone here, and taking the window down may still trace.
    CVlxTrace::instance()->SetExternalSink(nullptr);
    window_.reset();
    VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
    // This is a global that the movie notifications switch, so a test that ends inside the section
    // would otherwise affect the next one.
    g_SVS_QTMovieIsInializing = false;
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  // Creates a view and hands its ownership to the view tree. The returned pointer is only borrowed
  // and ends with the tree. By the time this returns the view has moved in, so for a parent added
  // under a window its drawing view, nesting and full-screen state are already settled.
  template <typename T = VlxMacOpenGLRenderViewParent>
  T* Add(platform::ui::View& into, const Rect& frame) {
    auto* view = new T(frame);
    into.AddSubview(std::unique_ptr<platform::ui::View>(view));
    return view;
  }
  // Posted tasks run first because a redraw request made by a delivered picture goes through the
  // loop. Only then does NeedsDisplay tell whether a drawing pass is due.
  void MainPass() {
    loop().RunUntilIdle();
    if (window_->NeedsDisplay()) (void)window_->Snapshot();
  }
  void Tick() {  // one 0.03 s timer tick
    loop().RunFor(std::chrono::milliseconds(30));
    // Work that the timer posted rather than did directly is finished before the test looks at the
    // result.
    loop().RunUntilIdle();
  }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
};

TEST_F(ParentViewTest, MovingIntoAWindowMakesTheDrawingViewBelowAndTheWindowSeeThrough) {
  platform::ui::View* host = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 800, 450));
  auto* other = Add<platform::ui::View>(*host, Rect(0, 0, 10, 10));
  (void)other;
  auto* parent = new VlxMacOpenGLRenderViewParent(Rect(0, 0, 800, 450));
  // Outside a window the parent has its timer but no drawing view. The view is made when the
  // parent moves into a window, so code must expect a null drawing_view before that.
  EXPECT_EQ(parent->drawing_view(), nullptr);
  EXPECT_TRUE(parent->timer_running());
  host->AddSubview(std::unique_ptr<platform::ui::View>(parent));
  ASSERT_NE(parent->drawing_view(), nullptr);
  // The front of the subview list is the lowest view, so anything else placed inside the parent
  // lies above the video.
  EXPECT_EQ(parent->subviews().front(), parent->drawing_view());
  EXPECT_EQ(parent->drawing_view()->frame(), Rect(0, 0, 800, 450));
  EXPECT_FALSE(window_->IsOpaque());
  EXPECT_DOUBLE_EQ(window_->alpha_value(), 0.998);
  EXPECT_FALSE(parent->nested());
  parent->cleanUp();
  EXPECT_EQ(parent->drawing_view(), nullptr);
  EXPECT_FALSE(parent->timer_running());
}

// A picture handed over before the view came into a window (a page drawn
// anew takes a renderer before it is shown) is the one its drawing view
// shows once it is made; with none, the drawing view has nothing.
TEST_F(ParentViewTest, APictureHandedOverBeforeTheWindowIsTheDrawingViewsFirst) {
  platform::ui::View* host = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 800, 450));
  for (const bool handed : {true, false}) {
    SCOPED_TRACE(handed ? "a picture before the window" : "none");
    auto* parent = new VlxMacOpenGLRenderViewParent(Rect(0, 0, 800, 450));
    std::vector<char> picture = Rgb24(64, 36);
    if (handed)
      ASSERT_EQ(parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 64, 36, 0), 0);
    host->AddSubview(std::unique_ptr<platform::ui::View>(parent));
    ASSERT_NE(parent->drawing_view(), nullptr);
    // Filled with 1, a value that neither case expects, so the zeros in the case without a picture
    // prove that the fetch wrote to the buffer.
    std::vector<char> shown(picture.size(), 1);
    parent->drawing_view()->fetchRGBDataFromContent(shown.data(), 64, 36);
    // The test picture's bytes are all 90; rows are padded to whole words.
    EXPECT_EQ(shown[0], handed ? char(90) : char(0));
    // The three checks cover the first byte, the last byte of the first row (index 191) and a byte
    // near the end (index 6907), so a copy that stops early is noticed.
    EXPECT_EQ(shown[3 * 64 - 1], handed ? char(90) : char(0));
    EXPECT_EQ(shown[picture.size() - 4 - 1], handed ? char(90) : char(0));
    parent->cleanUp();
    (void)parent->RemoveFromSuperview();
  }
}

TEST_F(ParentViewTest, ALiveResizeKeepsTheNormalDrawThenFivePassesAfterItsEnd) {
  auto* parent = Add<LoggingParent>(window_->content_view(), Rect(0, 0, 800, 450));
  auto pass = [&] {
    parent->SetNeedsDisplay();
    MainPass();
  };
  // A new parent starts with some normal passes to go, and each pass takes one off. Twelve are
  // enough to reach zero or below, where the drawing view has taken over.
  for (int i = 0; i < 12; ++i) pass();
  ASSERT_LE(parent->countdown(), 0);
  window_->BeginLiveResize();
  EXPECT_TRUE(parent->drawing_view()->IsHidden());
  // The exact value depends on whether a pass already ran, so it is read once and the later checks
  // are relative to it: three passes must bring it down by exactly 3.
  const int during = parent->countdown();
  EXPECT_GE(during, 200000 - 1);  // the switch may have drawn once
  parent->log.clear();
  for (int i = 0; i < 3; ++i) pass();
  EXPECT_EQ(parent->log, std::vector<std::string>(3, "normal"));
  EXPECT_EQ(parent->countdown(), during - 3);
  window_->EndLiveResize();
  // Ending the resize overwrites the huge count with 5 instead of letting it run out.
  EXPECT_EQ(parent->countdown(), 5);
  EXPECT_FALSE(parent->drawing_view()->IsHidden());
  parent->log.clear();
  for (int i = 0; i < 7; ++i) pass();
  // A pass is normal while the count is above zero. Starting from 5, passes one to five see 5, 4,
  // 3, 2 and 1, and the sixth sees 0 and switches to "opengl".
  const std::vector<std::string> expected = {"normal", "normal", "normal", "normal",
                                             "normal", "opengl", "opengl"};
  EXPECT_EQ(parent->log, expected);
}

// Countdown writes and redraw requests, event by event.
TEST_F(ParentViewTest, CountdownTable) {
  auto* parent = Add(window_->content_view(), Rect(0, 0, 800, 450));
  std::vector<char> picture = Rgb24(64, 36);
  auto deliver = [&] {
    return parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 64,
                                                              36, 0);
  };
  struct Case {
    const char* what;
    int start;
    std::function<void()> act;
    int expected;
  } cases[] = {
      {"frame change raises", -3, [&] { parent->SetFrame(Rect(0, 0, 700, 450)); }, 5},
      {"frame change keeps higher", 8, [&] { parent->SetFrame(Rect(0, 0, 800, 450)); }, 8},
      {"clearFrame sets", 9, [&] { parent->clearFrame(); }, 5},
      // 200, and the window drawn at once.
      {"miniaturize", 0, [&] { window_->SetMiniaturized(true); }, 199},
      {"deminiaturize", 0, [&] { window_->SetMiniaturized(false); }, 5},
      {"spaces", 0, [&] { parent->onSpacesChanged(); }, 50},
      {"full-screen animation starts", 0, [&] { parent->onFullScreenResizeAnimationStart(); }, 2000},
      {"full-screen animation ends", 7, [&] { parent->onFullScreenResizeAnimationEnd(); }, 0},
      {"picture while the drawing view is hidden", -4,
       [&] {
         Post(TndOpenGLSuperviewHideStateWillChangeHide, &window_->content_view());
         ASSERT_TRUE(parent->drawing_view()->IsHidden());
         ASSERT_EQ(deliver(), 0);
       },
       5},
  };
  for (const Case& c : cases) {
    MainPass();
    // Start from a known value: passes count it down.
    if (parent->countdown() > 50) parent->onFullScreenResizeAnimationEnd();  // 0
    // The count can only be walked down, so it is first lifted above the start. For a start of 7
    // after the 2000 of the animation, it goes to 0, then to 50, and 43 passes bring it to 7.
    if (parent->countdown() < c.start) parent->onSpacesChanged();            // 50
    // Passes go on counting below zero, which is how the starts of -3 and -4 are reached.
    while (parent->countdown() > c.start) {
      parent->SetNeedsDisplay();
      (void)window_->Snapshot();
    }
    ASSERT_EQ(parent->countdown(), c.start) << c.what;
    // Read after the walk down, so that only requests caused by the event itself are counted.
    const uint64_t before = parent->redisplays();
    c.act();
    EXPECT_EQ(parent->countdown(), c.expected) << c.what;
    // Picks the one row whose description contains this word. Rewording that row would silently
    // skip the redraw check. The loop has to run first because the request is posted, not made
    // inside the delivery.
    if (std::string(c.what).find("hidden") != std::string::npos) {
      loop().RunUntilIdle();
      EXPECT_EQ(parent->redisplays(), before + 1) << c.what;  // asked at once
    }
  }
}

TEST_F(ParentViewTest, PicturesOneTwentyOneAndFortyOneAskForAMainThreadRedraw) {
  auto* parent = Add(window_->content_view(), Rect(0, 0, 800, 450));
  std::vector<char> picture = Rgb24(64, 36);
  std::vector<int> asked;
  for (int i = 1; i <= 45; ++i) {
    const uint64_t before = parent->redisplays();
    ASSERT_EQ(parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(),
                                                                 64, 36, 0),
              0);
    // Run after each picture, so a posted request is credited to the picture that caused it and
    // not to a later one.
    loop().RunUntilIdle();
    if (parent->redisplays() != before) asked.push_back(i);
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 21, 41}));
  // All 45 are counted, though only every twentieth after the first leads to a redraw.
  EXPECT_EQ(parent->pictures(), 45);
  // A picture the drawing view refuses is not counted and changes nothing.
  EXPECT_EQ(parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), 10, 64, 36, 0), -1);
  EXPECT_EQ(parent->pictures(), 45);
}

// The picture is 4:3. In 1000x500 the height limits it: 500 * 4 / 3 is cut to 666, and the 334
// left over gives 167 on each side. At width 1001 the 335 left over splits into 168 before and 167
// after. At 1000x751 the ratios are 1.3316 and 1.3333, so near that the picture fills the view.
// Mode 0 stretches it regardless of ratio.
TEST_F(ParentViewTest, TheNormalDrawFitsThePicture) {
  struct Case {
    double width, height;
    int mode;
    Rect expected;  // top-left origin
  } cases[] = {
      {1000, 500, 1, Rect(167, 0, 666, 500)},
      {1001, 500, 1, Rect(168, 0, 666, 500)},  // the odd pixel on the far side
      {1000, 1000, 1, Rect(0, 125, 1000, 750)},
      {1000, 751, 1, Rect(0, 0, 1000, 751)},  // within 0.01: no bars
      {1000, 500, 0, Rect(0, 0, 1000, 500)},
  };
  std::vector<char> picture = Rgb24(640, 480);
  for (const Case& c : cases) {
    // The parent is never put into a window, so it has no drawing view and Draw paints the picture
    // itself.
    VlxMacOpenGLRenderViewParent parent(Rect(0, 0, c.width, c.height));
    parent.setAspectRadioMode(c.mode);
    ASSERT_EQ(parent.renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 640,
                                                                480, 0),
              0);
    platform::gfx::RecordingContext recorder;
    parent.Draw(recorder, parent.bounds());
    int drawn = 0;
    for (const auto& op : recorder.ops()) {
      if (op.kind != platform::gfx::RecordingContext::OpKind::kDrawImage) continue;
      EXPECT_EQ(op.rect, c.expected) << c.width << "x" << c.height << " mode " << c.mode;
      ++drawn;
    }
    // Without this count, a Draw that painted no picture would pass, because the rectangle check
    // in the loop would never run.
    EXPECT_EQ(drawn, 1);
  }
}

TEST_F(ParentViewTest, AncestorHandlersListenOnlyToViewsAboveTheParent) {
  platform::ui::View* outer = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 800, 450));
  platform::ui::View* host = Add<platform::ui::View>(*outer, Rect(0, 0, 800, 450));
  platform::ui::View* beside = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 5, 5));
  auto* parent = Add(*host, Rect(0, 0, 800, 450));
  struct Case {
    const char* what;
    const void* object;
    bool heard;
  } cases[] = {
      {"null", nullptr, false},
      {"the parent itself", parent, false},
      {"a view beside it", beside, false},
      {"its drawing view", parent->drawing_view(), false},
      {"its superview", host, true},
      {"further up", outer, true},
      {"the content view", &window_->content_view(), true},
  };
  for (const Case& c : cases) {
    // Each row starts from a shown view, so a hide heard in one row can't be mistaken for one in
    // the next. The last row is heard, which leaves the view hidden for the show checks that
    // follow.
    parent->drawing_view()->setHidden(false);
    Post(TndOpenGLSuperviewHideStateWillChangeHide, c.object);
    EXPECT_EQ(parent->drawing_view()->IsHidden(), c.heard) << c.what;
  }
  // Shown again only through an ancestor too.
  Post(TndOpenGLSuperviewHideStateWillChangeShow, beside);
  EXPECT_TRUE(parent->drawing_view()->IsHidden());
  Post(TndOpenGLSuperviewHideStateWillChangeShow, host);
  EXPECT_FALSE(parent->drawing_view()->IsHidden());
}

TEST_F(ParentViewTest, AResetOrderIsHeardFromAnyViewAndCarriedOutOnTheNextTick) {
  platform::ui::View* box = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 400, 400));
  auto* outer = Add(*box, Rect(0, 0, 400, 400));
  auto* inner = Add(*outer, Rect(10, 10, 100, 100));
  EXPECT_TRUE(inner->nested());  // found inside another video when it moved in
  // This one lies within outer's rectangle but is its sibling, so moving in doesn't make it
  // nested: what counts at that point is the chain of superviews, not overlap.
  auto* lone = Add(*box, Rect(200, 200, 100, 100));
  EXPECT_FALSE(lone->nested());
  // Posted about the box by whoever: the next tick sends code 5 below it.
  Post(kVlxResetOrderPinPText, box);
  EXPECT_FALSE(lone->nested());
  // The notification alone changes nothing, as the check before shows. The timer does the work,
  // and both videos below the box become nested, outer included.
  Tick();
  EXPECT_TRUE(lone->nested());
  EXPECT_TRUE(outer->nested());
}

TEST_F(ParentViewTest, ANestedVideoReshowsItsDrawingViewDuringItsFirst200Pictures) {
  Lines lines;
  CVlxTrace::instance()->SetExternalSink(&lines);
  auto* outer = Add(window_->content_view(), Rect(0, 0, 800, 450));
  auto* inner = Add(*outer, Rect(10, 10, 160, 90));
  ASSERT_TRUE(inner->nested());
  std::vector<char> picture = Rgb24(64, 36);
  auto toggles = [&] {
    // The drawing view traces every setHidden.
    int n = 0;
    char address[32];
    // The address limits the count to inner's drawing view, since outer's one traces the same
    // text. The trailing comma keeps a shorter address from matching the beginning of a longer
    // one.
    std::snprintf(address, sizeof address, "self = %p,", static_cast<void*>(inner->drawing_view()));
    for (const std::string& line : lines.all)
      n += line.find("[VlxMacOpenGLRenderView setHidden]") != std::string::npos &&
           line.find(address) != std::string::npos;
    return n;
  };
  std::vector<int> reshown;
  for (int i = 1; i <= 221; ++i) {
    const int before = toggles();
    ASSERT_EQ(inner->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 64,
                                                                36, 0),
              0);
    loop().RunUntilIdle();
    // Two traces for one picture mean a hide followed by a show. The loop runs to 221 so that
    // pictures 201 and 221, which keep the same step of 20, prove that the reshowing has stopped.
    if (toggles() == before + 2) reshown.push_back(i);
  }
  EXPECT_EQ(reshown, (std::vector<int>{1, 21, 41, 61, 81, 101, 121, 141, 161, 181}));

  // Found hidden when it should show: a warning, and shown again.
  inner->drawing_view()->setHidden(true);
  inner->reDisplayinMainThread();
  EXPECT_EQ(lines.Count("VLX Warning: [VlxMacOpenGLRenderViewParent reDisplayinMainThread] opengl "
                        "is hidden but it should not be hidden, and it can be recovered, self = "),
            1);
  EXPECT_FALSE(inner->drawing_view()->IsHidden());
}

TEST_F(ParentViewTest, TheFrameCheckRunsOnlyAfterAReconfigurationEveryThirtyOneTicks) {
  Lines lines;
  CVlxTrace::instance()->SetExternalSink(&lines);
  Add(window_->content_view(), Rect(0, 0, 800, 450));
  (void)VlxFullScreenView();
  platform::ui::Window& magic = VlxFullScreenWindow()->window();
  // A size that surely differs from the screen, so any frame check would have to correct and log
  // it. The 100 quiet ticks then prove that none ran.
  magic.SetScreenFrame(Rect(0, 0, 10, 10));
  const std::string check = "[VlxMacOpenGLRenderViewParent g_delegateWindow4FullScreen setFrame";
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_EQ(lines.Count(check), 0);
  EXPECT_EQ(magic.screen_frame(), Rect(0, 0, 10, 10));
  // The screens change.
  platform::ui::Screen::NotifyChangeForTesting(platform::ui::Screen::kModeChanged);
  EXPECT_EQ(lines.Count("[VlxMacOpenGLRenderViewParent OnDisplayReconfiguraton"), 1);
  std::vector<int> at;
  for (int i = 1; i <= 124; ++i) {
    // The change falls between the checks at 62 and 93. Tick 31 corrects the 10x10 frame, 62 finds
    // it equal and stays silent, 93 corrects to 1600x900, and 124 is silent again.
    if (i == 70) platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1600, 900));
    const int before = lines.Count(check);
    Tick();
    if (lines.Count(check) != before) at.push_back(i);
  }
  // Checked at 31, 62, 93 and 124; logged and set only where the frames differed.
  EXPECT_EQ(at, (std::vector<int>{31, 93}));
  EXPECT_EQ(magic.screen_frame(), Rect(0, 0, 1600, 900));
  // The screen frame is static state shared by the whole test program, so the one set above must
  // not stay in force.
  platform::ui::Screen::SetFrameForTesting(Rect());
}

TEST_F(ParentViewTest, TheMovieSectionSwitchesEveryParent) {
  Lines lines;
  CVlxTrace::instance()->SetExternalSink(&lines);
  auto* first = Add<LoggingParent>(window_->content_view(), Rect(0, 0, 400, 450));
  auto* second = Add<LoggingParent>(window_->content_view(), Rect(400, 0, 400, 450));
  // Wears off the initial normal passes in both parents, so a "normal" entry later on is due to
  // the movie section and not to a count still running.
  for (int i = 0; i < 12; ++i) {
    first->SetNeedsDisplay();
    second->SetNeedsDisplay();
    MainPass();
  }
  // Posted with a null object and still heard by both parents, unlike the hide and show
  // notifications, which need an ancestor as their object.
  Post(AVOpenGLViewEnterCrashSectionNotification, nullptr);
  EXPECT_TRUE(g_SVS_QTMovieIsInializing);
  EXPECT_EQ(lines.Count("OnSVSEnterCriticalSection] Enter SVSCriticalSection, self = "), 2);
  for (auto* p : {first, second}) {
    EXPECT_TRUE(p->drawing_view()->IsHidden());
    p->log.clear();
    p->SetNeedsDisplay();
  }
  MainPass();
  EXPECT_EQ(first->log, std::vector<std::string>{"normal"});
  EXPECT_EQ(second->log, std::vector<std::string>{"normal"});
  Post(AVOpenGLViewLeaveCrashSectionNoticiation, nullptr);
  EXPECT_FALSE(g_SVS_QTMovieIsInializing);
  for (auto* p : {first, second}) EXPECT_FALSE(p->drawing_view()->IsHidden());
}

// A superview that asks for full screen.
class FullScreenHost : public platform::ui::View, public VlxFullScreenVideoHost {
 public:
  using View::View;
  bool getBeFullscreenActiveOpenGLVideoView() override { return true; }
};

TEST_F(ParentViewTest, InFullScreenThePictureIsDrawnAtTheParentsPlaceInTheMagicWindow) {
  auto* host = Add<FullScreenHost>(window_->content_view(), Rect(0, 0, 800, 450));
  // The shared full-screen view takes the place of a drawing view of its own, so drawing_view
  // stays null here and code must look at delegate_drawing_view instead.
  auto* parent = Add(*host, Rect(100, 50, 320, 180));
  // The host asked for it as the parent moved into the window.
  ASSERT_EQ(parent->delegate_drawing_view(), VlxFullScreenView());
  EXPECT_EQ(parent->drawing_view(), nullptr);
  platform::ui::Window& magic = VlxFullScreenWindow()->window();
  EXPECT_TRUE(magic.borderless());
  EXPECT_TRUE(magic.IsVisible());
  EXPECT_EQ(magic.screen_frame(), platform::ui::Screen::MainFrame());
  // Kept just under the application's window, at its level.
  EXPECT_EQ(magic.parent_window(), window_.get());
  EXPECT_EQ(magic.child_order(), platform::ui::Window::ChildOrder::kBelow);
  EXPECT_EQ(magic.level(), window_->level());
  EXPECT_TRUE(VlxFullScreenView()->display_link_running());
  Color grey = Color::FromRgba8(50, 50, 50);
  parent->setRenderBackgroundColor(&grey);

  const size_t row = 64 * 3;
  std::vector<char> red(row * 36);
  // Pixels are three bytes with red first. At 192 bytes a row is already a multiple of 4 and needs
  // no padding.
  for (size_t i = 0; i < red.size(); i += 3) red[i] = char(255);
  (void)magic.Snapshot();
  ASSERT_EQ(parent->renderFrame_Length_Width_Height_ColorSpace(red.data(), red.size(), 64, 36, 0), 0);
  Tick();
  Image shot = magic.Snapshot();
  auto is = [](const Image::Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
  };
  // The parent covers 100 to 420 across and 50 to 230 down, so (260, 140) is its centre and (90,
  // 140) lies 10 to the left, where the background colour shows. After the move to (300, 200) the
  // centre is (460, 290) and the old centre is background.
  EXPECT_TRUE(is(shot.PixelAt(260, 140), 255, 0, 0));
  EXPECT_TRUE(is(shot.PixelAt(90, 140), 50, 50, 50));

  // Moved: drawn in place on the next tick, without a picture.
  parent->SetFrame(Rect(300, 200, 320, 180));
  Tick();
  shot = magic.Snapshot();
  EXPECT_TRUE(is(shot.PixelAt(460, 290), 255, 0, 0));
  EXPECT_TRUE(is(shot.PixelAt(260, 140), 50, 50, 50));

  // clearFrame: no main-thread redraw, the background on the next tick.
  MainPass();
  const uint64_t before = parent->redisplays();
  ASSERT_EQ(parent->clearFrame(), 0);
  loop().RunUntilIdle();
  EXPECT_EQ(parent->redisplays(), before);
  Tick();
  EXPECT_TRUE(is(magic.Snapshot().PixelAt(460, 290), 50, 50, 50));

  // Clean-up gives the shared window back: it is hidden and detached from the application's
  // window, and its view leaves the view tree and stops its display link.
  parent->cleanUp();
  EXPECT_FALSE(magic.IsVisible());
  EXPECT_EQ(magic.parent_window(), nullptr);
  EXPECT_TRUE(window_->child_windows().empty());
  EXPECT_EQ(VlxFullScreenView()->superview(), nullptr);
  EXPECT_FALSE(VlxFullScreenView()->display_link_running());
}

// The renderer sets its colour at once, maybe before the host is in a
// window and the drawing view exists: the bars still take it.
TEST_F(ParentViewTest, AColourGivenBeforeTheDrawingViewExistsReachesIt) {
  auto* parent = new VlxMacOpenGLRenderViewParent(Rect(0, 0, 800, 450));
  Color green = Color::FromRgba8(0, 200, 0);
  ASSERT_EQ(parent->setRenderBackgroundColor(&green), 0);
  parent->setAspectRadioMode(1);
  window_->content_view().AddSubview(std::unique_ptr<platform::ui::View>(parent));
  ASSERT_NE(parent->drawing_view(), nullptr);
  std::vector<char> picture = Rgb24(64, 48);
  // Each round delivers a picture, draws and ticks, which wears off the normal passes and lets the
  // drawing view put its surface on show. The bar is sampled only after that is confirmed.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(),
                                                                 64, 48, 0),
              0);
    MainPass();
    Tick();
  }
  ASSERT_TRUE(parent->drawing_view()->surface()->shown());
  // A 64x48 picture fitted into 800x450 is 600x450, leaving bars 100 wide, so x = 20 falls well
  // inside the left one.
  const Image::Pixel bar = window_->Snapshot().PixelAt(20, 225);
  EXPECT_EQ(bar.g, 200);
  EXPECT_EQ(bar.r, 0);
}

// In a window the parent watches its visible rectangle for the mouse, the
// area follows its frame, and clean-up takes it away.
TEST_F(ParentViewTest, ATrackingAreaCoversTheVisibleRectangleUntilCleanUp) {
  VlxMacOpenGLRenderViewParent alone(Rect(0, 0, 10, 10));
  EXPECT_TRUE(alone.tracking_areas().empty());
  platform::ui::View* host = Add<platform::ui::View>(window_->content_view(), Rect(0, 0, 800, 450));
  auto* parent = Add(*host, Rect(600, 300, 400, 300));  // partly outside the host
  ASSERT_EQ(parent->tracking_areas().size(), 1u);
  // Kept as a copy, because the frame change below replaces the parent's area. The rectangle is in
  // the parent's own coordinates: from x 600 and y 300, the 800x450 host leaves 200x150 visible.
  const platform::ui::TrackingArea area = parent->tracking_areas()[0];
  EXPECT_EQ(area.rect, Rect(0, 0, 200, 150));
  EXPECT_EQ(area.options, platform::ui::TrackingArea::kEnteredAndExited | platform::ui::TrackingArea::kMouseMoved);
  parent->SetFrame(Rect(0, 0, 320, 180));
  // Still exactly one: the old area is replaced, not joined by a second.
  ASSERT_EQ(parent->tracking_areas().size(), 1u);
  EXPECT_EQ(parent->tracking_areas()[0].rect, Rect(0, 0, 320, 180));
  parent->cleanUp();
  EXPECT_TRUE(parent->tracking_areas().empty());
}

TEST_F(ParentViewTest, TheMenuIsTheSuperviewsMenu) {
  class WithMenu : public platform::ui::View {
   public:
    using View::View;
    std::shared_ptr<platform::ui::Menu> menu = std::make_shared<platform::ui::Menu>();
    std::shared_ptr<platform::ui::Menu> MenuForEvent(const platform::ui::MouseEvent&) override {
      return menu;
    }
  };
  auto* host = Add<WithMenu>(window_->content_view(), Rect(0, 0, 800, 450));
  auto* parent = Add(*host, Rect(0, 0, 800, 450));
  platform::ui::MouseEvent right;
  right.button = platform::ui::MouseEvent::Button::kSecondary;
  EXPECT_EQ(parent->MenuForEvent(right), host->menu);
  VlxMacOpenGLRenderViewParent alone(Rect(0, 0, 10, 10));
  // With no superview to ask, the parent has no menu to offer.
  EXPECT_EQ(alone.MenuForEvent(right), nullptr);
  // A right click on the video shows that menu.
  std::vector<const platform::ui::Menu*> shown;
  platform::ui::Menu::SetContextHandlerForTesting([&](platform::ui::Menu& m) {
    shown.push_back(&m);
    return platform::ui::Menu::Choice{};
  });
  right.type = platform::ui::MouseEvent::Type::kDown;
  right.location = {400, 225};
  window_->DispatchMouseEvent(right);
  EXPECT_EQ(shown, std::vector<const platform::ui::Menu*>{host->menu.get()});
  // The handler refers to the local list of shown menus, so it must be removed before this test
  // returns.
  platform::ui::Menu::ResetForTesting();
}

TEST_F(ParentViewTest, TheDestructorCancelsTheTimer) {
  auto parent = std::make_unique<VlxMacOpenGLRenderViewParent>(Rect(0, 0, 100, 100));
  EXPECT_TRUE(parent->timer_running());
  parent.reset();
  // The timer's period is 0.03 s, so one still alive would be due well within a second and would
  // fire into a destroyed object.
  EXPECT_FALSE(loop().HasTimerDueWithin(std::chrono::seconds(1)));
  Tick();  // nothing left to fire
}

// Pictures from another thread while the main thread draws, then the
// drawing view is torn down under a delivery in progress.
TEST(ParentViewThreads, DeliveriesDuringDrawingAndCleanUp) {
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  platform::TickThreadStepper stepper(clock);
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
  auto window = platform::ui::Window::Create({320, 180});
  auto* parent = new VlxMacOpenGLRenderViewParent(Rect(0, 0, 320, 180));
  window->content_view().AddSubview(std::unique_ptr<platform::ui::View>(parent));
  std::vector<char> picture = Rgb24(64, 36);
  std::atomic<bool> done{false};
  std::atomic<int> accepted{0};
  // The thread only calls the parent and counts successes. It uses the raw pointer, so the parent
  // must live until the thread has been joined.
  std::thread deliverer([&] {
    while (!done) {
      if (parent->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), 64,
                                                             36, 0) == 0)
        ++accepted;
      std::this_thread::yield();
    }
  });
  // On a loaded machine the deliverer may not have run yet: the drawing
  // starts once its first picture is in.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (accepted == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  for (int i = 0; i < 30; ++i) {
    stepper.RunFor(std::chrono::milliseconds(16));
    loop.RunUntilIdle();
    if (window->NeedsDisplay()) (void)window->Snapshot();
  }
  // The deliverer is still running here, since done is set only afterwards. Clean-up therefore
  // meets deliveries in progress, and later ones find no drawing view.
  parent->cleanUp();
  EXPECT_EQ(parent->drawing_view(), nullptr);
  done = true;
  deliverer.join();
  EXPECT_GT(accepted.load(), 0);
  // The window owns the parent, so it goes only after the join. The loop then lets go of the
  // clock, which is a local of this test.
  window.reset();
  loop.SetClock(nullptr);
  platform::RunLoop::ResetForTesting();
}

}  // namespace
