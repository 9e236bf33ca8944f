// The engine played by a device on a thread of its own while another thread
// reads its output level, as the audio channel's tick does while the null
// device (headless, no sound file) renders: under ThreadSanitizer the two
// threads meet only where the engine orders them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tests/engine_play_util.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "outside/util/util_testing.h"
#include "platform/audio/audio_device.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

using namespace std::chrono_literals;

TEST(AudioEngineThreadsTest, TheOutputLevelIsReadOnAnotherThreadWhileTheNullDeviceRenders) {
  util_reset_for_testing();
  TndAeResetGlobalsForTesting();
  // No loop: the null device's pacer runs on a thread of its own.
  TndAeSetAudioBackend(platform::audio::CreateNullBackend(), nullptr);
  {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    ASSERT_EQ(engine->Init(), 0);
    ASSERT_EQ(engine->CreatePlaybackChannel(), 0);
    ASSERT_EQ(engine->StartPlayback(0), 0);
    const enginetest::Packets packets = enginetest::Packetise(audiofixture::SynthesizeVowels(8000), 0, 0x1111);
    ASSERT_FALSE(packets.empty());

    // The tick's part: the level, read until the voice has been heard.
    std::atomic<bool> heard{false}, stop{false};
    std::thread tick([&] {
      while (!stop.load()) {
        unsigned level = 0;
        engine->GetOutputSpeechLevel(level);
        if (level > 0) heard.store(true);
        std::this_thread::yield();
      }
    });
    // The voice arrives as it was sent, 20 ms a packet, until it is heard;
    // a limit only a hang reaches.
    const auto limit = std::chrono::steady_clock::now() + 120s;
    for (size_t i = 0; !heard.load() && std::chrono::steady_clock::now() < limit; ++i) {
      if (i < packets.size()) {
        const auto& p = packets[i];
        EXPECT_EQ(engine->ReceivedRTPPacket(0, p.data(), static_cast<unsigned>(p.size())), 0);
      }
      std::this_thread::sleep_for(20ms);
    }
    stop.store(true);
    tick.join();
    EXPECT_TRUE(heard.load()) << "the played voice has a level";
    engine->StopPlayback(0);
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  util_reset_for_testing();
  TndAeResetGlobalsForTesting();
}

}  // namespace
