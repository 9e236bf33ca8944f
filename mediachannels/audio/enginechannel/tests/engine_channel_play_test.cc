// End to end and headless: G.711 packets of a 1 kHz tone handed to play
// channel 1 come out of the WAV-file device, with the worker and the
// device both stepped on one manual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "mediachannels/audio/enginechannel/mm_audio_gips_play_channel.h"
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_testing.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "tools/aeplay/packet_file.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

using namespace std::chrono_literals;

audiofixture::Wav Tone(int rate, double hz, double seconds, double amplitude) {
  audiofixture::Wav w;
  w.sampleRate = rate;
  const size_t n = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < n; ++i)
    w.samples.push_back(static_cast<int16_t>(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
  return w;
}

// Signal to residual of the best-fitting sinusoid of that frequency, fitted
// anew in each 20 ms piece (so slow gain changes do not count as noise).
double ToneSnrDb(const std::vector<float>& x, double hz, double rate) {
  const size_t piece = static_cast<size_t>(rate / 50);
  double signal = 0, noise = 0;
  for (size_t at = 0; at + piece <= x.size(); at += piece) {
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t k = 0; k < piece; ++k) {
      const double w = 2 * std::numbers::pi * hz * double(at + k) / rate;
      const double s = std::sin(w), c = std::cos(w);
      ss += s * s, cc += c * c, sc += s * c, xs += x[at + k] * s, xc += x[at + k] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    for (size_t k = 0; k < piece; ++k) {
      const double w = 2 * std::numbers::pi * hz * double(at + k) / rate;
      const double fit = a * std::sin(w) + b * std::cos(w);
      signal += fit * fit;
      noise += (x[at + k] - fit) * (x[at + k] - fit);
    }
  }
  return 10 * std::log10(signal / std::max(noise, 1e-12));
}

class EngineChannelPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
    char tmpl[] = "/tmp/tae_play_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = dir_ + "/out.wav";
    clock_.Set(1700000000s);
    platform::SetProcessClock(&clock_);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    stepper_ = std::make_unique<platform::TickThreadStepper>(clock_);
  }
  void TearDown() override {
    stepper_.reset();
    TndAeSetAudioBackend(nullptr, nullptr);
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    platform::ResetProcessClockForTesting();
    std::filesystem::remove_all(dir_);
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
  }

  platform::ManualClock clock_;
  std::unique_ptr<platform::TickThreadStepper> stepper_;
  std::string dir_, out_;
};

// How the WAV device comes in: installed by the test on the worker's loop,
// or named as the process's output, which the channel's engine thread
// installs on its own loop and finishes when the engine goes.
enum class Device { kInstalledByTest, kProcessOutput };

class EngineChannelPlayDeviceTest : public EngineChannelPlayTest,
                                    public ::testing::WithParamInterface<Device> {
 protected:
  void TearDown() override {
    platform::audio::SetProcessWavOutput({});
    EngineChannelPlayTest::TearDown();
  }
};

TEST_P(EngineChannelPlayDeviceTest, AG711ToneOnSlotOneComesOutOfTheWavDevice) {
  const audiofixture::Wav tone = Tone(8000, 1000, 3.0, 0.5);
  const std::vector<aeplay::RecordedPacket> packets = aeplay::EncodeStream(tone, 0, 0x1234);
  ASSERT_GT(packets.size(), 100u);
  if (GetParam() == Device::kProcessOutput) platform::audio::SetProcessWavOutput({out_, ""});
  {
    MMAudioGIPSPlayChannel channel;
    ASSERT_EQ(channel.slot(), 1);
    // The device paces itself on the worker's loop, so both follow the clock.
    if (GetParam() == Device::kInstalledByTest)
      TndAeSetAudioBackend(platform::audio::CreateWavBackend({out_, ""}), channel.engine_channel()->WorkerLoop());
    channel.StartPlay();
    stepper_->RunFor(1ms);
    ASSERT_TRUE(channel.engine_channel()->HasEngine());
    for (const aeplay::RecordedPacket& p : packets) {
      channel.ReceiveData(p.bytes.data(), static_cast<int>(p.bytes.size()), p.arrivalMs);
      stepper_->RunFor(20ms);
    }
    stepper_->RunFor(1s);
    EXPECT_TRUE(channel.engine_channel()->IsPlaying(1));
  }
  // The process's output is finished by the channel itself.
  if (GetParam() == Device::kInstalledByTest) TndAeSetAudioBackend(nullptr, nullptr);

  std::ifstream f(out_, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  platform::audio::WavData wav;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, wav));
  const size_t ch = wav.format.channels ? wav.format.channels : 1;
  std::vector<float> first;
  for (size_t i = 0; i < wav.samples.size(); i += ch) first.push_back(wav.samples[i]);
  const double rate = wav.format.sample_rate;
  // The steady middle of the tone: from 1 s to 2.5 s of output.
  ASSERT_GT(first.size(), static_cast<size_t>(2.5 * rate));
  std::vector<float> middle(first.begin() + static_cast<std::ptrdiff_t>(rate),
                            first.begin() + static_cast<std::ptrdiff_t>(2.5 * rate));
  double peak = 0;
  for (float v : middle) peak = std::max(peak, double(std::fabs(v)));
  EXPECT_GT(peak, 0.1);
  EXPECT_GE(ToneSnrDb(middle, 1000, rate), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, EngineChannelPlayDeviceTest,
                         ::testing::Values(Device::kInstalledByTest, Device::kProcessOutput),
                         [](const ::testing::TestParamInfo<Device>& info) {
                           return info.param == Device::kInstalledByTest ? "InstalledByTest" : "ProcessOutput";
                         });

}  // namespace
