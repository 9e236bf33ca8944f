// The sample in a real window (run by real_window_test.sh on a virtual
// display; skipped without one), playing in real time through a sound
// server of the test's own: each clap's white frame is handed to the video
// view when the server plays its click.
//
// Both moments are taken where they happen, each from its own clock
// reading at the event: the picture as the view is handed it (the
// monotonic clock then), the click from the write that sent it to the
// server (the monotonic clock just after the write, the stream's latency
// read then, and the click's place in the write). A loaded machine delays
// either, and that shows as it would to a viewer; nothing is timed by how
// much gets done meanwhile. Every wait is bounded by a limit only a hang
// reaches.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/shown_picture_tap.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/window_system.h"
#include "samples/tests/private_sound_server.h"
#include "tools/qvxcams/camera_scene.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kSink[] = "qvx_window_sound";
constexpr double kRate = 48000;
// The most a flash may come after its click is heard, at any load.
constexpr double kLateMs = 150;

double Ms(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

// One write of a playback stream: its first channel's samples from first
// on in the kept line, and when its last frame is heard.
struct Write {
  size_t first = 0;
  size_t frames = 0;
  double last_heard_ms = 0;
  uint32_t latency_us = 0;
};

// Where each sample of what the streams sent is heard.
class SentSound {
 public:
  void Add(const float* interleaved, size_t frames, uint32_t channels, uint32_t latency_us) {
    const double now = Ms(Clock::now());
    std::lock_guard lock(mu_);
    writes_.push_back({line_.size(), frames, now + latency_us / 1000.0, latency_us});
    for (size_t i = 0; i < frames; ++i) line_.push_back(interleaved[i * channels]);
  }
  // The click heard within 300 ms of around_ms: when the first sample past
  // half the loudest there is heard, and that loudness; nullopt when
  // nothing was sent then.
  struct Click {
    double heard_ms = 0;
    float peak = 0;
    uint32_t latency_us = 0;  // the stream's, as it wrote the click
  };
  std::optional<Click> Find(double around_ms) const {
    std::lock_guard lock(mu_);
    auto each = [&](const std::function<bool(double heard_ms, float v, uint32_t latency_us)>& f) {
      for (const Write& w : writes_)
        for (size_t i = 0; i < w.frames; ++i) {
          const double heard = w.last_heard_ms - double(w.frames - 1 - i) * 1000 / kRate;
          if (std::fabs(heard - around_ms) <= 300 && f(heard, line_[w.first + i], w.latency_us)) return;
        }
    };
    float peak = 0;
    bool any = false;
    each([&](double, float v, uint32_t) {
      peak = std::max(peak, std::fabs(v));
      any = true;
      return false;
    });
    if (!any) return std::nullopt;
    Click c{-1, peak, 0};
    each([&](double heard, float v, uint32_t latency_us) {
      if (2 * std::fabs(v) <= peak) return false;
      c.heard_ms = heard;
      c.latency_us = latency_us;
      return true;
    });
    return c;
  }

 private:
  mutable std::mutex mu_;
  std::vector<float> line_;
  std::vector<Write> writes_;
};

// A picture as the view was handed it: nearly all white (a clap's frame),
// and the frame number its bar code holds (none for a picture of no camera
// of the sample's).
struct Picture {
  bool white = false;
  std::optional<uint32_t> frame;
};
Picture Look(const uint8_t* bgr, size_t length, uint32_t width, uint32_t height) {
  Picture p;
  if (width == 0 || height == 0 || length < size_t(width) * height * 3) return p;
  size_t seen = 0, white = 0;
  for (uint32_t y = 0; y < height; y += 4)
    for (uint32_t x = 0; x < width; x += 4) {
      const uint8_t* px = bgr + (size_t(y) * width + x) * 3;
      ++seen;
      white += px[0] >= 243 && px[1] >= 243 && px[2] >= 243 ? 1 : 0;
    }
  p.white = white >= 0.85 * double(seen);
  platform::gfx::Image image{int(width), int(height)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* px = bgr + (size_t(y) * width + x) * 3;
      image.SetPixel(int(x), int(y), {px[2], px[1], px[0], 255});
    }
  p.frame = qvxcams::ReadFrameCode(image);
  return p;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& ready, platform::Duration bound) {
  const auto until = Clock::now() + bound;
  while (!ready()) {
    if (Clock::now() > until) return false;
    platform::RunLoop::Current().RunFor(10ms);
  }
  return true;
}

// Each clap's flash reaches the video view once its click has gone to the
// server, and not long after the server plays it: the stream's latency
// (about 180 ms on the null sink just after a write) and the time the audio
// engine holds each voice in its jitter buffer are taken off the pictures.
// Idle the flash comes within about 15 ms of the click heard; how close it
// comes is held by a benchmark (BM_ClapsInWindow), since a loaded machine
// delays either moment by tens of ms. The bounds here hold at any load:
// no flash before its click was written (cameras not held back show each
// 108 to 222 ms before its click is heard, before it is even written), and
// none long after its click is heard. A view behind its frames is handed
// only the latest of those due at once, so on a loaded machine the white
// frame itself may be passed over: the first frame after it that the view
// is handed then stands for it, taken back by the frames between them.
TEST(SampleWindowSound, EachClapsFlashIsHandedToTheViewOnceItsClickIsSentAndSoonAfterItIsHeard) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  setenv("NO_AT_BRIDGE", "1", 1);
  sampletest::PrivateSoundServer server;
  std::string why;
  ASSERT_TRUE(server.Start(kSink, &why)) << why;
  const char* was = getenv("PULSE_SERVER");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  platform::RunLoop::ResetForTesting();
  ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
  if (!WaitFor([] { return !platform::ui::GtkWindowManagerName().empty(); }, 20s)) {
    GTEST_SKIP() << "no window manager runs";
  }
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);

  struct Clap {
    uint32_t ms = 0;
    std::string who;
    double flash_ms = -1;  // when the view was handed its white frame, or the first after it
    uint32_t shown = 0;    // the frame number handed then
    bool white = false;    // ...and whether that picture was white
  };
  std::vector<Clap> claps;
  {
    std::istringstream in(ReadAll(QVX_SAMPLE_VOICES_FILE));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word;
      Clap c;
      if (words >> word && word == "clap" && words >> c.ms >> c.who) claps.push_back(c);
    }
  }
  ASSERT_GE(claps.size(), 3u) << "the sample's voices file has a clap for each camera";

  // Whatever ends the test: the taps and the server's address as they were.
  struct Restore {
    std::optional<std::string> server;
    ~Restore() {
      platform::gfx::SetShownPictureTapForTesting({});
      platform::audio::SetPulseWriteTapForTesting({});
      if (server) {
        setenv("PULSE_SERVER", server->c_str(), 1);
      } else {
        unsetenv("PULSE_SERVER");
      }
      platform::ui::WindowSystem::ResetForTesting();
      platform::RunLoop::ResetForTesting();
      platform::paths::ResetForTesting();
    }
  } restore{saved};
  // The sink runs from before the play: its monitor is captured (and the
  // capture let go). An idle null sink first wakes at its longest latency
  // (about 2 s), which would hold the player's first sound back by that.
  auto capture_backend = platform::audio::CreatePulseBackend("qvx-window-sound-capture");
  ASSERT_TRUE(capture_backend) << "the private server does not answer";
  std::mutex capture_mu;
  std::condition_variable captured_cv;
  size_t captured = 0;
  auto capture = capture_backend->OpenInput(std::string(kSink) + ".monitor", {{48000, 1}, 480, nullptr},
                                            [&](const float*, size_t n) {
                                              std::lock_guard lock(capture_mu);
                                              captured += n;
                                              captured_cv.notify_all();
                                            });
  ASSERT_TRUE(capture && capture->Start());
  {
    std::unique_lock lock(capture_mu);
    ASSERT_TRUE(captured_cv.wait_for(lock, 60s, [&] { return captured > 0; })) << "the sink's monitor stays silent";
  }
  SentSound sent;
  platform::audio::SetPulseWriteTapForTesting(
      [&](const void*, const float* buf, size_t frames, uint32_t channels, uint32_t latency_us) {
        sent.Add(buf, frames, channels, latency_us);
      });
  int pictures = 0;
  std::atomic<size_t> flashes{0};  // claps whose flash (or a frame after it) the view was handed
  // The play time as each picture was handed over, to tell where the
  // click was heard on the play's timeline.
  std::vector<std::pair<double, uint32_t>> play_at;
  qvxpfw::Player* playing = nullptr;
  platform::gfx::SetShownPictureTapForTesting(
      [&](const void*, const uint8_t* bgr, size_t length, uint32_t width, uint32_t height) {
        const double now = Ms(Clock::now());
        ++pictures;
        if (playing != nullptr) play_at.push_back({now, playing->PlayTime()});
        const Picture p = Look(bgr, length, width, height);
        if (!p.frame) return;
        for (Clap& c : claps) {
          if (c.flash_ms >= 0 || *p.frame < qvxcams::FrameAt(c.ms) || *p.frame > qvxcams::FrameAt(c.ms + 700))
            continue;
          c.flash_ms = now;
          c.shown = *p.frame;
          c.white = p.white;
          ++flashes;
        }
      });

  {
    qvxpfw::Recording recording;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &why)) << why;
    qvxpfw::Player::Config config;
    config.bundle_folder = app;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    config.headless = false;
    config.window_size = {1280, 800};
    auto player = qvxpfw::Player::Create(std::move(recording), config, &why);
    ASSERT_TRUE(player) << why;
    playing = player.get();
    // From the start of each clapper's first words (the speaker's camera
    // shows), through the clap, to 700 ms after it and on until its flash
    // is handed over: the cameras wait for the voices' hold, which a loaded
    // machine lengthens past those 700 ms.
    bool first = true;
    size_t index = 0;
    for (const Clap& c : claps) {
      ++index;
      const uint32_t from = c.ms > 4000 ? c.ms - 4000 : 0;
      if (first) {
        player->Play(from);
        first = false;
      } else {
        player->Jump(from);
      }
      EXPECT_TRUE(WaitFor([&] { return player->PlayTime() >= c.ms + 700; }, 180s))
          << "the play never reached " << c.ms + 700 << " ms (at " << player->PlayTime() << ")";
      // No hold comes near 3 s.
      WaitFor([&] { return flashes.load() >= index || player->PlayTime() >= c.ms + 3000; }, 180s);
    }
    playing = nullptr;
    player.reset();
  }
  capture->Stop();
  platform::gfx::SetShownPictureTapForTesting({});
  platform::audio::SetPulseWriteTapForTesting({});

  // Where the play stood at a time: from the nearest picture's.
  auto play_time_at = [&](double ms) {
    double best = 1e300, at = 0;
    for (const auto& [when, play] : play_at)
      if (std::fabs(when - ms) < best) best = std::fabs(when - ms), at = play + (ms - when);
    return at;
  };
  for (const Clap& c : claps) {
    SCOPED_TRACE(c.who + "'s clap at " + std::to_string(c.ms) + " ms");
    ASSERT_GE(c.flash_ms, 0) << "neither its white frame nor one after it reached the view (" << pictures
                             << " pictures)";
    const uint32_t flash = qvxcams::FrameAt(c.ms);
    // The flash frame is white, and so is no frame after it.
    EXPECT_EQ(c.white, c.shown == flash) << "frame " << c.shown << " handed first, the flash being " << flash;
    // When the flash would have been handed: the frames passed over taken back.
    const double passed_over_ms = double(qvxcams::FrameTime(c.shown)) - double(qvxcams::FrameTime(flash));
    const double flash_ms = c.flash_ms - passed_over_ms;
    if (c.shown != flash) std::printf("%s's clap: its flash was passed over for frame %u\n", c.who.c_str(), c.shown);
    const std::optional<SentSound::Click> click = sent.Find(flash_ms);
    ASSERT_TRUE(click) << "nothing was heard around the flash";
    ASSERT_GT(click->peak, 4000.0f / 32768) << "no click heard around the flash";
    EXPECT_GT(click->latency_us, 0u) << "the stream reported no latency";
    std::printf("%s's clap: flash handed over %+.1f ms after its click was heard (at play times %.0f and %.0f ms; "
                "stream latency %.1f ms)\n",
                c.who.c_str(), flash_ms - click->heard_ms, play_time_at(flash_ms), play_time_at(click->heard_ms),
                click->latency_us / 1000.0);
    EXPECT_GE(flash_ms, click->heard_ms - click->latency_us / 1000.0) << "the flash came before its click was sent";
    EXPECT_LE(flash_ms, click->heard_ms + kLateMs) << "the flash came long after its click was heard";
  }

}

}  // namespace
