// 300 pictures of 1280 x 720 through the decoder wrapper and both bundles
// into RGB24, against OpenH264 and libyuv called directly on the same
// stream, in one run: a one-layer stream, and a two-layer one (640 x 360
// below). Each iteration decodes the whole stream from its IDR.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <memory>
#include <string>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/common/vlx_module.h"

namespace {

// Encodes a moving test pattern once per stream kind and times two ways of decoding it to packed
// RGB. Stream and TwoLayerStream cache the encoded units, which WrapperDecode feeds through
// CVlxH264SvcDecoder into a counting NullSink, and DirectDecode through OpenH264 followed by a
// libyuv conversion. Both sides read the same cached units, make a new decoder per iteration, and
// end each iteration in CheckPictures, so a side that loses pictures is not reported as fast.
constexpr int kW = 1280, kH = 720, kFrames = 300;

using Units = std::vector<std::vector<uint8_t>>;

Units Encode(cadex_testing::TestEncoder& encoder) {
  Units out;
  // Luma and both quarter-size chroma planes, all at 128; only luma is written after this, so the
  // pictures stay grey.
  std::vector<uint8_t> frame(kW * kH * 3 / 2, 128);
  for (int i = 0; i < kFrames; ++i) {
    for (int y = 0; y < kH; ++y) {
      // Every fourth pixel of a row gets a value from 30 to 219 and the three between keep 128.
      // The 4 * i term shifts the pattern by one such step per picture.
      for (int x = 0; x < kW; x += 4) frame[y * kW + x] = static_cast<uint8_t>(30 + (x + y + 4 * i) % 190);
    }
    SFrameBSInfo info;
    // A failed encode cuts the stream short, and later counts go by the units that were made.
    if (!encoder.Encode(frame, i * 33, info)) break;
    out.push_back(cadex_testing::AccessUnit(info));
  }
  return out;
}

const Units& Stream() {
  static const Units units = [] {
    cadex_testing::TestEncoder encoder(kW, kH, 3000000, 30);
    return Encode(encoder);
  }();
  return units;
}

// Leaving out the encoder's fourth argument is what makes this stream two-layered.
const Units& TwoLayerStream() {
  static const Units units = [] {
    cadex_testing::TestEncoder encoder(kW, kH, 3000000);
    return Encode(encoder);
  }();
  return units;
}

// Counts the pictures handed out and answers 0 to every other call. WrapperDecode resets the count
// for each iteration.
class NullSink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long, int, int, void* sample) override {
    benchmark::DoNotOptimize(sample);
    ++pictures;
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  size_t pictures = 0;
};

// Each side hands out a picture for every unit the encoder did not skip,
// or the run is not measured.
void CheckPictures(benchmark::State& state, size_t pictures, const Units& units) {
  // A skipped picture is an empty unit: 300 units with 2 empty ones must give 298 pictures.
  size_t coded = 0;
  for (const auto& unit : units) coded += unit.empty() ? 0 : 1;
  if (pictures != coded) state.SkipWithError("a unit gave no picture");
}

void WrapperDecode(benchmark::State& state, const Units& units) {
  // Set before InitDecodeModule, and undone in the opposite order after the loop.
  vlx_set_module_image_for_testing(VLX_BENCH_APP_DIR "/libvlxclientorvik.so");
  InitDecodeModule();
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  NullSink sink;
  for (auto _ : state) {
    sink.pictures = 0;
    // Declared inside the loop, so each pass starts without earlier reference pictures, and the
    // decoder is gone before the allocator is released.
    CVlxH264SvcDecoder decoder(&sink, allocator);
    if (decoder.Init(VlxRGB24, 1) != VLX_S_OK) {
      state.SkipWithError("no codec bundles");
      // Leaves the loop instead of returning, so that the allocator and the module are still
      // cleaned up.
      break;
    }
    for (size_t i = 0; i < units.size(); ++i) {
      // DecodeFrame takes a non-const pointer, but these units are the shared cached ones: they
      // must stay unchanged for the later iterations and the direct side.
      auto& unit = const_cast<std::vector<uint8_t>&>(units[i]);
      if (unit.empty()) continue;
      decoder.DecodeFrame(i, unit.data(), static_cast<int>(unit.size()));
    }
    CheckPictures(state, sink.pictures, units);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
  allocator->Release();
  UninitDecodeModule();
  vlx_set_module_image_for_testing(nullptr);
}

void DirectDecode(benchmark::State& state, const Units& units) {
  std::vector<uint8_t> rgb(kW * 3 * kH);
  for (auto _ : state) {
    ISVCDecoder* decoder = nullptr;
    WelsCreateDecoder(&decoder);
    SDecodingParam param{};
    param.uiTargetDqLayer = 0xFF;
    param.eEcActiveIdc = ERROR_CON_DISABLE;
    param.sVideoProperty.size = sizeof param.sVideoProperty;
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_SVC;
    decoder->Initialize(&param);
    size_t pictures = 0;
    for (const auto& unit : units) {
      if (unit.empty()) continue;
      unsigned char* planes[3] = {};
      SBufferInfo info{};
      // Hands out a picture in the same call that takes its unit, so nothing has to be flushed
      // after the last one.
      decoder->DecodeFrameNoDelay(unit.data(), static_cast<int>(unit.size()), planes, &info);
      if (info.iBufferStatus == 1) {
        const auto& b = info.UsrData.sSystemBuffer;
        // RAW is libyuv's name for bytes in R, G, B order. The planes belong to the decoder and
        // are converted before the next call can reuse them; both chroma planes share iStride[1].
        libyuv::I420ToRAW(planes[0], b.iStride[0], planes[1], b.iStride[1], planes[2], b.iStride[1], rgb.data(),
                          kW * 3, b.iWidth, b.iHeight);
        benchmark::DoNotOptimize(rgb.data());
        ++pictures;
      }
    }
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
    CheckPictures(state, pictures, units);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

void BM_WrapperDecode300(benchmark::State& state) { WrapperDecode(state, Stream()); }
// UseRealTime measures wall time, so work done on other threads counts as well.
BENCHMARK(BM_WrapperDecode300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectDecode300(benchmark::State& state) { DirectDecode(state, Stream()); }
BENCHMARK(BM_DirectDecode300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WrapperDecodeTwoLayer300(benchmark::State& state) { WrapperDecode(state, TwoLayerStream()); }
BENCHMARK(BM_WrapperDecodeTwoLayer300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectDecodeTwoLayer300(benchmark::State& state) { DirectDecode(state, TwoLayerStream()); }
BENCHMARK(BM_DirectDecodeTwoLayer300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
