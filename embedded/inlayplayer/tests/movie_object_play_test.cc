// A movie object on an offscreen page plays a real clip headless: the
// picture, the time text and the sound all follow the manual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"
#include "tools/mkclip/clip_writer.h"

namespace {

TEST(MovieObjectPlayTest, PlaysThreeSecondsOfAFiveSecondClip) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_object_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 5;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  const std::string wav = dir + "/out.wav";
  {
    auto backend = platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{wav, "", 0});
    platform::media::SetMovieAudioOutput(backend.get(), &loop);

    inlay_testing::FakeContainer container;  // an attendee; the presenter is user 1
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    ASSERT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieReady());

    // The presenter starts it from the beginning.
    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = 0;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    loop.RunFor(std::chrono::seconds(3));

    CPDMovieContainerView* view = player->ContainerView();
    EXPECT_EQ(view->TimeText(), " 00:00:03  / 00:00:05");
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    const auto mv = view->MovieView()->frame();
    const auto at = view->frame().origin;
    const auto p = shot.PixelAt(static_cast<int>(at.x + mv.x() + mv.width() / 2),
                                static_cast<int>(at.y + mv.y() + mv.height() / 2));
    const int frame = mkclip::FrameFromColour(p.r, p.g, p.b);
    EXPECT_NEAR(frame, 75, 1);

    app->Release();
    platform::media::SetMovieAudioOutput(nullptr, nullptr);
  }
  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(wav, 64 << 20, bytes));
  platform::audio::WavData data;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, data));
  int changes = 0;
  size_t loud = 0;
  for (size_t i = 2; i < data.samples.size(); i += 2) {
    if ((data.samples[i - 2] < 0) != (data.samples[i] < 0)) ++changes;
    if (std::abs(data.samples[i]) > 0.01f) ++loud;
  }
  const double played = double(loud) / data.format.sample_rate;
  EXPECT_NEAR(played, 3.0, 0.1);
  EXPECT_NEAR(changes / played, 880, 30);
  std::filesystem::remove_all(dir);
}

// The frame an object shows after the presenter's jump into the middle is
// the frame a straight play shows at the same movie time.
TEST(MovieObjectPlayTest, AJumpShowsTheSameFrameAsAStraightPlay) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_jump_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string clip = dir + "/clip.mov";
  mkclip::ClipOptions o;
  o.seconds = 5;
  ASSERT_TRUE(mkclip::WriteClip(clip, o));
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  auto& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  platform::media::SetMovieAudioOutput(nullptr, nullptr);

  // Plays from start (ms) for run (ms); the frame number in the middle of the movie.
  auto frameAfter = [&](int start, int run) {
    inlay_testing::FakeContainer container;
    platform::ui::View page{platform::gfx::Rect(0, 0, 800, 600)};
    bool accepted = false;
    auto* app = new CInlayPlayerApp(&container, "TandorVdo", HMF_CTX_CREATED, const_cast<char*>("clip.mov"),
                                    const_cast<char*>(clip.c_str()), accepted);
    tagHMFRect r{50, 40, 650, 440};
    EXPECT_EQ(app->CreateActiveUI(&page, &r), 0);
    auto* player = dynamic_cast<CMoovCtrlView*>(app->GetPlayer());
    tagVideoStatus play;
    play.nStatus = 4;
    play.pos = start;
    std::vector<uint8_t> record = CSceneRecord::BuildScene(play);
    app->OnCommandData(record.data(), record.size(), 1, 0);
    loop.RunFor(std::chrono::milliseconds(run));
    const platform::gfx::Image shot = platform::ui::SnapshotView(page);
    CPDMovieContainerView* view = player->ContainerView();
    const auto mv = view->MovieView()->frame();
    const auto at = view->frame().origin;
    const auto p = shot.PixelAt(static_cast<int>(at.x + mv.x() + mv.width() / 2),
                                static_cast<int>(at.y + mv.y() + mv.height() / 2));
    app->Release();
    loop.RunUntilIdle();
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  };
  const int straight = frameAfter(0, 3000);
  const int jumped = frameAfter(2000, 1000);
  EXPECT_NEAR(straight, 75, 1);
  EXPECT_NEAR(jumped, straight, 1);

  loop.SetClock(nullptr);
  platform::SetProcessClock(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
