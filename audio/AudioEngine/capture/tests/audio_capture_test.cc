/*
 * Checks the capture path at two levels. Some tests push int16 bytes straight into
 * CTndAeAudioCapture::OnData and look at the blocks its receivers get; others run
 * TndAeAudioCapturePlatformMac over a fake or WAV file backend and look at the pieces its sink
 * gets. Result codes are tested with FakeCapturePlatform in the platform's place. Backend and run
 * loop are shared between tests, so CaptureTest sets and resets them around each one, and the WAV
 * test does the same by hand.
 */
#include "audio/AudioEngine/capture/tnd_ae_audio_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine/capture/tnd_ae_audio_capture_platform_mac.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "platform/audio/wav_format.h"
#include "platform/base/run_loop.h"

#include <cstdio>
#include <unistd.h>

namespace {

using Samples = std::vector<int16_t>;

// 96000 bytes per second make 960 bytes, or 480 samples, per 10 ms, and the block and piece sizes
// expected below follow from that.
constexpr TNDWAVEFORMAT kMono48k{20, 1, 1, 48000, 96000, 2, 16};

TndAEdeviceID Device(const char* uid) { return tndae_test::Device(uid, 'm'); }

// Byte rate and block alignment grow with the channel count: two channels give 192000 and 4.
TNDWAVEFORMAT Format(uint16_t channels) {
  return {20, 1, channels, 48000, 96000u * channels, static_cast<uint16_t>(2 * channels), 16};
}

struct Block {
  Samples samples;
  TNDWAVEFORMAT format;
};

class RecordingReceiver : public ICaptureReceiver {
 public:
  int OnCaptureData(int channel, CTndAeMediaBlock* block) override {
    // The front end reports its blocks on channel 0. Samples and format are copied out, so the
    // tests need no reference to the block afterwards.
    EXPECT_EQ(channel, 0);
    const auto* p = reinterpret_cast<const int16_t*>(block->GetReadPtr());
    blocks.push_back({Samples(p, p + block->GetLeftLength() / 2), block->m_WaveFormat});
    return 0;
  }
  std::vector<Block> blocks;
};

class RecordingSink : public ITndAeAudioDataSink {
 public:
  int OnData(unsigned char* samples, int length) override {
    const auto* p = reinterpret_cast<const int16_t*>(samples);
    // Each call is kept as its own piece, so a test can count deliveries as well as compare
    // samples.
    pieces.emplace_back(p, p + length / 2);
    return 0;
  }
  std::vector<Samples> pieces;
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    auto b = std::make_unique<tndae_test::FakeBackend>();
    // Only borrowed: ownership goes to TndAeSetAudioBackend on the next line, and the tests use
    // this pointer to steer the backend.
    backend_ = b.get();
    TndAeSetAudioBackend(std::move(b), nullptr);
  }
  void TearDown() override {
    TndAeSetAudioBackend(nullptr, nullptr);
    platform::RunLoop::ResetForTesting();
  }
  // A started front end on the platform over the fake backend.
  std::unique_ptr<CTndAeAudioCapture> Started(uint16_t channels, unsigned interval = 10) {
    auto c = std::make_unique<CTndAeAudioCapture>();
    // receiver_ belongs to the fixture and so outlives the front end returned here, which the test
    // body holds.
    c->AddCaptureReceiver(&receiver_);
    c->SetTimerInterval(interval);
    TndAEdeviceID d = Device("mic");
    TNDWAVEFORMAT f = Format(channels);
    EXPECT_EQ(c->SetDevice(&d, &f), 0);
    EXPECT_EQ(c->StartCapture(), 0);
    return c;
  }
  // Takes the samples by value because OnData wants a pointer it could write through; the caller's
  // data stays as it was.
  static int Push(CTndAeAudioCapture& c, Samples s) {
    return c.OnData(reinterpret_cast<unsigned char*>(s.data()), static_cast<int>(s.size() * 2));
  }
  tndae_test::FakeBackend* backend_ = nullptr;
  RecordingReceiver receiver_;
};

// A ramp makes a lost, repeated or swapped sample show up in a plain comparison.
Samples Counting(size_t n, int first = 0) {
  Samples s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(first + static_cast<int>(i));
  return s;
}

TEST_F(CaptureTest, PushesAreCutIntoBlocksOfOneInterval) {
  auto c = Started(1);
  Push(*c, Counting(1024));  // 2048 bytes, frame 960
  // 2048 bytes are two blocks of 960 and 128 left over. With those the second push makes 2176
  // bytes, again two blocks, and 256 stay.
  ASSERT_EQ(receiver_.blocks.size(), 2u);
  EXPECT_EQ(c->GetPendingLength(), 128u);
  Push(*c, Counting(1024, 1024));
  ASSERT_EQ(receiver_.blocks.size(), 4u);
  EXPECT_EQ(c->GetPendingLength(), 256u);
  // Every block is 480 samples and they join without a gap.
  Samples all;
  for (const Block& b : receiver_.blocks) {
    EXPECT_EQ(b.samples.size(), 480u);
    all.insert(all.end(), b.samples.begin(), b.samples.end());
  }
  EXPECT_EQ(all, Counting(1920));
  EXPECT_EQ(receiver_.blocks[0].format.nChannels, 1);
  EXPECT_EQ(receiver_.blocks[0].format.nAvgBytesPerSec, 96000u);
}

TEST_F(CaptureTest, PendingBytesStartTheNextBlock) {
  auto c = Started(1);
  Push(*c, Counting(450));  // 900 bytes pending
  EXPECT_TRUE(receiver_.blocks.empty());
  EXPECT_EQ(c->GetPendingLength(), 900u);
  Push(*c, Counting(50, 450));  // 100 bytes: one block of 900 + 60, 40 left
  ASSERT_EQ(receiver_.blocks.size(), 1u);
  // Equal to one unbroken ramp only if the 900 held bytes go out ahead of the new ones.
  EXPECT_EQ(receiver_.blocks[0].samples, Counting(480));
  EXPECT_EQ(c->GetPendingLength(), 40u);
}

TEST_F(CaptureTest, ChannelsAreMixedDownToMono) {
  {
    auto c = Started(2);
    Samples stereo(1920);
    // Each pair sums to -3. Integer division toward zero makes that -1, where rounding down would
    // give -2.
    for (size_t i = 0; i < 960; ++i) {
      stereo[2 * i] = static_cast<int16_t>(i);
      stereo[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i) - 3);  // (i + (-i - 3)) / 2 = -1
    }
    Push(*c, stereo);  // 3840 bytes
    ASSERT_EQ(receiver_.blocks.size(), 2u);
    for (const Block& b : receiver_.blocks) {
      EXPECT_EQ(b.samples, Samples(480, -1));
      EXPECT_EQ(b.format.nChannels, 1);
      EXPECT_EQ(b.format.nAvgBytesPerSec, 96000u);
      EXPECT_EQ(b.format.nBlockAlign, 2);
    }
    EXPECT_EQ(c->GetPendingLength(), 0u);
  }
  // Both parts of the test record into the same receiver, so the stereo blocks must go before the
  // count starts again.
  receiver_.blocks.clear();
  {
    auto c = Started(4);
    Samples four;
    // 4 + 4 + 4 - 5 = 7, and 7 / 4 is cut to 1 where rounding to the nearest would give 2.
    for (int i = 0; i < 480; ++i) four.insert(four.end(), {4, 4, 4, -5});
    Push(*c, four);
    ASSERT_EQ(receiver_.blocks.size(), 1u);
    EXPECT_EQ(receiver_.blocks[0].samples, Samples(480, 1));
    EXPECT_EQ(receiver_.blocks[0].format.nBlockAlign, 2);
  }
}

TEST_F(CaptureTest, ReceiversAndStops) {
  auto c = Started(1);
  RecordingReceiver twice;
  EXPECT_EQ(c->AddCaptureReceiver(&twice), 0);
  // A receiver added twice is called twice for each block, and the single removal below drops both
  // entries.
  EXPECT_EQ(c->AddCaptureReceiver(&twice), 0);
  EXPECT_EQ(c->AddCaptureReceiver(nullptr), 30015);
  Push(*c, Counting(480));
  EXPECT_EQ(twice.blocks.size(), 2u);
  EXPECT_EQ(c->RemoveCaptureReceiver(&twice), 0);
  EXPECT_EQ(c->RemoveCaptureReceiver(nullptr), 30015);
  Push(*c, Counting(480));
  EXPECT_EQ(twice.blocks.size(), 2u);
  EXPECT_EQ(receiver_.blocks.size(), 2u);

  long ms = 0;
  c->GetCaptureDelay(ms);
  EXPECT_EQ(ms, 30);
  // Starts at -1 so that a status left unwritten fails the check. 0 is reported while capturing
  // and 1 once stopped.
  CAPTUREPLAYBACKSTATUS status = -1;
  c->GetCaptureStatus(status);
  EXPECT_EQ(status, 0);
  // These 200 bytes are less than a block, so they are still pending when StopCapture is called,
  // which must drop them and not send a short block.
  Push(*c, Counting(100));
  EXPECT_EQ(c->StopCapture(), 0);
  EXPECT_EQ(c->GetPendingLength(), 0u);
  EXPECT_EQ(c->StopCapture(), 30008);
  c->GetCaptureStatus(status);
  EXPECT_EQ(status, 1);
  // Not started: nothing is kept or sent.
  Push(*c, Counting(960));
  EXPECT_EQ(receiver_.blocks.size(), 2u);
  EXPECT_EQ(c->GetPendingLength(), 0u);
}

TEST(CaptureConversion, FloatToInt16) {
  const float in[] = {1.0f, -1.0f, 2.0f, -2.0f, 0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -0.5f};
  // The scale is 32767 and the product is cut toward zero, so 0.5 gives 16383 and not 16384. Out
  // of range values are clamped, which is why -32768 comes only from -2.0, and NaN becomes 0.
  const short want[] = {32767, -32767, 32767, -32768, 16383, 0, 0, -16383};
  short out[8];
  TndAeAudioCapturePlatformMac::Convert_Float32_Int16(in, out, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << in[i];
}

// The input platform: a source at another rate is converted in 10 ms pieces.
TEST_F(CaptureTest, SourceAtAnotherRateIsConvertedOnceTwoPiecesAreHeld) {
  struct Case {
    uint32_t device_rate;
    float ratio;
    uint32_t converter_input;
    size_t frames_per_push;
  };
  // The ratio is device rate over 48000. The converter wants two 10 ms pieces of floats in the
  // ring: 2 * 441 * 4 = 3528 bytes at 44100 Hz and 2 * 480 * 4 = 3840 at 48000 Hz.
  for (const Case& c : {Case{44100, 0.91875f, 3528, 441}, Case{48000, 1.0f, 3840, 480}}) {
    backend_->input_rate = c.device_rate;
    TndAeAudioCapturePlatformMac platform;
    RecordingSink sink;
    platform.SetSink(&sink);
    TndAEdeviceID d = Device("mic");
    platform.SetDevice(&d);
    ASSERT_EQ(platform.OpenDevice(&kMono48k), 0);
    ASSERT_EQ(platform.StartCapture(), 0);
    CAudioUnitRecordChannel* ch = platform.GetRecordChannel();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(backend_->opened_inputs.back(), "mic");
    EXPECT_EQ(backend_->input_options.format, (platform::audio::StreamFormat{48000, 1}));
    EXPECT_FLOAT_EQ(ch->GetRateRatio(), c.ratio);
    EXPECT_EQ(ch->GetConverterInputSize(), c.converter_input);
    EXPECT_EQ(ch->GetFramesPerPiece(), 480u);

    // A 1 kHz tone at the device's rate, 10 ms per push.
    std::vector<float> tone(c.frames_per_push * 20);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / c.device_rate));
    }
    backend_->capture(tone.data(), c.frames_per_push);
    // One push holds a single piece, half of what the converter waits for.
    EXPECT_TRUE(sink.pieces.empty()) << c.device_rate;
    backend_->capture(tone.data() + c.frames_per_push, c.frames_per_push);
    ASSERT_EQ(sink.pieces.size(), 1u) << c.device_rate;
    EXPECT_EQ(sink.pieces[0].size(), 480u);  // 960 int16 bytes
    // Twenty pushes give nineteen pieces, because a piece leaves only while two are held and so
    // one stays behind.
    for (int p = 2; p < 20; ++p) backend_->capture(tone.data() + p * c.frames_per_push, c.frames_per_push);
    ASSERT_EQ(sink.pieces.size(), 19u);
    // After the converter's start-up the tone comes out at 48 kHz: 10 rising
    // zero crossings per piece and its level.
    Samples out;
    for (size_t p = 4; p < sink.pieces.size(); ++p) out.insert(out.end(), sink.pieces[p].begin(), sink.pieces[p].end());
    int crossings = 0;
    int peak = 0;
    for (size_t i = 1; i < out.size(); ++i) {
      if (out[i - 1] < 0 && out[i] >= 0) ++crossings;
      peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    }
    // A 1 kHz cycle is 48 samples at 48 kHz, so the 15 pieces compared hold 7200 / 48 = 150
    // cycles. One more or less depends on where the stretch cuts the wave.
    EXPECT_NEAR(crossings, static_cast<int>(out.size() / 48), 1) << c.device_rate;
    EXPECT_NEAR(peak, 16383, 400) << c.device_rate;
  }
}

TEST_F(CaptureTest, StereoSourceIsMixedToMonoFloat) {
  backend_->input_channels = 2;
  TndAeAudioCapturePlatformMac platform;
  RecordingSink sink;
  platform.SetSink(&sink);
  platform.OpenDevice(&kMono48k);
  platform.StartCapture();
  std::vector<float> lr;
  // The average is 0.5, which becomes 16383. The left channel alone would give 24575, the right
  // one 8191, and a plain sum 32767.
  for (int i = 0; i < 960; ++i) lr.insert(lr.end(), {0.75f, 0.25f});
  backend_->capture(lr.data(), 480);
  // The offset counts floats: 480 stereo frames are 960 of them. Only this second push brings the
  // ring to the two pieces needed for a delivery.
  backend_->capture(lr.data() + 960, 480);
  ASSERT_EQ(sink.pieces.size(), 1u);
  EXPECT_EQ(sink.pieces[0], Samples(480, 16383));
}

TEST_F(CaptureTest, DeviceEventsRebuildTheUnit) {
  TndAeAudioCapturePlatformMac platform;
  TndAEdeviceID d = Device("mic");
  platform.SetDevice(&d);
  platform.OpenDevice(&kMono48k);
  platform.StartCapture();
  // The test calls this callback itself to play the device events, so the platform must have
  // installed it by now.
  ASSERT_TRUE(backend_->devices_changed);
  ASSERT_EQ(backend_->opened_inputs.size(), 1u);
  // An event that does not touch the device changes nothing.
  backend_->devices.push_back({"other", "Other", 12, true, false});
  backend_->devices_changed();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(backend_->opened_inputs.size(), 1u);
  // The device goes (the unit is rebuilt on the default) and comes back.
  auto mic = backend_->devices[1];
  // Index 1 is taken to be mic; the copy made above is put back later to play its return.
  backend_->devices.erase(backend_->devices.begin() + 1);
  backend_->default_input = "duplex";
  backend_->devices_changed();
  EXPECT_EQ(backend_->opened_inputs.size(), 1u);  // only posted so far
  platform::RunLoop::Current().RunUntilIdle();
  backend_->devices.push_back(mic);
  backend_->devices_changed();
  platform::RunLoop::Current().RunUntilIdle();
  // In order: the first start, a try for the mic that is gone, the fall back to the default input,
  // and the return to the mic.
  EXPECT_EQ(backend_->opened_inputs, (std::vector<std::string>{"mic", "mic", "duplex", "mic"}));
  EXPECT_TRUE(backend_->input->running);
  EXPECT_TRUE(platform.GetRecordChannel()->IsStarted());

  // A new device while capturing moves the unit.
  TndAEdeviceID duplex = Device("duplex");
  // Unlike a device event, this moves the unit at once, without a turn of the run loop.
  platform.SetDevice(&duplex);
  EXPECT_EQ(backend_->opened_inputs.back(), "duplex");
  EXPECT_TRUE(platform.IsDeviceSet(&duplex));
  EXPECT_FALSE(platform.IsDeviceSet(&d));
}

// A 44.1 kHz WAV file as the source: the unit delivers the file's rate, the
// channel converts to the 48 kHz asked for once two pieces are held.
TEST(CaptureWavSource, FileAtAnotherRateIsConvertedInPieces) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/tndae-capXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/in.wav";
  {
    Samples tone(44100);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0));
    }
    std::vector<uint8_t> bytes = platform::audio::Pcm16WavHeader({44100, 1}, static_cast<uint32_t>(tone.size() * 2));
    const auto* p = reinterpret_cast<const uint8_t*>(tone.data());
    bytes.insert(bytes.end(), p, p + tone.size() * 2);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  // The loop is given the address of a local clock, so it is reset at the end of the test while
  // the clock still exists.
  loop.SetClock(&clock);
  TndAeSetAudioBackend(platform::audio::CreateWavBackend({"", path}), &loop);
  {
    TndAeAudioCapturePlatformMac platform;
    RecordingSink sink;
    platform.SetSink(&sink);
    TndAEdeviceID d = Device("wav-input");
    platform.SetDevice(&d);
    ASSERT_EQ(platform.OpenDevice(&kMono48k), 0);
    ASSERT_EQ(platform.StartCapture(), 0);
    CAudioUnitRecordChannel* ch = platform.GetRecordChannel();
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(ch->IsStarted());
    EXPECT_EQ(ch->GetConverterInputSize(), 3528u);
    // Step until the first piece: just before, the ring held one render of
    // 480 floats (1920 bytes, below 3528); with the second (3840 bytes) one
    // piece of 441 floats was taken.
    uint32_t before = 0;
    // The limit of 100 steps lets a source that delivers nothing end in a failed check and not in
    // an endless loop.
    for (int ms = 0; ms < 100 && sink.pieces.empty(); ++ms) {
      before = ch->GetRing()->GetDataLengthOfBuffer();
      loop.RunFor(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(before, 1920u);
    // A render brings 480 floats but a piece takes only 441, so 2076 bytes stay, less than the
    // 3528 needed for another piece.
    EXPECT_EQ(ch->GetRing()->GetDataLengthOfBuffer(), 3840u - 441 * 4);
    EXPECT_EQ(sink.pieces[0].size(), 480u);
    loop.RunFor(std::chrono::milliseconds(500));
    Samples out;
    for (size_t p = 4; p < sink.pieces.size(); ++p) {
      ASSERT_EQ(sink.pieces[p].size(), 480u);
      out.insert(out.end(), sink.pieces[p].begin(), sink.pieces[p].end());
    }
    // Demands more than 25 full pieces, so that a source that dries up early cannot pass the
    // crossing count on a few samples.
    ASSERT_GT(out.size(), 48000u / 4);
    int crossings = 0;
    for (size_t i = 1; i < out.size(); ++i) crossings += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings, static_cast<int>(out.size() / 48), 1);
    platform.StopCapture();
  }
  // The inner scope has destroyed the platform object by now, so the backend is not replaced under
  // a live channel.
  TndAeSetAudioBackend(nullptr, nullptr);
  platform::RunLoop::ResetForTesting();
  std::remove(path.c_str());
  // Removes only an empty directory, which is why the file is deleted first.
  rmdir(dir);
}

// A platform whose every answer the test sets.
class FakeCapturePlatform : public ITndAeAudioCapturePlatform {
 public:
  bool IsFormatSupport(const TNDWAVEFORMAT&) override { return supported; }
  int GetDefaultFormat(TNDWAVEFORMAT* f) override {
    if (default_rv == 0) *f = kMono48k;
    return default_rv;
  }
  int OpenDevice(const TNDWAVEFORMAT*) override { return open_rv; }
  int CloseDevice() override { return close_rv; }
  int StartCapture() override { return start_rv; }
  int StopCapture() override { return stop_rv; }
  int SetDevice(const TndAEdeviceID* d) override {
    // Noted even when set_rv reports a failure. In the refusal case the front end must therefore
    // answer IsDeviceSet from the result code it got.
    uid = d->szDeviceUID;
    return set_rv;
  }
  bool IsDeviceSet(const TndAEdeviceID* d) override { return uid == d->szDeviceUID; }
  int SetSink(ITndAeAudioDataSink*) override { return 0; }
  int OnUnifiedTimer() override { return 0; }
  bool supported = true;
  int default_rv = 0, open_rv = 0, close_rv = 0, start_rv = 0, stop_rv = 0, set_rv = 0;
  std::string uid;
};

TEST(CaptureCodes, ResultCodes) {
  TNDWAVEFORMAT f = kMono48k;
  TndAEdeviceID d = Device("mic");
  struct Case {
    const char* name;
    std::function<int(CTndAeAudioCapture&, FakeCapturePlatform&)> act;
    int rv;
  };
  // Each case prepares the front end, then makes one answer of the platform fail and returns the
  // code of the call under test. Failures of open, start, stop and close each have their own code.
  const Case cases[] = {
      {"start without device", [](CTndAeAudioCapture& c, FakeCapturePlatform&) { return c.StartCapture(); }, 30005},
      {"null format", [&](CTndAeAudioCapture& c, FakeCapturePlatform&) { return c.SetDevice(&d, nullptr); }, 30004},
      {"open fails",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         c.SetDevice(&d, &f);
         p.open_rv = -1;
         return c.StartCapture();
       },
       30002},
      {"start fails",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         c.SetDevice(&d, &f);
         p.start_rv = -1;
         return c.StartCapture();
       },
       30003},
      {"stop fails",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         c.SetDevice(&d, &f);
         c.StartCapture();
         p.stop_rv = -1;
         return c.StopCapture();
       },
       30006},
      {"close fails",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         c.SetDevice(&d, &f);
         c.StartCapture();
         p.close_rv = -1;
         return c.StopCapture();
       },
       30007},
      {"already set while capturing",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform&) {
         c.SetDevice(&d, &f);
         c.StartCapture();
         // Stereo differs from the format in use, so the comparison below shows that SetDevice
         // wrote the running format back into the caller's struct.
         TNDWAVEFORMAT asked = Format(2);
         const int rv = c.SetDevice(&d, &asked);
         EXPECT_EQ(std::memcmp(&asked, &kMono48k, sizeof asked), 0);
         return rv;
       },
       30004},
      {"no usable format",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         // Closes both ways to a format: the requested one is not supported and the platform has
         // no default to offer.
         p.supported = false;
         p.default_rv = -1;
         return c.SetDevice(&d, &f);
       },
       30001},
      {"platform refuses the device",
       [&](CTndAeAudioCapture& c, FakeCapturePlatform& p) {
         // A number outside the front end's own codes, which shows that the platform's answer to
         // SetDevice is passed on unchanged.
         p.set_rv = 55;
         const int rv = c.SetDevice(&d, &f);
         EXPECT_FALSE(c.IsDeviceSet());
         return rv;
       },
       55},
  };
  for (const Case& c : cases) {
    // A new platform and front end for each case, so that answers set by one case do not carry
    // over to the next.
    auto* p = new FakeCapturePlatform;
    CTndAeAudioCapture capture(p);
    EXPECT_EQ(c.act(capture, *p), c.rv) << c.name;
  }
  // Without a platform the calls must still answer with a code, and SetTimerInterval gives back
  // the interval it was handed.
  CTndAeAudioCapture none(nullptr);
  EXPECT_EQ(none.SetDevice(&d, &f), 30004);
  EXPECT_EQ(none.StopCapture(), 30008);
  EXPECT_EQ(none.SetTimerInterval(10), 10);
}

}  // namespace
