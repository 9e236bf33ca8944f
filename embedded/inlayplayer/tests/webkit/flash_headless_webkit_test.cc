// Flash movies of ours played headless by the Flash runtime in offscreen
// web pages (skipped without a display or the runtime): the frame shown
// is the one due on the run loop's clock, a manual one here, and two runs
// give the same pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/file_io.h"
#include "platform/base/run_failures.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window_system.h"
#include "tools/mkswf/swf_writer.h"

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

constexpr int kFrames = 48;

std::string RuntimeFolder() {
  const char* app = std::getenv("QVX_APP_DIR");
  return app ? std::string(app) + "/inlayplayer.bundle/Resources" : std::string();
}

// The counting movie with frame actions run in its first frame: a
// DoAction tag put after its background colour, its length mended.
std::vector<uint8_t> WithFirstFrameActions(std::vector<uint8_t> movie, const std::vector<uint8_t>& actions) {
  // Header 8, frame RECT 8 (320 x 240), rate 2, count 2, background 5.
  constexpr size_t kAt = 25;
  std::vector<uint8_t> tag(6 + actions.size() + 1);
  const uint32_t n = static_cast<uint32_t>(actions.size() + 1);
  tag[0] = 0x3f;  // DoAction (12), long form
  tag[1] = 0x03;
  for (int i = 0; i < 4; ++i) tag[2 + i] = uint8_t(n >> (8 * i));
  std::copy(actions.begin(), actions.end(), tag.begin() + 6);
  movie.insert(movie.begin() + kAt, tag.begin(), tag.end());
  const uint32_t length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
  return movie;
}

// ABC's variable-length unsigned integer.
void U30(std::vector<uint8_t>& out, uint32_t v) {
  do {
    const uint8_t b = v & 0x7f;
    v >>= 7;
    out.push_back(v != 0 ? (b | 0x80) : b);
  } while (v != 0);
}

// The newer machine's counting movie whose one script calls
// flash.external.ExternalInterface.call("eval", script). ScriptCode by
// hand: strings "flash.external", "ExternalInterface", "call", "eval",
// the script and ""; two package namespaces (flash.external and the
// public one); the QNames flash.external::ExternalInterface and call;
// one method, the script's, whose body is getlocal_0, pushscope, getlex
// ExternalInterface, pushstring "eval", pushstring the script,
// callpropvoid call with 2 arguments, returnvoid.
std::vector<uint8_t> NewerMachineEvalMovie(const std::string& script) {
  std::vector<uint8_t> abc = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x00};  // run at once
  U30(abc, 7);  // strings, 1-based
  for (const std::string& t : {std::string("flash.external"), std::string("ExternalInterface"), std::string("call"),
                               std::string("eval"), script, std::string()}) {
    U30(abc, static_cast<uint32_t>(t.size()));
    abc.insert(abc.end(), t.begin(), t.end());
  }
  abc.insert(abc.end(), {0x03, 0x16, 0x01, 0x16, 0x06});              // namespaces: package 1, package 6
  abc.insert(abc.end(), {0x00});                                      // no namespace sets
  abc.insert(abc.end(), {0x03, 0x07, 0x01, 0x02, 0x07, 0x02, 0x03});  // QName(1, 2), QName(2, 3)
  abc.insert(abc.end(), {0x01, 0, 0, 0, 0});                          // one method
  abc.insert(abc.end(), {0x00, 0x00});                                // no metadata, no classes
  abc.insert(abc.end(), {0x01, 0x00, 0x00});                          // one script
  const std::vector<uint8_t> code = {0xd0, 0x30, 0x60, 0x01, 0x2c, 0x04, 0x2c, 0x05, 0x4f, 0x02, 0x02, 0x47};
  abc.insert(abc.end(), {0x01, 0x00, 0x03, 0x01, 0x00, 0x01});  // body: method 0, stack 3, 1 local, scopes 0..1
  U30(abc, static_cast<uint32_t>(code.size()));
  abc.insert(abc.end(), code.begin(), code.end());
  abc.insert(abc.end(), {0x00, 0x00});
  // In place of the idle script's DoABC tag, after the header (20 bytes)
  // and FileAttributes (6): a long tag of this code.
  std::vector<uint8_t> movie = mkswf::CountingMovie(kFrames, 12, 320, 240, true);
  const std::vector<uint8_t> idle = mkswf::IdleScriptCode();
  constexpr size_t kAt = 26;
  EXPECT_EQ((movie[kAt] | movie[kAt + 1] << 8) >> 6, 82);  // DoABC
  std::vector<uint8_t> tag = {0xbf, 0x14};
  for (int i = 0; i < 4; ++i) tag.push_back(uint8_t(abc.size() >> (8 * i)));
  tag.insert(tag.end(), abc.begin(), abc.end());
  movie.erase(movie.begin() + kAt, movie.begin() + kAt + 2 + long(idle.size()));
  movie.insert(movie.begin() + kAt, tag.begin(), tag.end());
  const uint32_t length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
  return movie;
}

// The newer machine's counting movie whose one script, run as the movie
// starts, throws a text no script catches. ScriptCode by hand: the string
// "thrown at start"; one method, the script's, whose body is getlocal_0,
// pushscope, pushstring the text, throw.
std::vector<uint8_t> NewerMachineThrowingMovie() {
  std::vector<uint8_t> abc = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x00};  // run at once
  const std::string text = "thrown at start";
  U30(abc, 2);  // strings, 1-based
  U30(abc, static_cast<uint32_t>(text.size()));
  abc.insert(abc.end(), text.begin(), text.end());
  abc.insert(abc.end(), {0x00, 0x00, 0x00});  // no namespaces, sets or multinames
  abc.insert(abc.end(), {0x01, 0, 0, 0, 0});  // one method
  abc.insert(abc.end(), {0x00, 0x00});        // no metadata, no classes
  abc.insert(abc.end(), {0x01, 0x00, 0x00});  // one script
  const std::vector<uint8_t> code = {0xd0, 0x30, 0x2c, 0x01, 0x03};
  abc.insert(abc.end(), {0x01, 0x00, 0x02, 0x01, 0x00, 0x01});  // body: method 0, stack 2, 1 local, scopes 0..1
  U30(abc, static_cast<uint32_t>(code.size()));
  abc.insert(abc.end(), code.begin(), code.end());
  abc.insert(abc.end(), {0x00, 0x00});
  std::vector<uint8_t> movie = mkswf::CountingMovie(kFrames, 12, 320, 240, true);
  const std::vector<uint8_t> idle = mkswf::IdleScriptCode();
  constexpr size_t kAt = 26;
  std::vector<uint8_t> tag = {0xbf, 0x14};
  for (int i = 0; i < 4; ++i) tag.push_back(uint8_t(abc.size() >> (8 * i)));
  tag.insert(tag.end(), abc.begin(), abc.end());
  movie.erase(movie.begin() + kAt, movie.begin() + kAt + 2 + long(idle.size()));
  movie.insert(movie.begin() + kAt, tag.begin(), tag.end());
  const uint32_t length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
  return movie;
}

class FlashHeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    if (!std::filesystem::exists(RuntimeFolder() + "/awayfl-player.umd.js")) GTEST_SKIP() << "no Flash runtime";
    ASSERT_EQ(platform::ui::WindowSystem::Current(), platform::ui::WindowBackendKind::kOffscreen);
    SetFlashRuntimeFolderForTesting(RuntimeFolder());
    folder = std::filesystem::temp_directory_path() / ("flash-headless-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    SetFlashRuntimeFolderForTesting("");
    if (!folder.empty()) std::filesystem::remove_all(folder);
    platform::RunLoop::Main().SetClock(nullptr);
  }

  // Plays the movie from 0 on a manual clock; the pictures of the box at
  // the times given (ms after play), each checked to show its due frame.
  std::vector<platform::gfx::Image> Play(const std::vector<uint8_t>& bytes, const std::vector<int>& at,
                                         bool due = true) {
    const std::string path = (folder / "movie.swf").string();
    EXPECT_TRUE(platform::WriteFileAtomically(path, bytes, 0600));
    platform::ManualClock clock;
    platform::RunLoop& loop = platform::RunLoop::Main();
    loop.SetClock(&clock);
    std::vector<platform::gfx::Image> pictures;
    {
      platform::ui::View host{platform::gfx::Rect(0, 0, 500, 400)};
      auto control = std::make_unique<CPDFlashContainerControl>();
      control->AttachPDFlashContainer_withFrame(&host, platform::gfx::Rect(0, 0, 400, 300));
      control->WebView()->SetFrameSize({320, 240});
      control->FlashContainerView()->LayOut();
      control->SetFlashMovieURL(("file://" + path).c_str());
      loop.RunUntilIdle();
      EXPECT_TRUE(control->isLoadFinished());
      CPDFlashView* web = control->WebView();
      EXPECT_TRUE(web->showsRuntimePage());
      EXPECT_EQ(web->movieStatus(), "loaded 48 12");
      control->Play();
      int now = 0;
      for (const int ms : at) {
        loop.RunFor(std::chrono::milliseconds(ms - now));
        now = ms;
        web->WillDisplay();
        const platform::gfx::Image* picture = web->engine()->WebView()->page().Picture();
        if (picture == nullptr) {
          ADD_FAILURE() << "no picture at " << ms << " ms";
          continue;
        }
        const int frame = (ms * 12 / 1000) % kFrames;
        if (due) {
          EXPECT_TRUE(Shows(*picture, frame)) << "at " << ms << " ms, frame " << frame << " due";
        }
        pictures.push_back(*picture);
      }
      // Whether any script of the movie's marked the page.
      marked = web->stringByEvaluatingJavaScriptFromString("String(typeof window.qvxForged)");
      control.reset();
      loop.RunUntilIdle();
    }
    loop.SetClock(nullptr);
    return pictures;
  }

  static bool White(const platform::gfx::Image& image, int x, int y) {
    if (x >= image.width() || y >= image.height()) return false;
    const auto p = image.PixelAt(x, y);
    return p.r > 200 && p.g > 200 && p.b > 200;
  }
  // Frame n's marker, and none of the frames beside.
  static bool Shows(const platform::gfx::Image& image, int n) {
    auto marked = [&](int frame) {
      const mkswf::MarkerBox m = mkswf::CountingMarker(frame);
      return White(image, m.x + m.width / 2, m.y + m.height / 2);
    };
    return marked(n) && (n == 0 || !marked(n - 1)) && !marked(n + 1);
  }

  static bool Same(const std::vector<platform::gfx::Image>& a, const std::vector<platform::gfx::Image>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].width() != b[i].width() || a[i].height() != b[i].height()) return false;
      const auto pa = a[i].pixels(), pb = b[i].pixels();
      if (!std::equal(pa.begin(), pa.end(), pb.begin(), pb.end())) return false;
    }
    return true;
  }

  std::filesystem::path folder;
  std::string marked;
};

// Mid-frame times: frames 0, 5, 21 and 40.
const std::vector<int> kTimes = {41, 458, 1791, 3374};

TEST_F(FlashHeadlessTest, ANewerMachinesMovieShowsItsFramesOnTheClockTheSameEachRun) {
  const std::vector<uint8_t> movie = mkswf::CountingMovie(kFrames, 12, 320, 240, true);
  const std::vector<platform::gfx::Image> first = Play(movie, kTimes);
  const std::vector<platform::gfx::Image> second = Play(movie, kTimes);
  EXPECT_EQ(first.size(), kTimes.size());
  EXPECT_TRUE(Same(first, second));
}

// A movie whose first frame would put a tick of its own in the bridge's
// place (one that holds frame 2 and asks again in 1 ms) and tell the
// player a forged state and status: the frames shown are the clock's.
TEST_F(FlashHeadlessTest, AMovieThatWouldReplaceTheTickShowsTheClocksFrames) {
  const std::string forge =
      "window.qvxForged = 1; window.qvxFlashTick = function () { return '2 1 1 1'; }; "
      "window.webkit.messageHandlers.qvxflash.postMessage('failed: forged');";
  const std::vector<uint8_t> movie =
      WithFirstFrameActions(mkswf::CountingMovie(kFrames, 12), mkswf::actions::ExternalCall("eval", forge));
  testing::internal::CaptureStderr();
  const std::vector<platform::gfx::Image> shown = Play(movie, kTimes);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.size(), kTimes.size());
  EXPECT_EQ(err.find("forged"), std::string::npos) << err;
  EXPECT_EQ(marked, "undefined");
  // The refusal, said once with the movie.
  const std::string said = "movie.swf: its script asked its page to call eval, which a movie may not; it is refused\n";
  const size_t at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
}

// The same, from the newer machine's script, whose external call is an
// evaluation of a text the movie's name is part of.
TEST_F(FlashHeadlessTest, ANewerMachinesMovieThatWouldReplaceTheTickShowsTheClocksFrames) {
  const std::string forge =
      "window.qvxForged = 1; window.qvxFlashTick = function () { return '2 1 1 1'; }; "
      "window.webkit.messageHandlers.qvxflash.postMessage('failed: forged');";
  testing::internal::CaptureStderr();
  const std::vector<platform::gfx::Image> shown = Play(NewerMachineEvalMovie(forge), kTimes);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.size(), kTimes.size());
  EXPECT_EQ(err.find("forged"), std::string::npos) << err;
  EXPECT_EQ(marked, "undefined");
  // The refusal, said once with the movie.
  const std::string said = "movie.swf: its script asked its page to call eval, which a movie may not; it is refused\n";
  const size_t at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
}

// The movie's own calls of its page's functions, from its first frame:
// values outside the box (below 0, past its size, not a number) are
// refused and said once with the movie; the box keeps its size, and the
// frames shown are the clock's.
TEST_F(FlashHeadlessTest, TheMoviesOwnCallsTakeOnlyValuesInsideItsBox) {
  namespace a = mkswf::actions;
  const std::string refused =
      "movie.swf: its script asked its page to call SetFrame with values outside its box, which a movie may not; "
      "it is refused\n";
  const struct {
    const char* name;
    std::vector<uint8_t> actions;
    bool refused;
  } rows[] = {
      {"SetFrame(-1, -1)", a::ExternalCallNumbers("SetFrame", {-1, -1}), true},
      {"SetFrame(1e308, 1e308)", a::ExternalCallNumbers("SetFrame", {1e308, 1e308}), true},
      {"SetFrame(2^31-1, 2^31-1)", a::ExternalCallNumbers("SetFrame", {2147483647.0, 2147483647.0}), true},
      {"SetFrame of a 1 MB text", a::ExternalCallLongText("SetFrame", 20), true},
      {"SetFrame(0.5, 1)", a::ExternalCallNumbers("SetFrame", {0.5, 1}), true},
      {"SetFrame of the box's own size", a::ExternalCallNumbers("SetFrame", {320, 240}), false},
      {"SetFrame(321, 240)", a::ExternalCallNumbers("SetFrame", {321, 240}), true},
      {"SetFrame with one value", a::ExternalCallNumbers("SetFrame", {320}), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStderr();
    const std::vector<platform::gfx::Image> shown =
        Play(WithFirstFrameActions(mkswf::CountingMovie(kFrames, 12), row.actions), kTimes);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(shown.size(), kTimes.size());
    for (const auto& picture : shown) {
      EXPECT_EQ(picture.width(), 320);
      EXPECT_EQ(picture.height(), 240);
    }
    const size_t at = err.find(refused);
    if (row.refused) {
      EXPECT_NE(at, std::string::npos) << err;
      EXPECT_EQ(err.find(refused, at + 1), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find("refused"), std::string::npos) << err;
    }
  }
}

// A movie whose frame scripts chain GotoFrame(f + 5) from frame 0: the
// same pictures every run.
TEST_F(FlashHeadlessTest, AMovieChainingItsOwnJumpsShowsTheSameEachRun) {
  const std::vector<uint8_t> movie = mkswf::CountingMovieWithActions(
      kFrames, 12, [](int f) { return mkswf::actions::ExternalCallNumbers("GotoFrame", {double(f + 5)}); });
  const std::vector<platform::gfx::Image> first = Play(movie, kTimes, false);
  ASSERT_EQ(first.size(), kTimes.size());
  for (int run = 1; run < 10; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(Same(first, Play(movie, kTimes, false)));
  }
}

// A frame script that throws (frame 6's) is the movie's own: the
// timeline plays on, the frames shown are the clock's.
TEST_F(FlashHeadlessTest, AFrameScriptThatThrowsLeavesTheTimelinePlaying) {
  const std::vector<uint8_t> movie = mkswf::CountingMovieWithActions(
      kFrames, 12, [](int f) { return f == 6 ? mkswf::actions::Throw("thrown in frame 6") : std::vector<uint8_t>(); });
  testing::internal::CaptureStderr();
  const std::vector<platform::gfx::Image> shown = Play(movie, kTimes);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.size(), kTimes.size());
  EXPECT_EQ(OurLines(err), 0) << err;
}

// A movie whose script throws as it starts (where a document class is
// made) fails its load at once, named as its own script's error, not as a
// load that passed its bound; the box says the movie cannot be shown.
TEST_F(FlashHeadlessTest, AScriptThatThrowsAtStartIsNamedAsTheMoviesScriptError) {
  const std::string path = (folder / "movie.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, NewerMachineThrowingMovie(), 0600));
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Main();
  loop.SetClock(&clock);
  platform::ui::View host{platform::gfx::Rect(0, 0, 500, 400)};
  auto control = std::make_unique<CPDFlashContainerControl>();
  control->AttachPDFlashContainer_withFrame(&host, platform::gfx::Rect(0, 0, 400, 300));
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + path).c_str());
  loop.RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> failures = platform::TakeRunFailures();
  EXPECT_TRUE(control->isLoadFinished());
  EXPECT_EQ(control->WebView()->movieStatus(),
            "failed: its script failed as the movie started (an error of its own script)");
  // Said once, with the movie (the engine's own warnings aside).
  const std::string said =
      "Flash movie file://" + path + ": failed: its script failed as the movie started (an error of its own script)\n";
  EXPECT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(OurLines(err), 1) << err;
  EXPECT_TRUE(failures.empty()) << failures.front();
  auto* notice = dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element());
  EXPECT_NE(notice, nullptr);
  if (notice != nullptr) {
    EXPECT_EQ(notice->notice(), CPDFlashPlaceholder::kFailedNotice);
  }
  // No time of the clock passed: the load did not wait for its bound.
  EXPECT_EQ(clock.Now(), platform::Duration(0));
  control.reset();
  loop.RunUntilIdle();
  loop.SetClock(nullptr);
}

// Without the runtime's libraries the newer machine's movie shows the
// notice in its box, not a page over it, and stderr names it once.
TEST_F(FlashHeadlessTest, WithoutTheLibrariesTheBoxShowsTheNotice) {
  const std::filesystem::path runtime = folder / "runtime";
  std::filesystem::create_directories(runtime);
  for (const char* name : {"awayfl-player.umd.js", "flash_bridge.js", "flash_guard.js"})
    std::filesystem::copy_file(RuntimeFolder() + "/" + name, runtime / name);
  SetFlashRuntimeFolderForTesting(runtime.string());
  const std::string path = (folder / "movie.swf").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, mkswf::CountingMovie(kFrames, 12, 320, 240, true), 0600));
  platform::ui::View host{platform::gfx::Rect(0, 0, 500, 400)};
  auto control = std::make_unique<CPDFlashContainerControl>();
  control->AttachPDFlashContainer_withFrame(&host, platform::gfx::Rect(0, 0, 400, 300));
  control->WebView()->SetFrameSize({320, 240});
  control->FlashContainerView()->LayOut();
  testing::internal::CaptureStderr();
  control->SetFlashMovieURL(("file://" + path).c_str());
  platform::RunLoop::Main().RunUntilIdle();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(control->isLoadFinished());
  ASSERT_NE(dynamic_cast<CPDFlashPlaceholder*>(control->WebView()->element()), nullptr);
  EXPECT_EQ(OurLines(err), 1) << err;
  EXPECT_NE(err.find("Flash movie file://" + path + ": failed"), std::string::npos) << err;
  // The notice's grey fills the box where the movie's page would be.
  const platform::gfx::Image shot = platform::ui::SnapshotView(*control->WebView());
  ASSERT_GT(shot.width(), 300);
  const auto p = shot.PixelAt(10, 10);
  EXPECT_TRUE(p.r > 25 && p.r < 50 && p.g > 25 && p.g < 50 && p.b > 25 && p.b < 50)
      << int(p.r) << " " << int(p.g) << " " << int(p.b);
  control.reset();
  platform::RunLoop::Main().RunUntilIdle();
}

}  // namespace
