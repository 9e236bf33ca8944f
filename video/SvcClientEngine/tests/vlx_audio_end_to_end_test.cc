// Heard end to end: speech through the source channel into packets, over
// a network that loses and reorders within the window, through the listen
// channel and the renderer to the WAV device, on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_device.h"
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"
#include "video/SvcClientEngine/vlx_audio_source_channel.h"
#include "video/SvcClientEngine/vlx_mac_audio_player.h"

namespace {

using namespace std::chrono_literals;
namespace pa = platform::audio;

constexpr int kFrames = 100;  // 3 s of 30 ms frames

std::vector<int16_t> SpeechLike(size_t samples) {
  std::vector<int16_t> out(samples);
  double phase = 0;
  uint32_t noise = 5;
  for (size_t n = 0; n < samples; ++n) {
    const double t = static_cast<double>(n) / 16000.0;
    const double syllable = std::fmod(t, 0.25) / 0.25;
    phase += 2 * M_PI * (120 + 50 * std::sin(2 * M_PI * 0.9 * t)) / 16000.0;
    double v = 0;
    for (int h = 1; h <= 20; ++h) v += std::sin(h * phase) / h;
    noise = noise * 1664525u + 1013904223u;
    const double hiss = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    const double s = syllable < 0.7 ? 7000 * std::sin(M_PI * syllable / 0.7) * v : 1500 * hiss;
    out[n] = static_cast<int16_t>(std::lround(std::clamp(s, -32768.0, 32767.0)));
  }
  return out;
}

struct Packet {
  std::vector<uint8_t> bytes;
  int seq;
  bool fec;
};

class Collect : public IVlxAudioTransportSink {
 public:
  int SendPacket(int, unsigned char* p, int n) override {
    packets.push_back({{p, p + n}, (p[2] << 8) | p[3], (p[1] & 0x7F) != 9});
    return 0;
  }
  std::vector<Packet> packets;
};

class AudioEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    std::string tmpl = ::testing::TempDir() + "vlxe2eXXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    speech_ = SpeechLike(480 * kFrames);
  }
  void TearDown() override {
    VlxSetAudioBackend(nullptr, nullptr);
    platform::RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }

  std::vector<Packet> Send() {
    CAudioSourceChannel source(nullptr, 77);
    Collect net;
    audio_sample_struct_ f = {1, 16000, 1, 16};
    EXPECT_EQ(source.SetInputFormat(&f, 30), 0);
    source.SetLossRate(0.05f);
    source.SetRtpTransportSink(&net);
    source.StartSend();
    for (int k = 0; k < kFrames; ++k) {
      source.InputMediaFrame(reinterpret_cast<unsigned char*>(speech_.data() + 480 * k), 960, 30u * static_cast<unsigned>(k + 1));
    }
    return net.packets;
  }

  // The coder's round trip of the whole signal, as one decoder hears it.
  std::vector<int16_t> RoundTrip() {
    CG722Codec enc, dec;
    std::vector<int16_t> out;
    for (int k = 0; k < kFrames; ++k) {
      void* coded = nullptr;
      int n = 0;
      enc.EncodeFrame(speech_.data() + 480 * k, 960, &coded, n);
      void* pcm = nullptr;
      int m = 0;
      dec.DecodeFrame(coded, n, &pcm, m);
      const auto* s = static_cast<const int16_t*>(pcm);
      out.insert(out.end(), s, s + m / 2);
    }
    return out;
  }

  // Plays the packets, one media packet every 30 ms, into a WAV file; the
  // left channel of what was heard.
  std::vector<float> Hear(const std::vector<Packet>& packets, const std::set<int>& lost, bool shuffle) {
    std::vector<Packet> wire;
    for (const Packet& p : packets) {
      if (!p.fec && lost.count(p.seq)) continue;
      wire.push_back(p);
    }
    if (shuffle) {
      for (size_t i = 0; i + 1 < wire.size(); i += 7) std::swap(wire[i], wire[i + 1]);
    }
    const std::string path = dir_ + "/heard" + std::to_string(lost.size()) + ".wav";
    VlxSetAudioBackend(pa::CreateWavBackend({path, "", 0}), &platform::RunLoop::Current());
    {
      CVlxMacAudioPlayer player;
      CAudioListenChannel listen(nullptr, 77);
      listen.SetExternalRender(&player);
      for (const Packet& p : wire) {
        std::vector<uint8_t> b = p.bytes;
        listen.InputPacket(b.data(), static_cast<int>(b.size()), 0, 0);
        if (!p.fec) platform::RunLoop::Current().RunFor(30ms);
      }
      platform::RunLoop::Current().RunFor(4s);
      listen.SetExternalRender(nullptr);
    }
    VlxSetAudioBackend(nullptr, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::ReadFile(path, uint64_t{1} << 26, bytes));
    pa::WavData wav;
    EXPECT_TRUE(pa::ParseWav(bytes, wav));
    std::vector<float> left;
    for (size_t i = 0; i < wav.samples.size(); i += 2) left.push_back(wav.samples[i]);
    return left;
  }

  // Where the expected stream (160 samples of silence, then expected)
  // starts in what was heard.
  static size_t Align(const std::vector<float>& heard, const std::vector<int16_t>& expected) {
    size_t h = 0;
    while (h < heard.size() && heard[h] == 0.0f) ++h;
    size_t e = 0;
    while (e < expected.size() && expected[e] == 0) ++e;
    return h - e - 160;
  }

  platform::ManualClock clock_;
  std::string dir_;
  std::vector<int16_t> speech_;
};

// The device writes 16 bits scaled by 32767: a sample comes back within 1.
bool Same(float heard, int16_t sent) { return std::fabs(heard * 32767.0f - sent * (32767.0f / 32768.0f)) <= 1.0f; }

TEST_F(AudioEndToEndTest, WithoutLossTheOutputIsTheRoundTripDelayedBy160Samples) {
  const std::vector<Packet> packets = Send();
  const std::vector<int16_t> expected = RoundTrip();
  const std::vector<float> heard = Hear(packets, {}, true);
  const size_t at = Align(heard, expected);
  ASSERT_LT(at + 160 + expected.size(), heard.size());
  for (size_t i = 0; i < 160; ++i) ASSERT_EQ(heard[at + i], 0.0f) << i;
  // All but the held-back tail of the last frame.
  for (size_t i = 0; i + 160 < expected.size(); ++i) ASSERT_TRUE(Same(heard[at + 160 + i], expected[i])) << i;
}

TEST_F(AudioEndToEndTest, LostFramesComeBackFromFecOrAreConcealedNeverSilent) {
  const std::vector<Packet> packets = Send();
  // Which media packets an FEC packet follows (it covers that one and the
  // one before).
  std::vector<int> covered;
  for (size_t i = 1; i < packets.size(); ++i) {
    if (packets[i].fec) covered.push_back(packets[i].seq);
  }
  ASSERT_GE(covered.size(), 10u);
  // 5 %: four covered frames lost in the first two seconds (the later or
  // the earlier of a pair), one uncovered frame late on.
  std::set<int> lost = {covered[0], covered[2] - 1, covered[4], covered[6] - 1};
  int uncovered = 90;
  while (std::find(covered.begin(), covered.end(), uncovered) != covered.end() ||
         std::find(covered.begin(), covered.end(), uncovered + 1) != covered.end())
    ++uncovered;
  lost.insert(uncovered);
  const std::vector<int16_t> expected = RoundTrip();
  const std::vector<float> heard = Hear(packets, lost, true);
  const size_t at = Align(heard, expected);
  // Exact up to the uncovered loss (sequence n is frame n - 1), whose
  // concealment crossfades the held-back last 160 samples before it.
  const size_t exact_until = static_cast<size_t>(uncovered - 1) * 480 - 160;
  ASSERT_LT(at + 160 + expected.size(), heard.size());
  for (size_t i = 0; i < exact_until; ++i) ASSERT_TRUE(Same(heard[at + 160 + i], expected[i])) << i;
  // The concealed frame and the rest carry sound: no 10 ms of silence.
  for (size_t f = exact_until; f + 160 < expected.size(); f += 160) {
    float peak = 0;
    for (size_t i = f; i < f + 160; ++i) peak = std::max(peak, std::fabs(heard[at + 160 + i]));
    ASSERT_GT(peak, 0.0f) << f;
  }
}

}  // namespace
