// The engine's devices and units against the server PULSE_SERVER names,
// which must have a null sink called "qvx_null" (scripts/test starts a
// private one); skips otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "audio/AudioEngine/capture/tnd_ae_audio_capture_platform_mac.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_data_sink.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/device/tnd_device_enumerator_mac.h"
#include "audio/AudioEngine/device/tnd_volume_control_mac.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback_platform_mac.h"
#include "platform/audio/playback_stream.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/tests/pulse/tone_analysis.h"

namespace {

constexpr char kSink[] = "qvx_null";
// A PulseAudio sink's monitor is a source that delivers what is played into the sink, so a test
// can record its own output.
constexpr char kMonitor[] = "qvx_null.monitor";
constexpr TndAEVolumeCtrlType kType{};

using tndae_test::Device;

// Installs the backend only after the null sink has been found; GTEST_SKIP returns from SetUp and
// the test body does not run. The sink's index is kept because the server assigns it, and a test
// needs it to look the device up.
class EnginePulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = platform::audio::CreatePulseBackend("tndae-tests");
    if (!backend) GTEST_SKIP() << "no sound server answers";
    for (const platform::audio::DeviceInfo& d : backend->Devices()) {
      if (d.uid == kSink) sink_index_ = static_cast<long>(d.index);
    }
    if (sink_index_ < 0) GTEST_SKIP() << "the server has no " << kSink << " sink";
    TndAeSetAudioBackend(std::move(backend), nullptr);
  }
  void TearDown() override { TndAeSetAudioBackend(nullptr, nullptr); }
  // Negative means not found, as 0 can be a real index.
  long sink_index_ = -1;
};

TEST_F(EnginePulseTest, DevicesAndVolumesOfTheServer) {
  TNDDeviceEnumeratorMac e;
  TndAEdeviceID id{};
  EXPECT_EQ(e.GetSysDefaultSpeaker(id, 0), 0);
  // Which devices are the defaults is up to the server, so only their presence can be checked.
  EXPECT_STRNE(id.szDeviceUID, "");
  EXPECT_EQ(id.cDeviceKind, 's');
  EXPECT_EQ(e.GetSysDefaultMicrophone(id, 0), 0);
  EXPECT_STRNE(id.szDeviceUID, "");
  EXPECT_EQ(id.cDeviceKind, 'm');
  ASSERT_TRUE(TNDDeviceEnumeratorMac::GetTNDAEDeviceIDByDeviceID(id, static_cast<unsigned long>(sink_index_)));
  EXPECT_STREQ(id.szDeviceUID, kSink);

  TNDVolumeControlMac speaker(Device(kSink, 's'));
  ASSERT_TRUE(speaker.HasOutput());
  speaker.SetVolume(32768, kType);
  // The value passes through a float scalar and the server's own volume steps, and reading
  // truncates, so a small difference is allowed. Full scale, further down, must come back exactly.
  EXPECT_NEAR(speaker.GetVolume(kType), 32768, 2);
  EXPECT_EQ(speaker.Mute(kType), 0);
  EXPECT_TRUE(speaker.IsMute(kType));
  speaker.UnMute(kType);
  EXPECT_FALSE(speaker.IsMute(kType));
  speaker.SetVolume(65535, kType);
  EXPECT_EQ(speaker.GetVolume(kType), 65535);
  TNDVolumeControlMac mic(Device(kMonitor, 'm'));
  EXPECT_TRUE(mic.HasInput());
  EXPECT_FALSE(mic.HasOutput());
}

// A 1 kHz tone at half of full scale, one channel of float.
class ToneHandle : public CAUCommandHandle {
 public:
  int ReadInputAudioData(void*& buffer, unsigned long bytes) override {
    auto* out = static_cast<float*>(buffer);
    // A float takes 4 bytes, so a request of 1920 bytes is 480 samples. phase_ runs on from one
    // call to the next; starting each buffer at zero would break the wave at the seams and spoil
    // the measured period.
    for (unsigned long i = 0; i < bytes / 4; ++i, ++phase_) {
      out[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(phase_) / 48000.0));
    }
    return static_cast<int>(bytes);
  }

 private:
  uint64_t phase_ = 0;
};

// OnData runs while the test thread waits, so mu guards the samples and cv wakes the waiter. Once
// kWant samples are in, the vector stops growing, however long the capture goes on.
class CollectingSink : public ITndAeAudioDataSink {
 public:
  int OnData(unsigned char* samples, int length) override {
    std::lock_guard lock(mu);
    const auto* p = reinterpret_cast<const int16_t*>(samples);
    // The length is in bytes and a sample takes two of them.
    for (int i = 0; i < length / 2 && got.size() < kWant; ++i) got.push_back(p[i]);
    cv.notify_all();
    return 0;
  }
  static constexpr size_t kWant = 48000;  // one second at 48 kHz
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int16_t> got;
};

// The tone goes from ToneHandle through the play channel into the null sink, and from its monitor
// through the capture device into CollectingSink, where level and pitch are measured.
TEST_F(EnginePulseTest, ToneThroughThePlayChannelComesBackThroughTheRecordChannel) {
  TNDVolumeControlMac speaker(Device(kSink, 's'));
  // The level is checked to within 1 dB, so a volume or mute left on the sink from before would
  // fail the test.
  speaker.SetVolume(65535, kType);
  speaker.UnMute(kType);

  ToneHandle tone;
  CAudioUnitPlayChannel play;
  ASSERT_EQ(play.Init(2, 48000, 0, kSink, &tone), 0);

  CollectingSink sink;
  TndAeAudioCapturePlatformMac capture;
  capture.SetSink(&sink);
  TndAEdeviceID monitor = Device(kMonitor, 'm');
  capture.SetDevice(&monitor);
  // The sizes depend on each other: one channel of 16 bits makes a block of 2 bytes, and 48000
  // blocks a second make 96000 bytes.
  const TNDWAVEFORMAT format{20, 1, 1, 48000, 96000, 2, 16};
  ASSERT_EQ(capture.OpenDevice(&format), 0);

  ASSERT_EQ(play.StartPlayChannel(), 0);
  ASSERT_EQ(capture.StartCapture(), 0);
  ASSERT_NE(capture.GetRecordChannel(), nullptr);
  ASSERT_TRUE(capture.GetRecordChannel()->IsStarted());
  {
    std::unique_lock lock(sink.mu);
    sink.cv.wait(lock, [&] { return sink.got.size() >= CollectingSink::kWant; });
  }
  // Stopped after the lock's scope has ended: OnData takes the same mutex, and holding it here
  // could leave the two waiting for each other.
  capture.StopCapture();
  play.StopPlayChannel();

  // The second half second, past the start-up.
  std::vector<int16_t> tail(sink.got.begin() + CollectingSink::kWant / 2, sink.got.end());
  const platform::audio::tone_test::ToneReading reading = platform::audio::tone_test::ReadTone(tail, 1 / 32767.5);
  ASSERT_GE(reading.counted, tail.size() / 2) << "less than half of the tail carried sound";
  // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. One decibel either way
  // accepts roughly 0.315 to 0.397.
  EXPECT_NEAR(20 * std::log10(reading.rms / (0.5 / std::sqrt(2.0))), 0.0, 1.0);
  // Half a second of 1 kHz holds 500 cycles, so 200 leaves room for gaps in the recording.
  ASSERT_GE(reading.crossings, 200u);
  EXPECT_EQ(reading.period, 48u);  // 1 kHz at 48 kHz
}

// The latency the play channel noted for what its first render writes
// (what the voices' hold-back reads), signalled.
class FirstRenderHandle : public CAUCommandHandle {
 public:
  int ReadInputAudioData(void*& buffer, unsigned long bytes) override {
    std::memset(buffer, 0, bytes);
    std::lock_guard lock(mu);
    // Only the first call is recorded; later renders would overwrite the value under test with one
    // measured once the stream is running.
    if (!read) {
      read = true;
      noted_us = platform::audio::PlaybackLatencyUs();
      cv.notify_all();
    }
    return static_cast<int>(bytes);
  }
  std::mutex mu;
  std::condition_variable cv;
  bool read = false;
  uint32_t noted_us = 0;
};

// What the play channel renders first is held back for: the new stream's
// latency, known from its first write on (the server tells its timing only
// after it, and a new stream's next write can be seconds away).
TEST_F(EnginePulseTest, ThePlayChannelNotesItsLatencyFromItsFirstRender) {
  // The noted latency is shared by the whole process. Starting from 0 keeps an earlier stream's
  // figure from passing, since 0 lies below the lower bound of 20 ms.
  platform::audio::NotePlaybackLatencyUs(0);
  FirstRenderHandle handle;
  CAudioUnitPlayChannel play;
  ASSERT_EQ(play.Init(2, 48000, 0, kSink, &handle), 0);
  ASSERT_EQ(play.StartPlayChannel(), 0);
  {
    std::unique_lock lock(handle.mu);
    handle.cv.wait(lock, [&] { return handle.read; });
  }
  // Stopped before the lock is taken again, because a render still under way needs the same mutex
  // to finish.
  play.StopPlayChannel();
  std::lock_guard lock(handle.mu);
  EXPECT_GE(handle.noted_us, 20000u);
  EXPECT_LE(handle.noted_us, 500000u);
}

}  // namespace
