// A session over a source player playing a clip of our own writer,
// headless: numbered frames reach the listener at 640 x 360 with their
// time, and the tone reaches it at full level while the local output
// plays at the user's volume.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/avprovider/qt_av_stream_provider.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/tnd_movie_kit_session.h"
#include "moviekit/util/tnd_log.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/media/movie.h"
#include "platform/ui/window.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// The presenter's proxy: the player's delegate for pictures and the
// session's listener for sound.
class Tap : public QTVideoPlayerDelegate {
 public:
  bool isPresenter() override { return true; }
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t stamp) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Rows are padded to four bytes: 640 pixels are 15360 bits, which gives 480 words or 1920
    // bytes. The centre of a 640 x 360 picture is then at 1920 * 180 + 3 * 320.
    const size_t row = (size_t(width) * 24 + 31) / 32 * 4;
    const uint8_t* centre = pixels + row * size_t(height / 2) + 3 * size_t(width / 2);
    // The frame number is read back from the centre pixel's colour, so the pixels need not be kept
    // after the call.
    pictures.push_back({width, height, stamp, mkclip::FrameFromColour(centre[0], centre[1], centre[2])});
    cv.notify_all();
  }
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void*, const platform::audio::AudioBufferList* list, uint32_t frames,
      const platform::audio::AudioStreamBasicDescription* asbd, uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* s = static_cast<const int16_t*>(list->mBuffers[0].mData);
    // Samples are 16-bit and interleaved in the first buffer, so the peak is taken over every
    // channel. Widening to int lets -32768 give 32768 without overflow.
    for (uint32_t i = 0; i < frames * asbd->mChannelsPerFrame; ++i) peak = std::max(peak, std::abs(int(s[i])));
    ++blocks;
    cv.notify_all();
  }
  struct Picture {
    int32_t width, height;
    int64_t stamp;
    int frame;
  };
  // Guards pictures, peak and blocks, which the delivery callbacks write and the test reads.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Picture> pictures;
  int peak = 0;
  int blocks = 0;
};

TEST(MovieTapClipTest, ListenerGetsNumberedPicturesAndTheToneAtFullLevel) {
  // A writable array, because mkdtemp puts the chosen name in place of the X's.
  char dir[] = "/tmp/moviekit_tapXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/clip.mov";
  const std::string wav = std::string(dir) + "/out.wav";
  mkclip::ClipOptions o;
  o.width = 1280;
  o.height = 720;
  o.seconds = 3;
  ASSERT_TRUE(mkclip::WriteClip(path, o));

  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(10));
  // The clock, and the measurer below, are locals installed by address for the whole process, so
  // the resets at the end have to run while both still exist.
  platform::SetProcessClock(&clock);
  platform::RunLoop::Current().SetClock(&clock);
  platform::gfx::FixedTextMeasurer fixed;
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  moviekit::SetTraceSinkForTesting([](int, const std::string&, const std::string&) {});
  auto backend = platform::audio::CreateWavBackend(platform::audio::WavBackendOptions{wav, "", 0});
  platform::media::SetMovieAudioOutput(backend.get(), &platform::RunLoop::Current());
  // Declared outside the inner block, so it outlives the player and session that call it and can
  // be read once they are gone.
  Tap tap;
  {
    auto movie = platform::media::Movie::Open(path);
    ASSERT_NE(movie, nullptr);
    auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {800, 600});
    window->Show();
    auto player = QTVideoPlayer::newInstance();
    player->setPlayerFitMode(1);
    player->setPlayerType(1);
    player->setDelegate(&tap);
    ASSERT_TRUE(player->setMovie(movie.get()));
    player->attachToSuperView(&window->content_view());
    player->active();
    player->setStatusViewType(5);
    // Only the local output follows this: 12000 at volume 50 comes out as about 6000 in the WAV
    // file, while the listener still gets 12000.
    player->onChangeVolume(50);
    {
      TNDMovieKitSession session({{kAVStreamListenerKey, static_cast<AVStreamDataListener*>(&tap)},
                                  {kMovieKitSessionTypeKey, int64_t(1)},
                                  {kQuickTimeQTVideoPlayerKey, player.get()}});
      ASSERT_NE(session.streamProvider(), nullptr);
      player->onStart(player->startButton());
      // 40 steps of 50 ms play 2 s of the 3 s clip, so the end is not reached. That is 20
      // refreshes a second against 25 frames, so some frame numbers are skipped.
      for (int i = 0; i < 40; ++i) {
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
        // A display refresh: the movie view draws the picture of now.
        player->qtView()->SetNeedsDisplay();
        window->Snapshot();
        // Faster than real time: let both deliverers catch up, so that no
        // picture is dropped for a busy one.
        auto audio = session.streamProvider()->audioProvider();
        // The spin is bounded, so a stuck deliverer cannot hang the loop for good.
        for (int spin = 0; spin < 2000000 && (player->invalidImageBufferCount() > 0 || audio->queuedCount() > 0);
             ++spin)
          std::this_thread::yield();
      }
      {
        // The block lets go of the mutex before the shutdown below; a deliver thread inside a
        // callback needs it to finish.
        std::unique_lock<std::mutex> lock(tap.mutex);
        EXPECT_TRUE(tap.cv.wait_for(lock, std::chrono::seconds(20), [&] { return tap.blocks > 20; }));
      }
      // Delivery is wound down while player and session both exist. The session was given a bare
      // pointer to the player, so it leaves scope before the player is reset, and the player in
      // turn goes before its movie.
      player->willDie();
      session.stopAudioDeliverThreadIfNeed();
    }
    player->setDelegate(nullptr);
    player.reset();
    movie.reset();
  }
  // Detached before it is destroyed, so the movie layer is not left with a dangling pointer. The
  // WAV file is read back only after the backend is gone.
  platform::media::SetMovieAudioOutput(nullptr, nullptr);
  backend.reset();

  std::lock_guard<std::mutex> lock(tap.mutex);
  ASSERT_GE(tap.pictures.size(), 10u);
  for (const Tap::Picture& p : tap.pictures) {
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    // Stamps are milliseconds at 25 frames a second: stamp 1000 means frame 25, and 24 to 26 pass.
    EXPECT_NEAR(p.frame, double(p.stamp) * 25 / 1000, 1.01) << p.stamp;
  }
  // The tone is written at 12000 of 32767.
  EXPECT_NEAR(tap.peak, 12000, 600);
  std::ifstream in(wav, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::audio::WavData data;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, data));
  float local_peak = 0;
  for (float v : data.samples) local_peak = std::max(local_peak, std::abs(v));
  // Parsed samples are fractions of full scale, so the expected 6000 is a peak of about 0.183.
  EXPECT_NEAR(local_peak * 32767, 6000, 400);

  // The trace sink, measurer, movie layer, run loop and clock are shared by the process; a later
  // test in the same binary must not inherit them.
  moviekit::SetTraceSinkForTesting(nullptr);
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
  platform::media::ResetMovieLayerForTesting();
  platform::RunLoop::ResetForTesting();
  platform::ResetProcessClockForTesting();
  QTVideoPlayer::ResetGlobalsForTesting();
  MovieStatics::ResetForTesting();
  std::filesystem::remove_all(dir);
}

}  // namespace
