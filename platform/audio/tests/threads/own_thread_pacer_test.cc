#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"

namespace platform::audio {
namespace {

// A unit opened with no loop runs its callback on a thread of its own, and
// none runs once Stop() has returned.
TEST(OwnThreadUnitTest, CallbacksRunOnTheUnitsThreadUntilStop) {
  auto null = CreateNullBackend();
  std::mutex mu;
  std::condition_variable cv;
  int calls = 0;
  std::thread::id where;
  auto out = null->OpenOutput("", {{48000, 2}, 48, nullptr}, [&](float*, size_t) {
    std::lock_guard lock(mu);
    ++calls;
    where = std::this_thread::get_id();
    cv.notify_all();
  });
  ASSERT_TRUE(out && out->Start());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls >= 3; });
    EXPECT_NE(where, std::this_thread::get_id());
  }
  out->Stop();
  EXPECT_FALSE(out->IsRunning());
  int after_stop;
  {
    std::lock_guard lock(mu);
    after_stop = calls;
  }
  // Starting again after a stop works too.
  ASSERT_TRUE(out->Start());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls > after_stop; });
  }
  EXPECT_TRUE(out->Close());
}

// Pausing and playing from another thread reaches the unit's own thread:
// play goes on after every pause, and a unit closed while paused, or while
// a change for it is on its way, goes cleanly.
TEST(OwnThreadUnitTest, PauseAndPlayFromAnotherThread) {
  ResetPlaybackSettings();
  auto null = CreateNullBackend();
  std::mutex mu;
  std::condition_variable cv;
  int calls = 0;
  auto out = null->OpenOutput("", {{48000, 2}, 48, nullptr}, [&](float*, size_t) {
    std::lock_guard lock(mu);
    ++calls;
    cv.notify_all();
  });
  ASSERT_TRUE(out && out->Start());
  for (int round = 0; round < 20; ++round) {
    SetPlaybackPaused(true);
    int before;
    {
      std::lock_guard lock(mu);
      before = calls;
    }
    SetPlaybackPaused(false);
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls > before; });
  }
  SetPlaybackPaused(true);
  EXPECT_TRUE(out->Close());
  auto again = null->OpenOutput("", {{48000, 2}, 48, nullptr}, nullptr);
  ASSERT_TRUE(again && again->Start());
  SetPlaybackPaused(false);
  again.reset();
  ResetPlaybackSettings();
}

// Mix units opened, started, stopped and closed on this thread while the
// process's output file renders them on its own: once Stop or Close has
// returned none of their callbacks runs, and what they played is in the file.
TEST(OwnThreadUnitTest, MixUnitsComeAndGoWhileTheFileRendersThem) {
  char tmpl[] = "/tmp/qvx-mix-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/meeting.wav";
  SetProcessWavOutput({path, ""});
  WavBackendOptions options{path, ""};
  options.output_skip_ms = 5;
  auto wav = CreateWavBackend(options);
  auto host = wav->OpenOutput("", {{48000, 2}, 48, nullptr}, nullptr);
  ASSERT_TRUE(host && host->Start());
  std::atomic<int> calls{0};
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> closed{false};
    auto unit = ProcessWavMixBackend().OpenOutput("", {{round % 2 ? 44100u : 48000u, 2}, 48, nullptr},
                                                  [&](float* buf, size_t n) {
                                                    EXPECT_FALSE(closed.load());
                                                    for (size_t i = 0; i < 2 * n; ++i) buf[i] = 0.5f;
                                                    calls.fetch_add(1);
                                                  });
    ASSERT_TRUE(unit && unit->Start());
    const int before = calls.load();
    while (calls.load() < before + 3) std::this_thread::yield();
    if (round % 2) {
      unit->Stop();
      closed = true;
      const int stopped = calls.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      EXPECT_EQ(calls.load(), stopped);
    }
    unit->Close();
    closed = true;
    unit.reset();
  }
  ASSERT_TRUE(host->Close());
  std::vector<uint8_t> bytes;
  WavData read;
  ASSERT_TRUE(ReadFile(path, 1 << 26, bytes) && ParseWav(bytes, read));
  size_t loud = 0;
  for (float v : read.samples) loud += v > 0.4f;
  EXPECT_GT(loud, 0u);
  SetProcessWavOutput({});
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace platform::audio
