// Runs against the server PULSE_SERVER names, which must have a null sink
// called "qvx_null" as its only sink (scripts/test starts a private one);
// skips otherwise. A tone played through the play channel comes back from
// the sink's monitor through the record channel.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "mediachannels/audio/soundmanager/sound_manager_channels.h"
#include "platform/audio/pulse_backend.h"

namespace {

class CopyCodec : public CKQAudioCodec {
 public:
  int Decode(const uint8_t* in, int n, uint8_t* out, int cap) override {
    const int k = std::min(n, cap);
    std::memcpy(out, in, size_t(k));
    return k;
  }
};

TEST(SoundManagerSoundTest, ThePlayChannelsToneComesBackThroughTheRecordChannel) {
  std::unique_ptr<platform::audio::Backend> server = platform::audio::CreatePulseBackend("qvx-tests");
  if (!server) GTEST_SKIP() << "no sound server answers";
  bool found = false;
  for (const auto& d : server->Devices()) found |= d.uid == "qvx_null.monitor";
  if (!found) GTEST_SKIP() << "the server has no qvx_null sink";
  platform::sound::SetSoundBackendForTesting(server.get());

  // 1 kHz at 8 kHz: a period of 8 samples, at half of full scale.
  CopyCodec codec;
  CKQAudioPlayChannel play;
  play.Init(1, 8000, 16);
  ASSERT_FALSE(play.OpenDevice(0));
  play.AttachAudioCodec(&codec);
  std::vector<uint8_t> record(396);
  for (int i = 0; i < 198; ++i) {
    const auto s = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * i / 8.0)));
    std::memcpy(&record[2 * size_t(i)], &s, 2);
  }
  for (int i = 0; i < 400; ++i) play.ReceiveData(record.data(), int(record.size()), 0);  // about 10 s
  ASSERT_EQ(play.ASoundStartPlay(), 0);

  CKQAudioRecordChannel rec;
  ASSERT_FALSE(rec.OpenDevice(0)) << "no input device";
  CKQBufferWave wave;
  std::vector<uint8_t> out(CKQAudioRecordChannel::kThinnedBytes);
  wave.Prepare(out.data());
  // The first records may come before the tone reaches the monitor.
  std::vector<int16_t> samples(160);
  int loud = 0;
  for (int tries = 0; tries < 200 && loud < 3; ++tries) {
    ASSERT_EQ(rec.RecordWaveBuffer(&wave), 0);
    std::memcpy(samples.data(), out.data(), out.size());
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    loud = peak > 8000 ? loud + 1 : 0;
  }
  ASSERT_GE(loud, 3) << "the tone never came back";
  // The record channel keeps 8 of every 22 samples: the monitor's 48 kHz
  // becomes 48000 × 8 / 22 Hz, where 1 kHz has a period of about 17.5.
  std::vector<int> rising;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) rising.push_back(int(i));
  ASSERT_GE(rising.size(), 7u);
  const double period = double(rising.back() - rising.front()) / double(rising.size() - 1);
  EXPECT_NEAR(period, 48000.0 * 8 / 22 / 1000, 0.6);
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak, 16384, 2500);

  rec.Close();
  play.Close();
  platform::sound::SetSoundBackendForTesting(nullptr);
}

}  // namespace
