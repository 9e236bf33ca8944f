// A recorded voice through the whole engine: packets of our own encoders
// enter ReceivedRTPPacket, the WAV output unit, paced by the run loop's
// manual clock, pulls the mixed and processed result at 48 kHz.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_testing.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"
#include "audio/AudioEngine/framework/tests/engine_play_util.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

using namespace std::chrono_literals;

std::vector<int16_t> FirstChannel(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  platform::audio::WavData wav;
  EXPECT_TRUE(platform::audio::ParseWav(bytes, wav)) << path;
  EXPECT_EQ(wav.format.sample_rate, 48000u);
  std::vector<int16_t> out;
  const size_t ch = wav.format.channels ? wav.format.channels : 1;
  for (size_t i = 0; i < wav.samples.size(); i += ch) out.push_back(platform::audio::FloatToPcm16(wav.samples[i]));
  return out;
}

int Peak(const std::vector<int16_t>& x, size_t at, size_t n) {
  int peak = 0;
  for (size_t k = at; k < at + n && k < x.size(); ++k) peak = std::max(peak, std::abs(int(x[k])));
  return peak;
}

// The longest run, in samples, of 10 ms pieces that are silent in the lossy
// output while the clean output (same path, same timing) has voice there.
size_t LongestLostVoice(const std::vector<int16_t>& clean, const std::vector<int16_t>& lossy) {
  size_t longest = 0, run = 0;
  for (size_t i = 0; i + 480 <= std::min(clean.size(), lossy.size()); i += 480) {
    run = (Peak(clean, i, 480) > 300 && Peak(lossy, i, 480) < 30) ? run + 480 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

class AudioEnginePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
    char tmpl[] = "/tmp/tndae_play_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = dir_ + "/out.wav";
    platform::RunLoop::ResetForTesting();
    clock_.Set(std::chrono::seconds(1700000000));
    loop().SetClock(&clock_);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    TndAeSetAudioBackend(platform::audio::CreateWavBackend({out_, ""}), &loop());
  }
  void TearDown() override {
    TndAeSetAudioBackend(nullptr, nullptr);
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }

  // Plays the channels' packets (one list per channel, 20 ms apart), with
  // a second of silence after them, and returns the first output channel.
  std::vector<int16_t> Play(const std::vector<enginetest::Packets>& streams, int dropEvery = 0) {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    EXPECT_EQ(engine->Init(), 0);
    size_t longest = 0;
    for (size_t c = 0; c < streams.size(); ++c) {
      EXPECT_EQ(engine->CreatePlaybackChannel(), static_cast<int>(c));
      EXPECT_EQ(engine->StartPlayback(static_cast<int>(c)), 0);
      longest = std::max(longest, streams[c].size());
    }
    for (size_t i = 0; i < longest + 50; ++i) {
      for (size_t c = 0; c < streams.size(); ++c) {
        if (i >= streams[c].size()) continue;
        if (dropEvery && (i + 1) % static_cast<size_t>(dropEvery) == 0) continue;
        const auto& p = streams[c][i];
        EXPECT_EQ(engine->ReceivedRTPPacket(static_cast<int>(c), p.data(), static_cast<unsigned>(p.size())), 0);
      }
      loop().RunFor(20ms);
    }
    engine.reset();
    TndAeSetAudioBackend(nullptr, nullptr);  // closes the file
    return FirstChannel(out_);
  }

  platform::ManualClock clock_;
  std::string dir_, out_;
};

TEST_F(AudioEnginePlayTest, G711VoiceComesOutAt48kHz) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(8000);
  const auto packets = enginetest::Packetise(vowels, 0, 0x1111);
  ASSERT_FALSE(packets.empty());
  const std::vector<int16_t> played = Play({packets});
  const audiofixture::Wav reference = audiofixture::Resample(audiofixture::Resample(vowels, 16000), 48000);
  const audiofixture::Snr snr = enginetest::Compare(reference.samples, played);
  EXPECT_GE(snr.global, 25.0) << "delay " << snr.delay;

}

TEST_F(AudioEnginePlayTest, OpusVoiceComesOutAt48kHz) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(16000);
  const auto packets = enginetest::Packetise(vowels, 3, 0x2222);
  ASSERT_FALSE(packets.empty());
  const std::vector<int16_t> played = Play({packets});
  const audiofixture::Wav reference = audiofixture::Resample(vowels, 48000);
  const audiofixture::Snr snr = enginetest::Compare(reference.samples, played);
  EXPECT_GE(snr.global, 5.0) << "delay " << snr.delay;

}

TEST_F(AudioEnginePlayTest, OpusWithEveryTwentiethPacketLostHasNoGapLongerThanAFrame) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(16000);
  const auto packets = enginetest::Packetise(vowels, 3, 0x3333);
  const std::vector<int16_t> clean = Play({packets});
  TndAeSetAudioBackend(platform::audio::CreateWavBackend({out_, ""}), &loop());
  const std::vector<int16_t> lossy = Play({packets}, 20);
  ASSERT_FALSE(lossy.empty());
  ASSERT_GT(Peak(clean, 0, clean.size()), 3000);
  // Concealment covers each loss: no voiced stretch goes silent for more than 20 ms.
  EXPECT_LE(LongestLostVoice(clean, lossy), 960u);
}

TEST_F(AudioEnginePlayTest, TenVoicesStayWithinTheLimiter) {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(8000);
  std::vector<enginetest::Packets> streams;
  for (uint32_t c = 0; c < 10; ++c) streams.push_back(enginetest::Packetise(vowels, 0, 0x4000 + c));
  const std::vector<int16_t> played = Play(streams);
  int peak = 0;
  for (int16_t v : played) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 3000);
  EXPECT_LT(peak, 32767);  // the mix is limited, never clipped

}

// The backend the tests give, counting the outputs opened on it.
class CountingBackend : public platform::audio::Backend {
 public:
  explicit CountingBackend(std::unique_ptr<platform::audio::Backend> inner, int* outputs)
      : inner_(std::move(inner)), outputs_(outputs) {}
  std::string Name() const override { return inner_->Name(); }
  std::vector<platform::audio::DeviceInfo> Devices() override { return inner_->Devices(); }
  std::string DefaultOutputUid() override { return inner_->DefaultOutputUid(); }
  std::string DefaultInputUid() override { return inner_->DefaultInputUid(); }
  void SetDevicesChangedCallback(std::function<void()> fn) override { inner_->SetDevicesChangedCallback(std::move(fn)); }
  std::unique_ptr<platform::audio::AudioUnit> OpenOutput(const std::string& uid,
                                                         const platform::audio::UnitOptions& options,
                                                         platform::audio::RenderCallback render) override {
    ++*outputs_;
    return inner_->OpenOutput(uid, options, std::move(render));
  }
  std::unique_ptr<platform::audio::AudioUnit> OpenInput(const std::string& uid,
                                                        const platform::audio::UnitOptions& options,
                                                        platform::audio::InputCallback input) override {
    return inner_->OpenInput(uid, options, std::move(input));
  }
  platform::audio::VolumeControl* Volume(const std::string& uid, bool input) override {
    return inner_->Volume(uid, input);
  }

 private:
  std::unique_ptr<platform::audio::Backend> inner_;
  int* outputs_;
};

// The first channel started picks the default speaker, which starts the
// render; starting it again would put a new output in place of the one
// already pulling sound (and wait for that one's thread under the channel
// lock it may be waiting on). Later channels join the running render.
TEST_F(AudioEnginePlayTest, TheRenderStartsOnceForTheFirstChannelAndLaterOnesJoinIt) {
  int outputs = 0;
  TndAeSetAudioBackend(std::make_unique<CountingBackend>(platform::audio::CreateWavBackend({out_, ""}), &outputs),
                       &loop());
  auto engine = std::make_unique<CTndAudioEngineImpl>();
  ASSERT_EQ(engine->Init(), 0);
  ASSERT_EQ(engine->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine->CreatePlaybackChannel(), 1);
  ASSERT_EQ(engine->StartPlayback(0), 0);
  EXPECT_EQ(outputs, 1);
  ASSERT_EQ(engine->StartPlayback(1), 0);
  EXPECT_EQ(outputs, 1);
  loop().RunFor(100ms);
  engine.reset();
}

}  // namespace
