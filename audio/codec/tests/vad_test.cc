/*
 * Drives the voice detector with silence, generated tones, noise and recorded fixtures, in frames
 * of up to 240 samples, and checks its voice or silence verdicts. Tests that need only verdicts go
 * through the factory and the interface; those that read energy, noise levels or aggressiveness
 * use CTandorClientVad itself. The detector carries state from frame to frame, so each comparison
 * starts with fresh objects and the order of the frames matters.
 */
#include "audio/codec/tandor_client_vad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/codec/tests/codec_test_util.h"

namespace {

// Releases the detector through the library's own destroy function. unique_ptr does not call it
// for a null pointer, so an empty VadPtr never triggers the refusal that null gets.
struct VadDeleter {
  void operator()(ITandorClientVad* vad) const { DestroyITandorClientVad(vad); }
};
using VadPtr = std::unique_ptr<ITandorClientVad, VadDeleter>;

VadPtr MakeVad(int level) {
  ITandorClientVad* vad = nullptr;
  EXPECT_EQ(CreateITandorClientVad(&vad, level), 0);
  return VadPtr(vad);
}

// Samples a sine at 8000 Hz, starting at phase zero. At 1000 Hz a 240-sample frame holds exactly
// 30 periods, so sending the same frame repeatedly gives a tone without jumps.
std::vector<short> Tone(double amplitude, size_t count, double hz = 440) {
  std::vector<short> out(count);
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<short>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * hz * i / 8000.0)));
  }
  return out;
}

TEST(TandorClientVadTest, FactoryRefusesNullAndDestroyRefusesNull) {
  EXPECT_EQ(CreateITandorClientVad(nullptr, 0), 1);
  EXPECT_EQ(DestroyITandorClientVad(nullptr), 1);
  ITandorClientVad* vad = nullptr;
  ASSERT_EQ(CreateITandorClientVad(&vad, 2), 0);
  EXPECT_EQ(vad->GetVadType(), 0);
  EXPECT_EQ(vad->GetVadFrame(), 240);
  EXPECT_EQ(DestroyITandorClientVad(vad), 0);
}

TEST(TandorClientVadTest, SilenceGivesTwelveVoiceFramesThenSilence) {
  // Short and even empty frames must count as silence just like full ones.
  for (int count : {240, 160, 0}) {
    VadPtr vad = MakeVad(2);
    const std::vector<short> silence(240, 0);
    for (int frame = 1; frame <= 12; ++frame) ASSERT_EQ(vad->Vad_Process(silence.data(), count), 1) << frame;
    for (int frame = 13; frame <= 40; ++frame) ASSERT_EQ(vad->Vad_Process(silence.data(), count), 0) << frame;
  }
}

TEST(TandorClientVadTest, LevelArgumentSelectsAggressiveness) {
  struct Case {
    int argument, aggressiveness;
  };
  // Arguments 0 to 3 map to one more than themselves; anything else falls back to 1.
  const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {7, 1}, {-1, 1}};
  CTandorClientVad vad;
  for (const Case& c : cases) {
    vad.SetVadLevel(c.argument);
    EXPECT_EQ(vad.Aggressiveness(), c.aggressiveness) << c.argument;
  }
  vad.Reset();
  EXPECT_EQ(vad.Aggressiveness(), 1);
}

TEST(TandorClientVadTest, LoudFrameIsVoiceAndLeavesTheNoiseLevels) {
  CTandorClientVad vad;
  const std::vector<short> loud = Tone(1000, 240);  // RMS about 700
  EXPECT_EQ(vad.Vad_Process(loud.data(), 240), 1);
  // The squares of this tone sum to about 240 * 1000 * 1000 / 2 = 120 million, far beyond the
  // bound.
  EXPECT_GT(vad.FrameEnergy(), 6144000.0f);
  for (int b = 0; b < 6; ++b) EXPECT_EQ(vad.NoiseLevel(b), 250.0f) << b;
}

TEST(TandorClientVadTest, QuietFrameCountsAsSilenceByItsLevelsLimit) {
  // A tone with an energy window near 100000: above the limit of
  // aggressiveness 1 (24000) and below that of aggressiveness 4 (384000).
  const std::vector<short> tone = Tone(29, 240, 1000);
  // Arguments 0 and 3 select aggressiveness 1 and 4, so the same tone must get opposite verdicts.
  for (int level : {0, 3}) {
    VadPtr vad = MakeVad(level);
    const std::vector<short> silence(240, 0);
    // A fresh detector reports voice for its first 12 silent frames. Thirteen frames use these up,
    // so voiced counts only what the tone causes.
    for (int i = 0; i < 13; ++i) vad->Vad_Process(silence.data(), 240);
    int voiced = 0;
    for (int i = 0; i < 10; ++i) voiced += vad->Vad_Process(tone.data(), 240);
    // The interface does not offer FrameEnergy(), so this relies on the factory building a
    // CTandorClientVad. The VadPtr keeps ownership.
    auto* detector = static_cast<CTandorClientVad*>(vad.get());
    EXPECT_GT(detector->FrameEnergy(), 24000.0f);
    EXPECT_LT(detector->FrameEnergy(), 384000.0f);
    if (level == 0) {
      EXPECT_GT(voiced, 0);
    } else {
      EXPECT_EQ(voiced, 0);
    }
  }
}

TEST(TandorClientVadTest, SpeechIsVoiceAndTheFollowingSilenceEndsIt) {
  for (const char* name : {"vowels", "speech"}) {
    audiofixture::Wav wav;
    // A fixture that cannot be loaded is skipped, not failed.
    if (!codectest::LoadFixture(name, 8000, wav)) continue;
    VadPtr vad = MakeVad(2);
    std::vector<short> samples(wav.samples.begin(), wav.samples.end());
    int voiced = 0, frames = 0;
    // Only whole frames are sent; a remainder below 240 samples is dropped.
    for (size_t at = 0; at + 240 <= samples.size(); at += 240, ++frames) {
      voiced += vad->Vad_Process(samples.data() + at, 240);
    }
    // Integer division rounds the bound down: 33 frames give 29, so at least 30 must be voice.
    EXPECT_GT(voiced, frames * 9 / 10) << name;
    // The fixture ends in a pause; at most the hangover's 12 frames follow.
    const std::vector<short> silence(240, 0);
    // Keeps the position of the last voice frame rather than a count, so a late one shows up even
    // after a gap.
    int lastVoice = 0;
    for (int i = 1; i <= 40; ++i) {
      if (vad->Vad_Process(silence.data(), 240) == 1) lastVoice = i;
    }
    EXPECT_LE(lastVoice, 12) << name;
  }
}

TEST(TandorClientVadTest, NoiseLevelsStayWithinTheirBounds) {
  CTandorClientVad vad;
  // A fixed seed makes the noise the same on each run; the unsigned multiplication below may wrap
  // by design.
  uint32_t seed = 1;
  std::vector<short> frame(240);
  for (int f = 0; f < 300; ++f) {
    // Bursts of loud noise between quiet stretches.
    const int amplitude = (f / 20) % 2 ? 20000 : 40;
    for (short& s : frame) {
      seed = seed * 1103515245u + 12345u;
      // Maps the generator to -amplitude..amplitude, for example 81 values from -40 to 40. The
      // cast to int comes before the subtraction, which would otherwise wrap in unsigned
      // arithmetic.
      s = static_cast<short>(static_cast<int>((seed >> 8) % (2 * amplitude + 1)) - amplitude);
    }
    vad.Vad_Process(frame.data(), 240);
    for (int b = 0; b < 6; ++b) {
      ASSERT_GE(vad.NoiseLevel(b), 80.0f) << f;
      ASSERT_LE(vad.NoiseLevel(b), 31000.0f) << f;
    }
  }
}

TEST(TandorClientVadTest, UsesAtMost240SamplesAndPadsShortFramesWithZeros) {
  const std::vector<short> tone = Tone(3000, 300);
  std::vector<short> padded(tone.begin(), tone.begin() + 160);
  padded.resize(240, 0);
  // Each side of a pair needs its own detector, because a verdict also depends on the frames
  // before it.
  CTandorClientVad a, b, c, d;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.Vad_Process(tone.data(), 300), b.Vad_Process(tone.data(), 240));
    EXPECT_EQ(a.FrameEnergy(), b.FrameEnergy());
    EXPECT_EQ(c.Vad_Process(tone.data(), 160), d.Vad_Process(padded.data(), 240));
    EXPECT_EQ(c.FrameEnergy(), d.FrameEnergy());
  }
  // The float form reads the same scale.
  std::vector<float> asFloat(tone.begin(), tone.end());
  CTandorClientVad e, f;
  EXPECT_EQ(e.Vad_Process(asFloat.data(), 240), f.Vad_Process(tone.data(), 240));
  EXPECT_EQ(e.FrameEnergy(), f.FrameEnergy());
  // Rules out that the two energies agree merely because both are zero.
  EXPECT_GT(e.FrameEnergy(), 0.0f);
}

}  // namespace
