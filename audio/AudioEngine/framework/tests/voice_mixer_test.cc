/*
 * Checks the voice mixer at two levels: MixStream called directly on arrays of samples, and a
 * whole mixer ticked through OnUnifiedTimer between FakeSource and Receiver. On a tick the mixer
 * pulls one frame per stream from the source, and the receiver keeps the resulting block for the
 * test to read. The limiter's countdown, process_count, is static: it outlives a mixer and links
 * one pass to the next, so tests set it before they rely on it. Expected samples are literals,
 * come from Curve, or are summed again from the inputs.
 */
#include "audio/AudioEngine/framework/tnd_ae_voice_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/common/i_mixer_source.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

namespace {

constexpr TNDWAVEFORMAT kFormat{20, 1, 1, 16000, 32000, 2, 16};
// 10 ms at 16000 samples a second, matching the interval of 10 given to the mixers; as 16-bit
// samples that is 320 bytes.
constexpr int kSamples = 160;

// Hands out one block per stream, each holding the given samples; with
// silentFrames, an empty stream as the shared silent frame (no block), else
// as a block of zeros.
class FakeSource : public IMixerSource {
 public:
  std::vector<std::vector<short>> streams;
  // Nonzero makes GetSource fail with this code and a count of zero, whatever streams are set.
  int result = 0;
  unsigned offset = 0;  // bytes between a block's read pointer and its frame
  bool silentFrames = false;

  int GetSource(unsigned char** buffers, unsigned length, CTndAeMediaBlock** blocks, unsigned& count) override {
    count = 0;
    if (result != 0) return result;
    for (const auto& stream : streams) {
      // A silent frame still counts as a stream; only its block pointer is null, so the count
      // alone doesn't tell how many blocks there are.
      if (stream.empty() && silentFrames) {
        buffers[count] = CTndAeMediaBlock::SilentFrame();
        blocks[count] = nullptr;
        ++count;
        continue;
      }
      // A stream that isn't empty must hold at least length / 2 samples, since the copy below
      // reads length bytes from it.
      const std::vector<short> s = stream.empty() ? std::vector<short>(length / 2) : stream;
      auto* b = new CTndAeMediaBlock(length + offset);
      // The source keeps no pointer to the block, so this reference goes to the caller along with
      // blocks[count].
      b->AddRef();
      std::memset(b->GetWritePtr(), 0, offset);
      std::memcpy(b->GetWritePtr() + offset, s.data(), length);
      b->AdvanceWritePtr(length + offset);
      // The read pointer stays at the start of the block, so a nonzero offset leaves the frame
      // that many bytes behind it.
      buffers[count] = b->GetReadPtr() + offset;
      blocks[count] = b;
      ++count;
    }
    return 0;
  }
  int GetFrameInterval() override { return 10; }
  int AlignSourceList() override { return 0; }
};

// Holds a reference to each block until destroyed, so samples can be read after the tick that
// delivered them. The tests declare it before the mixer that points to it, so it is destroyed
// after the mixer.
class Receiver : public IPlaybackReceiver {
 public:
  ~Receiver() {
    for (auto* b : blocks) b->Release();
  }
  int OnPlaybackData(CTndAeMediaBlock* block) override {
    block->AddRef();
    blocks.push_back(block);
    return 0;
  }
  std::vector<short> Samples(size_t i) const {
    const auto* p = reinterpret_cast<const short*>(blocks[i]->GetReadPtr());
    // GetLeftLength counts bytes, hence the halving to get samples.
    return std::vector<short>(p, p + blocks[i]->GetLeftLength() / 2);
  }
  std::vector<CTndAeMediaBlock*> blocks;
};

// The limiter written from its curve: slopes 7/8, 7/64, ... over bands of
// 32768 starting at 0, 28672, 32256, 32704, 32760.
int Curve(int mag) {
  static const int shift[5] = {3, 6, 9, 12, 15};
  static const int base[5] = {0, 28672, 32256, 32704, 32760};
  // Magnitudes from 131072 up share band 4, but the remainder below still wraps at each multiple
  // of 32768: 163835 gives 32766, while 327680 gives 32760.
  const int band = std::min(mag / 32768, 4);
  // For 35000 the band is 1 and the remainder 2232, so the result is 28672 + 2232 * 7 / 64 =
  // 28916. The caller puts the sign back.
  return base[band] + (mag % 32768) * 7 / (1 << shift[band]);
}

// The hold is shared by all mixers, so without the zeroing in SetUp a loud sample at the end of
// one test would limit quiet ones in the next.
class VoiceMixerTest : public ::testing::Test {
 protected:
  void SetUp() override { CTndAeVoiceMixer::process_count = 0; }
  void TearDown() override { CTndAeVoiceMixer::process_count = 100; }
};

TEST_F(VoiceMixerTest, LimiterValues) {
  struct Case {
    std::vector<short> streams;
    short out;
  };
  const Case cases[] = {
      {{20000, 15000}, 28916},
      {{-20000, -20000}, -29463},
      {{32767, 32767, 32767, 32767, 32767}, 32766},
      {{-32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768}, -32760},  // band 4 restarts at a multiple of 32768
      {{15000, 15000}, 30000},  // below 30001 and no loud sample before: unchanged
      {{30001}, 26250},         // the first band: (30001 * 7) >> 3
  };
  for (const Case& c : cases) {
    // A loud case leaves a hold of 99; without the reset the sum 30000 would come out as 26250
    // instead of unchanged.
    CTndAeVoiceMixer::process_count = 0;
    std::vector<short> values = c.streams;
    std::vector<short*> in;
    for (short& v : values) in.push_back(&v);
    short out = 0;
    CTndAeVoiceMixer::MixStream(&out, in.data(), 1, static_cast<int>(in.size()));
    EXPECT_EQ(out, c.out) << c.streams.size() << " streams of " << c.streams[0];
  }
}

TEST_F(VoiceMixerTest, QuietSamplesAfterALoudOneStayLimitedForNinetyNine) {
  // One loud sample, the 99 held after it and two past the hold. The quiet sum of 1000 is limited
  // to 1000 * 7 / 8 = 875.
  std::vector<short> a(1 + 99 + 2, 500), b(a.size(), 500);
  a[0] = -20000;
  b[0] = -20000;
  short* in[2] = {a.data(), b.data()};
  std::vector<short> out(a.size());
  CTndAeVoiceMixer::MixStream(out.data(), in, static_cast<int>(out.size()), 2);
  EXPECT_EQ(out[0], -29463);
  for (int i = 1; i <= 99; ++i) EXPECT_EQ(out[i], 875) << i;
  EXPECT_EQ(out[100], 1000);
  EXPECT_EQ(out[101], 1000);
}

// The hold carries over from one pass to the next, and each loud sample
// starts it again.
TEST_F(VoiceMixerTest, LimiterHoldCarriesAcrossPassesAndRestartsOnEachLoudSample) {
  auto pass = [](std::vector<short> in) {
    short* streams[1] = {in.data()};
    std::vector<short> out(in.size());
    CTndAeVoiceMixer::MixStream(out.data(), streams, static_cast<int>(in.size()), 1);
    return out;
  };
  std::vector<short> first(50, 800);
  first[10] = 30001;  // held through 11..109
  first[40] = 30001;  // again: held through 41..139
  const std::vector<short> a = pass(first);
  EXPECT_EQ(a[9], 800);
  EXPECT_EQ(a[10], 26250);
  EXPECT_EQ(a[49], 700);
  const std::vector<short> b = pass(std::vector<short>(100, 800));
  // The loud sample at 40 sets 99, and samples 41 to 49 use up 9, so 90 remain for this pass. Had
  // the hold not restarted, the one from sample 10 would end after the first 60.
  for (int i = 0; i < 90; ++i) ASSERT_EQ(b[i], 700) << "sample " << 50 + i;
  for (int i = 90; i < 100; ++i) ASSERT_EQ(b[i], 800) << "sample " << 50 + i;
}

// A 10 ms frame of one, two or three streams, quiet or with one loud sum
// somewhere, with or without a hold from before: the sum, limited from the
// loud sample on and while the hold lasts.
TEST_F(VoiceMixerTest, FramesMixToTheSumLimitedWhereLoudOrHeld) {
  constexpr int kSamples = 160;
  for (int streams = 1; streams <= 3; ++streams) {
    for (int loud_at : {-1, 0, 7, 80, 159}) {
      for (int sign : {1, -1}) {
        for (int held : {0, 5}) {
          std::vector<std::vector<short>> in(streams, std::vector<short>(kSamples));
          // The quiet values stay within 4000 / streams, so their sum never nears 30001 and only
          // the sample at loud_at can start a hold.
          for (int s = 0; s < streams; ++s)
            for (int i = 0; i < kSamples; ++i) in[s][i] = static_cast<short>(((i * 37 + s * 11) % 201 - 100) * 40 / streams);
          if (loud_at >= 0) {  // a sum of exactly the threshold
            for (int s = 1; s < streams; ++s) in[s][loud_at] = static_cast<short>(sign * (30001 / streams));
            // The first stream takes what the division drops: for three streams the others get
            // 10000 each and this one 10001.
            in[0][loud_at] = static_cast<short>(sign * (30001 - (streams - 1) * (30001 / streams)));
          }
          std::vector<short*> ptrs;
          for (auto& v : in) ptrs.push_back(v.data());
          CTndAeVoiceMixer::process_count = held;
          std::vector<short> out(kSamples, 7);
          CTndAeVoiceMixer::MixStream(out.data(), ptrs.data(), kSamples, streams);
          // Follows the rule sample by sample: whether a sample is limited is decided before the
          // hold counts down, so a hold of 5 covers exactly five quiet samples.
          int hold = held;
          for (int i = 0; i < kSamples; ++i) {
            int sum = 0;
            for (int s = 0; s < streams; ++s) sum += in[s][i];
            const bool limited = std::abs(sum) >= 30001 || hold > 0;
            if (std::abs(sum) >= 30001) hold = 99;
            else if (hold > 0) --hold;
            if (!limited) {
              ASSERT_EQ(out[i], sum) << streams << " streams, loud at " << loud_at << ", held " << held << ", sample " << i;
            } else {
              // Only the shape of limiting is checked here: closer to zero than the sum, with the
              // same sign or zero. A sum of zero must stay zero, which the added 1 allows under
              // the strict comparison.
              ASSERT_LT(std::abs(out[i]), std::abs(sum) + (sum == 0)) << "sample " << i << " limited";
              ASSERT_TRUE(out[i] == 0 || (out[i] < 0) == (sum < 0)) << "sample " << i;
            }
          }
          // The count left over matters to the next pass: a loud sample at 80 is followed by 79
          // more, leaving 20, while one at 159 leaves the full 99.
          EXPECT_EQ(CTndAeVoiceMixer::process_count.load(), hold) << streams << " streams, loud at " << loud_at;
        }
      }
    }
  }
}

TEST_F(VoiceMixerTest, RefusesBadArguments) {
  short s = 1000;
  // Eleven valid pointers, so a count of 11 is refused for being over the limit of ten, not for
  // lack of input. An accepted call would replace the 7 in out.
  short* in[11] = {&s, &s, &s, &s, &s, &s, &s, &s, &s, &s, &s};
  for (int streams : {0, 11, -1}) {
    short out = 7;
    CTndAeVoiceMixer::MixStream(&out, in, 1, streams);
    EXPECT_EQ(out, 7) << streams;
  }
  short out = 7;
  CTndAeVoiceMixer::MixStream(&out, nullptr, 1, 1);
  CTndAeVoiceMixer::MixStream(nullptr, in, 1, 1);
  EXPECT_EQ(out, 7);
}

TEST_F(VoiceMixerTest, TenTonesMixToTheLimitedSum) {
  FakeSource source;
  for (int s = 0; s < 10; ++s) {
    std::vector<short> tone(kSamples);
    for (int i = 0; i < kSamples; ++i)
      tone[i] = static_cast<short>(std::lround(6000 * std::sin(2 * M_PI * (200.0 + 150.0 * s) * i / 16000.0)));
    source.streams.push_back(tone);
  }
  Receiver receiver;
  CTndAeVoiceMixer mixer(&source, kFormat);
  mixer.AddReceiver(&receiver);
  mixer.SetTimerInterval(10);
  ASSERT_EQ(mixer.GetFrameLength(), 320u);
  mixer.OnUnifiedTimer();
  mixer.OnUnifiedTimer();
  ASSERT_EQ(receiver.blocks.size(), 2u);
  // Declared outside the pass loop because the mixer's hold also runs on from the first frame into
  // the second.
  int remaining = 0;
  bool loud = false;
  for (size_t pass = 0; pass < 2; ++pass) {
    const std::vector<short> out = receiver.Samples(pass);
    ASSERT_EQ(out.size(), static_cast<size_t>(kSamples));
    for (int i = 0; i < kSamples; ++i) {
      int sum = 0;
      for (const auto& t : source.streams) sum += t[i];
      const int mag = std::abs(sum);
      int expected = sum;
      if (mag >= 30001) {
        remaining = 99;
        loud = true;
        expected = (sum < 0 ? -1 : 1) * Curve(mag);
      } else if (remaining > 0) {
        --remaining;
        expected = (sum < 0 ? -1 : 1) * Curve(mag);
      }
      ASSERT_EQ(out[i], expected) << pass << "/" << i;
    }
    // FakeSource sets no format on its blocks; the delivered one must still carry the mixer's
    // rate.
    EXPECT_EQ(receiver.blocks[pass]->m_WaveFormat.nSamplesPerSec, 16000u);
  }
  EXPECT_TRUE(loud);  // the tones do reach the limiter
}

TEST_F(VoiceMixerTest, OneFrameAtItsReadPointerPassesThroughUnchanged) {
  FakeSource source;
  source.streams.push_back(std::vector<short>(kSamples, 32000));  // loud, yet not limited
  Receiver receiver;
  CTndAeVoiceMixer mixer(&source, kFormat);
  mixer.AddReceiver(&receiver);
  mixer.SetTimerInterval(10);
  mixer.OnUnifiedTimer();
  ASSERT_EQ(receiver.blocks.size(), 1u);
  EXPECT_EQ(receiver.Samples(0), source.streams[0]);
  EXPECT_EQ(receiver.blocks[0]->GetCapacity(), CTndAeMediaBlock::kPoolBlockSize);  // the source's own block

  // Behind the read pointer the frame is copied, and limited.
  source.offset = 4;
  mixer.OnUnifiedTimer();
  ASSERT_EQ(receiver.blocks.size(), 2u);
  // Each sample is loud in itself, so the whole frame is limited whatever the hold: 32000 * 7 / 8
  // = 28000.
  EXPECT_EQ(receiver.Samples(1), std::vector<short>(kSamples, static_cast<short>(Curve(32000))));
}

TEST_F(VoiceMixerTest, NothingIsSentWithoutASourceFrame) {
  FakeSource source;
  Receiver receiver;
  CTndAeVoiceMixer mixer(&source, kFormat);
  mixer.AddReceiver(&receiver);
  mixer.SetTimerInterval(10);
  mixer.OnUnifiedTimer();  // no stream
  // With a stream present, the error code is the only thing that keeps this tick from delivering.
  source.streams.push_back(std::vector<short>(kSamples, 1));
  source.result = 10004;  // a failing source
  mixer.OnUnifiedTimer();
  CCmTimerWrapperID other;
  // The source works again, so only the foreign timer id can hold the frame back.
  source.result = 0;
  mixer.OnTimer(&other);  // not the mixer's timer
  EXPECT_TRUE(receiver.blocks.empty());

  CTndAeVoiceMixer sourceless(nullptr, kFormat);
  sourceless.AddReceiver(&receiver);
  sourceless.OnUnifiedTimer();
  EXPECT_TRUE(receiver.blocks.empty());
}

TEST_F(VoiceMixerTest, ReceiverIsReplacedAndRemovedOnlyByItself) {
  Receiver a, b;
  CTndAeVoiceMixer mixer(nullptr, kFormat);
  mixer.AddReceiver(&a);
  mixer.AddReceiver(&b);
  EXPECT_EQ(mixer.GetReceiver(), &b);
  // Removing a receiver that has already been replaced must not cut off its successor.
  mixer.RemoveReceiver(&a);
  EXPECT_EQ(mixer.GetReceiver(), &b);
  mixer.RemoveReceiver(&b);
  EXPECT_EQ(mixer.GetReceiver(), nullptr);
  mixer.AddReceiver(&a);
  mixer.CleanReceiver();
  EXPECT_EQ(mixer.GetReceiver(), nullptr);
}

// A silent frame mixes as the block of zeros it stands for: alone it passes
// unlimited, among others it adds nothing, and the limiter's hold counts
// down over an all-silent frame of several streams. Two passes each, from a
// hold of 50 samples.
TEST_F(VoiceMixerTest, SilentFramesMixAsBlocksOfZeros) {
  const std::vector<short> loud(kSamples, 31000), quiet(kSamples, 500);
  const std::vector<short> silent;
  struct Case {
    std::vector<std::vector<short>> streams;
    int hold;  // after the two passes
  };
  // A single stream bypasses the limiter and keeps the hold at 50. Several quiet or silent ones
  // run it down to 0 within the 320 samples of two passes, and a loud one ends on 99 because its
  // last sample is loud too.
  const Case cases[] = {
      {{silent}, 50},        {{silent, silent}, 0}, {{silent, silent, silent}, 0}, {{loud, silent}, 99},
      {{silent, quiet}, 0},  {{quiet}, 50},         {{loud, loud, silent, silent}, 99},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    std::vector<std::vector<short>> out[2];
    int hold[2] = {};
    for (int frames = 0; frames < 2; ++frames) {
      // Set anew for each run, so the blocks of zeros (frames 0) and the silent frames (frames 1)
      // start from the same hold and can be compared.
      CTndAeVoiceMixer::process_count = 50;
      FakeSource source;
      source.streams = cases[c].streams;
      source.silentFrames = frames == 1;
      Receiver receiver;
      CTndAeVoiceMixer mixer(&source, kFormat);
      mixer.AddReceiver(&receiver);
      mixer.SetTimerInterval(10);
      mixer.OnUnifiedTimer();
      mixer.OnUnifiedTimer();
      ASSERT_EQ(receiver.blocks.size(), 2u) << c;
      for (size_t i = 0; i < 2; ++i) {
        out[frames].push_back(receiver.Samples(i));
        EXPECT_EQ(receiver.blocks[i]->m_WaveFormat.nSamplesPerSec, 16000u) << c;
      }
      hold[frames] = CTndAeVoiceMixer::process_count.load();
    }
    EXPECT_EQ(out[1], out[0]) << "case " << c;
    EXPECT_EQ(hold[0], cases[c].hold) << "case " << c;
    EXPECT_EQ(hold[1], cases[c].hold) << "case " << c;
  }
}

}  // namespace
