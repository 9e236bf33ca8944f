// The sample meeting's voices, played headless by the host into the WAV
// output: each utterance's energy envelope lines up with the spoken line's
// (the build's own speech, taken to 8 kHz as the recording was made) at
// its play time, whichever codec carried it and although every VoIP packet
// was enciphered; its G.711 speech is the source taken to the output's rate
// (at least 30 dB SNR); where packets were lost or came late the voice
// goes on; after a jump the voices resume from the new time, and after a
// jump back the lines passed are heard again, once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"
#include "tools/audiofixtures/audio_fixture.h"
#include "tools/qvxvoices/voice_lines.h"
#include "tools/qvxvoices/voices_script.h"

namespace {

using namespace std::chrono_literals;

// The stretch of the meeting these tests play.
constexpr uint32_t kPlayedMs = 100000;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Spoken {
  uint32_t ms;
  bool telephony;
  bool g711;          // by telephony, or VoIP in A-law or mu-law
  std::string codec;  // for the log
  std::vector<uint32_t> troubled;  // offsets of packets lost or late (VoIP)
  uint32_t packetMs;
  std::vector<int16_t> narrow;  // 8 kHz, as recorded
  std::vector<float> samples;   // the same, as floats
};

// Signal to error in dB of out against ref once out is scaled to fit best
// (the output's level is the player's, not the recording's).
double FittedSnrDb(std::span<const int16_t> ref, std::span<const int16_t> out) {
  const size_t n = std::min(ref.size(), out.size());
  double ro = 0, oo = 0, rr = 0;
  for (size_t i = 0; i < n; ++i) {
    ro += double(ref[i]) * out[i];
    oo += double(out[i]) * out[i];
    rr += double(ref[i]) * ref[i];
  }
  const double g = oo > 0 ? ro / oo : 0;
  double err = 0;
  for (size_t i = 0; i < n; ++i) {
    const double e = ref[i] - g * out[i];
    err += e * e;
  }
  return 10 * std::log10(rr / std::max(err, 1e-9));
}

class SampleVoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    clock_.Set(1700000000s);
    platform::RunLoop::Current().SetClock(&clock_);
    char tmpl[] = "/tmp/sample_voices_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    platform::audio::SetProcessWavOutput({dir_ + "/meeting.wav", ""});
    qvxvoices::VoicesScript voices;
    std::string error;
    ASSERT_TRUE(qvxvoices::ParseVoicesScript(ReadAll(QVX_SAMPLE_VOICES_FILE), voices, &error)) << error;
    // Every VoIP line heard below was deciphered first.
    ASSERT_FALSE(voices.key.empty()) << "the sample recording is keyed";
    for (size_t k = 0; k < voices.utterances.size(); ++k) {
      audiofixture::Wav wav;
      ASSERT_TRUE(audiofixture::LoadWav(std::string(QVX_SAMPLE_VOICES) + "/say-" + std::to_string(k) + ".wav", wav));
      const audiofixture::Wav narrow = audiofixture::Resample(wav, 8000);
      const qvxvoices::Utterance& u = voices.utterances[k];
      const qvxvoices::Speaker& who = voices.speakers[u.speaker];
      const qvxvoices::Codec codec = u.isac ? qvxvoices::Codec::kIsac : who.codec;
      static const char* const kNames[] = {"mu-law", "A-law", "Opus", "iLBC", "iSAC"};
      Spoken s{u.ms,
               who.telephony,
               who.telephony || codec == qvxvoices::Codec::kUlaw || codec == qvxvoices::Codec::kAlaw,
               who.telephony ? "telephony" : std::string(kNames[int(codec)]) + (who.red && !u.isac ? "+RED" : ""),
               {},
               qvxvoices::PacketMs(codec),
               narrow.samples,
               {}};
      if (!who.telephony) {
        s.troubled = who.lostMs;
        s.troubled.insert(s.troubled.end(), who.lateMs.begin(), who.lateMs.end());
      }
      for (int16_t v : narrow.samples) s.samples.push_back(float(v) / 32768.0f);
      spoken_.push_back(std::move(s));
    }
  }
  void TearDown() override {
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  void Start() {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = true;
    config.step_clock = &clock_;
    config.snapshot_times_ms = {kPlayedMs};
    config.output_folder = dir_;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
    player_->Play();
  }

  // The output's first channel, and its envelope.
  std::vector<double> OutputEnvelope() {
    player_.reset();  // the engine goes and finishes the file
    const std::string bytes = ReadAll(dir_ + "/meeting.wav");
    platform::audio::WavData wav;
    EXPECT_TRUE(platform::audio::ParseWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wav));
    const size_t channels = wav.format.channels ? wav.format.channels : 1;
    std::vector<float> mono;
    for (size_t i = 0; i < wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
    output_.sampleRate = int(wav.format.sample_rate);
    output_.samples.clear();
    for (float v : mono) output_.samples.push_back(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    return audiotest::Envelope(mono, int(wav.format.sample_rate));
  }

  // The spoken lines laid out on a timeline: line k from at(k) on, its
  // samples from skip(k) milliseconds in.
  template <class At, class Skip>
  std::vector<double> Reference(uint32_t length_ms, At at, Skip skip) {
    std::vector<float> x(size_t(length_ms) * 8, 0.0f);
    for (size_t k = 0; k < spoken_.size(); ++k) {
      const int64_t start = at(k);
      if (start < 0) continue;
      const size_t from = size_t(skip(k)) * 8;
      for (size_t i = from; i < spoken_[k].samples.size(); ++i) {
        const size_t to = size_t(start) * 8 + (i - from);
        if (to < x.size()) x[to] = spoken_[k].samples[i];
      }
    }
    return audiotest::Envelope(x, 8000);
  }
  uint32_t DurationMs(size_t k) const { return uint32_t(spoken_[k].samples.size() / 8); }

  // RMS of the output's first channel over [ms, ms + len).
  double OutputRms(int64_t ms, int len) const {
    const int per_ms = output_.sampleRate / 1000;
    double e = 0;
    for (int64_t i = ms * per_ms; i < (ms + len) * per_ms; ++i) {
      const double v = i >= 0 && size_t(i) < output_.samples.size() ? output_.samples[size_t(i)] / 32768.0 : 0;
      e += v * v;
    }
    return std::sqrt(e / (double(len) * per_ms));
  }

  // Line k's output (lagging by lag_ms) where one of its packets was lost
  // or came late: wherever the source is voiced over that packet, the
  // output is not silent for more than 5 ms (no 5 ms window at least
  // 20 dB below the source's level there, at the line's own gain).
  void ExpectNoGapsAtTroubledPackets(size_t k, int lag_ms) {
    const Spoken& s = spoken_[k];
    auto out_rms = [&](int64_t ms, int len) { return OutputRms(ms, len); };
    auto src_rms = [&](int64_t ms, int len) {
      double e = 0;
      for (int64_t i = ms * 8; i < (ms + len) * 8; ++i) {
        const double v = i >= 0 && size_t(i) < s.samples.size() ? s.samples[size_t(i)] : 0;
        e += v * v;
      }
      return std::sqrt(e / (len * 8));
    };
    const int line_ms = int(DurationMs(k));
    const double gain = out_rms(int64_t(s.ms) + lag_ms, line_ms) / std::max(src_rms(0, line_ms), 1e-9);
    for (uint32_t offset : s.troubled) {
      // Offsets that start no packet of this line's codec touch nothing.
      if (offset % s.packetMs != 0 || offset + s.packetMs > uint32_t(line_ms)) continue;
      bool voiced = true;
      for (uint32_t w = 0; w < s.packetMs; w += 5) voiced = voiced && src_rms(offset + w, 5) > 0.02;
      if (!voiced) continue;
      ++troubled_checked_;
      double worst = 1e9;
      for (uint32_t w = 0; w < s.packetMs; w += 5) {
        worst = std::min(worst, out_rms(int64_t(s.ms) + lag_ms + offset + w, 5) / (gain * src_rms(offset + w, 5)));
      }
      std::printf("line %zu, packet %u ms in: quietest 5 ms at %.1f dB of the source\n", k, offset,
                  20 * std::log10(std::max(worst, 1e-9)));
      EXPECT_GT(worst, 0.1) << "packet " << offset << " ms into line " << k;
    }
  }

  size_t troubled_checked_ = 0;
  platform::ManualClock clock_;
  std::string dir_;
  std::vector<Spoken> spoken_;
  audiofixture::Wav output_;  // the output's first channel, 16 bits
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_F(SampleVoicesTest, EachUtteranceIsWhereTheScriptPutsIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayedMs + 100));
  const std::vector<double> out = OutputEnvelope();
  const std::vector<double> ref =
      Reference(kPlayedMs, [&](size_t k) { return int64_t(spoken_[k].ms); }, [](size_t) { return 0; });
  size_t checked = 0;
  std::set<std::string> codecs;
  for (size_t k = 0; k < spoken_.size(); ++k) {
    const uint32_t from = spoken_[k].ms, to = from + DurationMs(k);
    if (to + 200 > kPlayedMs) continue;
    SCOPED_TRACE("line " + std::to_string(k) + " at " + std::to_string(from) + " ms (" + spoken_[k].codec + ")");
    const audiotest::Alignment a = audiotest::Align(ref, out, int(from), int(to), 200);
    std::printf("line %zu at %u ms (%s): lag %d ms, correlation %.3f\n", k, from, spoken_[k].codec.c_str(), a.lagMs,
                a.correlation);
    EXPECT_LE(std::abs(a.lagMs), 20);
    EXPECT_GE(a.correlation, 0.9);
    ++checked;
    codecs.insert(spoken_[k].codec);
    ExpectNoGapsAtTroubledPackets(k, a.lagMs);
    if (!spoken_[k].g711) continue;
    // The G.711 speech, by telephony or VoIP, is the recorded samples
    // again: the source taken to the output's rate, found within 3 ms of
    // the envelope's lag, at least 30 dB above the difference.
    audiofixture::Wav source;
    source.sampleRate = 8000;
    source.samples = spoken_[k].narrow;
    const audiofixture::Wav wide = audiofixture::Resample(source, output_.sampleRate);
    const int per_ms = output_.sampleRate / 1000;
    const int64_t at = (int64_t(from) + a.lagMs - 3) * per_ms;
    ASSERT_GE(at, 0);
    ASSERT_LE(size_t(at) + wide.samples.size() + size_t(6 * per_ms), output_.samples.size());
    const std::span<const int16_t> window(output_.samples.data() + at, wide.samples.size() + size_t(6 * per_ms));
    const audiofixture::Snr fit = audiofixture::MeasureSnr(wide.samples, window, 6 * per_ms, per_ms * 20);
    const double snr = FittedSnrDb(wide.samples, window.subspan(size_t(fit.delay)));
    std::printf("line %zu (%s): SNR %.1f dB\n", k, spoken_[k].codec.c_str(), snr);
    EXPECT_GE(snr, 30.0);
  }
  EXPECT_GE(checked, 5u);
  // Every road of the sample was heard.
  for (const char* c : {"telephony", "A-law", "Opus", "iLBC+RED", "iSAC"}) EXPECT_EQ(codecs.count(c), 1u) << c;
  EXPECT_GE(troubled_checked_, 4u) << "lost or late packets where the source is voiced";
}

// At 50 s of play the user jumps into the middle of the line at 60 s: from
// there on the output holds that line from its second second.
TEST_F(SampleVoicesTest, AJumpMidSentenceResumesTheVoicesThere) {
  size_t line = spoken_.size();
  for (size_t k = 0; k < spoken_.size(); ++k) {
    if (spoken_[k].ms == 60000) line = k;
  }
  ASSERT_LT(line, spoken_.size());
  ASSERT_GT(DurationMs(line), 2000u);
  ASSERT_NO_FATAL_FAILURE(Start());
  platform::RunLoop::Current().RunFor(50000ms);
  player_->Jump(61000);
  platform::RunLoop::Current().RunFor(6000ms);
  const std::vector<double> out = OutputEnvelope();
  // Output time 50 s is play time 61 s: line k lies at ms - 11000.
  const std::vector<double> ref = Reference(
      57000,
      [&](size_t k) { return k == line ? int64_t(50000) : int64_t(spoken_[k].ms) - 11000; },
      [&](size_t k) { return k == line ? 1000 : 0; });
  const audiotest::Alignment a = audiotest::Align(ref, out, 50000, int(50000 + DurationMs(line) - 1000), 200);
  std::printf("after the jump: lag %d ms, correlation %.3f\n", a.lagMs, a.correlation);
  EXPECT_LE(std::abs(a.lagMs), 20);
  EXPECT_GE(a.correlation, 0.9);
}

// Played to play_ms, then jumped back to to_ms and played on: each line
// heard before the jump from to_ms on is heard again after it, once, as on
// the straight play (the lines the jump threw out of the voices' queues
// are handed to them again as play passes them).
struct JumpBack {
  const char* name;
  uint32_t play_ms, to_ms, then_ms;
  std::set<std::string> roads;  // heard again, among others
};

void PrintTo(const JumpBack& c, std::ostream* os) { *os << c.name; }

class SampleVoicesJumpBackTest : public SampleVoicesTest, public ::testing::WithParamInterface<JumpBack> {};

TEST_P(SampleVoicesJumpBackTest, TheLinesAreHeardAgain) {
  const JumpBack& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(c.play_ms));
  player_->Jump(c.to_ms);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(c.then_ms));
  const std::vector<double> out = OutputEnvelope();
  // Output time play_ms is play time to_ms: the lines from to_ms on lie
  // (play_ms - to_ms) later (the reference holds them only there, it is
  // read after the jump); those before it where they were.
  const int64_t shift = int64_t(c.play_ms) - c.to_ms;
  auto again = [&](size_t k) {
    return spoken_[k].ms >= c.to_ms && spoken_[k].ms + DurationMs(k) + 200 <= c.play_ms &&
           spoken_[k].ms + DurationMs(k) + 200 <= c.to_ms + c.then_ms;
  };
  const std::vector<double> ref = Reference(
      c.play_ms + c.then_ms,
      [&](size_t k) { return int64_t(spoken_[k].ms) + (spoken_[k].ms >= c.to_ms ? shift : 0); },
      [](size_t) { return 0; });
  std::set<std::string> roads;
  for (size_t k = 0; k < spoken_.size(); ++k) {
    if (!again(k)) continue;
    const int64_t from = spoken_[k].ms + shift;
    SCOPED_TRACE("line " + std::to_string(k) + " at " + std::to_string(spoken_[k].ms) + " ms (" + spoken_[k].codec +
                 ")");
    const audiotest::Alignment a = audiotest::Align(ref, out, int(from), int(from + DurationMs(k)), 200);
    // As loud as where the straight play had it: not silent, not twice.
    const int length = int(DurationMs(k));
    const double level =
        OutputRms(from + a.lagMs, length) / std::max(OutputRms(spoken_[k].ms + a.lagMs, length), 1e-9);
    std::printf("%s: line %zu (%s) again at %lld ms: lag %d ms, correlation %.3f, level %.2f of the first play\n",
                c.name, k, spoken_[k].codec.c_str(), static_cast<long long>(from), a.lagMs, a.correlation, level);
    // On time as on the straight play, whatever the codec (RED included).
    EXPECT_LE(std::abs(a.lagMs), 20);
    EXPECT_GE(a.correlation, 0.9);
    EXPECT_GT(level, 0.7);
    EXPECT_LT(level, 1.4);
    roads.insert(spoken_[k].codec);
  }
  for (const std::string& r : c.roads) EXPECT_EQ(roads.count(r), 1u) << r;
}

// Past Bob's, Ann's and Dan's lines back to before Bob's; past Ann's and
// Dan's back to before Ann's (Cleo's line, not heard yet, after them);
// Home after the first line.
INSTANTIATE_TEST_SUITE_P(
    Jumps, SampleVoicesJumpBackTest,
    ::testing::Values(JumpBack{"BackTo21s", 42000, 21000, 20000, {"iLBC+RED", "iSAC", "telephony"}},
                      JumpBack{"BackTo29s", 42000, 29000, 21000, {"iSAC", "telephony"}},
                      JumpBack{"Home", 10500, 0, 10500, {"Opus"}}),
    [](const ::testing::TestParamInfo<JumpBack>& i) { return std::string(i.param.name); });

}  // namespace
