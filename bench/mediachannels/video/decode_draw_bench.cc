// 60 pictures of 640 x 480 encoded by OpenH264: decoded and drawn by the
// video plug-in's decoder road (frame checks, the decoder bundle, the
// queue, the display buffer and the view drawing into a bitmap context)
// against OpenH264 decoding the same access units alone.
#include <benchmark/benchmark.h>
#include <wels/codec_api.h>

#include <vector>

#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/video_bundle_util.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/view.h"
#include "rtp/rtplib/rtp_packet.h"

namespace {

constexpr int kW = 640, kH = 480, kFrames = 60;

const std::vector<std::vector<uint8_t>>& Stream() {
  static const std::vector<std::vector<uint8_t>> units = [] {
    std::vector<std::vector<uint8_t>> out;
    cadex_testing::TestEncoder encoder(kW, kH, 1500000, 30);
    std::vector<uint8_t> frame(size_t(kW) * kH * 3 / 2, 128);
    for (int i = 0; i < kFrames; ++i) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; x += 4) frame[size_t(y) * kW + x] = uint8_t(30 + (x + y + 4 * i) % 190);
      SFrameBSInfo info;
      if (!encoder.Encode(frame, i * 33, info)) break;
      out.push_back(cadex_testing::AccessUnit(info));
    }
    return out;
  }();
  return units;
}

// The frame packets the RTP session hands the instance: the extension
// carries 640 x 480 and, on the first, the key bit.
const std::vector<std::vector<uint8_t>>& FramePackets() {
  static const std::vector<std::vector<uint8_t>> packets = [] {
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < Stream().size(); ++i) {
      std::vector<uint8_t> p = {0x90, 96, 0, uint8_t(i), 0, 0, 0, uint8_t(i), 0, 0, 0x12, 0x34,
                                0,    0,  0, 1,          kW / 16, uint8_t(kH / 16 | (i == 0 ? 0x40 : 0)), 0, 1};
      p.insert(p.end(), Stream()[i].begin(), Stream()[i].end());
      out.push_back(std::move(p));
    }
    return out;
  }();
  return packets;
}

void BM_OpenH264DecodeAlone(benchmark::State& state) {
  const auto& units = Stream();
  ISVCDecoder* decoder = nullptr;
  if (WelsCreateDecoder(&decoder) != 0 || decoder == nullptr) {
    state.SkipWithError("no decoder");
    return;
  }
  SDecodingParam param{};
  param.eEcActiveIdc = ERROR_CON_DISABLE;
  decoder->Initialize(&param);
  for (auto _ : state) {
    for (const auto& au : units) {
      unsigned char* planes[3] = {};
      SBufferInfo info{};
      decoder->DecodeFrameNoDelay(au.data(), static_cast<int>(au.size()), planes, &info);
      benchmark::DoNotOptimize(planes[0]);
    }
  }
  decoder->Uninitialize();
  WelsDestroyDecoder(decoder);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(units.size()));
}
BENCHMARK(BM_OpenH264DecodeAlone)->Unit(benchmark::kMillisecond);

void BM_PluginDecodeAndDraw(benchmark::State& state) {
  SetModuleFolderForTesting(QVXVIDEO_BENCH_APP_DIR);
  platform::ui::View parent{platform::gfx::Rect(0, 0, kW, kH)};
  auto play = std::make_unique<CMmVideoPlay>();
  play->Create(&parent);
  if (!play->HasDecoder()) {
    state.SkipWithError("no decoder bundle");
    return;
  }
  play->SetPlayDataType(kVideoTypeBeforeT27);
  play->SetPlayReady(true);
  platform::gfx::BitmapContext context(kW, kH);
  const auto& packets = FramePackets();
  for (auto _ : state) {
    play->WaitForKeyFrame(true);
    for (const auto& bytes : packets) {
      CRTPPacket packet(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
      play->ShowIncomingFrame(packet);
      play->VideoPlayBack();
      play->View()->DoControlDraw(context);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
  play->CleanUp();
  play.reset();
  SetModuleFolderForTesting("");
}
BENCHMARK(BM_PluginDecodeAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
