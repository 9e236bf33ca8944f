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
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/tests/quiet_notify_sink.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"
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
