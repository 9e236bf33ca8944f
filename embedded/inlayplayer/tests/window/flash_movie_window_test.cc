// A Flash movie of ours (frames numbered large, a marker that moves 6 px a
// frame) played by the Flash runtime in a real window on a display
// (skipped without one, or without the runtime), through the page
// control's own calls; what the box shows is read from the web view's
// pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/silent_server.h"
#include "platform/ui/gtk_window_backend.h"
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
    window.reset();
    SetFlashRuntimeFolderForTesting("");
    if (!folder.empty()) std::filesystem::remove_all(folder);
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
  }

  // The web view's picture of the page, taken now.
  std::optional<platform::gfx::Image> Picture() {
    platform::ui::WebView* web = control->WebView()->engine()->WebView();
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
  // The page notes each press that reaches it, before anything of the
  // page sees it: in the left half of the box (L) or the right (R).
  ASSERT_EQ(web->stringByEvaluatingJavaScriptFromString(
                "(function () { window.qvxPresses = ''; window.addEventListener('mousedown', function (e) { "
                "window.qvxPresses += e.clientX < 160 ? 'L' : 'R'; }, true); return 'noting'; })()"),
            "noting");
  auto presses = [&] { return web->stringByEvaluatingJavaScriptFromString("window.qvxPresses"); };
  const int frame = control->GetCurrentPosition();

  // Inactive: a click in the box, then one beside it; once the window has
  // the second, the toolkit has dealt with the first.
  ASSERT_TRUE(Click(InBox(60, 60)));
  ASSERT_TRUE(Click(beside));
  ASSERT_TRUE(RunUntil([&] { return counter->presses == 1; }, std::chrono::seconds(20)));

  // Active: a click in the other half reaches the page, and the first had
  // not (it would have come before it, on the same way).
  web->SetMouseEnable(true);
  ASSERT_TRUE(Click(InBox(260, 180)));
  EXPECT_TRUE(RunUntil([&] { return presses().find('R') != std::string::npos; }, std::chrono::seconds(20)));
  EXPECT_EQ(presses(), "R");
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
  EXPECT_TRUE(RunUntil([&] { return presses().size() >= 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(presses(), "RR");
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
  std::vector<uint8_t> out{code, uint8_t(body.size() & 0xff), uint8_t(body.size() >> 8)};
  out.insert(out.end(), body.begin(), body.end());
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
}

}  // namespace
