#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/block_pacer.h"
#include "platform/audio/playback_stream.h"
#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"

namespace platform::audio {
namespace {

class PacedDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::ResetForTesting();
    ResetPlaybackSettings();
    loop().SetClock(&clock_);
    char tmpl[] = "/tmp/qvx-audio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    ResetPlaybackSettings();
    RunLoop::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }
  RunLoop& loop() { return RunLoop::Current(); }
  UnitOptions Options(StreamFormat f, size_t frames) { return {f, frames, &loop()}; }
  std::vector<std::string> DirEntries() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename());
    return out;
  }

  ManualClock clock_;
  std::string dir_;
};

TEST_F(PacedDevicesTest, PacerKeepsExactFrameTimeForUnevenBlocks) {
  std::vector<Duration> fired;
  BlockPacer pacer(&loop(), 48000, 512, [&] { fired.push_back(clock_.Now()); });
  pacer.Start();
  loop().RunFor(1s);
  // 512 frames at 48 kHz: 10.666… ms; block n falls at floor(n × 32 ms / 3).
  ASSERT_EQ(fired.size(), 93u);
  EXPECT_EQ(fired[0], Duration(10666666));
  EXPECT_EQ(fired[1], Duration(21333333));
  EXPECT_EQ(fired[2], 32ms);
  EXPECT_EQ(fired[92], Duration(992000000));
  pacer.Stop();
  loop().RunFor(1s);
  EXPECT_EQ(fired.size(), 93u);
}

TEST_F(PacedDevicesTest, PacerStartsOverWhenFarBehind) {
  std::vector<Duration> fired;
  BlockPacer pacer(&loop(), 1000, 10, [&] { fired.push_back(clock_.Now()); });  // 10 ms blocks
  pacer.Start();
  loop().RunFor(10ms);
  clock_.Advance(55ms);  // the loop was held up
  loop().RunFor(20ms);
  EXPECT_EQ(fired, (std::vector<Duration>{10ms, 65ms, 75ms, 85ms}));
}

TEST_F(PacedDevicesTest, AHeldPacerKeepsNoTimerAndCountsAgainFromItsRelease) {
  std::vector<Duration> fired;
  BlockPacer pacer(&loop(), 1000, 10, [&] { fired.push_back(clock_.Now()); });
  pacer.SetHeld(true);  // before the start too
  pacer.Start();
  loop().RunFor(25ms);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(loop().NextTimerDue(), Duration::max());
  pacer.SetHeld(false);
  loop().RunFor(25ms);  // let go at 25 ms
  pacer.SetHeld(true);
  loop().RunFor(50ms);
  EXPECT_EQ(loop().NextTimerDue(), Duration::max());
  pacer.SetHeld(false);
  pacer.SetHeld(true);  // taken back before it ran: stays held
  loop().RunFor(50ms);
  pacer.SetHeld(false);
  loop().RunFor(10ms);
  EXPECT_EQ(fired, (std::vector<Duration>{35ms, 45ms, 160ms}));
  // Stopped while held, it starts held; a change after the stop counts at
  // the next start.
  pacer.SetHeld(true);
  pacer.Stop();
  pacer.SetHeld(false);
  pacer.Start();
  loop().RunFor(10ms);
  EXPECT_EQ(fired.back(), 170ms);
}

// Paused, the null output renders nothing until play goes on; the file
// output renders throughout, so what it records never depends on a pause.
TEST_F(PacedDevicesTest, OnlyTheNullOutputRestsWhilePaused) {
  auto null = CreateNullBackend();
  auto wav = CreateWavBackend({dir_ + "/out.wav", ""});
  int null_blocks = 0, wav_blocks = 0;
  auto a = null->OpenOutput("", Options({1000, 1}, 10), [&](float*, size_t) { ++null_blocks; });
  auto b = wav->OpenOutput("", Options({1000, 1}, 10), [&](float*, size_t) { ++wav_blocks; });
  ASSERT_TRUE(a && b && a->Start() && b->Start());
  loop().RunFor(30ms);
  SetPlaybackPaused(true);
  loop().RunFor(100ms);
  EXPECT_TRUE(a->IsRunning());
  EXPECT_EQ(null_blocks, 3);
  EXPECT_EQ(wav_blocks, 13);
  SetPlaybackPaused(false);
  loop().RunFor(30ms);
  EXPECT_EQ(null_blocks, 6);
  EXPECT_EQ(wav_blocks, 16);
  // Opened while paused, it waits for play too.
  SetPlaybackPaused(true);
  int late_blocks = 0;
  auto c = null->OpenOutput("", Options({1000, 1}, 10), [&](float*, size_t) { ++late_blocks; });
  ASSERT_TRUE(c && c->Start());
  loop().RunFor(30ms);
  EXPECT_EQ(late_blocks, 0);
  a.reset();  // gone while a change may be queued for it
  SetPlaybackPaused(false);
  loop().RunFor(30ms);
  EXPECT_EQ(late_blocks, 3);
  EXPECT_TRUE(b->Close());
}

TEST_F(PacedDevicesTest, DefaultDevicesOnEveryBackend) {
  auto null = CreateNullBackend();
  EXPECT_EQ(null->DefaultOutputUid(), "null-output");
  EXPECT_EQ(null->DefaultInputUid(), "null-input");
  EXPECT_EQ(null->Devices().size(), 2u);

  auto wav = CreateWavBackend({dir_ + "/out.wav", dir_ + "/in.wav"});
  EXPECT_EQ(wav->DefaultOutputUid(), "wav-output");
  EXPECT_EQ(wav->DefaultInputUid(), "wav-input");
  ASSERT_EQ(wav->Devices().size(), 2u);
  EXPECT_EQ(wav->Devices()[0].name, dir_ + "/out.wav");
  EXPECT_TRUE(wav->Devices()[0].has_output);
  EXPECT_TRUE(wav->Devices()[1].has_input);

  auto out_only = CreateWavBackend({dir_ + "/out.wav", ""});
  EXPECT_EQ(out_only->DefaultInputUid(), "");
  EXPECT_EQ(out_only->OpenInput("", Options({}, 480), nullptr), nullptr);
  EXPECT_EQ(out_only->OpenOutput("no-such-device", Options({}, 480), nullptr), nullptr);
  EXPECT_EQ(out_only->Volume("wav-input", true), nullptr);
}

TEST_F(PacedDevicesTest, NullDevicesRenderIntoSilenceAndCaptureSilence) {
  auto null = CreateNullBackend();
  std::vector<size_t> frames;
  bool silent_on_entry = true;
  auto out = null->OpenOutput("", Options({8000, 2}, 80), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n * 2; ++i) silent_on_entry &= buf[i] == 0.0f;
    std::fill(buf, buf + n * 2, 0.7f);
    frames.push_back(n);
  });
  std::vector<float> captured;
  auto in = null->OpenInput("null-input", Options({8000, 1}, 40), [&](const float* buf, size_t n) {
    captured.insert(captured.end(), buf, buf + n);
  });
  ASSERT_TRUE(out && in);
  ASSERT_TRUE(out->Start() && in->Start());
  loop().RunFor(30ms);
  EXPECT_EQ(frames, (std::vector<size_t>{80, 80, 80}));
  EXPECT_TRUE(silent_on_entry);
  EXPECT_EQ(captured, std::vector<float>(40 * 6, 0.0f));
  EXPECT_TRUE(out->Close());
  EXPECT_FALSE(out->Start());
}

TEST_F(PacedDevicesTest, WavOutputAppearsOnlyAtCloseWithTheRenderedSamples) {
  std::string path = dir_ + "/out.wav";
  auto wav = CreateWavBackend({path, ""});
  wav->Volume("wav-output", false)->SetVolume(VolumeSide::kRight, 0.5f);
  float next = 0.0f;
  auto out = wav->OpenOutput("", Options({1000, 2}, 2), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      buf[2 * i] = buf[2 * i + 1] = next;
      next += 0.25f;
    }
  });
  ASSERT_TRUE(out);
  out->Start();
  loop().RunFor(4ms);  // two blocks of two frames
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"out.wav"}));  // no temporary left behind
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes));
  // Left 0, .25, .5, .75; right at half volume.
  std::vector<uint8_t> want = Pcm16WavHeader({1000, 2}, 16);
  const int16_t samples[] = {0, 0, 8192, 4096, 16384, 8192, 24575, 12288};
  for (int16_t s : samples) {
    want.push_back(static_cast<uint8_t>(s));
    want.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  EXPECT_EQ(bytes, want);
}

// A skip of 3 ms at 1000 Hz in blocks of two frames: the first block and
// the first frame of the second are left out, the rest is written whole.
TEST_F(PacedDevicesTest, WavOutputLeavesOutTheSkippedStart) {
  std::string path = dir_ + "/out.wav";
  WavBackendOptions options{path, ""};
  options.output_skip_ms = 3;
  auto wav = CreateWavBackend(options);
  float next = 0.0f;
  auto out = wav->OpenOutput("", Options({1000, 1}, 2), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i, next += 0.125f) buf[i] = next;
  });
  ASSERT_TRUE(out);
  out->Start();
  loop().RunFor(6ms);  // three blocks
  ASSERT_TRUE(out->Close());
  WavData read;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  ASSERT_EQ(read.samples.size(), 3u);
  EXPECT_NEAR(read.samples[0], 0.375f, 1e-3);
  EXPECT_NEAR(read.samples[2], 0.625f, 1e-3);
}

// A length asked for is the file's to the frame, whatever the block size:
// at 1000 Hz in blocks of four frames with 3 ms skipped, 7 ms is frames 3
// to 9 of the units' sound (played on past it, what comes later is left
// out, and the process's report says when it is whole); a unit closed
// before it ends the file with silence.
TEST_F(PacedDevicesTest, WavOutputHoldsExactlyTheLengthAskedFor) {
  const std::string path = dir_ + "/meeting.wav";
  WavBackendOptions options{path, ""};
  options.output_skip_ms = 3;
  options.output_length_ms = 7;
  SetProcessWavOutput(options);
  auto wav = CreateWavBackend(options);
  float next = 0.0f;
  auto out = wav->OpenOutput("", Options({1000, 1}, 4), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i, next += 1.0f / 32) buf[i] = next;
  });
  ASSERT_TRUE(out);
  out->Start();
  loop().RunFor(8ms);  // frames 0..7: 3..7 in the file
  EXPECT_FALSE(ProcessWavOutputReport().complete);
  loop().RunFor(8ms);  // 8..15: only 8 and 9 go in
  EXPECT_TRUE(ProcessWavOutputReport().complete);
  ASSERT_TRUE(out->Close());
  WavData read;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  ASSERT_EQ(bytes.size(), 44u + 7 * 2);
  ASSERT_EQ(read.samples.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(read.samples[i], float(i + 3) / 32, 1e-3) << i;

  // Closed after 6 frames of sound (3 in the file): 4 of silence follow.
  next = 0.0f;
  SetProcessWavOutput(options);
  auto early = wav->OpenOutput("", Options({1000, 1}, 2), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i, next += 1.0f / 32) buf[i] = next;
  });
  ASSERT_TRUE(early);
  early->Start();
  loop().RunFor(6ms);
  ASSERT_TRUE(early->Close());
  EXPECT_FALSE(ProcessWavOutputReport().complete);
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  ASSERT_EQ(read.samples.size(), 7u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(read.samples[i], float(i + 3) / 32, 1e-3) << i;
  for (size_t i = 3; i < 7; ++i) EXPECT_EQ(read.samples[i], 0.0f) << i;
  SetProcessWavOutput({});
}

TEST_F(PacedDevicesTest, MutedWavOutputWritesSilence) {
  std::string path = dir_ + "/out.wav";
  auto wav = CreateWavBackend({path, ""});
  int changes = 0;
  VolumeControl* volume = wav->Volume("wav-output", false);
  volume->SetChangeCallback([&] { ++changes; });
  volume->SetMuted(true);
  EXPECT_EQ(changes, 1);
  auto out = wav->OpenOutput("", Options({1000, 1}, 4), [](float* buf, size_t n) { std::fill(buf, buf + n, 1.0f); });
  out->Start();
  loop().RunFor(4ms);
  ASSERT_TRUE(out->Close());
  WavData read;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  EXPECT_EQ(read.samples, std::vector<float>(4, 0.0f));
}

TEST_F(PacedDevicesTest, WavInputDeliversTheFileAtItsOwnRateThenSilence) {
  std::string path = dir_ + "/in.wav";
  std::vector<uint8_t> file = Pcm16WavHeader({4000, 1}, 6);
  const uint8_t data[] = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20};  // .5, -.5, .25
  file.insert(file.end(), std::begin(data), std::end(data));
  ASSERT_TRUE(WriteFileAtomically(path, file, 0600));

  auto wav = CreateWavBackend({"", path});
  std::vector<float> got;
  auto in = wav->OpenInput("", Options({48000, 2}, 2), [&](const float* buf, size_t n) { got.insert(got.end(), buf, buf + n); });
  ASSERT_TRUE(in);
  EXPECT_EQ(in->format(), (StreamFormat{4000, 1}));
  in->Start();
  loop().RunFor(1ms);  // two blocks of two frames at 4 kHz
  EXPECT_EQ(got, (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f}));
}

TEST_F(PacedDevicesTest, WavInputRefusesABrokenFile) {
  std::string path = dir_ + "/in.wav";
  std::vector<uint8_t> file = Pcm16WavHeader({4000, 1}, 600);  // says more than it holds
  file.push_back(0);
  file.push_back(0);
  ASSERT_TRUE(WriteFileAtomically(path, file, 0600));
  auto wav = CreateWavBackend({"", path});
  EXPECT_EQ(wav->OpenInput("", Options({}, 2), nullptr), nullptr);
  auto missing = CreateWavBackend({"", dir_ + "/missing.wav"});
  EXPECT_EQ(missing->OpenInput("", Options({}, 2), nullptr), nullptr);
}

}  // namespace

// The process's output file: what became of it is told to its owner, and
// a play cut short leaves what was at its path.
TEST_F(PacedDevicesTest, TheProcessOutputReportsFailureAndCanBeDropped) {
  const std::string path = dir_ + "/meeting.wav";
  WriteFileAtomically(path, std::vector<uint8_t>{'o', 'l', 'd'}, 0600, nullptr);
  SetProcessWavOutput({path, ""});
  auto wav = CreateWavBackend({path, ""});
  auto out = wav->OpenOutput("", Options({1000, 1}, 2), nullptr);
  ASSERT_TRUE(out);
  EXPECT_TRUE(ProcessWavOutputReport().opened);
  out->Start();
  loop().RunFor(4ms);
  DiscardProcessWavOutput();
  EXPECT_FALSE(out->Close());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"meeting.wav"}));

  // A folder that is not there: the unit cannot open, and says why.
  const std::string lost = dir_ + "/missing/meeting.wav";
  SetProcessWavOutput({lost, ""});
  EXPECT_FALSE(CreateWavBackend({lost, ""})->OpenOutput("", Options({1000, 1}, 2), nullptr));
  EXPECT_FALSE(ProcessWavOutputReport().opened);
  EXPECT_EQ(ProcessWavOutputReport().failure, "No such file or directory");
  SetProcessWavOutput({});
  EXPECT_EQ(ProcessWavOutputReport().failure, "");
}

// The folder appears after a first unit could not open the file: a later
// unit's file lacks the sound before it and is not renamed into place.
TEST_F(PacedDevicesTest, AFileALaterUnitWroteAfterAFailureIsNotSaved) {
  const std::string folder = dir_ + "/late";
  const std::string path = folder + "/meeting.wav";
  SetProcessWavOutput({path, ""});
  auto wav = CreateWavBackend({path, ""});
  EXPECT_FALSE(wav->OpenOutput("", Options({1000, 1}, 2), nullptr));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  auto out = wav->OpenOutput("", Options({1000, 1}, 2), nullptr);
  ASSERT_TRUE(out);
  out->Start();
  loop().RunFor(4ms);
  EXPECT_FALSE(out->Close());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no temporary left";
  EXPECT_EQ(ProcessWavOutputReport().failure, "No such file or directory");
  SetProcessWavOutput({});
}

// The mix units play into the process's output file, added to its own
// sound as late as its start is left out: at 1000 Hz in blocks of two
// frames with 2 ms skipped, a unit started at 4 ms sounds from 4 ms of the
// file's own time (the host's first two frames are not in the file). Only
// the unit holding the mix takes it; a stopped or closed unit plays no
// more; with nothing mixed the samples stay exactly the host's.
TEST_F(PacedDevicesTest, MixUnitsPlayIntoTheProcessOutputOnItsClock) {
  const std::string path = dir_ + "/meeting.wav";
  SetProcessWavOutput({path, ""});
  WavBackendOptions options{path, ""};
  options.output_skip_ms = 2;
  auto wav = CreateWavBackend(options);
  float next = 0;  // the host's own sound: 0, 1/64, 2/64...
  auto host = wav->OpenOutput("", Options({1000, 1}, 2), [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i, next += 1.0f / 64) buf[i] = next;
  });
  ASSERT_TRUE(host);
  // A second file unit for the same path does not take the mix.
  auto other_wav = CreateWavBackend({dir_ + "/other.wav", ""});
  auto other = other_wav->OpenOutput("", Options({1000, 1}, 2), nullptr);
  ASSERT_TRUE(other);
  Backend& mix = ProcessWavMixBackend();
  // Stereo at the host's rate: the mean of its sides reaches the mono file.
  auto unit = mix.OpenOutput("", {{1000, 2}, 480, nullptr}, [](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      buf[2 * i] = 0.25f;
      buf[2 * i + 1] = 0.75f;
    }
  });
  ASSERT_TRUE(unit);
  host->Start();
  other->Start();
  loop().RunFor(4ms);  // host time 0..3 (file 0..1): no unit running
  ASSERT_TRUE(unit->Start());
  loop().RunFor(4ms);  // host 4..7: the unit's sound goes in at 6..9
  unit->Stop();
  loop().RunFor(4ms);  // host 8..11: what it played before its stop still comes
  ASSERT_TRUE(unit->Start());
  unit->Close();
  EXPECT_FALSE(unit->IsRunning());
  loop().RunFor(2ms);  // host 12..13
  ASSERT_TRUE(host->Close());
  ASSERT_TRUE(other->Close());
  WavData read, quiet;
  std::vector<uint8_t> bytes, other_bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  ASSERT_TRUE(ReadFile(dir_ + "/other.wav", 1 << 20, other_bytes) && ParseWav(other_bytes, quiet));
  ASSERT_EQ(read.samples.size(), 12u);  // host times 2..13
  for (size_t i = 0; i < read.samples.size(); ++i) {
    const size_t host_frame = i + 2;
    const size_t file_ms = i;
    const float want = float(host_frame) / 64 + (file_ms >= 4 && file_ms < 8 ? 0.5f : 0.0f);
    EXPECT_EQ(read.samples[i], float(FloatToPcm16(want)) / 32768.0f) << "file frame " << i;
  }
  for (float v : quiet.samples) EXPECT_EQ(v, 0.0f);
  SetProcessWavOutput({});
}

// A discarded output is paced on its loop's clock as a file unit is, takes
// the mix units' sound on that clock, and writes nothing anywhere.
TEST_F(PacedDevicesTest, ADiscardedOutputRendersOnItsClockAndWritesNothing) {
  WavBackendOptions options;
  options.discard_output = true;
  SetProcessWavOutput(options);
  auto wav = CreateWavBackend(options);
  EXPECT_EQ(wav->DefaultOutputUid(), "wav-output");
  std::vector<Duration> renders;
  auto host = wav->OpenOutput("", Options({1000, 1}, 2), [&](float*, size_t n) {
    EXPECT_EQ(n, 2u);
    renders.push_back(loop().Now());
  });
  ASSERT_TRUE(host);
  size_t mixed = 0;
  auto unit = ProcessWavMixBackend().OpenOutput("", {{1000, 1}, 2, nullptr}, [&](float*, size_t n) { mixed += n; });
  ASSERT_TRUE(unit);
  ASSERT_TRUE(host->Start());
  ASSERT_TRUE(unit->Start());
  loop().RunFor(6ms);
  EXPECT_EQ(renders, (std::vector<Duration>{2ms, 4ms, 6ms}));
  EXPECT_EQ(mixed, 6u);
  unit->Close();
  EXPECT_TRUE(host->Close());
  EXPECT_TRUE(DirEntries().empty());
  EXPECT_FALSE(ProcessWavOutputReport().opened);
  SetProcessWavOutput({});
}

// At another rate the unit's sound is taken to the host's: a 500 Hz ramp
// heard at 1000 Hz falls halfway between its samples, in order, across
// blocks.
TEST_F(PacedDevicesTest, AMixUnitAtAnotherRateIsTakenToTheHosts) {
  const std::string path = dir_ + "/meeting.wav";
  SetProcessWavOutput({path, ""});
  auto wav = CreateWavBackend({path, ""});
  auto host = wav->OpenOutput("", Options({1000, 1}, 3), nullptr);
  ASSERT_TRUE(host);
  float next = 0;
  auto unit = ProcessWavMixBackend().OpenOutput("", {{500, 1}, 480, nullptr}, [&](float* buf, size_t n) {
    for (size_t i = 0; i < n; ++i, next += 0.125f) buf[i] = next;
  });
  ASSERT_TRUE(unit && unit->Start());
  host->Start();
  loop().RunFor(9ms);
  unit.reset();
  ASSERT_TRUE(host->Close());
  WavData read;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes) && ParseWav(bytes, read));
  ASSERT_EQ(read.samples.size(), 9u);
  // Its ramp 0, .125, .25... at half steps.
  const float want[] = {0, 0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f, 0.375f, 0.4375f, 0.5f};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(read.samples[i], want[i], 1e-4) << i;
  SetProcessWavOutput({});
}

TEST_F(PacedDevicesTest, SilenceIsWrittenAsTheDeviceWritesItsFiles) {
  const std::string path = dir_ + "/silence.wav";
  std::string error;
  ASSERT_TRUE(WriteSilentWav(path, {8000, 2}, 3, &error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFile(path, 1 << 20, bytes));
  // RIFF, 36 + 12, WAVE, fmt of 16: PCM, 2 channels, 8000 Hz, 32000 B/s,
  // frames of 4 bytes, 16 bits; data of 12 bytes of zeros.
  std::vector<uint8_t> want = {'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                               16, 0, 0, 0, 1, 0, 2, 0, 0x40, 0x1f, 0, 0, 0x00, 0x7d, 0, 0,
                               4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0};
  want.resize(want.size() + 12, 0);
  EXPECT_EQ(bytes, want);
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"silence.wav"}));
  EXPECT_FALSE(WriteSilentWav(dir_ + "/missing/x.wav", {8000, 2}, 3, &error));
  EXPECT_EQ(error, "No such file or directory");
  // A folder at the path: nothing is replaced, nothing left beside it.
  std::filesystem::create_directory(dir_ + "/folder.wav");
  EXPECT_FALSE(WriteSilentWav(dir_ + "/folder.wav", {8000, 2}, 3, &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(DirEntries().size(), 2u);
}

TEST_F(PacedDevicesTest, StaleTemporariesOfProcessesThatNoLongerRunAreCleared) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  int status = 0;
  ASSERT_EQ(waitpid(gone, &status, 0), gone);
  const std::string path = dir_ + "/meeting.wav";
  const std::vector<std::string> kept = {"meeting.wav", "meeting.wav." + std::to_string(getppid()) + ".abcdef",
                                         "meeting.wav." + std::to_string(gone) + ".abc", "other.wav." +
                                         std::to_string(gone) + ".abcdef"};
  for (const std::string& name : kept) WriteFileAtomically(dir_ + "/" + name, std::vector<uint8_t>{1}, 0600, nullptr);
  WriteFileAtomically(dir_ + "/meeting.wav." + std::to_string(gone) + ".Zz09aB", std::vector<uint8_t>{1}, 0600, nullptr);
  EXPECT_EQ(ClearStaleWavTemporaries(path), 1u);
  std::vector<std::string> left = DirEntries();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

}  // namespace platform::audio
