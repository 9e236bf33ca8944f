// The older play and record channels on the sound channel layer, over a
// backend whose output the test pulls block by block and whose input
// delivers a signal the test chose.
#include "mediachannels/audio/soundmanager/sound_manager_channels.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"

namespace {

using namespace platform::audio;
namespace snd = platform::sound;

// Renders on the calling thread and only when Pull is called, so a test decides exactly how many
// frames have played at each check. While stopped, Pull returns zeros without touching the
// callback.
class PulledOutput : public AudioUnit {
 public:
  PulledOutput(StreamFormat f, RenderCallback r) : format_(f), render_(std::move(r)) {}
  bool Start() override { return running_ = true; }
  void Stop() override { running_ = false; }
  bool Close() override { return true; }
  bool IsRunning() const override { return running_; }
  StreamFormat format() const override { return format_; }
  // Interleaved frames of one render call.
  std::vector<float> Pull(size_t frames) {
    std::vector<float> out(frames * format_.channels, 0.0f);
    if (running_) render_(out.data(), frames);
    return out;
  }

 private:
  StreamFormat format_;
  RenderCallback render_;
  bool running_ = false;
};

// Delivers its signal in 10 ms blocks from a thread of its own, then
// silence until stopped.
class SignalInput : public AudioUnit {
 public:
  SignalInput(StreamFormat f, InputCallback cb, std::vector<float> signal)
      : format_(f), input_(std::move(cb)), signal_(std::move(signal)) {}
  // The thread has to be joined before the members go: destroying a joinable std::thread ends the
  // program, and the loop uses input_ and signal_.
  ~SignalInput() override { Stop(); }
  bool Start() override {
    // Set before the thread starts, because the loop tests it first and would otherwise leave
    // without delivering a block.
    running_ = true;
    thread_ = std::thread([this] {
      // At 48000 Hz a block is 480 frames, which in stereo makes buf 960 floats. The position at
      // counts floats, not frames.
      const size_t block = format_.sample_rate / 100;
      std::vector<float> buf(block * format_.channels);
      for (size_t at = 0; running_; at += buf.size()) {
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = at + i < signal_.size() ? signal_[at + i] : 0.0f;
        input_(buf.data(), block);
        std::this_thread::yield();
      }
    });
    return true;
  }
  void Stop() override {
    // The flag is cleared before the join, or the join would wait on a loop that never ends. The
    // joinable test lets Stop run twice, as it does when the destructor follows an explicit Stop.
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  bool Close() override { return true; }
  bool IsRunning() const override { return running_; }
  StreamFormat format() const override { return format_; }

 private:
  StreamFormat format_;
  InputCallback input_;
  std::vector<float> signal_;
  // Atomic because the test's side writes it while the delivery thread reads it.
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// Stands between the channels and the sound layer's devices: it reports a chosen list of inputs
// and one output, and remembers what was opened. Tests fill inputs and signal before opening a
// channel, then read back openedInput and inputFormat.
class TestBackend : public Backend {
 public:
  std::string Name() const override { return "test"; }
  std::vector<DeviceInfo> Devices() override {
    std::vector<DeviceInfo> out;
    uint32_t i = 0;
    // The uid is the name with "in-" in front, so a test can tell whether a channel opened a
    // device by uid or by name. The index keeps counting into the output entry below.
    for (const std::string& n : inputs) out.push_back({"in-" + n, n, i++, false, true});
    out.push_back({"out", "Speakers", i, true, false});
    return out;
  }
  std::string DefaultOutputUid() override { return "out"; }
  std::string DefaultInputUid() override { return inputs.empty() ? "" : "in-" + inputs[0]; }
  void SetDevicesChangedCallback(std::function<void()>) override {}
  std::unique_ptr<AudioUnit> OpenOutput(const std::string&, const UnitOptions& o, RenderCallback r) override {
    auto u = std::make_unique<PulledOutput>(o.format, std::move(r));
    // Ownership goes to the caller; the raw pointer is for pulling and is good only while the
    // caller keeps the unit. A later open replaces it.
    output = u.get();
    return u;
  }
  std::unique_ptr<AudioUnit> OpenInput(const std::string& uid, const UnitOptions& o, InputCallback cb) override {
    openedInput = uid;
    inputFormat = o.format;
    // The signal is copied into the unit, so it has to be set before the input opens, and each
    // opened unit plays it from the start.
    return std::make_unique<SignalInput>(o.format, std::move(cb), signal);
  }
  VolumeControl* Volume(const std::string&, bool) override { return nullptr; }

  std::vector<std::string> inputs{"USB Mic"};
  std::vector<float> signal;
  PulledOutput* output = nullptr;
  std::string openedInput;
  StreamFormat inputFormat;
};

// Decoding is a copy: the records carry 16-bit samples.
class CopyCodec : public CKQAudioCodec {
 public:
  int Decode(const uint8_t* in, int n, uint8_t* out, int cap) override {
    // Whatever exceeds the capacity is dropped, which makes the channel's chunk limit visible in
    // the output.
    const int k = std::min(n, cap);
    std::memcpy(out, in, size_t(k));
    return k;
  }
};

// Builds count samples as little-endian byte pairs, starting at v and adding step each time. A
// step of 0 gives a constant level; Samples(-3000, 50, -1) runs down to -3049.
std::vector<uint8_t> Samples(int v, int count, int step) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i, v += step) {
    const auto s = static_cast<int16_t>(v);
    out.push_back(uint8_t(s & 0xFF));
    out.push_back(uint8_t((s >> 8) & 0xFF));
  }
  return out;
}

// The left channel, 16-bit, of frames rendered at 48 kHz.
std::vector<int> Left(const std::vector<float>& interleaved) {
  std::vector<int> out;
  // Undoes the scaling of 16-bit samples to floats, 0.5 becoming 16384. The stride of 2 relies on
  // a stereo output.
  for (size_t i = 0; i < interleaved.size(); i += 2) out.push_back(int(std::lround(interleaved[i] * 32768.0f)));
  return out;
}

class SoundManagerChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override { snd::SetSoundBackendForTesting(&backend_); }
  // Takes the backend away from the layer while the member still exists, so no pointer to it
  // outlives the fixture.
  void TearDown() override { snd::SetSoundBackendForTesting(nullptr); }
  // Every sixth frame at 48 kHz is a source frame at 8 kHz.
  std::vector<int> PullSourceFrames(size_t frames) {
    // 48000 / 8000 = 6 output frames per source frame. Taking indexes 0, 6, 12 and so on skips the
    // frames in between, provided the pull starts on a source frame; pulling in whole multiples of
    // 6 keeps it so.
    std::vector<int> left = Left(backend_.output->Pull(frames * 6));
    std::vector<int> out;
    for (size_t i = 0; i < left.size(); i += 6) out.push_back(left[i]);
    return out;
  }

  TestBackend backend_;
  CopyCodec codec_;
};

TEST_F(SoundManagerChannelsTest, RecordsPlayInOrderAtEightKilohertzEachCutTo396Bytes) {
  CKQAudioPlayChannel play;
  play.Init(1, 8000, 16);
  ASSERT_FALSE(play.OpenDevice(0));
  play.AttachAudioCodec(&codec_);
  // 100 samples from 1000, 250 from 5000 (only 198 of them fit in 396
  // bytes), 50 from -3000.
  const auto a = Samples(1000, 100, 1), b = Samples(5000, 250, 1), c = Samples(-3000, 50, -1);
  // All three are queued before playback starts, so the first pulled frame is already 1000 and the
  // expected list needs no leading silence.
  play.ReceiveData(a.data(), int(a.size()), 0);
  play.ReceiveData(b.data(), int(b.size()), 0);
  play.ReceiveData(c.data(), int(c.size()), 0);
  ASSERT_EQ(play.ASoundStartPlay(), 0);
  ASSERT_NE(backend_.output, nullptr);
  // The rate is held as 16.16 fixed point, hence the shift.
  EXPECT_EQ(play.soundInfo()->sampleRate, 8000u << 16);
  const std::vector<int> got = PullSourceFrames(100 + 198 + 50 + 20);
  std::vector<int> want;
  for (int i = 0; i < 100; ++i) want.push_back(1000 + i);
  for (int i = 0; i < 198; ++i) want.push_back(5000 + i);
  for (int i = 0; i < 50; ++i) want.push_back(-3000 - i);
  for (int i = 0; i < 20; ++i) want.push_back(0);  // then silence while nothing is queued
  ASSERT_EQ(got.size(), want.size());
  // One step of slack covers rounding on the way through floats.
  for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1) << "source frame " << i;
  EXPECT_TRUE(play.GetVolumeFlag());
  EXPECT_EQ(play.records().GetCount(), 0);

  // A record arriving later plays after the silence.
  const auto d = Samples(700, 30, 0);
  play.ReceiveData(d.data(), int(d.size()), 0);
  // How much silence is already on its way when the record arrives is not fixed, so the test
  // searches a long pull for the samples instead of expecting them at an offset.
  std::vector<int> later = PullSourceFrames(3000);
  const auto first = std::find(later.begin(), later.end(), 700);
  ASSERT_NE(first, later.end());
  // Exactly 30 means the record was played once and whole.
  EXPECT_EQ(std::count(later.begin(), later.end(), 700), 30);
  play.Close();
}

TEST_F(SoundManagerChannelsTest, VolumePauseAndStop) {
  CKQAudioPlayChannel play;
  play.Init(1, 8000, 16);
  ASSERT_FALSE(play.OpenDevice(0));
  play.AttachAudioCodec(&codec_);
  // Four records of 198 samples give 792 source frames, the budget that the pulls below draw on.
  for (int i = 0; i < 4; ++i) {
    const auto r = Samples(8000, 198, 0);
    play.ReceiveData(r.data(), int(r.size()), 0);
  }
  ASSERT_EQ(play.ASoundStartPlay(), 0);
  EXPECT_EQ(PullSourceFrames(10), std::vector<int>(10, 8000));
  ASSERT_EQ(play.ASetPlayVolume(play.soundInfo(), 0x80), 0);  // half of 0x100
  // The very next pull is at half level, so the volume also reaches sound that was queued before
  // the change.
  EXPECT_EQ(PullSourceFrames(10), std::vector<int>(10, 4000));
  ASSERT_EQ(play.ASoundPause(), 0);
  // More time passes here than one 198-sample record lasts; had the pause consumed data, the
  // remainder checked below would come up short.
  EXPECT_EQ(PullSourceFrames(500), std::vector<int>(500, 0));
  ASSERT_EQ(play.ResumeSound(), 0);
  // The pause lost nothing: 198 × 4 − 20 frames are left.
  std::vector<int> rest = PullSourceFrames(198 * 4 - 20);
  EXPECT_EQ(rest, std::vector<int>(rest.size(), 4000));
  ASSERT_EQ(play.ASoundStop(), 0);
  EXPECT_EQ(PullSourceFrames(10), std::vector<int>(10, 0));
  EXPECT_EQ(play.ASetPlayVolume(nullptr, 0x100), kSoundInfoInvalid);
}

TEST_F(SoundManagerChannelsTest, VersionTwoOneRecordsWaitForThePlayTimeOrAreSpacedBy30Ms) {
  CKQAudioPlayChannel play;
  play.Init(1, 8000, 16);
  ASSERT_FALSE(play.OpenDevice(0));
  play.AttachAudioCodec(&codec_);
  play.SetIsVersion21(true);
  unsigned playTime = 400;
  // The channel gets the address, not the value, so the test moves the clock by writing to
  // playTime. The variable has to outlive the channel's use of it.
  play.SetTimePassAddr(&playTime);
  const auto r = Samples(1234, 40, 0);
  play.ReceiveData(r.data(), int(r.size()), 500);
  ASSERT_EQ(play.ASoundStartPlay(), 0);
  // The clock stands at 400 and the record is due at 500, so 3000 source frames pass without any
  // of its 40 samples.
  std::vector<int> early = PullSourceFrames(3000);
  EXPECT_EQ(std::count(early.begin(), early.end(), 1234), 0) << "played before its time";
  playTime = 600;
  std::vector<int> due = PullSourceFrames(3000);
  EXPECT_EQ(std::count(due.begin(), due.end(), 1234), 40);
  play.Close();

  // Timestamp mode: three records of one time are handed 1000, 1030, 1060,
  // a later one its own time.
  CKQAudioPlayChannel stamped;
  stamped.Init(1, 8000, 16);
  ASSERT_FALSE(stamped.OpenDevice(0));
  stamped.AttachAudioCodec(&codec_);
  stamped.SetIsVersion21(true);
  stamped.SetTimeStamp(true);
  // In this mode the address is used the other way round: FillBuffer writes the time of the record
  // it hands out, and the loop below collects it.
  playTime = 0;
  stamped.SetTimePassAddr(&playTime);
  for (unsigned t : {1000u, 1000u, 1000u, 2000u}) stamped.ReceiveData(r.data(), int(r.size()), t);
  // The samples follow the header in the same block, so the storage is sized for both, and 4000
  // bytes leave room above the 2646-byte chunk limit of this version. The vector owns the memory;
  // db must not be deleted.
  std::vector<uint8_t> room(sizeof(SndDoubleBuffer) + 4000);
  auto* db = new (room.data()) SndDoubleBuffer;
  std::vector<unsigned> seen;
  for (int i = 0; i < 4; ++i) {
    // Calls the fill directly, without starting playback, so each step takes one record. The
    // repeated time 1000 advances by 30 per record, while 2000 is later than the running value and
    // is used as it is.
    stamped.FillBuffer(db);
    seen.push_back(playTime);
  }
  EXPECT_EQ(seen, (std::vector<unsigned>{1000, 1030, 1060, 2000}));
}

// Type 1 has no PCM rate of its own and falls back to 8000, even though Init was given 44100: the
// mode and type decide.
TEST_F(SoundManagerChannelsTest, PcmModeSetsTheRate) {
  for (auto [type, rate] : {std::pair{3, 44100u}, {2, 22050u}, {1, 8000u}}) {
    CKQAudioPlayChannel play;
    play.Init(2, 44100, 16);
    play.SetPcmMode(true, type);
    ASSERT_FALSE(play.OpenDevice(0));
    ASSERT_EQ(play.ASoundStartPlay(), 0);
    // The rates are unsigned because 44100 << 16 is 2890137600, which does not fit a signed 32-bit
    // int.
    EXPECT_EQ(play.soundInfo()->sampleRate, rate << 16);
    // Two channels of 16 bits make 4 bytes per frame.
    EXPECT_EQ(play.soundInfo()->bytesPerFrame, 4);
  }
}

TEST_F(SoundManagerChannelsTest, RecordChannelPicksItsDeviceByName) {
  // The rows show an order of preference: a device with another name wins wherever it stands in
  // the list, the first such one if there are several, then "DV Audio". "Built-in audio" is not
  // chosen even when it is alone.
  struct Case {
    std::vector<std::string> inputs;
    bool fails;
    std::string chosen;
  } const cases[] = {
      {{"Built-in audio", "USB Mic"}, false, "USB Mic"},
      {{"Built-in audio", "DV Audio"}, false, "DV Audio"},
      {{"DV Audio", "iSight", "USB Mic"}, false, "iSight"},
      {{"DV Audio", "Built-in audio"}, false, "DV Audio"},
      {{"Built-in audio"}, true, ""},
      {{}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.empty() ? "none" : c.chosen);
    backend_.inputs = c.inputs;
    CKQAudioRecordChannel rec;
    // OpenDevice returns true on failure, which is why it is compared with fails directly.
    EXPECT_EQ(rec.OpenDevice(0), c.fails);
    EXPECT_EQ(rec.deviceName(), c.chosen);
    if (!c.fails) {
      // The layer's devices run at 48 kHz in stereo: 60 ms is 11520 bytes.
      EXPECT_EQ(rec.mode(), 10);
      EXPECT_EQ(rec.bufferLength(), 11520);
      EXPECT_EQ(rec.state(), CKQChannel::kOpen);
    }
  }
}

TEST_F(SoundManagerChannelsTest, RecordWaveBufferKeepsTheFirstChannelThinnedToEightOfEveryTwentyTwoSamples) {
  // Left: 0, 1, 2, … ; right: their negatives.
  for (int i = 0; i < 2000; ++i) {
    // With the right channel negated, a sample taken from the wrong channel would show up with the
    // wrong sign.
    backend_.signal.push_back(float(i) / 32768.0f);
    backend_.signal.push_back(-float(i) / 32768.0f);
  }
  CKQAudioRecordChannel rec;
  ASSERT_FALSE(rec.OpenDevice(0));
  EXPECT_EQ(backend_.openedInput, "");  // nothing records before asked
  CKQBufferWave wave;
  // The filler makes bytes that the recording left unwritten stand out in the comparison.
  std::vector<uint8_t> out(CKQAudioRecordChannel::kThinnedBytes, 0xEE);
  EXPECT_EQ(rec.RecordWaveBuffer(&wave), CKQAudioRecordChannel::kRecordFailed);  // no record data
  // The wave is given a pointer into out, so out must stay alive and keep its size until the
  // recording is done.
  wave.Prepare(out.data());
  ASSERT_EQ(rec.RecordWaveBuffer(&wave), 0);
  EXPECT_EQ(backend_.openedInput, "in-USB Mic");
  EXPECT_EQ(backend_.inputFormat, (StreamFormat{48000, 2}));
  // Sample k of the 160: group k / 8 of 22 samples, its sample 3 × (k % 8).
  for (int k = 0; k < 160; ++k) {
    int16_t s = 0;
    std::memcpy(&s, out.data() + 2 * k, 2);
    // Offsets 0, 3, 6 up to 21 are kept in each group of 22. Sample 9 is in group 1 at offset 3,
    // so it is 22 + 3 = 25. The 160 samples span 20 groups, or 440 frames, well within the 2000
    // supplied.
    ASSERT_EQ(s, 22 * (k / 8) + 3 * (k % 8)) << "sample " << k;
  }
}

TEST_F(SoundManagerChannelsTest, DeviceGain) {
  CKQAudioRecordChannel rec;
  // Without an open device both setters refuse, and the getter reports 0x8000, which is 0.5 in
  // 16.16 and equals the gain for 0 percent.
  EXPECT_EQ(rec.SetDeviceGainA(50), -1);
  EXPECT_EQ(rec.SetDeviceGain(0x10000), -1);
  EXPECT_EQ(rec.GetDeviceGain(), 0x8000);
  // percent / 100 + 0.5 in 16.16.
  for (auto [percent, fixed] : {std::pair{100, 98304L}, {0, 32768L}, {50, 65536L}}) {
    CKQAudioRecordChannel r;
    ASSERT_FALSE(r.OpenDevice(0));
    ASSERT_EQ(r.SetDeviceGainA(percent), 0);
    EXPECT_EQ(r.GetDeviceGain(), fixed);
  }
}

// The channel layer alone: commands run in order, callbacks after what was
// queued before them, immediate commands at once.
std::vector<int> g_calls;
// The channel takes a plain function pointer, which cannot capture, so the order of calls is noted
// in a global. param1 tells the callbacks apart.
void Note(snd::SndChannel*, snd::SndCommand* cmd) { g_calls.push_back(cmd->param1); }

TEST_F(SoundManagerChannelsTest, ChannelRunsItsQueueInOrder) {
  snd::SndChannel* chan = nullptr;
  // Only sampledSynth among the two synthesizer values tried gives a channel.
  ASSERT_EQ(snd::SndNewChannel(&chan, 1, 0, Note), snd::notEnoughHardwareErr);
  ASSERT_EQ(snd::SndNewChannel(&chan, snd::sampledSynth, 0, Note), snd::noErr);
  g_calls.clear();
  const uint8_t eight[4] = {128 + 64, 128 - 64, 128, 255};  // offset binary
  // The commands below carry just the addresses of these headers, and the headers the addresses of
  // their samples, so all of them must stay in scope until the sound has played.
  snd::SoundHeader h8{eight, 4, 48000u << 16, 1, 8, snd::kSoundNotCompressed};
  const int16_t sixteen[2] = {1000, -1000};
  snd::SoundHeader h16{sixteen, 2, 24000u << 16, 1, 16, snd::kSoundNotCompressed};  // half rate: each twice
  snd::SndCommand b8{snd::bufferCmd, 0, reinterpret_cast<intptr_t>(&h8)};
  snd::SndCommand b16{snd::bufferCmd, 0, reinterpret_cast<intptr_t>(&h16)};
  snd::SndCommand cb1{snd::callBackCmd, 1, 0}, cb2{snd::callBackCmd, 2, 0};
  ASSERT_EQ(snd::SndDoCommand(chan, &b8, false), snd::noErr);
  ASSERT_EQ(snd::SndDoCommand(chan, &cb1, false), snd::noErr);
  ASSERT_EQ(snd::SndDoCommand(chan, &b16, false), snd::noErr);
  ASSERT_EQ(snd::SndDoCommand(chan, &cb2, false), snd::noErr);
  // Three of the four frames are pulled, so the first sound is still unfinished and the callback
  // queued behind it may not run yet. 192 in offset binary is 64, and 64 × 256 = 16384.
  std::vector<int> got = Left(backend_.output->Pull(3));
  EXPECT_EQ(got, (std::vector<int>{16384, -16384, 0}));
  EXPECT_TRUE(g_calls.empty());
  got = Left(backend_.output->Pull(6));
  // 255 - 128: 127 of 128; then the 24 kHz sound, each frame twice with
  // the midpoint between, after the first callback and before the second.
  EXPECT_EQ(got, (std::vector<int>{32512, 1000, 0, -1000, -1000, 0}));
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
  // Counts source frames, 4 + 2, not the nine output frames pulled.
  EXPECT_EQ(snd::SndPlayedFrames(chan), 6u);

  // Quiet drops what plays and what waits; a full queue refuses with noWait.
  ASSERT_EQ(snd::SndDoCommand(chan, &b16, false), snd::noErr);
  ASSERT_EQ(snd::SndDoCommand(chan, &cb1, false), snd::noErr);
  snd::SndCommand quiet{snd::quietCmd, 0, 0};
  ASSERT_EQ(snd::SndDoImmediate(chan, &quiet), snd::noErr);
  EXPECT_EQ(Left(backend_.output->Pull(4)), std::vector<int>(4, 0));
  // Still two calls: the callback waiting behind the dropped sound went with it.
  EXPECT_EQ(g_calls.size(), 2u);
  snd::OSErr last = snd::noErr;
  // noWait matters here: nothing pulls output during the loop, so waiting for room in the full
  // queue would not end. The limit of 200 stops the loop if the queue never refuses.
  for (int i = 0; i < 200 && last == snd::noErr; ++i) last = snd::SndDoCommand(chan, &cb1, true);
  EXPECT_EQ(last, snd::queueFull);
  EXPECT_EQ(snd::SndDoCommand(nullptr, &cb1, true), snd::badChannel);
  EXPECT_EQ(snd::SndDisposeChannel(chan, true), snd::noErr);
}

}  // namespace
