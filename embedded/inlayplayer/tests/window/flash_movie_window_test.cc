// A Flash movie of ours (frames numbered large, a marker that moves 6 px a
// frame) played by the Flash runtime in a real window on a display
// (skipped without one, or without the runtime), through the page
// control's own calls; what the box shows is read from the web view's
// pictures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/movie/pd_movie_panels.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/silent_server.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/key_event.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "tools/mkswf/swf_writer.h"

// Last: the display's headers name plain words as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdk.h>
#undef None
#undef Bool
#undef Status

namespace {

// The lines of stderr that are the player's (the web engine's processes
// write their own warnings there too).
int OurLines(const std::string& err) {
  int n = 0;
  for (size_t at = 0; at < err.size();) {
    const size_t end = err.find('\n', at);
    if (err.compare(at, 5, "Flash") == 0) ++n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 48;

bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  return done();
}

std::string RuntimeFolder() {
  const char* app = std::getenv("QVX_APP_DIR");
  return app ? std::string(app) + "/inlayplayer.bundle/Resources" : std::string();
}

class FlashMovieWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    if (!std::filesystem::exists(RuntimeFolder() + "/awayfl-player.umd.js")) GTEST_SKIP() << "no Flash runtime";
    platform::RunLoop::ResetForTesting();
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
    SetFlashRuntimeFolderForTesting(RuntimeFolder());
    folder = std::filesystem::temp_directory_path() / ("flash-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    movie = (folder / "counting.swf").string();
    ASSERT_TRUE(platform::WriteFileAtomically(movie, mkswf::CountingMovie(kFrames, 12), 0600));
    window = platform::ui::Window::Create({500, 400}, "flash movie");
    control = std::make_unique<CPDFlashContainerControl>();
    control->AttachPDFlashContainer_withFrame(&window->content_view(), platform::gfx::Rect(0, 0, 400, 300));
    // The stage at the movie's own size: one pixel of the page a pixel of the movie.
    control->WebView()->SetFrameSize({320, 240});
    control->FlashContainerView()->LayOut();
    window->Show();
  }
  void TearDown() override {
    control.reset();
    CPDFlashContainerControl::DropKeptPage();
    window.reset();
    SetFlashRuntimeFolderForTesting("");
    SetFlashPagesHeldForTesting(false);
    if (!folder.empty()) std::filesystem::remove_all(folder);
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }

  // The web view's picture of the page, taken now.
  std::optional<platform::gfx::Image> Picture(CPDFlashView* view = nullptr) {
    platform::ui::WebView* web = (view != nullptr ? view : control->WebView())->engine()->WebView();
    bool done = false;
    std::optional<platform::gfx::Image> picture;
    web->page().Snapshot([&](std::optional<platform::gfx::Image> image) {
      picture = std::move(image);
      done = true;
    });
    RunUntil([&] { return done; }, std::chrono::seconds(10));
    return picture;
  }

  static bool White(const platform::gfx::Image& image, int x, int y) {
    if (x >= image.width() || y >= image.height()) return false;
    const auto p = image.PixelAt(x, y);
    return p.r > 200 && p.g > 200 && p.b > 200;
  }

  // The picture shows frame n: its marker, and none of the frames beside.
  bool Shows(int n) {
    const std::optional<platform::gfx::Image> image = Picture();
    if (!image) return false;
    auto marked = [&](int frame) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(frame);
      return White(*image, m.x + m.width / 2, m.y + m.height / 2);
    };
    return marked(n) && (n == 0 || !marked(n - 1)) && !marked(n + 1);
  }

  // A press and release of the first button at a point of the window
  // (window points), through the display, as a user's.
  bool Click(platform::gfx::Point at) {
    GdkWindow* drawn = platform::ui::GtkBackendGdkWindow(window->backend());
    Display* display = XOpenDisplay(nullptr);
    if (drawn == nullptr || display == nullptr) {
      if (display) XCloseDisplay(display);
      return false;
    }
    int x = 0, y = 0;
    gdk_window_get_origin(drawn, &x, &y);
    XTestFakeMotionEvent(display, -1, x + int(at.x), y + int(at.y), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
  }

  // A point of the movie's box (its own points) in window points.
  platform::gfx::Point InBox(double x, double y) {
    platform::ui::WebView* shown = control->WebView()->engine()->WebView();
    const platform::gfx::Rect box = shown->ConvertRectToWindow(shown->bounds());
    return {box.x() + x, box.y() + y};
  }

  std::filesystem::path folder;
  std::string movie;
  std::unique_ptr<platform::ui::Window> window;
  std::unique_ptr<CPDFlashContainerControl> control;
};

TEST_F(FlashMovieWindowTest, ThePageControlDrivesTheMovie) {
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  CPDFlashView* web = control->WebView();
  ASSERT_TRUE(web->showsRuntimePage());
  EXPECT_EQ(web->movieStatus(), "loaded 48 12");

  // Loaded and rewound: the first frame, held. The pictures tell, not the
  // page's reports: still the first frame once the page has told its state
  // twice more (as long as a dozen frames of play).
  EXPECT_EQ(control->GetLength(), kFrames);
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  EXPECT_FALSE(control->IsPlaying());
  EXPECT_TRUE(RunUntil([&] { return Shows(0); }, std::chrono::seconds(20)));
  const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
  ASSERT_NE(element, nullptr);
  // Runs until the page has told its state n more times.
  auto reports = [&](int n) {
    auto last = element->lastTold();
    return RunUntil([&] {
      if (element->lastTold() != last) last = element->lastTold(), --n;
      return n <= 0;
    }, std::chrono::seconds(30));
  };
  ASSERT_TRUE(reports(2));
  EXPECT_TRUE(Shows(0)) << "the movie did not hold its first frame";

  web->callWebScriptMethod("GotoFrame", {FlashScriptValue::Number(5)});
  EXPECT_EQ(control->GetCurrentPosition(), 5);
  EXPECT_TRUE(RunUntil([&] { return Shows(5); }, std::chrono::seconds(20)));
  // The control's own GotoFrame; the strip's time from the frames and the
  // rate: 48 frames at 12 a second last 4 s, frame 30 is 2.5 s in.
  control->GotoFrame(30);
  EXPECT_EQ(control->GetCurrentPosition(), 30);
  EXPECT_TRUE(RunUntil([&] { return Shows(30); }, std::chrono::seconds(20)));
  EXPECT_EQ(control->GetFrameRate(), 12);
  EXPECT_EQ(CPDFlashContainerView::TimeText(*control, 30), " 00:00:02  / 00:00:04");
  web->callWebScriptMethod("GotoFrame", {FlashScriptValue::Number(5)});

  control->Play();
  EXPECT_TRUE(control->IsPlaying());
  EXPECT_TRUE(RunUntil([&] { return control->GetCurrentPosition() > 6; }, std::chrono::seconds(30)));

  control->Pause();
  EXPECT_FALSE(control->IsPlaying());
  // The page tells where it stopped, and stays there.
  ASSERT_TRUE(RunUntil([&] { return element->caughtUp(); }, std::chrono::seconds(20)));
  const int held = control->GetCurrentPosition();
  ASSERT_TRUE(reports(2));
  EXPECT_EQ(control->GetCurrentPosition(), held);
  EXPECT_TRUE(RunUntil([&] { return Shows(held); }, std::chrono::seconds(20)));

  // Stop rebuilds the page: the first frame again, not playing.
  control->Stop();
  EXPECT_FALSE(control->isLoadFinished());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  EXPECT_FALSE(control->IsPlaying());
}

// A one-frame movie that animates by script (its onEnterFrame moves the
// marker a frame's place for each frame it enters) in a window: nothing
// runs before it is played (the page tells its state twice, as long as a
// dozen frames of play, and it still shows its first count), played it
// counts on at its rate, and paused it holds its count.
TEST_F(FlashMovieWindowTest, AMovieThatAnimatesByScriptCountsOnlyWhilePlayed) {
  const std::string script = (folder / "script.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(script, mkswf::EnterFrameCountingMovie(), 0600));
  control->SetFlashMovieURL(("file://" + script).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  CPDFlashView* web = control->WebView();
  ASSERT_TRUE(web->showsRuntimePage());
  EXPECT_EQ(web->movieStatus(), "loaded 1 12");
  // The count the picture shows (the one marker lit), -1 for none.
  auto count = [&] {
    const std::optional<platform::gfx::Image> image = Picture();
    if (!image) return -1;
    int shown = -1;
    for (int n = 0; n < kFrames; ++n) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(n);
      if (!White(*image, m.x + m.width / 2, m.y + m.height / 2)) continue;
      if (shown != -1) return -1;
      shown = n;
    }
    return shown;
  };
  const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
  ASSERT_NE(element, nullptr);
  auto reports = [&](int n) {
    auto last = element->lastTold();
    return RunUntil(
        [&] {
          if (element->lastTold() != last) last = element->lastTold(), --n;
          return n <= 0;
        },
        std::chrono::seconds(30));
  };
  EXPECT_TRUE(RunUntil([&] { return count() == 0; }, std::chrono::seconds(20)));
  ASSERT_TRUE(reports(2));
  EXPECT_EQ(count(), 0) << "it counted before it was played";
  control->Play();
  EXPECT_TRUE(RunUntil([&] { return count() >= 6; }, std::chrono::seconds(30)));
  control->Pause();
  ASSERT_TRUE(RunUntil([&] { return element->caughtUp(); }, std::chrono::seconds(20)));
  // A last frame the runtime had under way is drawn by the next refresh.
  ASSERT_TRUE(reports(1));
  const int held = count();
  EXPECT_GE(held, 6);
  ASSERT_TRUE(reports(2));
  EXPECT_EQ(count(), held);
}

// A movie's loaded page outlives its control, paused, for the next control
// of the same movie (a jump away from its page and back): the next one,
// handed a copy of the movie's bytes, takes the same web view up without a
// load, rewound and standing, and drives it. One of another movie loads a
// page of its own, and only one page is kept at a time.
TEST_F(FlashMovieWindowTest, TheNextControlOfTheSameMovieTakesItsPageUp) {
  auto next = [&] {
    auto c = std::make_unique<CPDFlashContainerControl>();
    c->AttachPDFlashContainer_withFrame(&window->content_view(), platform::gfx::Rect(0, 0, 400, 300));
    c->WebView()->SetFrameSize({320, 240});
    c->FlashContainerView()->LayOut();
    return c;
  };
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  CPDFlashView* first = control->WebView();
  ASSERT_TRUE(first->showsRuntimePage());
  control->GotoFrame(30);
  control->Play();
  ASSERT_TRUE(control->IsPlaying());
  control->UnAttachKeepingPage();
  control.reset();
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), first);
  EXPECT_EQ(first->superview(), nullptr);

  // Each player is handed a file of its own.
  const std::string copy = (folder / "copy.swf").string();
  std::filesystem::copy_file(movie, copy);
  control = next();
  control->SetFlashMovieURL(("file://" + copy).c_str());
  EXPECT_EQ(control->WebView(), first);
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), nullptr);
  EXPECT_FALSE(first->isLoading());
  // Its finish is told on a later pass, as a load's.
  EXPECT_FALSE(control->isLoadFinished());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(20)));
  EXPECT_FALSE(control->IsPlaying());
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  EXPECT_TRUE(RunUntil([&] { return Shows(0); }, std::chrono::seconds(20)));
  control->GotoFrame(20);
  EXPECT_EQ(control->GetCurrentPosition(), 20);
  EXPECT_TRUE(RunUntil([&] { return Shows(20); }, std::chrono::seconds(20)));
  control->UnAttachKeepingPage();
  control.reset();
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), first);
  // And again, from a page taken up once.
  control = next();
  control->SetFlashMovieURL(("file://" + copy).c_str());
  EXPECT_EQ(control->WebView(), first);
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(20)));
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  control->UnAttachKeepingPage();
  control.reset();
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), first);

  // Another movie's bytes: a page of its own, which replaces the one kept.
  const std::string other = (folder / "other.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(other, mkswf::CountingMovie(kFrames, 24), 0600));
  control = next();
  control->SetFlashMovieURL(("file://" + other).c_str());
  CPDFlashView* second = control->WebView();
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->isLoading());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_EQ(control->GetFrameRate(), 24);
  control->UnAttachKeepingPage();
  control.reset();
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), second);
  CPDFlashContainerControl::DropKeptPage();
  EXPECT_EQ(CPDFlashContainerControl::KeptPageForTesting(), nullptr);
}

// A movie of the newer script machine, whose root timeline holds the
// counting frames, answers the page control as the older machine's does:
// its length, a frame gone to, and that frame in the box.
TEST_F(FlashMovieWindowTest, ANewerMachinesMovieAnswersAsTheOlderOnesDoes) {
  const std::string as3 = (folder / "counting3.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(as3, mkswf::CountingMovie(kFrames, 12, 320, 240, true), 0600));
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + as3).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  const std::string err = testing::internal::GetCapturedStderr();
  CPDFlashView* web = control->WebView();
  ASSERT_TRUE(web->showsRuntimePage()) << err;
  EXPECT_EQ(web->movieStatus(), "loaded 48 12") << err;
  EXPECT_EQ(control->GetLength(), kFrames);
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  EXPECT_TRUE(RunUntil([&] { return Shows(0); }, std::chrono::seconds(20)));
  web->callWebScriptMethod("GotoFrame", {FlashScriptValue::Number(5)});
  EXPECT_EQ(control->GetCurrentPosition(), 5);
  EXPECT_TRUE(RunUntil([&] { return Shows(5); }, std::chrono::seconds(20)));
  control->Play();
  EXPECT_TRUE(control->IsPlaying());
  EXPECT_TRUE(RunUntil([&] { return control->GetCurrentPosition() > 6; }, std::chrono::seconds(30)));
  // Paused, it holds where the page tells it stopped, and shows that frame.
  control->Pause();
  EXPECT_FALSE(control->IsPlaying());
  const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(RunUntil([&] { return element->caughtUp(); }, std::chrono::seconds(20)));
  const int held = control->GetCurrentPosition();
  EXPECT_TRUE(RunUntil([&] { return Shows(held); }, std::chrono::seconds(20)));
  EXPECT_EQ(control->GetCurrentPosition(), held);
  // Stop rebuilds the page, rewound: the first frame, not playing.
  control->Stop();
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_EQ(control->GetCurrentPosition(), 0);
  EXPECT_FALSE(control->IsPlaying());
  EXPECT_TRUE(RunUntil([&] { return Shows(0); }, std::chrono::seconds(20)));
  EXPECT_EQ(err.find("Flash movie"), std::string::npos) << err;
}

// Without the runtime's libraries such a movie shows the notice, and
// stderr says so once, naming it; the older machine's movies still play.
TEST_F(FlashMovieWindowTest, WithoutTheLibrariesANewerMachinesMovieShowsTheNotice) {
  // The runtime's resources without their builtins folder.
  const std::filesystem::path runtime = folder / "runtime";
  std::filesystem::create_directories(runtime);
  for (const char* name : {"awayfl-player.umd.js", "flash_bridge.js", "flash_guard.js"})
    std::filesystem::copy_file(RuntimeFolder() + "/" + name, runtime / name);
  SetFlashRuntimeFolderForTesting(runtime.string());
  const std::string as3 = (folder / "counting3.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(as3, mkswf::CountingMovie(kFrames, 12, 320, 240, true), 0600));
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + as3).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  platform::RunLoop::Current().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(control->WebView()->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element()), nullptr);
  EXPECT_EQ(OurLines(err), 1) << err;
  EXPECT_NE(err.find("Flash movie file://" + as3 + ": failed"), std::string::npos) << err;
  EXPECT_NE(err.find("library builtin.abc is not installed"), std::string::npos) << err;

  control->ResetLoadFinishedState();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(control->WebView()->showsRuntimePage());
  EXPECT_EQ(control->GetLength(), kFrames);
}

// A view of the window's own that counts the presses reaching it.
class PressCounter : public platform::ui::View {
 public:
  using View::View;
  bool MouseDown(const platform::ui::MouseEvent&) override {
    ++presses;
    return true;
  }
  int presses = 0;
};

// While the controls are inactive (the mouse disabled, as they start) a
// click in the box does not reach the movie's page; once they are active
// it does.
TEST_F(FlashMovieWindowTest, AClickReachesTheMovieOnlyWhileItsControlsAreActive) {
  auto* counter = static_cast<PressCounter*>(
      window->content_view().AddSubview(std::make_unique<PressCounter>(platform::gfx::Rect(420, 320, 60, 60))));
  const platform::gfx::Rect mark = counter->ConvertRectToWindow(counter->bounds());
  const platform::gfx::Point beside{mark.x() + mark.width() / 2, mark.y() + mark.height() / 2};
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  CPDFlashView* web = control->WebView();
  ASSERT_TRUE(web->showsRuntimePage());
  ASSERT_FALSE(web->mouseEnable());
  // The page notes where each press that reaches it was, before anything
  // of the page sees it.
  ASSERT_EQ(web->stringByEvaluatingJavaScriptFromString(
                "(function () { window.qvxPresses = ''; window.addEventListener('mousedown', function (e) { "
                "window.qvxPresses += e.clientX + ',' + e.clientY + ' '; }, true); return 'noting'; })()"),
            "noting");
  auto presses = [&] { return web->stringByEvaluatingJavaScriptFromString("window.qvxPresses"); };
  const int frame = control->GetCurrentPosition();

  // Inactive: a click in the box, then one beside it; once the window has
  // the second, the toolkit has dealt with the first.
  ASSERT_TRUE(Click(InBox(60, 60)));
  ASSERT_TRUE(Click(beside));
  ASSERT_TRUE(RunUntil([&] { return counter->presses == 1; }, std::chrono::seconds(20)));

  // Active: a click elsewhere in the box reaches the page, at the point
  // clicked, and the first had not (it would have come before it, on the
  // same way).
  web->SetMouseEnable(true);
  ASSERT_TRUE(Click(InBox(260, 180)));
  EXPECT_TRUE(RunUntil([&] { return !presses().empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(presses(), "260,180 ");
  // The movie itself stood still throughout.
  EXPECT_EQ(control->GetCurrentPosition(), frame);
  EXPECT_FALSE(control->IsPlaying());

  // Inactive again: a click is kept from it once more.
  web->SetMouseEnable(false);
  ASSERT_TRUE(Click(InBox(60, 120)));
  ASSERT_TRUE(Click(beside));
  ASSERT_TRUE(RunUntil([&] { return counter->presses == 2; }, std::chrono::seconds(20)));
  web->SetMouseEnable(true);
  ASSERT_TRUE(Click(InBox(260, 120)));
  EXPECT_TRUE(RunUntil([&] { return presses() != "260,180 "; }, std::chrono::seconds(20)));
  EXPECT_EQ(presses(), "260,180 260,120 ");
}

// Request rules that cannot be set up fail the page at once: the
// placeholder and its notice, one line on stderr saying why, and the next
// load sets the rules up again.
TEST_F(FlashMovieWindowTest, RulesThatDoNotCompileFailThePageAtOnce) {
  platform::ui::FailRequestRulesForTesting(true);
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  const bool finished = RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60));
  platform::ui::FailRequestRulesForTesting(false);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(finished);
  CPDFlashView* web = control->WebView();
  EXPECT_FALSE(web->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(web->element()), nullptr);
  EXPECT_EQ(control->GetLength(), 0);
  // Told why, once; not as a page that did not load in time.
  const std::string why = "requests cannot be restricted";
  const size_t said = err.find(why);
  EXPECT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find(why, said + 1), std::string::npos) << err;
  EXPECT_EQ(err.find("does not load"), std::string::npos) << err;

  // The rules are tried again: the movie plays.
  control->ResetLoadFinishedState();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(web->showsRuntimePage());
  EXPECT_EQ(web->movieStatus(), "loaded 48 12");
  EXPECT_EQ(control->GetLength(), kFrames);
}

int WhitePixels(const platform::gfx::Image& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.PixelAt(x, y);
      n += p.r > 200 && p.g > 200 && p.b > 200;
    }
  return n;
}

// What the display shows of a view's box now.
std::optional<platform::gfx::Image> OnDisplay(platform::ui::View& view) {
  if (view.window() == nullptr) return std::nullopt;
  const platform::gfx::Image shot = platform::ui::GtkScreenshot(view.window()->backend());
  const platform::gfx::Rect box = view.ConvertRectToWindow(view.bounds());
  const int w = int(box.width()), h = int(box.height());
  if (shot.empty() || w <= 0 || h <= 0 || box.x() < 0 || box.y() < 0 || box.x() + w > shot.width() ||
      box.y() + h > shot.height())
    return std::nullopt;
  platform::gfx::Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, shot.PixelAt(int(box.x()) + x, int(box.y()) + y));
  return out;
}

bool Same(const platform::gfx::Image& a, const platform::gfx::Image& b) {
  return a.width() == b.width() && a.height() == b.height() && std::ranges::equal(a.pixels(), b.pixels());
}

// The player's own full screen and back, with the real page: the page is
// built again in each place, the movie plays on there, draws its frames
// in the box and answers its position.
TEST_F(FlashMovieWindowTest, FullScreenAndBackTheMoviePlaysAndDrawsOn) {
  control.reset();
  inlay_testing::QuietNotifySink sink;
  auto player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 400, frame.bottom = 300;
  player->initWithFrame(&window->content_view(), frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  CPDFlashContainerView& view = *player->ContainerView();
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + movie).c_str()));
  ASSERT_TRUE(RunUntil([&] { return player->IsMovieReady(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(page.WebView()->showsRuntimePage());
  player->Play(CVideoPos(0));
  ASSERT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
  ASSERT_TRUE(RunUntil([&] { return player->GetCurrentPosition() >= 3; }, std::chrono::seconds(30)));

  // The movie plays on in the place it is in, draws a frame there, and
  // another once asked for one.
  auto playsAndDraws = [&](const char* where) {
    SCOPED_TRACE(where);
    CPDFlashView* web = page.WebView();
    ASSERT_TRUE(RunUntil([&] { return player->IsMovieReady(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(web->showsRuntimePage());
    EXPECT_EQ(page.GetLength(), kFrames);
    EXPECT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
    // Played again by the player's tick; its position moves on.
    ASSERT_TRUE(RunUntil([&] { return page.IsPlaying(); }, std::chrono::seconds(30)));
    const long from = player->GetCurrentPosition();
    EXPECT_GE(from, 0);
    EXPECT_TRUE(RunUntil([&] { return player->GetCurrentPosition() > from; }, std::chrono::seconds(30)));
    // Held, a frame shows in the box; another frame shows otherwise.
    page.Pause();
    const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(RunUntil([&] { return element->caughtUp(); }, std::chrono::seconds(20)));
    // What the display shows in the box, not only the page's own picture:
    // the engine's view has to be where the box is.
    std::optional<platform::gfx::Image> held;
    ASSERT_TRUE(RunUntil([&] { return (held = OnDisplay(*web)) && WhitePixels(*held) > 0; }, std::chrono::seconds(20)));
    const int at = page.GetCurrentPosition();
    web->callWebScriptMethod("GotoFrame", {FlashScriptValue::Number((at + kFrames / 2) % kFrames)});
    EXPECT_EQ(page.GetCurrentPosition(), (at + kFrames / 2) % kFrames);
    EXPECT_TRUE(RunUntil(
        [&] {
          const std::optional<platform::gfx::Image> now = OnDisplay(*web);
          return now && WhitePixels(*now) > 0 && !Same(*now, *held);
        },
        std::chrono::seconds(20)));
    page.Play();
  };

  view.OnFullScreen();
  ASSERT_NE(view.FullScreenWindow(), nullptr);
  EXPECT_EQ(view.superview(), view.FullScreenWindow()->content());
  playsAndDraws("full screen");

  platform::ui::KeyEvent esc;
  esc.type = platform::ui::KeyEvent::Type::kDown;
  esc.key = platform::ui::KeyEvent::Key::kEscape;
  view.FullScreenWindow()->window().DispatchKeyEvent(esc);
  EXPECT_EQ(view.FullScreenWindow(), nullptr);
  EXPECT_EQ(view.superview(), &window->content_view());
  playsAndDraws("back in the window");

  player->Cleanup();
  player.reset();
}

// A busy machine holds the page back: a fresh page's runtime stands until
// let go, and one that plays may stall. However far behind the page is
// when the pause comes, and whatever it last told of its frame, the movie
// holds the frame due at the pause: floor(the frames its position gave +
// the time played since x 12), its position's run-on milliseconds turned
// into frames at the movie's rate.
TEST_F(FlashMovieWindowTest, APauseHoldsTheFrameDueThoughThePageIsHeldBack) {
  control.reset();
  SetFlashPagesHeldForTesting(true);
  inlay_testing::QuietNotifySink sink;
  auto player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 400, frame.bottom = 300;
  player->initWithFrame(&window->content_view(), frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  CPDFlashContainerView& view = *player->ContainerView();
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + movie).c_str()));
  ASSERT_TRUE(RunUntil([&] { return player->IsMovieReady(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(page.WebView()->showsRuntimePage());
  platform::RunLoop& loop = platform::RunLoop::Current();
  auto ms = [](platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

  // The page loaded and told the player where it stands, at the movie's
  // own size (one pixel of the page a pixel of the movie).
  auto settled = [&] {
    EXPECT_TRUE(RunUntil([&] { return player->IsMovieReady() && page.isLoadFinished(); }, std::chrono::seconds(60)));
    CPDFlashView* web = page.WebView();
    web->SetFrameSize({320, 240});
    view.LayOut();
    const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(
        RunUntil([&] { return element->caughtUp() && page.GetCurrentPosition() >= 0; }, std::chrono::seconds(20)));
  };
  auto shows = [&](int n) {
    const std::optional<platform::gfx::Image> image = Picture(page.WebView());
    if (!image) return false;
    auto marked = [&](int f) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(f);
      return White(*image, m.x + m.width / 2, m.y + m.height / 2);
    };
    return marked(n) && (n == 0 || !marked(n - 1)) && !marked(n + 1);
  };

  struct Case {
    const char* what;
    int32_t run_ms;    // the jump's position: frame 0 run on by that much
    bool stalls;       // the page plays, then stalls
    bool full_screen;  // taken to full screen and back while it plays
  };
  // Played and paused once, so that each case's stop makes a fresh page.
  player->Play(CVideoPos(0));
  player->Pause(CVideoPos(-1));
  for (const Case& c :
       {Case{"a jump 2.73 s into the movie", 2730, false, false},
        Case{"a jump 0.38 s into the movie", 380, false, false}, Case{"Space 1.6 s into the movie", 0, true, false},
        Case{"full screen and back", 1000, false, true}}) {
    SCOPED_TRACE(c.what);
    // A fresh page, as a jump onto the movie from elsewhere makes one.
    player->Stop();
    CVideoPos pos(c.run_ms);
    pos.m_nUnit = c.run_ms;
    const platform::Duration before_play = loop.Now();
    player->Play(pos);
    const platform::Duration after_play = loop.Now();
    ASSERT_EQ(player->GetStatus(), VIDEO_STATUS_PLAYING);
    settled();
    // The frames due at a time, at least and at most.
    auto due_least = [&](platform::Duration t) { return (c.run_ms + ms(t - after_play)) * 12 / 1000; };
    auto due_most = [&](platform::Duration t) { return (c.run_ms + ms(t - before_play)) * 12 / 1000; };
    if (c.stalls) {
      HoldFlashPageForTesting(*page.WebView(), false);
      ASSERT_TRUE(RunUntil([&] { return due_least(loop.Now()) >= 19.2; }, std::chrono::seconds(30)));
      HoldFlashPageForTesting(*page.WebView(), true);
      settled();
    }
    if (c.full_screen) {
      view.OnFullScreen();
      ASSERT_NE(view.FullScreenWindow(), nullptr);
      settled();
      platform::ui::KeyEvent esc;
      esc.type = platform::ui::KeyEvent::Type::kDown;
      esc.key = platform::ui::KeyEvent::Key::kEscape;
      view.FullScreenWindow()->window().DispatchKeyEvent(esc);
      ASSERT_EQ(view.FullScreenWindow(), nullptr);
      settled();
    }
    // The pause comes a frame after the frame the held page stands on is
    // due: within the one frame a page may be off while it plays.
    const int standing = page.GetCurrentPosition();
    ASSERT_TRUE(RunUntil([&] { return due_least(loop.Now()) >= standing + 1; }, std::chrono::seconds(30)));
    const platform::Duration before_pause = loop.Now();
    player->Pause(CVideoPos(-1));
    const platform::Duration after_pause = loop.Now();
    HoldFlashPageForTesting(*page.WebView(), false);
    const int least = int(std::floor(due_least(before_pause))), most = int(std::floor(due_most(after_pause)));
    ASSERT_LT(most, kFrames);
    int held = -1;
    EXPECT_TRUE(RunUntil(
        [&] {
          for (int n = least; n <= most; ++n)
            if (shows(n)) return held = n, true;
          return false;
        },
        std::chrono::seconds(20)))
        << "the page stood on " << standing << "; due at the pause " << least << "-" << most;
    // Held: still that frame once the page has told its state again.
    const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(page.WebView()->element());
    ASSERT_NE(element, nullptr);
    const auto told = element->lastTold();
    ASSERT_TRUE(RunUntil([&] { return element->lastTold() != told; }, std::chrono::seconds(30)));
    EXPECT_TRUE(shows(held)) << "not held on " << held;
    EXPECT_EQ(player->GetCurrentPosition(), held);
  }
  SetFlashPagesHeldForTesting(false);
  player->Cleanup();
  player.reset();
}

// Without the runtime installed the placeholder answers and draws its
// notice, and stderr says once what to install.
TEST_F(FlashMovieWindowTest, WithoutTheRuntimeThePlaceholderShowsItsNotice) {
  SetFlashRuntimeFolderForTesting(folder.string());  // holds no runtime
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(30)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("@awayfl/awayfl-player"), std::string::npos) << err;
  EXPECT_NE(err.find("scripts/setup"), std::string::npos) << err;
  EXPECT_FALSE(control->WebView()->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element()), nullptr);
  EXPECT_EQ(control->GetLength(), 0);
}

// The page reaches the movie's file and nothing else: requests the page
// makes of a loopback server, in every way a script can, never arrive.
TEST_F(FlashMovieWindowTest, ThePageReachesNothingButTheMovie) {
  qvx_testing::SilentServer server;
  ASSERT_GT(server.port(), 0);
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  ASSERT_EQ(control->WebView()->movieStatus(), "loaded 48 12");
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string script = "(function () { var x = new XMLHttpRequest(); x.open('GET', '" + base +
                             "/xhr'); x.send(); fetch('" + base + "/fetch').catch(function () {}); "
                             "var i = new Image(); i.src = '" + base + "/image'; "
                             "var f = document.createElement('iframe'); f.src = '" + base + "/frame'; "
                             "document.body.appendChild(f); return 'sent'; })()";
  EXPECT_EQ(control->WebView()->stringByEvaluatingJavaScriptFromString(script), "sent");
  // Another local file is not read either.
  EXPECT_EQ(control->WebView()->stringByEvaluatingJavaScriptFromString(
                "(function () { try { var x = new XMLHttpRequest(); x.open('GET', 'file:///etc/hostname', false); "
                "x.send(); return x.responseText.length > 0 ? 'read' : 'nothing'; } catch (e) { return 'nothing'; } })()"),
            "nothing");
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1500));
  EXPECT_EQ(server.accepted(), 0u);
  EXPECT_EQ(control->GetLength(), kFrames);
}

// Action records of frame scripts, by hand: ActionJump back onto itself,
// ActionGetURL (URL, target), ActionPush of strings and ActionGetURL2.
std::vector<uint8_t> Jump(int16_t offset) {
  return {0x99, 0x02, 0x00, uint8_t(offset & 0xff), uint8_t((offset >> 8) & 0xff)};
}
std::vector<uint8_t> Strings(std::initializer_list<std::string> texts) {
  std::vector<uint8_t> out;
  for (const std::string& t : texts) {
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
  }
  return out;
}
std::vector<uint8_t> Action(uint8_t code, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(3 + body.size());
  out[0] = code;
  out[1] = uint8_t(body.size() & 0xff);
  out[2] = uint8_t(body.size() >> 8);
  std::copy(body.begin(), body.end(), out.begin() + 3);
  return out;
}
std::vector<uint8_t> GetURL(const std::string& url, const std::string& target) {
  return Action(0x83, Strings({url, target}));
}
std::vector<uint8_t> LoadVariables(const std::string& url) {
  std::vector<uint8_t> push{0x00};  // a string: the URL, then the target
  const std::vector<uint8_t> u = Strings({url});
  push.insert(push.end(), u.begin(), u.end());
  push.push_back(0x00);
  const std::vector<uint8_t> t = Strings({"_root"});
  push.insert(push.end(), t.begin(), t.end());
  std::vector<uint8_t> out = Action(0x96, push);
  const std::vector<uint8_t> get = Action(0x9a, {0x03});  // into a clip, as variables
  out.insert(out.end(), get.begin(), get.end());
  return out;
}

// The program's children that have ended and are not reaped.
int ZombieChildren() {
  int zombies = 0;
  const std::string self = std::to_string(getpid());
  std::ifstream children("/proc/" + self + "/task/" + self + "/children");
  for (pid_t pid = 0; children >> pid;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') ++zombies;
  }
  return zombies;
}

// ActionPush of strings (pushed in the order given), ActionPush of an
// integer.
std::vector<uint8_t> PushStrings(std::initializer_list<std::string> texts) {
  std::vector<uint8_t> push;
  for (const std::string& t : texts) {
    push.push_back(0x00);
    push.insert(push.end(), t.begin(), t.end());
    push.push_back(0);
  }
  return Action(0x96, push);
}
std::vector<uint8_t> PushInt(int32_t v) {
  return Action(0x96, {0x07, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)});
}
// ExternalInterface.call(name, text): the arguments last first, their
// count, the object (ActionGetVariable), the method's name, ActionCallMethod,
// and the result popped.
std::vector<uint8_t> ExternalCall(const std::string& name, const std::string& text) {
  std::vector<uint8_t> out = PushStrings({text, name});
  for (const auto& part : {PushInt(2), PushStrings({"ExternalInterface"}), std::vector<uint8_t>{0x1c},
                           PushStrings({"call"}), std::vector<uint8_t>{0x52, 0x17}})
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A two-frame movie whose first frame runs the actions given.
std::vector<uint8_t> ScriptedMovie(const std::vector<uint8_t>& actions) {
  mkswf::SwfWriter w(6, 320, 240, 12);
  w.SetBackgroundColor({0, 0, 128});
  w.DoAction(actions);
  w.ShowFrame();
  w.ShowFrame();
  return w.Finish();
}

// A movie of the newer script machine: FileAttributes saying so, and a
// DoABC tag whose code is a header and nothing after it.
std::vector<uint8_t> AS3Movie() {
  mkswf::SwfWriter w(9, 320, 240, 12);
  const uint8_t attributes[] = {0x08, 0, 0, 0};
  w.Tag(69, attributes);
  const uint8_t abc[] = {1, 0, 0, 0, 'm', 0, 16, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  w.Tag(82, abc);
  w.ShowFrame();
  return w.Finish();
}

// Movies that are damaged, of the other script machine, endless, or ask
// for addresses of a loopback server: none crashes or stops the window,
// the control answers after each, and the server hears nothing.
TEST_F(FlashMovieWindowTest, BadMoviesStopNothingAndReachNothing) {
  qvx_testing::SilentServer server;
  ASSERT_GT(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const std::vector<uint8_t> good = mkswf::CountingMovie(kFrames, 12);
  std::vector<uint8_t> damaged = {'F', 'W', 'S', 6, 0xff, 0xff, 0xff, 0x7f};
  damaged.insert(damaged.end(), 40, 0xa5);
  std::vector<uint8_t> compressed = {'C', 'W', 'S', 6, 0x00, 0x10, 0x00, 0x00};
  compressed.insert(compressed.end(), 40, 0x5a);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool endless;
  } cases[] = {
      {"empty", {}, false},
      {"damaged header", damaged, false},
      {"compressed, but not", compressed, false},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), false},
      {"the other script machine", AS3Movie(), false},
      {"getURL into the page", ScriptedMovie(GetURL(base + "/self", "_self")), false},
      {"getURL into a new window", ScriptedMovie(GetURL(base + "/blank", "_blank")), false},
      {"loadMovie", ScriptedMovie(GetURL(base + "/movie.swf", "_level1")), false},
      {"loadVariables", ScriptedMovie(LoadVariables(base + "/vars")), false},
      {"a script that never ends", ScriptedMovie(Jump(-5)), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / ("bad" + std::to_string(n++) + ".swf")).string();
    ASSERT_TRUE(platform::WriteFileAtomically(path, c.bytes, 0600));
    testing::internal::CaptureStderr();
    control->ResetLoadFinishedState();
    control->SetFlashMovieURL(("file://" + path).c_str());
    EXPECT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
    // Whatever the movie does, the control answers, and keeps answering.
    for (int round = 0; round < 2; ++round) {
      control->Play();
      control->GetLength();
      control->GetCurrentPosition();
      control->IsPlaying();
      control->Pause();
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200));
    }
    // A script that never ends is found out and ended (a limit only a hang reaches).
    if (c.endless) {
      EXPECT_TRUE(RunUntil([&] { return !control->WebView()->showsRuntimePage(); }, std::chrono::seconds(30)));
    }

    const std::string err = testing::internal::GetCapturedStderr();
    if (c.endless) {
      // Found while the page loads, or at the first call after.
      EXPECT_NE(err.find("a script that does not end"), std::string::npos) << err;
      EXPECT_FALSE(control->WebView()->showsRuntimePage());
    }
    EXPECT_EQ(server.accepted(), 0);
    // The window draws on.
    window->content_view().SetNeedsDisplay();
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
  }
  // A good movie plays after them all.
  control->ResetLoadFinishedState();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_EQ(control->GetLength(), kFrames);
  EXPECT_EQ(server.accepted(), 0);
  // The web processes of the movies ended are reaped as they end.
  EXPECT_TRUE(RunUntil([] { return ZombieChildren() == 0; }, std::chrono::seconds(60)));
}

// A movie's page that takes memory without end once it plays is ended
// below the bound: said with the movie's name, the box shows the notice,
// its process is reaped, and the control answers on.
TEST_F(FlashMovieWindowTest, APageThatTakesMemoryWithoutEndIsEndedAndSaid) {
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(control->WebView()->showsRuntimePage());
  control->Play();
  testing::internal::CaptureStderr();
  EXPECT_EQ(control->WebView()->stringByEvaluatingJavaScriptFromString(
                "(function () { var kept = []; setInterval(function () { "
                "kept.push(('x' + kept.length).repeat(1 << 24) + '.'); kept[kept.length - 1].charCodeAt(1 << 23); }, 5); "
                "return 'growing'; })()"),
            "growing");
  EXPECT_TRUE(RunUntil([&] { return !control->WebView()->showsRuntimePage(); }, std::chrono::seconds(60)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Flash movie file://" + movie + ": its page took more than the"), std::string::npos) << err;
  auto* notice = dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element());
  ASSERT_NE(notice, nullptr);
  EXPECT_GT(notice->Box().width(), 0);
  EXPECT_TRUE(RunUntil([] { return ZombieChildren() == 0; }, std::chrono::seconds(60)));
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_GT(uint64_t(usage.ru_maxrss) * 1024, platform::ui::WebProcessMemoryBound() / 2);
  EXPECT_LT(uint64_t(usage.ru_maxrss) * 1024, platform::ui::WebProcessMemoryBound());
  control->Play();
  control->GetLength();
  control->Pause();
}

// A compressed movie whose header claims 4 GB is refused before the
// runtime would make room for it: the notice, its name on stderr once,
// and a good movie plays after it.
TEST_F(FlashMovieWindowTest, ACompressedMovieClaimingFourGigabytesIsRefusedByName) {
  std::vector<uint8_t> claims = {'C', 'W', 'S', 10, 0xff, 0xff, 0xff, 0xff, 0x78, 0x9c};
  claims.resize(claims.size() + 200, 0x00);
  const std::string path = (folder / "claims.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, claims, 0600));
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + path).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  control->Stop();  // the page is built again: said once all the same
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(control->WebView()->showsRuntimePage());
  EXPECT_NE(dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element()), nullptr);
  EXPECT_EQ(OurLines(err), 1) << err;
  EXPECT_NE(err.find("Flash movie file://" + path + ": its header claims 4294967295 bytes"), std::string::npos)
      << err;
  control->ResetLoadFinishedState();
  control->SetFlashMovieURL(("file://" + movie).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(control->WebView()->showsRuntimePage());
  EXPECT_EQ(control->GetLength(), kFrames);
}

// A movie's script reaches the page only through its own functions: an
// evaluation that would redefine the tick, tell a forged state and status
// and mark the page does nothing, while a call of the page's GotoFrame
// goes through.
TEST_F(FlashMovieWindowTest, AMoviesScriptReachesThePagesFunctionsAndNothingElse) {
  const std::string forge =
      "window.qvxForged = 1; window.qvxFlashTick = function () { return '2 1 1 1'; }; "
      "window.webkit.messageHandlers.qvxflash.postMessage('state 40 1 999'); "
      "window.webkit.messageHandlers.qvxflash.postMessage('failed: forged');";
  std::vector<uint8_t> actions = ExternalCall("eval", forge);
  for (const auto& part :
       {ExternalCall("setTimeout", forge), ExternalCall("document.write", "<script>" + forge + "</script>"),
        GetURL("javascript:" + forge, "_self"), ExternalCall("GotoFrame", "1")})
    actions.insert(actions.end(), part.begin(), part.end());
  mkswf::SwfWriter w(8, 320, 240, 12);
  w.SetBackgroundColor({0, 0, 128});
  w.DoAction(actions);
  for (int i = 0; i < 4; ++i) w.ShowFrame();
  const std::string hostile = (folder / "hostile.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(hostile, w.Finish(), 0600));
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + hostile).c_str());
  ASSERT_TRUE(RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)));
  CPDFlashView* web = control->WebView();
  ASSERT_TRUE(web->showsRuntimePage());
  EXPECT_EQ(web->movieStatus(), "loaded 4 12");
  // The page's GotoFrame took the movie to frame 1, as the page tells.
  const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(RunUntil([&] { return control->GetCurrentPosition() == 1; }, std::chrono::seconds(20)));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("forged"), std::string::npos) << err;
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(typeof window.qvxForged)"), "undefined");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(qvxFlashTick === window.qvxFlashTick)"), "true");
  // The tick is the bridge's still: it answers nothing of the forged kind
  // (an undriven page answers it with nothing).
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("qvxFlashTick()"), "");
}

// A movie of one frame that animates by script, played by the player in
// a window: the count it shows follows the meeting's clock (the run
// loop's) within a frame while it plays, from its start, after a jump onto
// it and after one back within it; a pause, and a jump onto it made while
// the meeting is paused, show the count due. The movie counts 12 frames a
// second, its marker at the count modulo 48.
class FlashScriptMovieWindowTest : public FlashMovieWindowTest {
 protected:
  void FollowsTheMeetingsClock(const std::string& script);
};

// The older script machine's onEnterFrame.
TEST_F(FlashScriptMovieWindowTest, AnOnEnterFrameMovieFollowsTheMeetingsClock) {
  const std::string script = (folder / "script.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(script, mkswf::EnterFrameCountingMovie(), 0600));
  FollowsTheMeetingsClock(script);
}

// The newer machine's document class on ENTER_FRAME.
TEST_F(FlashScriptMovieWindowTest, ADocumentClassMovieFollowsTheMeetingsClock) {
  if (!std::filesystem::exists(INLAY_SCRIPT3_MOVIE))
    GTEST_SKIP() << "no haxe to make the movie (scripts/setup installs it)";
  const std::string script = (folder / "script3.swf").string();
  std::filesystem::copy_file(INLAY_SCRIPT3_MOVIE, script);
  FollowsTheMeetingsClock(script);
}

// A timeline of 40 frames whose first frame's script counts the frames
// the movie enters (modulo 48) and draws the count in a row of its own:
// after a jump onto it, while the meeting is paused and while it plays,
// after a pause, and after jumps on and back within it, paused and
// playing, the box shows the timeline's frame and the count due there,
// the pair a headless play shows (a frame gone to shows the frame due and
// the count its page had run).
TEST_F(FlashScriptMovieWindowTest, ATimelineWhoseScriptCountsShowsTheCountDueAfterJumps) {
  const std::string script = (folder / "timeline.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(script, mkswf::ScriptCountingTimelineMovie(40), 0600));
  control.reset();
  inlay_testing::QuietNotifySink sink;
  auto player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 400, frame.bottom = 300;
  player->initWithFrame(&window->content_view(), frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  CPDFlashContainerView& view = *player->ContainerView();
  platform::RunLoop& loop = platform::RunLoop::Current();
  auto ms = [](platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  auto settled = [&] {
    ASSERT_TRUE(RunUntil([&] { return player->IsMovieReady() && page.isLoadFinished(); }, std::chrono::seconds(60)));
    CPDFlashView* web = page.WebView();
    ASSERT_TRUE(web->showsRuntimePage());
    web->SetFrameSize({320, 240});
    view.LayOut();
  };
  // The one marker lit in a row, -1 for none or more.
  auto lit = [&](const platform::gfx::Image& image, int markers, int height) {
    int at = -1;
    for (int n = 0; n < markers; ++n) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(n, height);
      if (!White(image, m.x + m.width / 2, m.y + m.height / 2)) continue;
      if (at != -1) return -1;
      at = n;
    }
    return at;
  };
  // The frame and the count shown, as frame * 1000 + count; -1 for none.
  auto shown = [&] {
    const std::optional<platform::gfx::Image> image = Picture(page.WebView());
    if (!image) return -1;
    const int f = lit(*image, 40, 240), c = lit(*image, kFrames, mkswf::kScriptCountRow + 20);
    return f < 0 || c < 0 ? -1 : f * 1000 + c;
  };
  auto pair = [](long n) { return int(n % 40 * 1000 + n % kFrames); };
  // The frames due since a play at least and at most (its call's span).
  struct Played {
    double frames;
    platform::Duration before, after;
  };
  auto play = [&](int32_t run_ms) {
    CVideoPos pos(run_ms);
    if (run_ms >= 0) pos.m_nUnit = run_ms;
    Played p{run_ms * 12 / 1000.0, loop.Now(), {}};
    player->Play(pos);
    p.after = loop.Now();
    return p;
  };
  auto least = [&](const Played& p, platform::Duration t) {
    return std::floor(p.frames + ms(t - p.after) * 12 / 1000);
  };
  auto most = [&](const Played& p, platform::Duration t) {
    return std::floor(p.frames + ms(t - p.before) * 12 / 1000);
  };
  // A picture taken while it plays shows the pair due within a frame.
  auto inStep = [&](const Played& p) {
    const platform::Duration t0 = loop.Now();
    const int c = shown();
    const platform::Duration t1 = loop.Now();
    for (double n = std::max(0.0, least(p, t0) - 1); n <= most(p, t1); ++n)
      if (c == pair(long(n))) return true;
    return false;
  };
  auto follows = [&](const Played& p, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(RunUntil([&] { return least(p, loop.Now()) >= p.frames + 12; }, std::chrono::seconds(30)));
    EXPECT_TRUE(RunUntil([&] { return inStep(p) && inStep(p); }, std::chrono::seconds(20)))
        << "due " << least(p, loop.Now()) << ", shown " << shown();
  };
  // A pause while it plays holds the pair due at the pause: the frames
  // due then, at least and at most.
  auto pauses = [&](const Played& p) {
    const platform::Duration before = loop.Now();
    player->Pause(CVideoPos(-1));
    const platform::Duration after = loop.Now();
    long held = -1;
    EXPECT_TRUE(RunUntil(
        [&] {
          const int c = shown();
          for (double n = least(p, before); n <= most(p, after); ++n)
            if (c == pair(long(n))) return held = long(n), true;
          return false;
        },
        std::chrono::seconds(20)))
        << "due " << least(p, before) << "-" << most(p, after) << ", shown " << shown();
    return held;
  };
  auto pausedAt = [&](int32_t run_ms) {
    CVideoPos pos(run_ms);
    pos.m_nUnit = run_ms;
    player->Pause(pos);
  };
  auto holds = [&](long n) {
    EXPECT_TRUE(RunUntil([&] { return shown() == pair(n); }, std::chrono::seconds(20)))
        << "due " << pair(n) << ", shown " << shown();
  };

  // A jump onto it while the meeting is paused, 5 s in: frame 20, count
  // 12.
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + script).c_str()));
  pausedAt(5000);
  settled();
  ASSERT_EQ(page.GetLength(), 40);
  holds(60);
  // Played on from there, and paused.
  Played on = play(-1);
  on.frames = 60;
  follows(on, "played on");
  const long held = pauses(on);
  // A jump on within it while paused (15 s: frame 20, count 36), and one
  // back (2 s: frame 24, count 24).
  pausedAt(15000);
  holds(180);
  pausedAt(2000);
  holds(24);
  // Jumps on (9 s) and back (2.73 s) while it plays.
  play(-1);
  const Played ahead = play(9000);
  follows(ahead, "a jump on to 9 s");
  const Played back = play(2730);
  follows(back, "a jump back to 2.73 s");
  pauses(back);
  // A jump onto it from elsewhere while the meeting plays, 5 s in.
  player->Stop();
  const Played onto = play(5000);
  settled();
  follows(onto, "a jump onto it, 5 s in");
  pauses(onto);
  EXPECT_GE(held, 60);
  player->Cleanup();
  player.reset();
}

void FlashScriptMovieWindowTest::FollowsTheMeetingsClock(const std::string& script) {
  control.reset();
  inlay_testing::QuietNotifySink sink;
  auto player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 400, frame.bottom = 300;
  player->initWithFrame(&window->content_view(), frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  CPDFlashContainerView& view = *player->ContainerView();
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + script).c_str()));
  platform::RunLoop& loop = platform::RunLoop::Current();
  auto ms = [](platform::Duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // The page loaded and told where it stands, at the movie's own size.
  auto settled = [&] {
    ASSERT_TRUE(RunUntil([&] { return player->IsMovieReady() && page.isLoadFinished(); }, std::chrono::seconds(60)));
    CPDFlashView* web = page.WebView();
    ASSERT_TRUE(web->showsRuntimePage());
    web->SetFrameSize({320, 240});
    view.LayOut();
    const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(web->element());
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(RunUntil([&] { return element->caughtUp(); }, std::chrono::seconds(20)));
  };
  // The count the box shows (its marker, modulo 48), -1 for none or more.
  auto shown = [&] {
    const std::optional<platform::gfx::Image> image = Picture(page.WebView());
    if (!image) return -1;
    int at = -1;
    for (int n = 0; n < kFrames; ++n) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(n);
      if (!White(*image, m.x + m.width / 2, m.y + m.height / 2)) continue;
      if (at != -1) return -1;
      at = n;
    }
    return at;
  };
  auto shows = [&](long count) { return shown() == int(count % kFrames); };
  // A play the meeting made: the frames due at its call, at least and at
  // most, and the call's span.
  struct Played {
    double low, high;
    platform::Duration before, after;
  };
  auto play = [&](int32_t run_ms) {
    CVideoPos pos(run_ms);
    pos.m_nUnit = run_ms;
    Played p{run_ms * 12 / 1000.0, run_ms * 12 / 1000.0, loop.Now(), {}};
    player->Play(pos);
    p.after = loop.Now();
    return p;
  };
  // The frames due at t at least and at most, and the counts.
  auto low = [&](const Played& p, platform::Duration t) { return p.low + ms(t - p.after) * 12 / 1000; };
  auto high = [&](const Played& p, platform::Duration t) { return p.high + ms(t - p.before) * 12 / 1000; };
  auto least = [&](const Played& p, platform::Duration t) { return std::floor(low(p, t)); };
  auto most = [&](const Played& p, platform::Duration t) { return std::floor(high(p, t)); };
  // A picture taken while it plays shows a count within a frame of the
  // meeting's clock over the time it took: at least the one due a frame
  // before it was asked for, at most the one due once it came.
  auto inStep = [&](const Played& p) {
    const platform::Duration t0 = loop.Now();
    const int c = shown();
    const platform::Duration t1 = loop.Now();
    if (c < 0) return false;
    for (double n = std::max(0.0, least(p, t0) - 1); n <= most(p, t1); ++n)
      if (long(n) % kFrames == c) return true;
    return false;
  };
  // In step over 2 s of the clock, picture after picture: a page off the
  // movie's rate by a tenth drifts out of a frame in that time. (A busy
  // machine may hold the page back a while: the run is begun again then.)
  auto followsFor = [&](const Played& p, const char* what) {
    SCOPED_TRACE(what);
    for (const double on : {6.0, 30.0}) {
      SCOPED_TRACE(on);
      ASSERT_TRUE(RunUntil([&] { return least(p, loop.Now()) >= p.low + on; }, std::chrono::seconds(30)));
      double from = -1;
      EXPECT_TRUE(RunUntil(
          [&] {
            const platform::Duration t = loop.Now();
            if (!inStep(p)) return from = -1, false;
            if (from < 0) from = least(p, t);
            return least(p, t) - from >= 24;
          },
          std::chrono::seconds(30)))
          << "due " << least(p, loop.Now()) << ", shown " << shown();
    }
  };
  // A pause while it plays holds the count due at the pause, and holds it
  // once the page has told its state again. The frames due at the pause,
  // at least and at most.
  auto pauses = [&](const Played& p, double* at_least = nullptr, double* at_most = nullptr) {
    const platform::Duration before = loop.Now();
    player->Pause(CVideoPos(-1));
    const platform::Duration after = loop.Now();
    if (at_least) *at_least = low(p, before);
    if (at_most) *at_most = high(p, after);
    long held = -1;
    EXPECT_TRUE(RunUntil(
        [&] {
          for (double n = least(p, before); n <= most(p, after); ++n)
            if (shows(long(n))) return held = long(n), true;
          return false;
        },
        std::chrono::seconds(20)))
        << "due " << least(p, before) << "-" << most(p, after) << ", shown " << shown();
    const auto* element = dynamic_cast<const CPDFlashRuntimeElement*>(page.WebView()->element());
    if (element == nullptr) return held;
    const auto told = element->lastTold();
    EXPECT_TRUE(RunUntil([&] { return element->lastTold() != told; }, std::chrono::seconds(30)));
    EXPECT_TRUE(shows(held)) << "not held on " << held << ", shown " << shown();
    return held;
  };

  settled();
  ASSERT_EQ(page.GetLength(), 1);
  EXPECT_TRUE(RunUntil([&] { return shows(0); }, std::chrono::seconds(20)));
  // Played from its start.
  const Played start = play(0);
  followsFor(start, "from its start");
  Played on{};
  pauses(start, &on.low, &on.high);
  // Played on from the pause: from the frames due there.
  on.before = loop.Now();
  player->Play(CVideoPos(-1));
  on.after = loop.Now();
  followsFor(on, "played on");
  // A jump back within its page while it plays: the page has run past the
  // count due and is made anew, run on to it.
  const Played back = play(380);
  followsFor(back, "a jump back to 0.38 s");
  pauses(back);

  // A jump onto the movie from elsewhere (a fresh page) while the meeting
  // is paused: the count due, 2.73 s in.
  player->Stop();
  {
    CVideoPos pos(2730);
    pos.m_nUnit = 2730;
    player->Pause(pos);
  }
  settled();
  EXPECT_TRUE(RunUntil([&] { return shows(32); }, std::chrono::seconds(20))) << "shown " << shown();
  // And one while the meeting plays, 2.73 s in.
  player->Stop();
  const Played onto = play(2730);
  settled();
  followsFor(onto, "a jump onto it, 2.73 s in");
  pauses(onto);
  player->Cleanup();
  player.reset();
}

}  // namespace
