// 60 pictures of 640 x 360 over 320 x 180 at 30 fps through the encoder
// wrapper and bundle, against OpenH264 called directly with the same two
// layers, in one run. Each iteration starts a new encoder.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/base/process_clock.h"
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"
#include "video/common/vlx_module.h"

namespace {

// Feeds the same cached pictures to two encoders set to equal sizes, frame rates and bit rates.
// BM_WrapperEncode60 goes through CVlxH264SvcEncoder into a NullSink and replaces the process
// clock with a manual one, so that pictures arrive at 30 fps in the encoder's time while the loop
// runs at full speed. BM_DirectEncode60 sets up OpenH264 itself and passes the timestamps in each
// picture. The layer values in TwoLayers and in the direct setup have to be changed together, or
// the two results no longer compare.
constexpr int kW = 640, kH = 360, kFrames = 60;

// Built on the first call, 60 pictures of 345600 bytes. Both benchmarks fetch them before their
// loops, so making them is not timed.
const std::vector<std::vector<uint8_t>>& Pictures() {
  static const std::vector<std::vector<uint8_t>> pictures = [] {
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < kFrames; ++i) {
      std::vector<uint8_t> f(kW * kH * 3 / 2, 128);
      // Luma stays between 48 and 197 in steps 4 pixels wide and 6 rows high. Each picture moves
      // the pattern 3 pixels left and 1 row up, which gives the encoder steady motion.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f[y * kW + x] = static_cast<uint8_t>(48 + ((x + 3 * i) / 4 + (y + i) / 6) % 150);
      out.push_back(std::move(f));
    }
    return out;
  }();
  return pictures;
}

tagVlxEncodeParam TwoLayers() {
  tagVlxEncodeParam p{};
  p.nCodecType = 1;
  p.svc.nModeNum = 2;
  // Index 0 is the lower layer. The two rates add up to 700000, the total given to OpenH264
  // directly.
  const int w[2] = {320, 640}, h[2] = {180, 360}, rate[2] = {180000, 520000};
  for (int i = 0; i < 2; ++i) {
    p.svc.nWidth[i] = w[i];
    p.svc.nHeight[i] = h[i];
    p.svc.fFrameRate[i] = 30.0f;
    p.svc.nBitRate[i] = rate[i];
    p.svc.nLayerFlag[i] = 1;
  }
  return p;
}

class NullSink : public IVlxEncoderSink {
 public:
  int32_t OnFrameEncoded(unsigned long, unsigned char* bits, int*, int, bool) override {
    benchmark::DoNotOptimize(bits);
    return 0;
  }
  int32_t OnEncodeParamChanged(SVCEncodingParam*) override { return 0; }
  int32_t OnInputFrameRateChanged(float) override { return 0; }
  int32_t OnFramePacked(unsigned long) override { return 0; }
};

void BM_WrapperEncode60(benchmark::State& state) {
  const auto& pictures = Pictures();
  // Has to outlive its use as the process clock, which is why the clock is reset before this
  // function returns.
  platform::ManualClock clock;
  platform::SetProcessClock(&clock);
  vlx_set_module_image_for_testing(VLX_BENCH_APP_DIR "/libvlxclientorvik.so");
  NullSink sink;
  for (auto _ : state) {
    auto encoder = std::make_unique<CVlxH264SvcEncoder>();
    // Filled anew for each encoder, since Init takes it by non-const pointer.
    tagVlxEncodeParam p = TwoLayers();
    if (encoder->Init(&p, &sink) != VLX_S_OK) {
      state.SkipWithError("no encoder bundle");
      // A break, not a return, so the module image and the process clock are still put back.
      break;
    }
    video_frame_struct_ camera{VlxI420, kW, kH, 30.0f, 0};
    encoder->SetVideoFormat(&camera);
    for (int i = 0; i < kFrames; ++i) {
      auto& picture = const_cast<std::vector<uint8_t>&>(pictures[i]);
      video_frame_struct_ f{VlxI420, kW, kH, 30.0f, static_cast<uint32_t>(i)};
      encoder->EncodeFrame(f, picture.data(), static_cast<int>(picture.size()));
      // Steps of 33, 33 and 34 ms make 100 ms for three pictures, so the 60 pictures take exactly
      // 2000 ms without rounding drift.
      clock.Advance(std::chrono::milliseconds(i % 3 == 2 ? 34 : 33));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  vlx_set_module_image_for_testing(nullptr);
  platform::ResetProcessClockForTesting();
}
BENCHMARK(BM_WrapperEncode60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectEncode60(benchmark::State& state) {
  const auto& pictures = Pictures();
  for (auto _ : state) {
    ISVCEncoder* encoder = nullptr;
    WelsCreateSVCEncoder(&encoder);
    SEncParamExt param{};
    // Fills every field first; the settings below then override only what the comparison needs.
    encoder->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = kW;
    param.iPicHeight = kH;
    param.iTargetBitrate = 700000;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = 30.0f;
    // Three temporal layers halve the rate downwards: 30, 15 and 7.5 fps.
    param.iTemporalLayerNum = 3;
    param.iSpatialLayerNum = 2;
    // With skipping on, the encoder could drop pictures to hold the bit rate and do less work than
    // is counted.
    param.bEnableFrameSkip = false;
    param.iMultipleThreadIdc = 1;
    param.bEnableLongTermReference = true;
    param.iLtrMarkPeriod = 30;
    const int w[2] = {320, 640}, h[2] = {180, 360}, rate[2] = {180000, 520000};
    for (int i = 0; i < 2; ++i) {
      param.sSpatialLayers[i].iVideoWidth = w[i];
      param.sSpatialLayers[i].iVideoHeight = h[i];
      param.sSpatialLayers[i].fFrameRate = 30.0f;
      param.sSpatialLayers[i].iSpatialBitrate = rate[i];
      param.sSpatialLayers[i].iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    }
    if (encoder->InitializeExt(&param) != 0) {
      state.SkipWithError("OpenH264 refused the layers");
      // Initialisation failed, so the encoder is destroyed without being uninitialised.
      WelsDestroySVCEncoder(encoder);
      break;
    }
    for (int i = 0; i < kFrames; ++i) {
      auto& picture = const_cast<std::vector<uint8_t>&>(pictures[i]);
      SSourcePicture pic{};
      pic.iColorFormat = videoFormatI420;
      pic.iPicWidth = kW;
      pic.iPicHeight = kH;
      pic.iStride[0] = kW;
      pic.iStride[1] = pic.iStride[2] = kW / 2;
      pic.pData[0] = picture.data();
      // The luma plane takes 640 * 360 = 230400 bytes, so U starts there and V a quarter further
      // on, at 288000; each chroma plane is 57600 bytes.
      pic.pData[1] = picture.data() + kW * kH;
      pic.pData[2] = picture.data() + kW * kH * 5 / 4;
      // Whole milliseconds: 0, 33, 66, 100, the same times the manual clock gives the wrapper
      // within an iteration.
      pic.uiTimeStamp = i * 1000 / 30;
      SFrameBSInfo info{};
      encoder->EncodeFrame(&pic, &info);
      benchmark::DoNotOptimize(info.iLayerNum);
    }
    encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_DirectEncode60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
