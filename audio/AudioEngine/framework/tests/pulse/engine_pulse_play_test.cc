// A recorded voice through the whole engine into the server PULSE_SERVER
// names, which must have a null sink called "qvx_null" (scripts/test starts
// a private one); skips otherwise. What the sink plays is read back from its
// monitor; each 20 ms the monitor delivers hands in the next packet, so the
// server's own clock paces the stream. A loaded server drops cycles, so
// the output is measured piece by piece, each piece aligned on its own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioEngine/capture/tnd_ae_audio_capture_platform_mac.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_data_sink.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_volume_control_mac.h"
#include "audio/AudioEngine/framework/tests/engine_play_util.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "platform/audio/pulse_backend.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

constexpr char kSink[] = "qvx_null";
constexpr char kMonitor[] = "qvx_null.monitor";

// Collects the monitor and feeds one packet per 20 ms (960 samples) of it.
class FeedingSink : public ITndAeAudioDataSink {
 public:
  FeedingSink(CTndAudioEngineImpl& engine, const enginetest::Packets& packets, size_t want)
      : engine_(engine), packets_(packets), want_(want) {}
  int OnData(unsigned char* samples, int length) override {
    std::lock_guard lock(mu);
    const auto* p = reinterpret_cast<const int16_t*>(samples);
    for (int i = 0; i < length / 2 && got.size() < want_; ++i) {
      got.push_back(p[i]);
      if (got.size() % 960 == 1 && next_ < packets_.size()) {
        const auto& packet = packets_[next_++];
        engine_.ReceivedRTPPacket(0, packet.data(), static_cast<unsigned>(packet.size()));
      }
    }
    cv.notify_all();
    return 0;
  }
  bool Done() const { return got.size() >= want_; }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int16_t> got;

 private:
  CTndAudioEngineImpl& engine_;
  const enginetest::Packets& packets_;
  size_t want_;
  size_t next_ = 0;
};

class EnginePulsePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TndAeResetGlobalsForTesting();
    auto backend = platform::audio::CreatePulseBackend("tndae-engine-tests");
    if (!backend) GTEST_SKIP() << "no sound server answers";
    bool found = false;
    for (const platform::audio::DeviceInfo& d : backend->Devices()) found |= d.uid == kSink;
    if (!found) GTEST_SKIP() << "the server has no " << kSink << " sink";
    TndAeSetAudioBackend(std::move(backend), nullptr);
  }
  void TearDown() override {
    TndAeSetAudioBackend(nullptr, nullptr);
    TndAeResetGlobalsForTesting();
  }

  // Plays the packets on one channel into the null sink and returns what
  // its monitor gave back (the packets' length and a second more).
  std::vector<int16_t> Play(const enginetest::Packets& packets) {
    TNDVolumeControlMac speaker(tndae_test::Device(kSink, 's'));
    speaker.SetVolume(65535, TndAEVolumeCtrlType{});
    speaker.UnMute(TndAEVolumeCtrlType{});

    auto engine = std::make_unique<CTndAudioEngineImpl>();
    EXPECT_EQ(engine->Init(), 0);
    TndAEdeviceID device = tndae_test::Device(kSink, 's');
    EXPECT_EQ(engine->SetPlaybackDevice(&device), 0);
    EXPECT_EQ(engine->CreatePlaybackChannel(), 0);
    EXPECT_EQ(engine->StartPlayback(0), 0);

    FeedingSink sink(*engine, packets, (packets.size() + 50) * 960);
    TndAeAudioCapturePlatformMac capture;
    capture.SetSink(&sink);
    TndAEdeviceID monitor = tndae_test::Device(kMonitor, 'm');
    capture.SetDevice(&monitor);
    const TNDWAVEFORMAT format{20, 1, 1, 48000, 96000, 2, 16};
    EXPECT_EQ(capture.OpenDevice(&format), 0);
    EXPECT_EQ(capture.StartCapture(), 0);
    {
      std::unique_lock lock(sink.mu);
      sink.cv.wait(lock, [&] { return sink.Done(); });
    }
    capture.StopCapture();
    engine.reset();
    std::lock_guard lock(sink.mu);
    return sink.got;
  }
};

TEST_F(EnginePulsePlayTest, G711VoiceComesOutOfTheServer) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(8000);
  const auto packets = enginetest::Packetise(vowels, 0, 0x5111);
  const std::vector<int16_t> played = Play(packets);
  const audiofixture::Wav reference = audiofixture::Resample(audiofixture::Resample(vowels, 16000), 48000);
  const enginetest::PieceSnr snr = enginetest::MedianPieceSnr(reference.samples, played);
  RecordProperty("snr_db", std::to_string(snr.median));
  EXPECT_GE(snr.pieces, 10u);
  EXPECT_GE(snr.median, 25.0);
}

TEST_F(EnginePulsePlayTest, OpusVoiceComesOutOfTheServer) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(16000);
  const auto packets = enginetest::Packetise(vowels, 3, 0x5222);
  const std::vector<int16_t> played = Play(packets);
  const audiofixture::Wav reference = audiofixture::Resample(vowels, 48000);
  const enginetest::PieceSnr snr = enginetest::MedianPieceSnr(reference.samples, played);
  RecordProperty("snr_db", std::to_string(snr.median));
  EXPECT_GE(snr.pieces, 10u);
  EXPECT_GE(snr.median, 5.0);
}

}  // namespace
