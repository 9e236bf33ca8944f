// A Flash object on an offscreen page plays a real Flash video headless:
// its pictures and positions follow the manual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "tools/mkclip/clip_writer.h"

namespace {

TEST(FlashVideoPlayTest, PlaysThreeSecondsOfAFiveSecondFlashVideo) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_video_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.flv";
  mkclip::ClipOptions o;
  o.seconds = 5;
  o.audio = false;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  {
    inlay_testing::FakeContainer container;  // an attendee; the presenter is user 1
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorFlh", HMF_CTX_CREATED, const_cast<char*>("clip.flv"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* flash = dynamic_cast<CFlashCtrlView*>(app->GetPlayer());
    ASSERT_NE(flash, nullptr);
    loop.RunUntilIdle();
    ASSERT_TRUE(flash->IsMovieReady());

    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    CPDFlashContainerControl& control = *flash->GetPDFlashContainerControl();
    EXPECT_EQ(control.GetLength(), 5000);
    loop.RunFor(std::chrono::seconds(3));
    EXPECT_NEAR(control.GetCurrentPosition(), 3000, 40);

    // The middle of the video's box shows frame 75 (3 s at 25 a second).
    CPDFlashView* web = flash->ContainerView()->WebView();
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const platform::gfx::Point mid =
        web->ConvertToWindow(platform::gfx::Point{web->bounds().width() / 2, web->bounds().height() / 2});
    const auto p = shot.PixelAt(static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 75, 1);

    app->Release();
    loop.RunFor(std::chrono::seconds(1));
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
