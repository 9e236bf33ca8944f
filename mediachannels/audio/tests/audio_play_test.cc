// End to end and headless: a recording made by the recording tool with one
// telephony session (channel 5, WAV blocks) and two VoIP speakers (channel
// 20), played by the host through two instances of the audio plug-in and
// the engine library, into the process's WAV output. Each voice's energy
// envelope must come out where the recording puts it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "outside/qvxpfw/player.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxvoices/voice_lines.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 8000;
constexpr const char* kKey = "0x11223344:7:9:deadbeef";

// A voice: a tone in bursts [on, off) ms, silent between them, from start
// to end ms of play.
struct Voice {
  double hz;
  uint32_t start, end;
  std::vector<std::pair<uint32_t, uint32_t>> bursts;
};

// The voice on the play timeline (zero outside its span).
std::vector<float> Signal(const Voice& v, uint32_t lengthMs) {
  std::vector<float> x(size_t(lengthMs) * kRate / 1000, 0.0f);
  for (auto [on, off] : v.bursts) {
    for (size_t i = size_t(on) * kRate / 1000; i < size_t(off) * kRate / 1000 && i < x.size(); ++i)
      x[i] = float(0.5 * std::sin(2 * std::numbers::pi * v.hz * double(i) / kRate));
  }
  return x;
}

// Its span as 16-bit samples.
std::vector<int16_t> Samples(const Voice& v) {
  const std::vector<float> x = Signal(v, v.end);
  std::vector<int16_t> out;
  for (size_t i = size_t(v.start) * kRate / 1000; i < x.size(); ++i) out.push_back(int16_t(std::lround(x[i] * 32767.0f)));
  return out;
}

const Voice kTelephony{500, 300, 1400, {{400, 700}, {900, 1100}}};
const Voice kSpeakerA{700, 1500, 2600, {{1600, 1900}, {2100, 2300}}};
const Voice kSpeakerB{900, 2700, 3800, {{2800, 2950}, {3100, 3500}}};
constexpr uint32_t kEndMs = 4200;

// The recording tool's script: the telephony session table, the WAV file's
// head as its index and its blocks of 160 bytes at their times; the VoIP
// index (with the session key when keyed), the speaker list and each
// speaker's 10 ms packets (form 0xA, sub-version 1), enciphered when keyed.
std::string Script(bool keyed) {
  std::string s = "channel 5 qvxaudio\nchannel 20 qvxaudio\n";
  s += "at 0 5 tel_sessions session=0:" + std::to_string(kEndMs) + "\n";
  s += "at 0 5 tel_wavhead file=1000 bytes=" + std::to_string(kEndMs * 8) + "\n";
  s += qvxvoices::TelephonyLines(Samples(kTelephony), kTelephony.start);
  s += "at 0 20 voip_index file=1000" + std::string(keyed ? " key=" + std::string(kKey) : "") + "\n";
  s += "at 0 20 voip_speakers speaker=7:1 speaker=9:1\n";
  for (auto [voice, ssrc] : {std::pair{&kSpeakerA, 7u}, std::pair{&kSpeakerB, 9u}}) {
    uint16_t seq = 1;
    qvxvoices::VoipVoice v;
    v.ssrc = ssrc;
    if (keyed) v.key = kKey;
    s += qvxvoices::VoipLines(Samples(*voice), voice->start, v, seq);
  }
  s += "at " + std::to_string(kEndMs) + " 5 raw hex=" + std::string(320, 'f') + "\n";
  return s;
}

class AudioPlayTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    clock_.Set(1700000000s);
    platform::RunLoop::Current().SetClock(&clock_);
    char tmpl[] = "/tmp/qvxaudio_play_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = dir_ + "/meeting.wav";
    platform::audio::SetProcessWavOutput({out_, ""});
  }
  void TearDown() override {
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  platform::ManualClock clock_;
  std::string dir_, out_;
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_P(AudioPlayTest, EachVoiceComesOutAtItsTime) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(Script(GetParam()), qvxrec::RecordBuilderTable::Default(), recording, &error))
      << error;
  qvxpfw::Player::Config config;
  config.bundle_folder = app;
  config.headless = true;
  config.step_clock = &clock_;
  player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
  ASSERT_TRUE(player_) << error;
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kEndMs + 100));
  ASSERT_TRUE(finished);
  EXPECT_FALSE(player_->AnyPluginFailed());
  player_.reset();  // the engine goes and finishes the file

  std::ifstream f(out_, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  platform::audio::WavData wav;
  ASSERT_TRUE(platform::audio::ParseWav(bytes, wav));
  const size_t channels = wav.format.channels ? wav.format.channels : 1;
  std::vector<float> mono;
  for (size_t i = 0; i < wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
  const int rate = int(wav.format.sample_rate);
  ASSERT_GT(mono.size(), size_t(rate) * kEndMs / 1000 - size_t(rate) / 10);
  const std::vector<double> out = audiotest::Envelope(mono, rate);

  for (const Voice* v : {&kTelephony, &kSpeakerA, &kSpeakerB}) {
    SCOPED_TRACE(v->hz);
    const std::vector<double> ref = audiotest::Envelope(Signal(*v, kEndMs), kRate);
    const audiotest::Alignment a = audiotest::Align(ref, out, int(v->start), int(v->end), 150);
    std::printf("voice %.0f Hz: lag %d ms, correlation %.3f\n", v->hz, a.lagMs, a.correlation);
    EXPECT_LE(std::abs(a.lagMs), 20);
    EXPECT_GE(a.correlation, 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, AudioPlayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Keyed" : "Clear"; });

}  // namespace
