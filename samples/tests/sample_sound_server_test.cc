// The sample's voices through a real sound server: the test starts a
// private PulseAudio server of its own (a null sink, its own runtime
// folder), plays a stretch of the sample meeting in real time with no WAV
// output named, so that the audio engine plays to that server, and
// captures the sink's monitor meanwhile. What the player's stream handed
// the server comes out of the sink whole and in order, and about as loud
// as the same stretch played headless into the WAV output.
//
// On a loaded machine the real-time play is starved: the server plays
// silence where the stream fell behind, and the engine conceals what its
// jitter buffer lacked. So the capture is not the WAV with a lag; it is
// what the stream sent with holes put in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"
#include "samples/tests/private_sound_server.h"

namespace {

using namespace std::chrono_literals;

constexpr char kSink[] = "qvx_voices";
// Ann's first line, 5 s into the meeting, heard from 1 s on: the engine's
// stream to the server is running well before she speaks.
constexpr uint32_t kFromMs = 1000;
constexpr uint32_t kPlayMs = 8000;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using sampletest::PrivateSoundServer;

class SampleSoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = getenv("PULSE_SERVER");
    saved_server_ = was ? std::optional<std::string>(was) : std::nullopt;
    char tmpl[] = "/tmp/sample_sound_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    player_.reset();
    platform::audio::SetPulseWriteTapForTesting({});
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    if (saved_server_) {
      setenv("PULSE_SERVER", saved_server_->c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
    std::filesystem::remove_all(dir_);
  }

  void StartPlayer(platform::ManualClock* clock) {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = getenv("QVX_APP_DIR");
    config.headless = true;
    config.step_clock = clock;
    config.snapshot_times_ms = {kFromMs + kPlayMs + 10000};  // never reached: the test ends the play
    config.output_folder = dir_;
    player_ = qvxpfw::Player::Create(std::move(recording), std::move(config), &error);
    ASSERT_TRUE(player_) << error;
    player_->Play(kFromMs);
  }

  // The stretch played headless on a stepped clock into the WAV output:
  // its first channel.
  std::vector<float> PlayIntoWav() {
    platform::RunLoop::ResetForTesting();
    platform::ManualClock clock;
    clock.Set(1700000000s);
    platform::RunLoop::Current().SetClock(&clock);
    platform::audio::SetProcessWavOutput({dir_ + "/meeting.wav", ""});
    StartPlayer(&clock);
    if (!player_) return {};
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayMs));
    player_.reset();
    platform::audio::SetProcessWavOutput({});
    platform::RunLoop::ResetForTesting();
    const std::string bytes = ReadAll(dir_ + "/meeting.wav");
    platform::audio::WavData wav;
    EXPECT_TRUE(platform::audio::ParseWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wav));
    EXPECT_EQ(wav.format.sample_rate, 48000u);
    std::vector<float> mono;
    const size_t channels = std::max<size_t>(wav.format.channels, 1);
    for (size_t i = 0; i < wav.samples.size(); i += channels) mono.push_back(wav.samples[i]);
    return mono;
  }

  std::optional<std::string> saved_server_;
  std::string dir_;
  // What the player's streams handed the server, by stream: their first
  // channel (the engine plays the same samples on every channel).
  std::mutex sent_mu_;
  std::map<const void*, std::vector<float>> sent_;
  std::unique_ptr<qvxpfw::Player> player_;
};

double Rms(std::span<const float> x) {
  double e = 0;
  for (float v : x) e += double(v) * v;
  return x.empty() ? 0 : std::sqrt(e / double(x.size()));
}

// x without its holes: runs of 5 ms or more that are silent to the sink,
// below one step of its 16-bit samples. What the stream sent and what the
// sink played then differ only where the sound did not reach the server
// whole (a voice has no such runs within a line).
std::vector<float> WithoutHoles(std::span<const float> x) {
  constexpr float kStep = 1.0f / 32768;
  constexpr size_t kHole = 48 * 5;
  std::vector<float> out;
  for (size_t i = 0; i < x.size();) {
    size_t j = i;
    while (j < x.size() && std::fabs(x[j]) <= kStep) ++j;
    if (j - i < kHole) out.insert(out.end(), x.begin() + std::ptrdiff_t(i), x.begin() + std::ptrdiff_t(j));
    i = j;
    while (i < x.size() && std::fabs(x[i]) > kStep) out.push_back(x[i++]);
  }
  return out;
}

// Pearson correlation of a[from, to) with b[from + lag, to + lag);
// values outside b count as silence.
double CorrelationAt(const std::vector<double>& a, const std::vector<double>& b, int from, int to, int lag) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const double n = to - from;
  for (int t = from; t < to; ++t) {
    const long k = long(t) + lag;
    const double x = a[size_t(t)], y = k >= 0 && size_t(k) < b.size() ? b[size_t(k)] : 0.0;
    sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
  }
  const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

struct Piece {
  int fromMs = 0;
  int lagMs = 0;
  double correlation = -2;
};
// sent's envelope in windows of windowMs, each lined up in played within
// reachMs of where the one before lined up (the first within firstReachMs
// of the start): played holds sent in order when every window matches.
std::vector<Piece> LineUp(const std::vector<double>& sent, const std::vector<double>& played, int toMs, int windowMs,
                          int firstReachMs, int reachMs) {
  std::vector<Piece> pieces;
  int centre = 0;
  for (int from = 0; from + windowMs <= toMs; from += windowMs) {
    const int reach = pieces.empty() ? firstReachMs : reachMs;
    Piece best{from, centre, -2};
    for (int lag = centre - reach; lag <= centre + reach; ++lag) {
      const double r = CorrelationAt(sent, played, from, from + windowMs, lag);
      if (r > best.correlation) best = {from, lag, r};
    }
    pieces.push_back(best);
    centre = best.lagMs;
  }
  return pieces;
}

// How much of line (in samples) stream holds sample for sample, in
// stretches of at least min_run samples each, however far apart. Silent
// stretches match anywhere and do not start one.
size_t SameInStretches(std::span<const float> line, std::span<const float> stream, size_t min_run) {
  constexpr size_t kKey = 16;
  auto key = [](const float* x) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < kKey; ++i) {
      uint32_t bits;
      std::memcpy(&bits, x + i, 4);
      h = (h ^ bits) * 1099511628211ull;
    }
    return h;
  };
  auto silent = [](const float* x) {
    return std::all_of(x, x + kKey, [](float v) { return std::fabs(v) <= 1.0f / 32768; });
  };
  if (stream.size() < kKey || line.size() < kKey) return 0;
  std::unordered_multimap<uint64_t, size_t> at;
  for (size_t i = 0; i + kKey <= stream.size(); ++i)
    if (!silent(&stream[i])) at.emplace(key(&stream[i]), i);
  std::vector<bool> same(line.size(), false);
  // From each block's start: a stretch that began earlier covers it already.
  for (size_t from = 0; from + kKey <= line.size(); from += 480) {
    if (same[from] || silent(&line[from])) continue;
    auto [b, e] = at.equal_range(key(&line[from]));
    for (auto it = b; it != e; ++it) {
      size_t n = 0;
      while (from + n < line.size() && it->second + n < stream.size() && line[from + n] == stream[it->second + n]) ++n;
      if (n >= min_run) std::fill_n(same.begin() + std::ptrdiff_t(from), n, true);
    }
  }
  return size_t(std::count(same.begin(), same.end(), true));
}

TEST(SoundServerLineUp, AStreamWithHolesPutInLinesUpAndOneWithBlocksLostOrAtAnotherRateDoesNot) {
  // A voice-like signal: a tone whose loudness rises and falls unevenly.
  std::vector<float> sent;
  for (int i = 0; i < 48 * 3000; ++i) {
    const double t = i / 48000.0;
    const double level = 0.3 * (1.2 + std::sin(2 * M_PI * 3.1 * t) * std::sin(2 * M_PI * 0.7 * t + 1) +
                                0.5 * std::sin(2 * M_PI * 7.3 * t));
    sent.push_back(float(level * std::sin(2 * M_PI * 220 * t)));
  }
  // Silence put in at block boundaries, as the server does when the stream
  // falls behind, and quantised to the sink's 16 bits.
  std::vector<float> holed;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (i % 480 == 0 && (i / 480) % 23 == 7) holed.insert(holed.end(), 480 * (1 + (i / 480) % 3), 0.0f);
    holed.push_back(std::round(sent[i] * 32767) / 32767);
  }
  std::vector<float> dropped;  // every tenth block lost
  for (size_t i = 0; i < sent.size(); ++i)
    if ((i / 480) % 10 != 9) dropped.push_back(sent[i]);
  std::vector<float> zeroed = sent;  // every tenth block silent
  for (size_t i = 0; i < zeroed.size(); ++i)
    if ((i / 480) % 10 == 9) zeroed[i] = 0;
  std::vector<float> slow;  // a stream said to be at 44.1 kHz, played at 48
  for (size_t i = 0; double(i) * 44100 / 48000 < double(sent.size() - 1); ++i)
    slow.push_back(sent[size_t(double(i) * 44100 / 48000)]);

  const std::vector<double> want = audiotest::Envelope(WithoutHoles(sent), 48000);
  const int to = int(want.size()) - 300;
  auto worst = [&](const std::vector<float>& played) {
    double r = 2;
    for (const Piece& p : LineUp(want, audiotest::Envelope(WithoutHoles(played), 48000), to, 500, 300, 20))
      r = std::min(r, p.correlation);
    return r;
  };
  EXPECT_GE(worst(holed), 0.98);
  EXPECT_LT(worst(dropped), 0.9);
  EXPECT_LT(worst(slow), 0.9);

  // What was sent against the WAV: stretches of blocks the same, however
  // late each comes; none with a block in ten lost or silent.
  std::vector<float> late(48 * 700, 0.0f);
  late.insert(late.end(), sent.begin() + 48 * 1000, sent.begin() + 48 * 1500);
  late.insert(late.end(), 48 * 90, 0.0f);
  late.insert(late.end(), sent.begin() + 48 * 1500, sent.begin() + 48 * 1700);
  late.insert(late.end(), sent.begin() + 48 * 2000, sent.end());
  const size_t stretch = 48 * 120;
  EXPECT_EQ(SameInStretches(sent, late, stretch), size_t(48) * (500 + 200 + 1000));
  EXPECT_EQ(SameInStretches(sent, holed, stretch), 0u);  // quantised: no longer the same
  EXPECT_EQ(SameInStretches(sent, dropped, stretch), 0u);
  EXPECT_EQ(SameInStretches(sent, zeroed, stretch), 0u);
  EXPECT_EQ(SameInStretches(sent, slow, stretch), 0u);
}

TEST_F(SampleSoundServerTest, ThePrivateServersSinkHearsTheVoicesAsThePlayersStreamSentThem) {
  PrivateSoundServer server;
  std::string why;
  ASSERT_TRUE(server.Start(kSink, &why)) << why;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);

  // The sink's monitor, captured from before the play starts.
  auto backend = platform::audio::CreatePulseBackend("qvx-sample-capture");
  ASSERT_TRUE(backend) << "the private server does not answer";
  std::mutex mu;
  std::condition_variable cv;
  std::vector<float> captured;
  // Bounded only against a runaway server: how long the player takes to
  // start (long on a loaded machine) must not cut the line short.
  const size_t cap = size_t(48) * 120000;
  auto in = backend->OpenInput(std::string(kSink) + ".monitor", {{48000, 1}, 480, nullptr},
                               [&](const float* buf, size_t n) {
                                 std::lock_guard lock(mu);
                                 for (size_t i = 0; i < n && captured.size() < cap; ++i) captured.push_back(buf[i]);
                                 cv.notify_all();
                               });
  ASSERT_TRUE(in && in->Start());

  platform::audio::SetPulseWriteTapForTesting([this](const void* stream, const float* buf, size_t frames,
                                                     uint32_t channels, uint32_t) {
    std::lock_guard lock(sent_mu_);
    std::vector<float>& to = sent_[stream];
    for (size_t i = 0; i < frames; ++i) to.push_back(buf[i * channels]);
  });

  // Real time: no stepped clock, no WAV output; the engine opens the
  // server PULSE_SERVER names.
  platform::RunLoop::ResetForTesting();
  ASSERT_NO_FATAL_FAILURE(StartPlayer(nullptr));
  size_t play_start = 0;  // what the monitor held when the play began
  {
    std::lock_guard lock(mu);
    play_start = captured.size();
  }

  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(kPlayMs));
  player_.reset();
  platform::audio::SetPulseWriteTapForTesting({});
  // The play's stretch and a second after it; the limit is for a server
  // that stopped delivering.
  const size_t want = play_start + size_t(48) * (kPlayMs + 1000);
  {
    std::unique_lock lock(mu);
    cv.wait_for(lock, 60s, [&] { return captured.size() >= want; });
  }
  in->Stop();
  in.reset();
  backend.reset();
  std::vector<float> heard;
  {
    std::lock_guard lock(mu);
    heard.assign(captured.begin(), captured.begin() + std::ptrdiff_t(std::min(want, captured.size())));
  }
  ASSERT_GT(heard.size(), play_start + size_t(48) * kPlayMs);
  ASSERT_EQ(sent_.size(), 1u) << "the player plays through one stream";
  const std::vector<float>& stream = sent_.begin()->second;

  // The line as the stream sent it and as the sink played it, holes out.
  const std::vector<double> out = audiotest::Envelope(WithoutHoles(stream), 48000);
  const std::vector<double> in_sink = audiotest::Envelope(WithoutHoles(heard), 48000);
  ASSERT_GT(out.size(), 1000u) << "the player's stream sent no line";
  // The last blocks sent may not have been played before the stream went.
  const std::vector<Piece> pieces = LineUp(out, in_sink, int(out.size()) - 300, 500, 300, 20);
  for (const Piece& p : pieces) {
    EXPECT_GE(p.correlation, 0.98) << "from " << p.fromMs << " ms of what was sent, " << p.lagMs << " ms off";
  }
  EXPECT_LE(in_sink.size(), out.size() + 100) << "the sink played more than the stream sent";

  // About as loud as headless: the line's first two seconds, holes out, against
  // the WAV's.
  const std::vector<float> wav = PlayIntoWav();
  ASSERT_GT(wav.size(), size_t(48) * (kPlayMs - 500));
  const std::vector<float> wav_line = WithoutHoles(wav);
  const std::vector<float> heard_line = WithoutHoles(std::span(heard).subspan(play_start));
  ASSERT_GE(wav_line.size(), size_t(48) * 2000) << "the WAV output holds no line";
  // The engine's real-time sound is its headless sound until its jitter
  // buffer is starved (after which its decoder's state may differ for
  // good): a stretch of the line sample for sample, longer than a block in
  // ten lost or silent leaves.
  const size_t same = SameInStretches(wav, stream, 48 * 120);
  EXPECT_GT(same, 0u) << "the stream never sends the line as the WAV has it";
  ASSERT_GE(heard_line.size(), size_t(48) * 2000);
  const double heard_rms = Rms(std::span(heard_line).first(size_t(48) * 2000));
  const double wav_rms = Rms(std::span(wav_line).first(size_t(48) * 2000));
  std::printf("monitor against the stream: %zu pieces, lag %d ms at the end; %zu ms the WAV's; level %.1f dB of the WAV's\n",
              pieces.size(), pieces.empty() ? 0 : pieces.back().lagMs, same / 48,
              20 * std::log10(std::max(heard_rms, 1e-9) / wav_rms));
  EXPECT_GT(heard_rms, 0.1 * wav_rms) << "the monitor is (nearly) silent";
}

}  // namespace
