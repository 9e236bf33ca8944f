/*
 * Puts the status, tracking, control bar and movie views into a test window and checks what they
 * show, draw and post. The fixture writes a small framework bundle to disk before a view is made,
 * so pictures and one translated text come from known files. Time comes from a manual clock that
 * the tests move forward by hand, which makes the animation and rest timers exact. Mouse and key
 * events go in through the window, and results are read from the views, from the recorded drawing
 * operations or from collected notifications.
 */
#include "moviekit/util/status_view.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/moviekit_bundle.h"
#include "moviekit/player/av_mov_ui_control.h"
#include "moviekit/player/av_movie_view.h"
#include "moviekit/tests/moviekit_test_util.h"
#include "moviekit/util/av_color_view.h"
#include "moviekit/util/av_notifications.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_clock.h"

namespace {

using namespace moviekit_testing;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::MouseEvent;
using Op = RecordingContext::OpKind;

constexpr char kOwnerOnly[] = "Only the file owner can play this media file.";

// A framework bundle of our own: pictures and a string table.
class FrameworkBundle {
 public:
  // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array. If it fails,
  // root_ stays empty and no bundle path is set.
  FrameworkBundle() {
    char dir[] = "/tmp/moviekit_bundleXXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    root_ = dir;
    const std::string res = root_ + "/moviekit.framework/Resources";
    std::filesystem::create_directories(res);
    std::ofstream(root_ + "/moviekit.framework/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.qvx.tests.moviekit</string></dict></plist>";
    // This is the only translated key, so a hint reading AUDIO PAUSED proves that the table was
    // looked up, while the other expected texts are plain English.
    std::ofstream(res + "/Localizable.strings")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Audio is paused by presenter</key><string>AUDIO PAUSED</string></dict></plist>";
    auto png = [&](const std::string& name, int w, int h, Pixel p) {
      platform::gfx::Image img(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixel(x, y, p);
      img.WritePngFile(res + "/" + name + ".png");
    };
    png("Button_Video window_Start_Nomal", 100, 100, kRed);
    png("Button_Video window_Start_Pressed", 100, 100, kGreen);
    png("Button_Video window_Start_Hover", 100, 100, kBlue);
    // The 40 by 40 size matters: the audio picture test expects a rectangle of exactly that size.
    png("audio only", 40, 40, kGreen);
    png("annimition_video window_bottom", 60, 10, kGrey);
    for (int i : {1, 2, 3}) png("p_annimition_video_window_circle_" + std::to_string(i), 20, 20, kWhite);
    png("control_bg", 4, 4, kBlue);
    moviekit::SetFrameworkBundlePathForTesting(root_ + "/moviekit.framework");
  }
  // The path override is cleared before the folder goes, so it never names a deleted bundle. An
  // empty root_ means that no folder was made.
  ~FrameworkBundle() {
    moviekit::SetFrameworkBundlePathForTesting({});
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

 private:
  std::string root_;
};

// Every post of one name.
struct Posts {
  // The callback holds the address of this object, so a Posts must stay where it was built for as
  // long as it observes.
  explicit Posts(const char* name)
      : observer(platform::NotificationCenter::Default(), name,
                 [this](const platform::Notification& n) { seen.push_back(n); }) {}
  // Declared before the observer, so it exists when the first post arrives and is destroyed only
  // after the observer has gone.
  std::vector<platform::Notification> seen;
  platform::ScopedObserver observer;
};

class StatusViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    platform::SetProcessClock(&clock_);
  }
  // The base class tears down while the manual clock is still installed; only then is the process
  // clock put back, so that no pointer to this fixture's clock is left behind.
  void TearDown() override {
    ViewTest::TearDown();
    platform::ResetProcessClockForTesting();
  }
  StatusView* Status(const Rect& frame = Rect(0, 0, 200, 100)) { return Add<StatusView>(frame); }
  // As a member it is in place before SetUp runs, and its folder is removed only after TearDown.
  FrameworkBundle bundle_;
};

TEST_F(StatusViewTest, TheCurrentTypeAgainChangesNothing) {
  StatusView* v = Status();
  v->setViewType(4);
  // Drawing once clears the dirty state; without this the check after the repeated type could not
  // tell a new request from the first one.
  window_->DisplayIfNeeded();
  ASSERT_FALSE(window_->NeedsDisplay());
  const std::string hint = v->hint();
  v->setViewType(4);
  EXPECT_FALSE(window_->NeedsDisplay());
  EXPECT_EQ(v->hint(), hint);
  v->setViewType(8);
  EXPECT_TRUE(window_->NeedsDisplay());
  EXPECT_EQ(v->hint(), "The presenter stopped sharing the videos in this file.");
  EXPECT_EQ(v->toolTip(), v->hint());
}

TEST_F(StatusViewTest, PresenterRoleOnAListenerShowsTheOwnerOnlyTextAndBack) {
  StatusView* v = Status();
  v->setPlayerType(2);
  v->setViewType(200);
  EXPECT_EQ(v->hint(), "AUDIO PAUSED");  // from the string table
  v->setPresenterRole(true);
  EXPECT_EQ(v->hint(), kOwnerOnly);
  // The role changes both the text and shouldShow but leaves the type at 200, which is how the
  // translated hint can come back when the role is dropped.
  EXPECT_TRUE(v->shouldShow());
  EXPECT_EQ(v->viewType(), 200);
  v->setPresenterRole(false);
  EXPECT_EQ(v->hint(), "AUDIO PAUSED");
  EXPECT_FALSE(v->shouldShow());
  // The source player keeps its text.
  StatusView* source = Status();
  source->setPlayerType(1);
  source->setViewType(201);
  source->setPresenterRole(true);
  EXPECT_EQ(source->hint(), "Video is paused by presenter");
}

TEST_F(StatusViewTest, OwnerOnlyBufferingHasNoAnimationUntilShownAgain) {
  StatusView* v = Status();
  v->setPlayerType(2);
  // The role is set before the type, so buffering begins with the owner-only text already in force
  // and no frame becomes active.
  v->setPresenterRole(true);
  v->setViewType(202);
  EXPECT_EQ(v->hint(), kOwnerOnly);
  EXPECT_FALSE(v->animating());
  EXPECT_EQ(v->activeImage(), nullptr);
  EXPECT_EQ(v->animationFrameCount(), 3u);  // frames that exist
  // Showing the view starts the animation and hiding it stops it, with no change of type.
  v->setHidden(false);
  EXPECT_TRUE(v->animating());
  v->setHidden(true);
  EXPECT_FALSE(v->animating());
}

TEST_F(StatusViewTest, TextsByType) {
  StatusView* v = Status();
  struct Case {
    int player_type, type;
    const char* text;
  } cases[] = {
      {2, 202, "Buffering ..."},
      {1, 6, "The server is not responding.\nYou may be experiencing a temporary connection failure. Try sharing "
             "your file again."},
      {2, 6, "Media sharing has stopped due to a technical glitch. Hang on a sec while the presenter tries "
             "sharing the file again."},
      {2, 103, "Importing media file..."},
      {2, 3, ""},
      {2, 2, "Audio"},
      {2, 1, ""},
  };
  for (const Case& c : cases) {
    // Setting the current type again changes nothing, so without this step through 0 the second of
    // the two rows with type 6 would set a type that is already current.
    v->setViewType(0);
    v->setPlayerType(c.player_type);
    v->setViewType(c.type);
    EXPECT_EQ(v->hint(), c.text) << c.type;
  }
}

TEST_F(StatusViewTest, SmallFramesGrowAndNarrowSuperviewsGetNoBox) {
  StatusView* small = Status(Rect(5, 5, 60, 40));
  // Each side is raised to 100, from 60 and from 40, while the origin stays at 5, 5.
  EXPECT_EQ(small->frame(), Rect(5, 5, 100, 100));
  // Taken out so that its drawing does not mix with the operations counted below.
  small->RemoveFromSuperview();

  auto* narrow = Add<platform::ui::View>(Rect(0, 0, 14, 100));
  auto* v = static_cast<StatusView*>(narrow->AddSubview(std::make_unique<StatusView>(Rect(0, 0, 100, 100))));
  v->setViewType(4);
  EXPECT_TRUE(Ops(Op::kDrawText).empty());
  EXPECT_TRUE(Ops(Op::kLinearGradient).empty());
  // Only the superview is resized here: at 14 wide it suppressed the text and the gradient, and at
  // 200 both appear.
  narrow->SetFrameSize({200, 100});
  EXPECT_FALSE(Ops(Op::kDrawText).empty());
  EXPECT_EQ(Ops(Op::kLinearGradient).size(), 1u);
}

TEST_F(StatusViewTest, TheBusyAnimationStepsAtMostEveryTwentiethOfASecond) {
  StatusView* v = Status();
  v->setPlayerType(2);
  v->setViewType(103);
  ASSERT_TRUE(v->animating());
  ASSERT_NE(v->activeImage(), nullptr);
  EXPECT_EQ(v->activeIndex(), 0);
  struct Step {
    double until;
    // Times are absolute and the loop advances by the difference. Index 0 is only the starting
    // value: after 3 the next step goes to 1, so 0.20 gives 1 and not 0.
    int index;
  } steps[] = {{0.04, 0}, {0.05, 1}, {0.09, 1}, {0.10, 2}, {0.15, 3}, {0.20, 1}};
  double now = 0;
  for (const Step& s : steps) {
    Advance(s.until - now);
    now = s.until;
    EXPECT_EQ(v->activeIndex(), s.index) << s.until;
  }
  v->setViewType(101);
  EXPECT_FALSE(v->animating());
}

TEST_F(StatusViewTest, ThePlayButton) {
  StatusView* v = Status(Rect(0, 0, 300, 200));
  AVFlatButton* b = v->playButton();
  EXPECT_TRUE(b->IsHidden());
  int clicks = 0;
  // The action is tied to status type 100, the type that shows the button.
  v->setAction_action_statusType([&](platform::ui::Control&) { ++clicks; }, 100);
  v->setViewType(100);
  EXPECT_FALSE(b->IsHidden());
  EXPECT_FALSE(v->playButtonNeedHidden());
  // The button is centred at 100 by 100: (300 - 100) / 2 = 100 across and (200 - 100) / 2 = 50
  // down.
  EXPECT_EQ(b->frame(), Rect(100, 50, 100, 100));
  b->PerformClick();
  EXPECT_EQ(clicks, 1);
  v->setViewType(4);
  EXPECT_TRUE(b->IsHidden());
  // Embedded players keep it hidden.
  v->setEmbedMode(true);
  v->setViewType(100);
  EXPECT_TRUE(b->IsHidden());
}

TEST_F(StatusViewTest, AudioPictureAndTextPlaces) {
  StatusView* v = Status(Rect(0, 0, 200, 100));
  v->setPlayerType(2);
  v->setViewType(2);
  const auto images = Ops(Op::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // top = (100 - 83) / 2; the picture at top + 25, centred.
  EXPECT_EQ(images[0].rect, Rect(80, 33.5, 40, 40));
  const auto texts = Ops(Op::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Audio");
  // Five letters at 6.5 each make 32.5, so the centred text starts at 83.75.
  EXPECT_DOUBLE_EQ(texts[0].points[0].x, (200 - 5 * 6.5) / 2);
}

// An empty subclass gives these tests a suite name of their own while keeping the same fixture.
class TrackingViewTest : public StatusViewTest {};

TEST_F(TrackingViewTest, ARestOfTwoSecondsPostsMouseStayThenAgainEveryTwo) {
  auto* v = Add<AVTrackingColorView>(Rect(0, 0, 200, 100));
  Posts stays(AVOpenGLViewMouseStayNotification);
  Posts actions(AVActionForEmbedPlayerNotification);
  Mouse(MouseEvent::Type::kMoved, {50, 50});
  ASSERT_TRUE(v->hasRestTimer());
  ASSERT_FALSE(actions.seen.empty());
  EXPECT_EQ(actions.seen[0].Get<std::string>(AVViewID, ""), "AVColorView");
  // The fallback is the opposite of the expected value, so a missing key fails the check too.
  EXPECT_TRUE(actions.seen[0].Get<bool>(AVShouldShowControlBar, false));
  Advance(1.95);
  EXPECT_TRUE(stays.seen.empty());
  Advance(0.05);
  EXPECT_EQ(stays.seen.size(), 1u);
  Advance(1.95);
  EXPECT_EQ(stays.seen.size(), 1u);
  Advance(0.05);
  EXPECT_EQ(stays.seen.size(), 2u);
  // A move starts the rest again.
  Advance(1.0);
  Mouse(MouseEvent::Type::kMoved, {60, 50});
  // This is 2.5 seconds after the last post but only 1.5 after the move, so the unchanged count
  // shows that the move restarted the timer.
  Advance(1.5);
  EXPECT_EQ(stays.seen.size(), 2u);
  Advance(0.5);
  EXPECT_EQ(stays.seen.size(), 3u);
}

TEST_F(TrackingViewTest, EscapePostsExitFullScreenOtherKeysNothing) {
  auto* v = Add<AVTrackingColorView>(Rect(0, 0, 200, 100));
  Posts exits(AVOpenGLViewExitFullscreenNotification);
  // Key events sent to the window reach the view only once it is first responder.
  ASSERT_TRUE(window_->MakeFirstResponder(v));
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Character("a"));
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kReturn));
  EXPECT_TRUE(exits.seen.empty());
  window_->DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kEscape));
  ASSERT_EQ(exits.seen.size(), 1u);
  EXPECT_EQ(exits.seen[0].object, v);
  // A key that posts nothing is still reported as handled.
  EXPECT_TRUE(v->KeyDown(platform::ui::KeyEvent::Character("b")));
}

TEST_F(TrackingViewTest, LeavingTheControlBarPostsOnceWithNo) {
  auto* bar = Add<AVMovUIControl>(Rect(0, 70, 200, 30));
  bar->addTrackingAreasForView();
  Posts actions(AVActionForEmbedPlayerNotification);
  // Both points lie inside the bar, which covers 70 to 100 down; entering it and moving within it
  // post nothing.
  Mouse(MouseEvent::Type::kMoved, {50, 80});
  Mouse(MouseEvent::Type::kMoved, {60, 85});
  EXPECT_TRUE(actions.seen.empty());
  Mouse(MouseEvent::Type::kMoved, {60, 20});
  ASSERT_EQ(actions.seen.size(), 1u);
  const platform::Notification& n = actions.seen[0];
  EXPECT_EQ(n.object, bar);
  EXPECT_FALSE(n.Get<bool>(AVShouldShowControlBar, true));
  EXPECT_EQ(n.Get<std::string>(AVViewID, ""), "AVMovUIControl");
  // The location is the point given to the window; measured from the bar's own origin it would be
  // 50 above its top.
  EXPECT_EQ(n.Get<std::string>(AVEmbedMouseLocation, ""), "{60, 20}");
  // The background picture stretched over the bar.
  const auto images = Ops(Op::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The 4 by 4 picture fills the bar in the bar's own coordinates, so the origin is 0, 0 and not
  // 0, 70.
  EXPECT_EQ(images[0].rect, Rect(0, 0, 200, 30));
}

struct Toggles : TNDMovieActionProtocal {
  void toggleMovieStatus() override { ++count; }
  int count = 0;
};

TEST_F(TrackingViewTest, OnlyADoubleClickTogglesTheMovie) {
  auto* view = Add<AVMovieView>(Rect(0, 0, 200, 100));
  Toggles t;
  view->setMovieDelegate(&t);
  Mouse(MouseEvent::Type::kDown, {50, 50});
  Mouse(MouseEvent::Type::kUp, {50, 50});
  Mouse(MouseEvent::Type::kDown, {50, 50}, 1, MouseEvent::Button::kSecondary);
  EXPECT_EQ(t.count, 0);
  // The press with a click count of two toggles at once, without waiting for the button to come
  // up.
  Mouse(MouseEvent::Type::kDown, {50, 50}, 2);
  EXPECT_EQ(t.count, 1);
  EXPECT_FALSE(view->AcceptsFirstResponder());
  EXPECT_EQ(view->menuForEvent({}), nullptr);
}

}  // namespace
