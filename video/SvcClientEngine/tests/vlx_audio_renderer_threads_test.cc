// The renderer's three threads at once: a decoder pushing frames, the
// output unit pulling, and the control thread pausing, clearing, changing
// the volume and the sync controller.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/tests/vlx_audio_test_support.h"
#include "video/SvcClientEngine/vlx_audio_device.h"
#include "video/SvcClientEngine/vlx_mac_audio_player.h"

namespace {

using vlx_audio_test::Frame;
using vlx_audio_test::HandBackend;
using vlx_audio_test::RecordingSync;

constexpr unsigned int kSource = 3;
// At 16 kHz mono 16-bit this is 20 ms: 16000 * 0.020 * 2 = 640 bytes, or 320 samples, so a pull of
// 160 takes half a frame.
constexpr unsigned int kFrameBytes = 640;

TEST(AudioRendererThreads, ControlCallsRaceNeitherThePullNorTheDecoder) {
  auto owned = std::make_unique<HandBackend>();
  HandBackend* backend = owned.get();
  // Ownership moves here and the test keeps a raw pointer. The inner scope ends the player before
  // the backend is replaced, so neither is in use by then.
  VlxSetAudioBackend(std::move(owned), nullptr);
  {
    CVlxMacAudioPlayer player;
    RecordingSync sync;
    ASSERT_EQ(player.StartRender(16000, 1, kSource, 0, kFrameBytes, 20), 0);
    player.SetBufferSize(kSource, 2, 198);

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread decoder([&] {
      for (int k = 0; k < 3000; ++k) {
        std::vector<uint8_t> f = Frame(kFrameBytes, static_cast<int16_t>(1000 + k % 100));
        player.RenderFrame(kSource, f.data(), kFrameBytes, nullptr, 20u * static_cast<unsigned>(k));
      }
    });
    std::thread output([&] {
      while (!done.load()) {
        for (float v : backend->Pull(160)) {
          // Pull starts from a zeroed block, so zero is silence, never a sample: the decoder's
          // values run from 1000 to 1099.
          if (v == 0.0f) continue;
          // Only whole sample values of some frame, at one of the gains.
          const double s = static_cast<double>(v) * 32768.0;
          // Sample 1001 gives s = 1001 at volume 100 and 500.5 at volume 50, where doubling makes
          // it whole again. A gain in between, say 0.75, would give 750.75 and fail both checks.
          const double full = std::round(s), half = std::round(s * 2.0);
          const bool ok = (std::fabs(s - full) < 1e-3 && full >= 1000 && full < 1100) ||
                          (std::fabs(s * 2.0 - half) < 1e-3 && half >= 1000 && half < 1100);
          if (!ok) bad.fetch_add(1);
        }
      }
    });
    for (int i = 0; i < 2000; ++i) {
      switch (i % 6) {
        case 0: player.PauseRender(true); break;
        case 1: player.PauseRender(false); break;
        case 2: player.ClearOldData(); break;
        // The last pass through this case is i = 1995, and 1995 % 12 is 3, so the loop leaves the
        // volume at 50. The last pause call, at i = 1999, resumes.
        case 3: player.SetVolume(i % 12 == 3 ? 50 : 100); break;
        case 4: player.SetAVSyncListenController(i % 12 == 4 ? &sync : nullptr); break;
        case 5: player.GetPlayChannel()->CleanBufferedData(); break;
      }
    }
    // The output thread pulls until done is set, so joining the decoder first keeps pulls running
    // against the pushes to the last frame.
    decoder.join();
    done.store(true);
    output.join();
    EXPECT_EQ(bad.load(), 0);
    // The output still plays what comes next.
    player.ClearOldData();
    for (int k = 0; k < 3; ++k) {
      std::vector<uint8_t> f = Frame(kFrameBytes, 1050);
      player.RenderFrame(kSource, f.data(), kFrameBytes, nullptr, 0);
    }
    std::vector<float> block = backend->Pull(160);
    EXPECT_FLOAT_EQ(block[0], 0.5f * 1050 / 32768);
  }
  VlxSetAudioBackend(nullptr, nullptr);
  platform::RunLoop::ResetForTesting();
}

}  // namespace
