/*
 * Checks CNR_Module's denoising path and the helpers around it: the denoiser, the transforms, the
 * echo estimator and the filter bank. A block goes through the input hook, and at a working rate
 * of 8 kHz a copy at that rate goes through the denoiser to the output hook. The connected sink
 * gets the input samples as they came in, at their own rate. The denoiser and the transforms leave
 * their data as it is, so the expected values follow from resampling and plain arithmetic.
 */
#include "audio/AudioEngine/aqe/tnd_ae_nr_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/codec/tnd_resample.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

using Sink = aqe_test::FloatSink;

struct Hook : ITndMediaProcess {
  // length is in bytes, four to a float. The samples are copied because the test reads them after
  // the call has returned.
  int OnMediaData(int, unsigned char* data, int length, TNDWAVEFORMAT format) override {
    std::vector<float> s(static_cast<size_t>(length) / 4);
    std::memcpy(s.data(), data, s.size() * 4);
    samples.push_back(s);
    rates.push_back(static_cast<int>(format.nSamplesPerSec));
    return 0;
  }
  std::vector<std::vector<float>> samples;
  std::vector<int> rates;
};

struct Chain {
  CCmComAutoPtr<CNR_Module> nr;
  CCmComAutoPtr<Sink> sink;
  Hook in, out;
};

// Fills a Chain in place instead of returning one: the module is given the addresses of c.in and
// c.out, so the Chain must not be copied or moved afterwards.
void Build(Chain& c) {
  c.nr = CCmComAutoPtr<CNR_Module>(new CNR_Module(PRE_PROC_AFTER_AEC));
  c.sink = CCmComAutoPtr<Sink>(new Sink);
  c.nr->InitPara();
  c.nr->Connect(c.sink.Get());
  c.nr->SetTndMediaProc(&c.in, 1);
  c.nr->SetTndMediaProc(&c.out, 0);
  c.nr->Start();
  c.sink->Start();
}

std::vector<float> Ramp(size_t n) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = std::sin(static_cast<float>(i) * 0.05f) * 8000.0f;
  return s;
}

class NrModuleTest : public AqeTest {};

TEST_F(NrModuleTest, DefaultsForwardTheBlockUnchanged) {
  Chain c;
  Build(c);
  const std::vector<float> in = Ramp(320);
  TndAeBlockRef block(MakeBlock(16000, in));
  EXPECT_EQ(c.nr->OnInputData(block.get(), 20), 0);
  ASSERT_EQ(c.sink->blocks.size(), 1u);
  EXPECT_EQ(c.sink->blocks[0], in);
  ASSERT_EQ(c.in.samples.size(), 1u);
  EXPECT_EQ(c.in.samples[0], in);
  EXPECT_TRUE(c.out.samples.empty());
  // At the default 16 kHz the denoiser is not even created, and the output hook is not called.
  EXPECT_EQ(c.nr->GetDenoiser(), nullptr);
}

TEST_F(NrModuleTest, AtEightKilohertzTheOutputHookSeesTheConvertedCopy) {
  Chain c;
  Build(c);
  int32_t rate = 8000;
  ASSERT_EQ(c.nr->SetPara(SAMPLERATE, &rate), 0);
  const std::vector<float> in = Ramp(320);
  TndAeBlockRef block(MakeBlock(16000, in));
  EXPECT_EQ(c.nr->OnInputData(block.get(), 20), 0);
  ASSERT_EQ(c.out.samples.size(), 1u);
  EXPECT_EQ(c.out.rates[0], 8000);
  ASSERT_EQ(c.out.samples[0].size(), 160u);
  // A new converter has no history, like the module's at its first block, so the two outputs can
  // be compared exactly.
  CtndResample ref(16000, 8000);
  std::vector<float> src(in), expected(160);
  ref.resample(src.data(), 320, expected.data(), 160);
  EXPECT_EQ(c.out.samples[0], expected);
  // The successor still gets the whole 16 kHz input.
  ASSERT_EQ(c.sink->blocks.size(), 1u);
  EXPECT_EQ(c.sink->rates[0], 16000);
  EXPECT_EQ(c.sink->blocks[0], in);
  EXPECT_NE(c.nr->GetDenoiser(), nullptr);

  // An 8 kHz block is denoised as it is, and also forwarded whole.
  const std::vector<float> eight = Ramp(80);
  // 80 samples at 8 kHz are 10 ms; they are already at the working rate, so the hook sees the same
  // values without conversion.
  TndAeBlockRef direct(MakeBlock(8000, eight));
  EXPECT_EQ(c.nr->OnInputData(direct.get(), 10), 0);
  EXPECT_EQ(c.out.samples.at(1), eight);
  EXPECT_EQ(c.sink->blocks.at(1), eight);
}

TEST_F(NrModuleTest, RefusedBlocks) {
  Chain c;
  Build(c);
  EXPECT_EQ(c.nr->OnInputData(nullptr, 10), TNDAE_AQE_ERR_NULL_POINTER);
  TndAeBlockRef shorts(MakeBlock(16000, std::vector<short>(160)));
  EXPECT_EQ(c.nr->OnInputData(shorts.get(), 10), TNDAE_AQE_ERR_NOT_FLOAT);
  TndAeBlockRef floats(MakeBlock(16000, std::vector<float>(400)));
  EXPECT_EQ(c.nr->OnInputData(floats.get(), 25), TNDAE_AQE_ERR_INTERVAL);
  EXPECT_TRUE(HasLine("Assert failed: len_ms%AQE_LOW_INTERVAL_TIMER==0"));
  c.nr->Stop();
  EXPECT_EQ(c.nr->OnInputData(floats.get(), 10), TNDAE_AQE_ERR_FAILED);
  EXPECT_TRUE(c.sink->blocks.empty());
  EXPECT_EQ(CreateITandorSSAmask(nullptr, 2), 1);
  EXPECT_EQ(DestroyITandorSSAmask(nullptr), 1);
}

TEST_F(NrModuleTest, ParametersAndTrace) {
  CCmComAutoPtr<CNR_Module> m(new CNR_Module(PRE_PROC_AFTER_AEC));
  m->InitPara();
  EXPECT_EQ(m->GetLevel(), 2);
  int32_t level = 4;
  ASSERT_EQ(m->SetPara(LEVEL, &level), 0);
  EXPECT_EQ(m->GetLevel(), 4);
  void* p = nullptr;
  EXPECT_EQ(m->GetPara(SUBLEVEL, p), 0);
  // Setting LEVEL to 4 leaves SUBLEVEL at its own 2.
  EXPECT_EQ(*static_cast<int32_t*>(p), 2);
  EXPECT_EQ(m->GetPara(INFO_CUR_GAIN, p), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(m->SetPara(INFO_SRC_NOISE_LEV, nullptr), TNDAE_AQE_ERR_NULL_POINTER);
  m->ParaTrace();
  EXPECT_TRUE(HasLine("AQE:  ParaTrace: CNR_Para: m_status=1 m_place=3 m_sampRate=16000"));
}

TEST(SpectralHelpersTest, DenoiserAndTransformsLeaveTheSamples) {
  ITandorSSAmask* nr = nullptr;
  ASSERT_EQ(CreateITandorSSAmask(&nr, 2), 0);
  std::vector<float> f = {1.5f, -2.0f};
  std::vector<short> s = {3, -4};
  EXPECT_EQ(nr->NR_Process(f.data(), 2), 0);
  EXPECT_EQ(nr->NR_Process(s.data(), 2), 0);
  EXPECT_EQ(f, (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(s, (std::vector<short>{3, -4}));
  EXPECT_EQ(DestroyITandorSSAmask(nr), 0);
  CTndFft fft;
  fft.frdft(2, 1.0f, 0.0f, f.data());
  std::vector<double> d = {1.0, 2.0};
  fft.rdft(2, 1.0, 0.0, d.data());
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(d[1], 2.0);
}

TEST(SpectralHelpersTest, EchoEstimatorWindowCopyAndResidual) {
  CTnd_echo echo;
  // 4 samples per block give a window of 8: the first half of the input comes from b, the second
  // from a minus level times c.
  ASSERT_EQ(echo.tnd_echo_state_init(4), 0);
  // Hann over 8: 0, 0.146, 0.5, 0.854, 1, ...
  EXPECT_FLOAT_EQ(echo.GetWindow()[0], 0.0f);
  EXPECT_FLOAT_EQ(echo.GetWindow()[2], 0.5f);
  EXPECT_FLOAT_EQ(echo.GetWindow()[4], 1.0f);
  echo.tnd_echo_setlevel(0.5f);
  const short a[] = {100, -32768, 32767, 7};
  const short b[] = {1, 2, 3, 4};
  const short c[] = {3, 32767, -32768, 0};
  echo.tnd_echo_cpydata(a, b, c);
  const float* in = echo.GetInput();
  EXPECT_EQ(in[0], 1.0f);
  EXPECT_EQ(in[4], 98.0f);      // 100 - 1.5 toward zero
  // -32768 - 0.5 * 32767 = -49151.5 is cut to -49151 and wraps by 65536 to 16385; 32767 + 16384 =
  // 49151 wraps to -16385.
  EXPECT_EQ(in[5], 16385.0f);   // -49151.5 -> -49151, wrapped
  EXPECT_EQ(in[6], -16385.0f);  // 49151 wrapped
  EXPECT_EQ(in[7], 7.0f);
  // With the empty transform the "spectrum" is the windowed input / 8.
  std::vector<float> out(5, -1.0f);
  EXPECT_EQ(echo.tnd_echo_get_residual(out.data()), 4);
  const float w2 = 3.0f * 0.5f / 8.0f;                   // index 2: bin 1 real
  const float w3 = 4.0f * echo.GetWindow()[3] / 8.0f;    // index 3: bin 1 imaginary
  // w2 is 0.1875 and w3 about 0.427, so the sum of squares, about 0.217, is cut to 0. Starting out
  // at -1 shows that the bin was written.
  EXPECT_EQ(out[1], std::trunc(w2 * w2 + w3 * w3));
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(echo.tnd_echo_state_init(0), -1);
}

TEST(SpectralHelpersTest, FilterBankWeightsAndBands) {
  CTnd_filterbank fb;
  ASSERT_EQ(fb.filterbank_init(16, 8000.0f, 128), 0);
  int counted = 0;
  for (int i = 0; i < CTnd_filterbank::kBands; ++i) counted += fb.GetBandCount(i);
  EXPECT_EQ(counted, 128);  // every bin below 4 kHz lies below the top Bark value
  // 128 bins over 4000 Hz are 31.25 Hz apart, so the third bin, at 62.5 Hz, is already past the
  // edge.
  EXPECT_EQ(fb.GetBandCount(0), 2);  // bins at 0 and 31.25 Hz below the 56.36 Hz edge
  // Each bin is shared between two neighbouring bands, and the two parts must add up to 1 or
  // energy would be lost or gained.
  for (int k = 0; k < 128; ++k) EXPECT_FLOAT_EQ(fb.GetLeft(k) + fb.GetRight(k), 1.0f) << k;
  EXPECT_FLOAT_EQ(fb.GetLeft(0), 1.0f);
  // A flat spectrum through the bank and back is positive everywhere.
  std::vector<float> ps(128, 1.0f), bank(CTnd_filterbank::kBands), psd(128);
  fb.filterbank_compute_bank32(ps.data(), bank.data());
  fb.filterbank_compute_psd16(bank.data(), psd.data());
  for (float v : psd) EXPECT_GT(v, 0.0f);
  EXPECT_EQ(fb.filterbank_init(1, 8000.0f, 128), -2);
}

}  // namespace
