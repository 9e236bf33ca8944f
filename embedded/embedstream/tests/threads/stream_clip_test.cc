// A source stream player over a clip of our own writer, headless: the
// object hears each kind's format first, then 640 x 360 pictures and sound
// with rising time stamps.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "embedded/embedstream/player/av_player.h"
#include "embedded/embedstream/player/av_ui_proxy.h"
#include "embedded/embedstream/tests/stream_test_support.h"
#include "moviekit/avprovider/qt_av_stream_provider.h"
#include "moviekit/player/av_movie_view.h"
#include "moviekit/tnd_movie_kit_session.h"
#include "platform/audio/audio_device.h"
#include "platform/base/process_clock.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

using embedstream_testing::RecordingSink;

namespace {

class StreamClipTest : public embedstream_testing::StreamTest {};

TEST_F(StreamClipTest, FormatsFirstThenPicturesAndSoundInOrder) {
  const std::string path = home_ + "/clip.mov";
  mkclip::ClipOptions o;
  o.width = 1280;
  o.height = 720;
  o.seconds = 3;
  ASSERT_TRUE(mkclip::WriteClip(path, o));
  platform::SetProcessClock(&clock_);
  auto backend =
      platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{home_ + "/out.wav", "", 0});
  platform::media::SetMovieAudioOutput(backend.get(), &platform::RunLoop::Current());

  RecordingSink sink;
  {
    auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {800, 600});
    window->Show();
    CAVPlayer* player = new CAVPlayer(&sink, MM_MEDIASTREAMING_SOURCE);
    sink.player = player;
    player->CreateUI();
    player->parentViewChanged(&window->content_view());
    ASSERT_EQ(player->RenderFileName(path), 0);
    ASSERT_NE(player->session(), nullptr);
    player->active();
    player->onSVSStateChanged(SVS_REGISTERED);
    ASSERT_TRUE(player->Play());
    QTAVStreamProvider* provider = player->session()->streamProvider();
    ASSERT_NE(provider, nullptr);
    // 40 turns of 50 ms cover 2 s of the 3 s clip.
    for (int i = 0; i < 40; ++i) {
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
      player->videoPlayer()->qtView()->SetNeedsDisplay();
      window->Snapshot();
      // Faster than real time: let both deliverers catch up, serving the
      // main loop meanwhile (the format deliveries wait for it).
      auto audio = provider->audioProvider();
      // The bound lets a stalled deliverer end in a failed check further down instead of a hang.
      for (int spin = 0;
           spin < 2000000 && (player->videoPlayer()->invalidImageBufferCount() > 0 || audio->queuedCount() > 0);
           ++spin) {
        platform::RunLoop::Current().RunUntilIdle();
        std::this_thread::yield();
      }
    }
    // Waits for more than 20 sound samples, with at least 1 ms between passes, so for about 20 s
    // or more before giving up. The sink's lock is released before the loop runs, since a delivery
    // made from the loop needs the same mutex to record itself.
    for (int spin = 0; spin < 20000; ++spin) {
      {
        std::lock_guard<std::mutex> lock(sink.mutex);
        if (std::count_if(sink.samples.begin(), sink.samples.end(), [](auto& s) { return s.media_type == 0; }) > 20)
          break;
      }
      platform::RunLoop::Current().RunUntilIdle();
      usleep(1000);
    }
    player->Stop();
    // The sink's pointer is cleared before the release, so that it does not refer to a released
    // player. The loop then runs once more while the window still exists, to let work already
    // posted finish.
    sink.player = nullptr;
    player->release();
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
  }
  // The movie layer was given a bare pointer to the backend, so it is detached before the backend
  // is destroyed.
  platform::media::SetMovieAudioOutput(nullptr, nullptr);
  backend.reset();

  std::lock_guard<std::mutex> lock(sink.mutex);
  ASSERT_EQ(sink.video_formats.size(), 1u);
  ASSERT_EQ(sink.audio_formats.size(), 1u);
  EXPECT_EQ(sink.video_formats[0].wWidth, 640);
  EXPECT_EQ(sink.video_formats[0].wHeight, 360);
  EXPECT_EQ(sink.audio_formats[0].nChannels, 2);
  EXPECT_EQ(sink.audio_formats[0].wBitsPerSample, 16);
  // Each kind's format before its first sample.
  const auto& e = sink.events;
  // A missing format makes find return end, which is not below any position, so the check fails. A
  // missing sample would pass here; the counts at the end catch that.
  EXPECT_LT(std::find(e.begin(), e.end(), kSVSNotifyVideoFormat) - e.begin(),
            std::find(e.begin(), e.end(), RecordingSink::kVideoSample) - e.begin());
  EXPECT_LT(std::find(e.begin(), e.end(), kSVSNotifyAudioFormat) - e.begin(),
            std::find(e.begin(), e.end(), RecordingSink::kAudioSample) - e.begin());
  // Starts at -1 so that a first time stamp of 0 still counts as rising.
  int64_t last_video = -1, last_audio = -1;
  int video = 0, audio = 0;
  for (const RecordingSink::Sample& s : sink.samples) {
    if (s.media_type == 1) {
      // 640 * 3 * 360 = 691200 bytes: three bytes a pixel and no padding at the row ends.
      EXPECT_EQ(s.length, 640u * 3 * 360);
      EXPECT_EQ(s.last_word, 36u);
      EXPECT_GT(int64_t(s.timestamp), last_video);
      last_video = s.timestamp;
      ++video;
    } else {
      EXPECT_EQ(s.media_type, 0);
      EXPECT_EQ(s.last_word, 24u);
      EXPECT_GT(int64_t(s.timestamp), last_audio);
      last_audio = s.timestamp;
      ++audio;
    }
  }
  // Lower bounds only, because the number of samples depends on thread timing.
  EXPECT_GE(video, 10);
  EXPECT_GT(audio, 20);
  // Process-wide state goes back, or a later test would still use this fixture's clock.
  platform::media::ResetMovieLayerForTesting();
  platform::ResetProcessClockForTesting();
}

}  // namespace
