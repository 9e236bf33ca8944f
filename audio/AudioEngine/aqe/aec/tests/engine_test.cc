/*
 * Drives the whole canceller through its process call with seeded noise or silence, then reads its
 * return codes, counters, power averages and dump files. Both streams arrive in 10 ms frames, and
 * the two frame counts decide whether a call is accepted with 1 or refused with a negative code.
 * Every test builds its own engines, so the counters start afresh, but the dump folder is set
 * through a static call and is not tied to one engine.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// The amplitude is the standard deviation, so single samples can exceed it. Equal seeds give equal
// samples.
std::vector<float> Noise(int n, float amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> d(0, amplitude);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = d(rng);
  return v;
}

TEST(AecEngine, FrameCountsDecideWhatRuns) {
  CAEC aec(16000, 16.0f, 10.0f, 32768.0f);
  // 1760 samples are eleven frames, one more than the longest count tried that is not itself
  // refused. The value 7 marks output that was not written.
  std::vector<float> mic = Noise(1760, 1000, 1), far = Noise(1760, 1000, 2), out(1760 + 160, 7.0f);
  EXPECT_EQ(aec.process(mic.data(), far.data(), out.data(), 320, 320, 0), 1);
  EXPECT_EQ(aec.frames(), 2);
  struct Case {
    // In frames the cases are 3 against 1, 11 against 11, 10 against 11 and 2 against 0. The
    // second gives -1 although both streams are too long, so the microphone's length is judged
    // before the far end's.
    int micSamples, farSamples, result;
  } refused[] = {{480, 160, -3}, {1760, 1760, -1}, {1600, 1760, -2}, {320, 0, -3}};
  for (const Case& c : refused) {
    std::fill(out.begin(), out.end(), 7.0f);
    EXPECT_EQ(aec.process(mic.data(), far.data(), out.data(), c.micSamples, c.farSamples, 0), c.result)
        << c.micSamples << "/" << c.farSamples;
    // A refused call leaves the output alone, and the frame count checked after the loop is still
    // 2.
    EXPECT_EQ(out[0], 7.0f);
  }
  EXPECT_EQ(aec.frames(), 2);
  // A null far end with 10 ms of microphone: the microphone-only step.
  EXPECT_EQ(aec.process(mic.data(), nullptr, out.data(), 160, 0, 0), 1);
  EXPECT_EQ(aec.micOnlyFrames(), 1);
  EXPECT_EQ(aec.frames(), 2);
  // Without a far end just one microphone frame is taken, so two are refused.
  EXPECT_EQ(aec.process(mic.data(), nullptr, out.data(), 320, 0, 0), -3);
  // One far-end frame more than the microphone: its output goes nowhere.
  std::fill(out.begin(), out.end(), 7.0f);
  EXPECT_EQ(aec.process(mic.data(), far.data(), out.data(), 160, 320, 0), 1);
  EXPECT_EQ(aec.farOnlyFrames(), 1);
  // Sample 160 is the first one after the microphone's single frame, where a second output frame
  // would have begun.
  EXPECT_EQ(out[160], 7.0f);
}

TEST(AecEngine, SilenceStaysSilentWithoutEcho) {
  CAEC aec(16000, 16.0f, 10.0f, 32768.0f);
  std::vector<float> zero(160, 0.0f), out(160);
  float largest = 0;
  for (int f = 0; f < 500; ++f) {
    ASSERT_EQ(aec.process(zero.data(), zero.data(), out.data(), 160, 160, 0), 1);
    // The first 400 frames, 4 s, are left out so that start-up effects can die away.
    if (f >= 400) {
      for (float v : out) largest = std::max(largest, std::fabs(v));
    }
    EXPECT_EQ(aec.echoPresent(), 0);
  }
  EXPECT_LT(largest, 1.0f);  // under one 16-bit step
  EXPECT_EQ(aec.echoIndicator(), 0);
}

TEST(AecEngine, TheOutputIsTheScaleTimesTheSynthesisedSignal) {
  CAEC full(16000, 16.0f, 10.0f, 32768.0f), unit(16000, 16.0f, 10.0f, 1.0f);
  for (int f = 0; f < 40; ++f) {
    std::vector<float> mic = Noise(160, 3000, 10 + unsigned(f)), far = Noise(160, 3000, 100 + unsigned(f));
    std::vector<float> mic1(mic), far1(far), out(160), out1(160);
    // 32768 is a power of two, so this division is exact for these values and adds no rounding
    // difference between the two engines.
    for (float& v : mic1) v /= 32768;
    for (float& v : far1) v /= 32768;
    full.process(mic.data(), far.data(), out.data(), 160, 160, 0);
    unit.process(mic1.data(), far1.data(), out1.data(), 160, 160, 0);
    // The tolerance has a fixed and a relative part: an output of 1000 may differ by 1.01, one
    // near zero by 0.01.
    for (int i = 0; i < 160; ++i) ASSERT_NEAR(out[size_t(i)], 32768 * out1[size_t(i)], 1e-2 + 1e-3 * std::fabs(out[size_t(i)])) << f;
  }
}

TEST(AecEngine, PowerAveragesChangeEveryEighthFrame) {
  CAEC aec(16000, 16.0f, 10.0f, 32768.0f);
  std::vector<float> out(160);
  float last = 0;  // the averages start at 0
  std::vector<int> changes;
  for (int f = 1; f <= 24; ++f) {
    std::vector<float> mic = Noise(160, 2000, unsigned(f)), far = Noise(160, 2000, 50 + unsigned(f));
    aec.process(mic.data(), far.data(), out.data(), 160, 160, 0);
    // Exact comparison is intended: between updates the average has to stay the very same number.
    // Frames count from 1, so the first change is listed as 8.
    if (aec.micAverage() != last) changes.push_back(f);
    last = aec.micAverage();
  }
  EXPECT_EQ(changes, (std::vector<int>{8, 16, 24}));
  EXPECT_GT(aec.farAverage(), 0.0f);
  EXPECT_GT(aec.outAverage(), 0.0f);
}

TEST(AecEngine, FortyEightKilohertzFramesRun) {
  CAEC aec(48000, 16.0f, 10.0f, 32768.0f);
  std::vector<float> mic = Noise(960, 1000, 5), far = Noise(960, 1000, 6), out(960);
  for (int f = 0; f < 20; ++f) ASSERT_EQ(aec.process(mic.data(), far.data(), out.data(), 960, 960, 0), 1);
  // 960 samples are two frames of 480 at this rate, so 20 calls count 40.
  EXPECT_EQ(aec.frames(), 40);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

TEST(AecEngine, DumpFilesGoOnlyToThePrivateFolderAndNeverThroughALink) {
  std::string pattern = (std::filesystem::temp_directory_path() / "aecdump-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string holds the real folder name only
  // after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  CAEC::SetDumpFolderForTesting(folder.string());
  CAEC aec(16000, 16.0f, 10.0f, 32768.0f);
  char self[32];
  // Dump names contain the low 32 bits of the engine's address in hex. The test rebuilds that text
  // to know the names in advance.
  std::snprintf(self, sizeof self, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&aec)));
  // A planted link at one of the names is not followed.
  const std::filesystem::path planted = folder / (std::string("nearin_") + self + "_1.bin");
  // The link has to exist before dumping is switched on. Its target does not exist, so following
  // it would create the file "elsewhere", which is looked for at the end.
  std::filesystem::create_symlink(folder / "elsewhere", planted);
  aec.SetWriteDebugInfo(true);
  std::vector<float> mic = Noise(320, 1000, 3), far = Noise(320, 1000, 4), out(320);
  ASSERT_EQ(aec.process(mic.data(), far.data(), out.data(), 320, 320, 0), 1);
  aec.SetWriteDebugInfo(false);
  aec.process(mic.data(), far.data(), out.data(), 320, 320, 0);  // closes the files
  for (const char* name : {"aecfarin_", "aecout_"}) {
    const std::filesystem::path p = folder / (std::string(name) + self + "_1.bin");
    ASSERT_TRUE(std::filesystem::exists(p)) << p;
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Only the owner may read and write the dumps.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // 320 floats are the two frames of the first call; the second call, made with dumping off,
    // must add nothing.
    EXPECT_EQ(std::filesystem::file_size(p), 320 * sizeof(float));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
  // The link itself is still there, so it was neither followed nor replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  CAEC::SetDumpFolderForTesting("");
  std::filesystem::remove_all(folder);
}

}  // namespace
