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

class HeadlessPlay : public ::testing::Test {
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

  void Create(const std::string& script) {
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = app;
    config.headless = true;
    config.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
  }
  // The output's first channel, once the player is gone (the engine
  // finishes the file); rate_ is its rate.
  std::vector<float> Output() {
    player_.reset();
    std::ifstream f(out_, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    platform::audio::WavData wav;
    if (!platform::audio::ParseWav(bytes, wav)) {
      ADD_FAILURE() << "no WAV output";
      return {};
    }
    const size_t channels = wav.format.channels ? wav.format.channels : 1;
    std::vector<float> mono;
    for (size_t i = 0; i < wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
    rate_ = int(wav.format.sample_rate);
    return mono;
  }

  platform::ManualClock clock_;
  std::string dir_, out_;
  std::unique_ptr<qvxpfw::Player> player_;
  int rate_ = 0;
};

class AudioPlayTest : public HeadlessPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(AudioPlayTest, EachVoiceComesOutAtItsTime) {
  ASSERT_NO_FATAL_FAILURE(Create(Script(GetParam())));
  bool finished = false;
  player_->on_finished = [&] { finished = true; };
  player_->Play();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kEndMs + 100));
  ASSERT_TRUE(finished);
  EXPECT_FALSE(player_->AnyPluginFailed());
  const std::vector<float> mono = Output();
  const int rate = rate_;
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

class AudioPlayJumpTest : public HeadlessPlay {};

// One speaker in iLBC with RED (each packet also carries the frame before
// it), played past the voice, jumped back before it and played on: the
// voice comes again on time, as it came the first time.
// After the jump its packets carry the sequence numbers the engine has
// played already; taken for late packets, they would hold the voice back
// by the engine's larger delay for late ones (about 100 ms).
TEST_F(AudioPlayJumpTest, AJumpBackPlaysARedVoiceAsLateAsTheFirstTime) {
  const Voice voice{600, 300, 1300, {{400, 650}, {850, 1150}}};
  constexpr uint32_t kPlayMs = 1600, kBackTo = 200, kThenMs = 1300;
  qvxvoices::VoipVoice v;
  v.ssrc = 9;
  v.codec = qvxvoices::Codec::kIlbc;
  v.red = true;
  uint16_t seq = 1;
  const std::string lines = qvxvoices::VoipLines(Samples(voice), voice.start, v, seq);
  ASSERT_FALSE(lines.empty());
  ASSERT_NO_FATAL_FAILURE(
      Create("channel 20 qvxaudio\nat 0 20 voip_index file=1000\nat 0 20 voip_speakers speaker=9:1\n" + lines +
             // The recording goes on past the jump.
             "at 4000 20 voip_speakers speaker=9:1\n"));
  player_->Play();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayMs));
  player_->Jump(kBackTo);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kThenMs));
  EXPECT_FALSE(player_->AnyPluginFailed());
  const std::vector<float> mono = Output();
  const std::vector<double> out = audiotest::Envelope(mono, rate_);
  // The voice where the straight play had it, and again (kPlayMs - kBackTo)
  // later.
  const std::vector<float> once = Signal(voice, kPlayMs + kThenMs);
  std::vector<float> twice = once;
  const size_t shift = size_t(kPlayMs - kBackTo) * kRate / 1000;
  for (size_t i = 0; i + shift < twice.size(); ++i) twice[i + shift] += once[i];
  const std::vector<double> ref = audiotest::Envelope(twice, kRate);
  const audiotest::Alignment first = audiotest::Align(ref, out, int(voice.start), int(voice.end), 150);
  const int from = int(voice.start + kPlayMs - kBackTo);
  const audiotest::Alignment again = audiotest::Align(ref, out, from, from + int(voice.end - voice.start), 150);
  std::printf("RED voice: lag %d ms, after the jump back %d ms (correlation %.3f, %.3f)\n", first.lagMs,
              again.lagMs, first.correlation, again.correlation);
  EXPECT_GE(first.correlation, 0.9);
  EXPECT_GE(again.correlation, 0.9);
  EXPECT_LE(std::abs(first.lagMs), 20);
  EXPECT_LE(std::abs(again.lagMs), 20);
}

INSTANTIATE_TEST_SUITE_P(Recordings, AudioPlayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Keyed" : "Clear"; });

}  // namespace
