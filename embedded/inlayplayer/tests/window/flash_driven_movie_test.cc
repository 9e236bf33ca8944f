// The sample's Flash movie (48 frames at 12 a second) played headless, as
// the sample's presenter plays it: from its first frame at 286 s, paused at
// 289.5 s, on the run loop's manual clock. The page is drawn offscreen by
// the web engine, which the runtime drives from that clock (skipped
// without a display or the runtime).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "platform/base/file_io.h"
#include "platform/base/run_failures.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window_system.h"
#include "tools/mkswf/swf_writer.h"

namespace {

using std::chrono::milliseconds;

std::string RuntimeFolder() {
  const char* app = std::getenv("QVX_APP_DIR");
  return app ? std::string(app) + "/inlayplayer.bundle/Resources" : std::string();
}

class FlashDrivenMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    if (!std::filesystem::exists(RuntimeFolder() + "/awayfl-player.umd.js")) GTEST_SKIP() << "no Flash runtime";
    platform::RunLoop::ResetForTesting();
    setenv("NO_AT_BRIDGE", "1", 1);
    platform::ui::WindowSystem::ResetForTesting();  // offscreen: the movie is driven
    ASSERT_TRUE(platform::ui::CanShowOffscreenWebPages());
    SetFlashRuntimeFolderForTesting(RuntimeFolder());
    folder = (std::filesystem::temp_directory_path() / "flash-driven-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    movie = folder + "/count.swf";
    ASSERT_TRUE(platform::WriteFileAtomically(movie, mkswf::CountingMovie(48, 12), 0600));
    platform::RunLoop::Current().SetClock(&clock);
  }
  void TearDown() override {
    if (player) player->Cleanup();
    player.reset();
    SetFlashRuntimeFolderForTesting("");
    if (!folder.empty()) std::filesystem::remove_all(folder);
    platform::RunLoop::Current().SetClock(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  // Runs the loop on to ms on its clock.
  void RunTo(int64_t ms) {
    const auto now = std::chrono::duration_cast<milliseconds>(clock.Now()).count();
    if (ms > now) platform::RunLoop::Current().RunFor(milliseconds(ms - now));
  }

  platform::ManualClock clock;
  std::string folder, movie;
  platform::ui::View host{platform::gfx::Rect(0, 0, 1000, 800)};
  inlay_testing::QuietNotifySink sink;
  std::unique_ptr<CFlashCtrlView> player;
};

// The page control answers 48 frames and playing while the movie plays,
// and 48 frames and not playing once it has been paused.
TEST_F(FlashDrivenMovieTest, TheSamplesMovieTellsItsLengthAndWhetherItPlays) {
  player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 400, frame.bottom = 300;
  player->initWithFrame(&host, frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  // The media page comes up at 282 s.
  RunTo(282000);
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + movie).c_str()));
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(player->IsMovieReady());
  ASSERT_TRUE(page.WebView()->showsRuntimePage());
  EXPECT_EQ(page.GetLength(), 48);
  EXPECT_FALSE(page.IsPlaying());

  RunTo(286000);
  player->Play(CVideoPos(0));
  for (int64_t at : {286000, 286500, 287000, 288000, 289000, 289499}) {
    SCOPED_TRACE(at);
    RunTo(at);
    EXPECT_EQ(page.GetLength(), 48);
    EXPECT_TRUE(page.IsPlaying());
  }
  RunTo(289500);
  player->Pause(CVideoPos(-1));
  for (int64_t at : {289500, 290000, 291000, 293500}) {
    SCOPED_TRACE(at);
    RunTo(at);
    EXPECT_EQ(page.GetLength(), 48);
    EXPECT_FALSE(page.IsPlaying());
  }
}

}  // namespace

namespace {

// The frame the counting movie shows in a picture of its page: the one
// whose marker is lit alone; -1 for none or more.
int CountingFrameShown(const platform::gfx::Image& image, int frames) {
  int shown = -1;
  for (int n = 0; n < frames; ++n) {
    const mkswf::MarkerBox m = mkswf::CountingMarker(n);
    const int x = m.x + m.width / 2, y = m.y + m.height / 2;
    if (x >= image.width() || y >= image.height()) continue;
    const auto p = image.PixelAt(x, y);
    if (p.r > 200 && p.g > 200 && p.b > 200) {
      if (shown != -1) return -1;
      shown = n;
    }
  }
  return shown;
}

// On a frame's boundary the frame shown is the one that begins there:
// played from 286 s at 12 a second, frame 6 at 286.5 s, 12 at 287 s and
// so on, each picture taken at that very time.
TEST_F(FlashDrivenMovieTest, OnAFramesBoundaryTheFrameThatBeginsThereIsShown) {
  player = std::make_unique<CFlashCtrlView>();
  player->SetIPlayerNotifySink(&sink);
  Rect frame;
  frame.left = 0, frame.top = 0, frame.right = 320, frame.bottom = 240 + 34;
  player->initWithFrame(&host, frame);
  CPDFlashContainerControl& page = *player->GetPDFlashContainerControl();
  page.WebView()->SetFrameSize({320, 240});
  RunTo(282000);
  ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + movie).c_str()));
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_TRUE(player->IsMovieReady());
  ASSERT_TRUE(page.WebView()->showsRuntimePage());
  RunTo(286000);
  player->Play(CVideoPos(0));
  struct Row {
    int64_t at;
    int frame;
  };
  for (const Row& row :
       {Row{286500, 6}, Row{287000, 12}, Row{287500, 18}, Row{288000, 24}, Row{288500, 30}, Row{289000, 36}}) {
    SCOPED_TRACE(row.at);
    RunTo(row.at);
    CPDFlashView* web = page.WebView();
    web->WillDisplay();
    const platform::gfx::Image* picture = web->engine()->WebView()->page().Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(CountingFrameShown(*picture, 48), row.frame);
  }
}

}  // namespace

namespace {

// The sample's movie attached to a player standing in a 320 x 240 box on
// its page, loaded at 282 s.
class FlashDrivenUnitsTest : public FlashDrivenMovieTest {
 protected:
  void Open() {
    player = std::make_unique<CFlashCtrlView>();
    player->SetIPlayerNotifySink(&sink);
    Rect frame;
    frame.left = 0, frame.top = 0, frame.right = 320, frame.bottom = 240 + 34;
    player->initWithFrame(&host, frame);
    page().WebView()->SetFrameSize({320, 240});
    RunTo(282000);
    ASSERT_TRUE(player->AttachMovieFromFileURL(("file://" + movie).c_str()));
    platform::RunLoop::Current().RunUntilIdle();
    ASSERT_TRUE(player->IsMovieReady());
    ASSERT_TRUE(page().WebView()->showsRuntimePage());
  }
  CPDFlashContainerControl& page() { return *player->GetPDFlashContainerControl(); }
  // The frame the box shows now.
  int Shown() {
    CPDFlashView* web = page().WebView();
    web->WillDisplay();
    const platform::gfx::Image* picture = web->engine()->WebView()->page().Picture();
    return picture != nullptr ? CountingFrameShown(*picture, 48) : -2;
  }
  // A scene as the object's command carries it, little-endian: length 40,
  // command 10, then status, full-screen flag, unit, value, extra and the
  // three flash words.
  static tagVideoStatus Scene(const std::vector<uint8_t>& bytes) {
    CSceneRecord record;
    EXPECT_TRUE(CSceneRecord::Parse(bytes, record));
    EXPECT_EQ(record.command(), 10u);
    return record.scene();
  }
};

// A recorded pause at position 30 holds the movie on frame 30: a Flash
// movie's positions are frames.
TEST_F(FlashDrivenUnitsTest, ARecordedPauseAtThirtyHoldsFrameThirty) {
  Open();
  RunTo(286000);
  // clang-format off
  const tagVideoStatus scene = Scene({0x28, 0, 0, 0, 0x0a, 0, 0, 0,  // length 40, scene
                                      0x03, 0, 0, 0, 0, 0, 0, 0,      // paused, not full screen
                                      0, 0, 0, 0, 0x1e, 0, 0, 0,      // unit 0, position 30
                                      0, 0, 0, 0,                     // extra 0
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // clang-format on
  ASSERT_EQ(scene.nStatus, 3);
  ASSERT_EQ(scene.pos.m_nValue, 30);
  player->SetScene(scene.nStatus, &scene.pos);
  for (int64_t at : {286000, 287000, 290000}) {
    SCOPED_TRACE(at);
    RunTo(at);
    EXPECT_EQ(page().GetCurrentPosition(), 30);
    EXPECT_EQ(player->GetCurrentPosition().m_nValue, 30);
    EXPECT_EQ(Shown(), 30);
  }
}

// A play the meeting ran on with play time (a jump's) carries the
// milliseconds it ran on in its unit word: those are turned into frames
// at the movie's rate, the rest are frames. Each row, a jump while it
// plays: when, the position, the run-on part, the frame due at once and
// half a second later.
TEST_F(FlashDrivenUnitsTest, AJumpsRunOnMillisecondsBecomeFrames) {
  Open();
  RunTo(286000);
  player->Play(CVideoPos(0));
  struct Row {
    int64_t at;
    int32_t value, unit;
    int now, later;
  };
  for (const Row& row : {Row{288730, 2730, 2730, 32, 38}, Row{290000, 10 + 380, 380, 14, 20}, Row{291000, 5, 0, 5, 11},
                         Row{292000, 2000, 0, 2000 % 48, 2006 % 48}}) {
    SCOPED_TRACE(row.at);
    RunTo(row.at);
    CVideoPos pos(row.value);
    pos.m_nUnit = row.unit;
    player->Play(pos);
    // A jump back makes the page anew and runs the movie on from its
    // start: in no time of the clock.
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(Shown(), row.now);
    EXPECT_EQ(player->GetCurrentPosition().m_nValue, row.now);
    RunTo(row.at + 500);
    EXPECT_EQ(Shown(), row.later);
  }
}

// Full screen and back while the movie plays: the page is reloaded each
// way and the movie goes on from the frame due, whatever position it told
// last.
TEST_F(FlashDrivenUnitsTest, FullScreenAndBackGoesOnFromTheFrameDue) {
  Open();
  RunTo(286000);
  player->Play(CVideoPos(0));
  RunTo(287100);
  // What the page tells is taken in, as the view's tick does.
  EXPECT_EQ(player->GetCurrentPosition().m_nValue, 13);
  platform::ui::View screen{platform::gfx::Rect(0, 0, 640, 480)};
  player->ReAttachMovieView(&screen, true);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(page().GetCurrentPosition(), 13);
  RunTo(287500);
  EXPECT_EQ(page().GetCurrentPosition(), 18);
  player->ReAttachMovieView(&host, false);
  platform::RunLoop::Current().RunUntilIdle();
  page().WebView()->SetFrameSize({320, 240});
  RunTo(288000);
  EXPECT_EQ(page().GetCurrentPosition(), 24);
  EXPECT_EQ(Shown(), 24);
  RunTo(288750);
  EXPECT_EQ(Shown(), 33);
  EXPECT_EQ(player->GetCurrentPosition().m_nValue, 33);
}

}  // namespace

namespace {

// A one-frame movie that animates by script (its frame event counts the
// frames it enters and moves a marker, 12 frames a second) played
// headless from 286 s: the count shown is that of the frames due, the
// same pictures in two plays; nothing runs before the play, a pause holds
// the count, and a jump, on or back, shows the count due there.
class FlashDrivenScriptTest : public FlashDrivenUnitsTest {
 protected:
  void CountsTheFramesDue();
};

// The older script machine's onEnterFrame.
TEST_F(FlashDrivenScriptTest, AnOnEnterFrameMovieCountsTheFramesDue) {
  movie = folder + "/script.swf";
  ASSERT_TRUE(platform::WriteFileAtomically(movie, mkswf::EnterFrameCountingMovie(), 0600));
  CountsTheFramesDue();
}

// The newer machine's document class on ENTER_FRAME.
TEST_F(FlashDrivenScriptTest, ADocumentClassOnEnterFrameCountsTheFramesDue) {
  if (!std::filesystem::exists(INLAY_SCRIPT3_MOVIE))
    GTEST_SKIP() << "no haxe to make the movie (scripts/setup installs it)";
  movie = folder + "/script3.swf";
  std::filesystem::copy_file(INLAY_SCRIPT3_MOVIE, movie);
  CountsTheFramesDue();
}

// A document class whose ENTER_FRAME handler throws in the sixth frame,
// and no script catches it: the error is the movie's, said once as such,
// and the movie counts on, the counts due; no bound was passed (a
// headless play's status stays 0).
TEST_F(FlashDrivenScriptTest, ADocumentClassThatThrowsIsSaidOnceAndCountsOn) {
  if (!std::filesystem::exists(INLAY_SCRIPT3_THROWING_MOVIE))
    GTEST_SKIP() << "no haxe to make the movie (scripts/setup installs it)";
  movie = folder + "/throwing3.swf";
  std::filesystem::copy_file(INLAY_SCRIPT3_THROWING_MOVIE, movie);
  testing::internal::CaptureStderr();
  Open();
  RunTo(286000);
  player->Play(CVideoPos(0));
  for (const int64_t after : {250, 500, 1000, 3000}) {
    SCOPED_TRACE(after);
    RunTo(286000 + after);
    EXPECT_EQ(Shown(), after * 12 / 1000);
  }
  player->Pause(CVideoPos(-1));
  RunTo(290000);
  EXPECT_EQ(Shown(), 36);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> failures = platform::TakeRunFailures();
  const std::string said =
      "Flash movie file://" + movie + ": an error of its own script was not caught; the movie goes on as it can\n";
  const size_t at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The strip of a movie of one frame tells the time it has played on the
// meeting's clock since its start, and no length (it has none but its
// scripts'): none played before its play, the seconds played while it
// plays, held by a pause, and those due after a jump.
TEST_F(FlashDrivenScriptTest, TheStripOfAMovieOfOneFrameTellsTheTimePlayed) {
  movie = folder + "/script.swf";
  ASSERT_TRUE(platform::WriteFileAtomically(movie, mkswf::EnterFrameCountingMovie(), 0600));
  Open();
  CPDFlashContainerView& view = *player->ContainerView();
  auto strip = [&] {
    view.OnTimer();
    return view.TimeShown();
  };
  RunTo(286000);
  EXPECT_EQ(strip(), " 00:00:00");
  player->Play(CVideoPos(0));
  struct Row {
    int64_t at;
    const char* text;
  };
  for (const Row& row :
       {Row{286900, " 00:00:00"}, Row{287000, " 00:00:01"}, Row{291250, " 00:00:05"}, Row{347000, " 00:01:01"}}) {
    SCOPED_TRACE(row.at);
    RunTo(row.at);
    EXPECT_EQ(strip(), row.text);
  }
  player->Pause(CVideoPos(-1));
  RunTo(400000);
  EXPECT_EQ(strip(), " 00:01:01");
  // A jump while paused to 725 s into it.
  CVideoPos pos(725000);
  pos.m_nUnit = 725000;
  player->Pause(pos);
  EXPECT_EQ(strip(), " 00:12:05");
  EXPECT_EQ(view.TimeText()->StringValue(), " 00:12:05");
}

// The count the script-counting timeline movie's frame script shows (its
// second marker, modulo 48); -1 for none or more.
int ScriptCountShown(const platform::gfx::Image& image) {
  int shown = -1;
  for (int n = 0; n < 48; ++n) {
    const mkswf::MarkerBox m = mkswf::CountingMarker(n, mkswf::kScriptCountRow + 20);
    const auto p = image.PixelAt(m.x + m.width / 2, m.y + m.height / 2);
    if (p.r > 200 && p.g > 200 && p.b > 200) {
      if (shown != -1) return -1;
      shown = n;
    }
  }
  return shown;
}

// A timeline of 40 frames whose first frame's script counts the frames
// entered (modulo 48): played from 286 s, the timeline's frame and the
// count are those of the frames due, after a pause and after jumps on and
// back, paused and playing.
TEST_F(FlashDrivenScriptTest, ATimelineWhoseScriptCountsShowsTheCountDue) {
  movie = folder + "/timeline.swf";
  ASSERT_TRUE(platform::WriteFileAtomically(movie, mkswf::ScriptCountingTimelineMovie(40), 0600));
  Open();
  ASSERT_EQ(page().GetLength(), 40);
  // The frame and the count shown, as due * 1000 + count.
  auto shown = [&] {
    CPDFlashView* web = page().WebView();
    web->WillDisplay();
    const platform::gfx::Image* picture = web->engine()->WebView()->page().Picture();
    return picture != nullptr ? CountingFrameShown(*picture, 40) * 1000 + ScriptCountShown(*picture) : -2;
  };
  auto due = [](int n) { return n % 40 * 1000 + n % 48; };
  RunTo(286000);
  EXPECT_EQ(shown(), due(0));
  player->Play(CVideoPos(0));
  RunTo(290000);
  EXPECT_EQ(shown(), due(48));
  player->Pause(CVideoPos(-1));
  RunTo(291000);
  EXPECT_EQ(shown(), due(48));
  // Jumps as the meeting hands them (run-on milliseconds in the unit
  // word): on to 9 s and back to 1.25 s while paused, then played on, on
  // to 25 s and back to 6 s while it plays.
  struct Row {
    bool play;
    int32_t to;
  };
  for (const Row& row : {Row{false, 9000}, Row{false, 1250}, Row{true, -1}, Row{true, 25000}, Row{true, 6000}}) {
    SCOPED_TRACE(row.to);
    CVideoPos pos(row.to);
    if (row.to >= 0) pos.m_nUnit = row.to;
    if (row.play)
      player->Play(pos);
    else
      player->Pause(pos);
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(shown(), due(row.to >= 0 ? row.to * 12 / 1000 : 15));
  }
  const int64_t now = std::chrono::duration_cast<milliseconds>(clock.Now()).count();
  RunTo(now + 1000);
  EXPECT_EQ(shown(), due(84));
}

void FlashDrivenScriptTest::CountsTheFramesDue() {
  std::vector<platform::gfx::Image> plays[2];
  for (auto& pictures : plays) {
    Open();
    ASSERT_EQ(page().GetLength(), 1);
    RunTo(clock.Now() < milliseconds(286000) ? 286000 : 0);
    const int64_t start = std::chrono::duration_cast<milliseconds>(clock.Now()).count();
    EXPECT_EQ(Shown(), 0);
    RunTo(start + 1000);
    EXPECT_EQ(Shown(), 0) << "counted before its play";
    player->Play(CVideoPos(0));
    const int64_t play = start + 1000;
    for (const int64_t after : {500, 1000, 3000}) {
      SCOPED_TRACE(after);
      RunTo(play + after);
      EXPECT_EQ(Shown(), after * 12 / 1000);
      CPDFlashView* web = page().WebView();
      if (const platform::gfx::Image* picture = web->engine()->WebView()->page().Picture())
        pictures.push_back(*picture);
    }
    // Held at 3.5 s: 42 frames.
    RunTo(play + 3500);
    player->Pause(CVideoPos(-1));
    RunTo(play + 5000);
    EXPECT_EQ(Shown(), 42);
    // Played on, then a jump on to 10 s and one back to 1.25 s, each as
    // the meeting hands it (its run-on milliseconds in the unit word).
    player->Play(CVideoPos(-1));
    RunTo(play + 5500);
    EXPECT_EQ(Shown(), (42 + 6) % 48);
    for (const int32_t to : {10000, 1250}) {
      SCOPED_TRACE(to);
      CVideoPos pos(to);
      pos.m_nUnit = to;
      player->Play(pos);
      platform::RunLoop::Current().RunUntilIdle();
      EXPECT_EQ(Shown(), to * 12 / 1000 % 48);
    }
    player->Cleanup();
    player.reset();
  }
  ASSERT_EQ(plays[0].size(), 3u);
  ASSERT_EQ(plays[1].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto a = plays[0][i].pixels(), b = plays[1][i].pixels();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "picture " << i << " differs";
  }
}

}  // namespace
