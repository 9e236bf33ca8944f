// The older audio paths' bookkeeping: record checks and their result codes,
// the double-buffer hand-over, recording modes, the gain controller and the
// wave format record against bytes written out by hand.
#include "mediachannels/audio/soundmanager/sound_manager_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Does nothing on purpose: the record checks look only at whether the pointer is set.
void Done(SoundInfo*) {}

// Passes the strict check as it stands, since bufferSize keeps its default of 3840 and queued its
// 0. Each test then spoils one field at a time.
SoundInfo Valid() {
  SoundInfo info;
  info.channels = 1;
  info.sampleSize = 16;
  info.bytesPerFrame = 2;
  info.doneCallback = Done;
  return info;
}

TEST(SoundManagerPaths, ResultCodesOfTheRecordChecks) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*change)(SoundInfo&);
    int size;
    int result;
    bool strict;
  };
  const Case cases[] = {
      {"valid", [](SoundInfo&) {}, 4096, 0, true},
      {"negative buffer size", [](SoundInfo&) {}, -1, kSoundOutOfRange, true},
      {"zero buffer size", [](SoundInfo&) {}, 0, 0, true},
      {"no done callback", [](SoundInfo& i) { i.doneCallback = nullptr; }, 4096, kSoundInfoInvalid, false},
      {"negative channels", [](SoundInfo& i) { i.channels = -1; }, 4096, kSoundInfoInvalid, false},
      {"negative queued count", [](SoundInfo& i) { i.queued = -2; }, 4096, kSoundInfoInvalid, false},
      {"zero channels: loose only", [](SoundInfo& i) { i.channels = 0; }, 4096, 0, false},
      {"zero bytes per frame: loose only", [](SoundInfo& i) { i.bytesPerFrame = 0; }, 4096, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundInfo info = Valid();
    c.change(info);
    // Checked before the size is set, so strict describes the changed record with its default
    // size. That is why the rows with sizes -1 and 0 still expect true.
    EXPECT_EQ(StrictIsValid(&info), c.strict);
    EXPECT_EQ(SetSoundBufferSize(&info, c.size), c.result);
    if (c.result == 0) {
      // Looked at only on success, as a refused call does not store the size.
      EXPECT_EQ(info.bufferSize, c.size);
    }
  }
  EXPECT_EQ(SetSoundBufferSize(nullptr, 10), kSoundInfoInvalid);
  EXPECT_FALSE(IsValid(nullptr));
}

TEST(SoundManagerPaths, DoubleBufferArgumentsAndSizes) {
  SoundInfo info = Valid();
  // Its address serves as a channel because the argument check tests for null and never reads
  // through the pointer.
  int channel = 0;
  EXPECT_EQ(CheckDoubleBufferArgs(nullptr, &info), kSoundBadChannel);
  EXPECT_EQ(CheckDoubleBufferArgs(&channel, nullptr), kSoundParamErr);
  EXPECT_EQ(CheckDoubleBufferArgs(&channel, &info), 0);
  // Starts at a value no call returns, so a missed write would be noticed.
  int bytes = -1;
  EXPECT_EQ(DoubleBufferBytes(&info, bytes), 0);
  EXPECT_EQ(bytes, 3860);
  // Positive, so the record itself is valid; adding 20 is what would overflow.
  info.bufferSize = INT32_MAX;
  EXPECT_EQ(DoubleBufferBytes(&info, bytes), kSoundOutOfRange);
  EXPECT_EQ(bytes, 0);
  // The size is still out of range, yet the expected code is the one for the record, which shows
  // that validity is tested first.
  info.doneCallback = nullptr;
  EXPECT_EQ(DoubleBufferBytes(&info, bytes), kSoundInfoInvalid);
}

TEST(SoundManagerPaths, TheDoubleBufferHandOver) {
  DoubleBufferState s;
  // Both buffers count as filled at the start, with buffer 0 the one that has just played.
  s.ready[0] = s.ready[1] = true;
  // Buffer 0 played, 1 is ready: 1 plays and 0 is refilled.
  EXPECT_EQ(OnDoubleBufferPlayed(s), DoubleBufferAction::kRefillPlayed);
  EXPECT_EQ(s.current, 1);
  EXPECT_FALSE(s.ready[0]);
  // Buffer 1 played and 0 was not refilled in time: silence meanwhile.
  EXPECT_EQ(OnDoubleBufferPlayed(s), DoubleBufferAction::kSilenceAndRefill);
  // Both flags are set again while current stays at 1, which is what lets the next call move to
  // buffer 0.
  EXPECT_TRUE(s.ready[0] && s.ready[1]);
  EXPECT_EQ(s.current, 1);
  // The other buffer is the last one: clean up after it.
  s.last[0] = true;
  // Buffer 0 is ready and marked last, so the state still advances to it and the cleanup is asked
  // for at the same moment.
  EXPECT_EQ(OnDoubleBufferPlayed(s), DoubleBufferAction::kCleanUp);
  EXPECT_EQ(s.current, 0);
  s.done = true;
  EXPECT_EQ(OnDoubleBufferPlayed(s), DoubleBufferAction::kNothing);
}

TEST(SoundManagerPaths, RecordingModesAndTheirBufferLengths) {
  struct Case {
    int channels;
    double rate;
    int mode;
    int bytes;
  };
  const Case cases[] = {
      {1, 8000, 1, 960},     {1, 11127.27, 2, 1320}, {1, 22254.55, 3, 2640}, {1, 44100, 4, 5280},
      {1, 48000, 5, 5760},   {2, 8000, 6, 1920},     {2, 11127.27, 7, 2640}, {2, 22254.55, 8, 5280},
      {2, 44100, 9, 10560},  {0, 48000, 10, 11520},  {1, 32000, 9, 10560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
    // 9 is passed as the current mode, so the 32000 Hz row, whose rate is not in the table, comes
    // back as 9. The row with 0 channels counts as stereo: 6 + 4 = 10.
    const int mode = RecordMode(c.channels, c.rate, 9);
    EXPECT_EQ(mode, c.mode);
    int bytes = 0;
    EXPECT_EQ(RecordBufferLength(mode, bytes), 0);
    EXPECT_EQ(bytes, c.bytes);
  }
  // Both refusals write 0 over this 7, just outside either end of the range 1 to 10.
  int bytes = 7;
  EXPECT_EQ(RecordBufferLength(0, bytes), kSoundOutOfRange);
  EXPECT_EQ(RecordBufferLength(11, bytes), kSoundOutOfRange);
  EXPECT_EQ(bytes, 0);
}

TEST(SoundManagerPaths, RatesGainAndErrorText) {
  EXPECT_EQ(PlaySampleRate(false, 3), 8000);
  EXPECT_EQ(PlaySampleRate(true, 3), 44100);
  EXPECT_EQ(PlaySampleRate(true, 2), 22050);
  // PCM mode alone does not raise the rate; a type other than 2 or 3 keeps 8000.
  EXPECT_EQ(PlaySampleRate(true, 1), 8000);
  EXPECT_EQ(DecodeChunkLimit(false), 396);
  EXPECT_EQ(DecodeChunkLimit(true), 2646);
  EXPECT_EQ(DeviceGainFixed(50, false), 0x10000);   // 0.5 + 0.5
  EXPECT_EQ(DeviceGainFixed(75, true), 0x10000);    // 2/3 of 0.75 + 0.5
  EXPECT_EQ(DeviceGainFixed(0, false), 0x8000);
  EXPECT_STREQ(GetErrorText(), "Mixer Error.");
}

TEST(SoundManagerPaths, TheWaveFormatRecordAgainstHandWrittenBytes) {
  CKQFormatWave w;
  // In the bytes below, 22050 is 0x5622 and appears as 22 56 00 00, and 88200 is 0x15888 and
  // appears as 88 58 01 00: low byte first.
  ASSERT_TRUE(w.SetFormat(2, 22050, 16));
  // tag 1, 2 channels, 22050, 88200 bytes/s, align 4, 16 bits, extra 0, pad.
  const std::vector<uint8_t> want = {0x01, 0x00, 0x02, 0x00, 0x22, 0x56, 0x00, 0x00, 0x88, 0x58,
                                     0x01, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};
  const auto got = w.Bytes();
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
  CKQFormatWave back;
  // The 20 bytes include the padding, which the reader ignores; it needs 18.
  ASSERT_TRUE(back.SetFormat(std::span<const uint8_t>(want)));
  EXPECT_EQ(back.samplesPerSec, 22050u);
  EXPECT_EQ(back.avgBytesPerSec, 88200u);
  EXPECT_EQ(back.blockAlign, 4);
  // 8-bit mono: one byte per frame.
  ASSERT_TRUE(w.SetFormat(1, 8000, 8));
  EXPECT_EQ(w.blockAlign, 1);
  EXPECT_EQ(w.avgBytesPerSec, 8000u);
  // Refused forms leave the record as it was.
  EXPECT_FALSE(w.SetFormat(3, 8000, 16));
  EXPECT_FALSE(w.SetFormat(1, 8000, 24));
  // One byte short of the fields. The bytes describe 16-bit stereo, so a partial read would show
  // in the mono, 8-bit values checked next.
  EXPECT_FALSE(w.SetFormat(std::span<const uint8_t>(want.data(), 17)));
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bitsPerSample, 8);
}

// Keeps the gain in a member that both overrides share, so Update sees what it last set, and
// counts the calls to tell no change from a change to the same value.
class TestGain : public CGainController {
 public:
  int SetGain(int g) override {
    gain = g;
    ++sets;
    return 0;
  }
  int GetGain(int& g) override {
    g = gain;
    return 0;
  }
  int gain = 50;
  int sets = 0;
};

TEST(SoundManagerPaths, TheGainControllerLowersLoudAndRaisesQuietInput) {
  TestGain loud;
  // The tags 1, 2 and 3 differ from the initial lastTag of 170 and from each other, so all three
  // count and the third one triggers the decision.
  for (int tag = 1; tag <= 3; ++tag) loud.Update(32000, tag);
  EXPECT_EQ(loud.sets, 1);
  EXPECT_EQ(loud.gain, 25);  // 50 x 16000 / 32000
  EXPECT_EQ(loud.peak, 0);   // reset after the change
  TestGain quiet;
  for (int tag = 1; tag <= 3; ++tag) quiet.Update(2000, tag);
  // The quotient is 150, which the cap brings down to 99.
  EXPECT_EQ(quiet.gain, 99);  // 50 x 6000 / 2000, at most 99
  // A peak in the comfortable range, or a small change, proposes nothing.
  TestGain fine;
  // Six tags reach the decision twice, at the third and the sixth.
  for (int tag = 1; tag <= 6; ++tag) fine.Update(10000, tag);
  EXPECT_EQ(fine.sets, 0);
  TestGain small;
  small.gain = 60;
  for (int tag = 1; tag <= 3; ++tag) small.Update(5500, tag);  // 60 x 6000 / 5500 = 65: not above 5
  EXPECT_EQ(small.sets, 0);
  // Disabled, the proposal waits for Adjust.
  TestGain held;
  held.enabled = false;
  // The decision is reached as before, but only the flag and the proposed 25 are stored.
  for (int tag = 1; tag <= 3; ++tag) held.Update(32000, tag);
  EXPECT_EQ(held.sets, 0);
  EXPECT_EQ(held.Adjust(), 1);
  EXPECT_EQ(held.gain, 25);
  // The first Adjust reset the proposal, so there is nothing left to apply.
  EXPECT_EQ(held.Adjust(), 0);
  // The same time tag does not count as a change.
  TestGain same;
  // Only the first call changes the tag, so the count stops at 1 and the third change is never
  // reached.
  for (int i = 0; i < 5; ++i) same.Update(32000, 7);
  EXPECT_EQ(same.sets, 0);
}

}  // namespace
