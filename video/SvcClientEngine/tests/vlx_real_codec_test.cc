// The decoder wrapper over the real decoder and processing bundles, on
// streams from OpenH264's encoder.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"

namespace {

constexpr int kW = 320, kH = 240;

class PictureSink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int code, unsigned long, int width, int height, void* sample) override {
    auto* s = static_cast<IVlxVideoSample*>(sample);
    unsigned char* p = nullptr;
    size_t length = 0;
    s->GetDataPointer(&p);
    s->GetDataLength(&length);
    last.assign(p, p + length);
    lastCode = code;
    lastWidth = width;
    lastHeight = height;
    ++pictures;
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override {
    ++keyFramesLost;
    return 0;
  }
  int32_t OnLTRrecoveryRequest(void* message) override {
    auto* p = static_cast<const uint8_t*>(message);
    requests.emplace_back(p, p + 16);
    return 0;
  }
  int32_t OnLTRMarking(void*) override { return 0; }

  std::vector<unsigned char> last;
  int lastCode = 0, lastWidth = 0, lastHeight = 0;
  int pictures = 0;
  int keyFramesLost = 0;
  std::vector<std::vector<uint8_t>> requests;
};

// A moving diagonal gradient with some colour, as a camera might see.
std::vector<uint8_t> Frame(int i) {
  std::vector<uint8_t> f(kW * kH * 3 / 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) f[y * kW + x] = static_cast<uint8_t>(40 + (x + y + 2 * i) % 160);
  }
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      f[kW * kH + y * kW / 2 + x] = static_cast<uint8_t>(100 + x / 8);
      f[kW * kH * 5 / 4 + y * kW / 2 + x] = static_cast<uint8_t>(150 - y / 8);
    }
  }
  return f;
}

using cadex_testing::AccessUnit;

struct Stream {
  std::vector<std::vector<uint8_t>> units;
  std::vector<std::vector<uint8_t>> sources;
};

Stream Encode(int frames, int w = kW, int h = kH) {
  Stream s;
  cadex_testing::TestEncoder encoder(w, h, 4000000, 30);
  EXPECT_TRUE(encoder.ok());
  for (int i = 0; i < frames; ++i) {
    s.sources.push_back(w == kW && h == kH ? Frame(i) : std::vector<uint8_t>(w * h * 3 / 2, static_cast<uint8_t>(60 + i)));
    SFrameBSInfo info;
    EXPECT_TRUE(encoder.Encode(s.sources.back(), i * 33, info));
    s.units.push_back(AccessUnit(info));
  }
  return s;
}

// The BT.601 colour of source pixel (x, y), as R, G, B.
void Rgb(const std::vector<uint8_t>& f, int x, int y, double out[3]) {
  const double Y = 1.164383 * (f[y * kW + x] - 16);
  const double U = f[kW * kH + (y / 2) * kW / 2 + x / 2] - 128.0;
  const double V = f[kW * kH * 5 / 4 + (y / 2) * kW / 2 + x / 2] - 128.0;
  out[0] = Y + 1.596027 * V;
  out[1] = Y - 0.391762 * U - 0.812968 * V;
  out[2] = Y + 2.017232 * U;
  for (int i = 0; i < 3; ++i) out[i] = std::fmin(255.0, std::fmax(0.0, out[i]));
}

struct Env {
  Env() {
    folder.InstallBuilt("cadexdec", "cadexdec.bundle");
    folder.InstallBuilt("cadexvp", "cadexvp.bundle");
    EXPECT_EQ(InitDecodeModule(), 0);
    CreateVideoSampleAllocator(64, &allocator);
    decoder = std::make_unique<CVlxH264SvcDecoder>(&sink, allocator);
    EXPECT_EQ(decoder->Init(VlxRGB24, 1), VLX_S_OK);
  }
  ~Env() {
    decoder.reset();
    allocator->Release();
    UninitDecodeModule();
  }
  int32_t Decode(std::vector<uint8_t>& unit, unsigned long ts) {
    return decoder->DecodeFrame(ts, unit.data(), static_cast<int>(unit.size()));
  }

  vlx_test::CodecFolder folder;
  IVlxVideoSampleAllocator* allocator = nullptr;
  PictureSink sink;
  std::unique_ptr<CVlxH264SvcDecoder> decoder;
};

TEST(VlxRealCodecTest, DecodesToRgbCloseToTheSource) {
  Stream stream = Encode(6);
  Env env;
  for (size_t i = 0; i < stream.units.size(); ++i) {
    ASSERT_EQ(env.Decode(stream.units[i], i * 3000), VLX_S_OK) << "unit " << i;
  }
  ASSERT_EQ(env.sink.pictures, 6);
  EXPECT_EQ(env.sink.lastCode, 1);
  EXPECT_EQ(env.sink.lastWidth, kW);
  EXPECT_EQ(env.sink.lastHeight, kH);
  ASSERT_EQ(env.sink.last.size(), static_cast<size_t>(kW * 3 * kH));
  double total = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double want[3];
      Rgb(stream.sources.back(), x, y, want);
      for (int c = 0; c < 3; ++c) total += std::fabs(env.sink.last[(y * kW + x) * 3 + c] - want[c]);
    }
  }
  EXPECT_LE(total / (kW * kH * 3), 3.0);
}

// One access unit of every layer, or of the spatial layers below top.
std::vector<uint8_t> AccessUnitBelow(const SFrameBSInfo& info, int top) {
  std::vector<uint8_t> unit;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    if (layer.uiLayerType == VIDEO_CODING_LAYER && layer.uiSpatialId >= top) continue;
    int length = 0;
    for (int n = 0; n < layer.iNalCount; ++n) length += layer.pNalLengthInByte[n];
    unit.insert(unit.end(), layer.pBsBuf, layer.pBsBuf + length);
  }
  return unit;
}

TEST(VlxRealCodecTest, TwoSpatialLayersDecodeAtTheTopSizeOrWithoutItAtTheLower) {
  cadex_testing::TestEncoder encoder(640, 360, 2000000);
  ASSERT_TRUE(encoder.ok());
  std::vector<std::vector<uint8_t>> whole, base;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> frame(640 * 360 * 3 / 2, 128);
    for (int y = 0; y < 360; ++y) frame[y * 640 + (y + 9 * i) % 640] = 230;
    SFrameBSInfo info;
    ASSERT_TRUE(encoder.Encode(frame, i * 33, info));
    whole.push_back(AccessUnitBelow(info, 99));
    base.push_back(AccessUnitBelow(info, 1));
  }
  {
    Env env;
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(env.Decode(whole[i], i), VLX_S_OK) << "unit " << i;
    EXPECT_EQ(env.sink.pictures, 4);
    EXPECT_EQ(env.sink.lastWidth, 640);
    EXPECT_EQ(env.sink.lastHeight, 360);
  }
  {
    Env env;
    for (size_t i = 0; i < base.size(); ++i) ASSERT_EQ(env.Decode(base[i], i), VLX_S_OK) << "unit " << i;
    EXPECT_EQ(env.sink.pictures, 4);
    EXPECT_EQ(env.sink.lastWidth, 320);
    EXPECT_EQ(env.sink.lastHeight, 180);
  }
  // The top layer of the last unit is lost on the way: its base layer shows.
  Env env;
  for (size_t i = 0; i + 1 < whole.size(); ++i) ASSERT_EQ(env.Decode(whole[i], i), VLX_S_OK) << "unit " << i;
  EXPECT_EQ(env.sink.lastWidth, 640);
  ASSERT_EQ(env.Decode(base.back(), 3), VLX_S_OK);
  EXPECT_EQ(env.sink.pictures, 4);
  EXPECT_EQ(env.sink.lastWidth, 320);
  EXPECT_EQ(env.sink.lastHeight, 180);
}

TEST(VlxRealCodecTest, ANewIdrOfAnotherSizeBringsSamplesOfThatSize) {
  Stream small = Encode(2);
  Stream large = Encode(2, 640, 360);
  Env env;
  ASSERT_EQ(env.Decode(small.units[0], 0), VLX_S_OK);
  ASSERT_EQ(env.Decode(small.units[1], 1), VLX_S_OK);
  EXPECT_EQ(env.sink.lastWidth, kW);
  ASSERT_EQ(env.Decode(large.units[0], 2), VLX_S_OK);
  EXPECT_EQ(env.sink.lastWidth, 640);
  EXPECT_EQ(env.sink.lastHeight, 360);
  EXPECT_EQ(env.sink.last.size(), 640u * 3 * 360);
  ASSERT_EQ(env.Decode(large.units[1], 3), VLX_S_OK);
  EXPECT_EQ(env.sink.pictures, 4);
}

// The last picture of a stream as FFmpeg's decoder sees it, as I420.
std::vector<uint8_t> FfmpegLastPicture(const std::vector<std::vector<uint8_t>>& units, int& w, int& h) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx == nullptr) return out;
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      w = frame->width;
      h = frame->height;
      out.clear();
      for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane == 0 ? w : w / 2, ph = plane == 0 ? h : h / 2;
        for (int y = 0; y < ph; ++y) {
          const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
          out.insert(out.end(), row, row + pw);
        }
      }
    }
  };
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    for (const auto& unit : units) {
      packet->data = const_cast<uint8_t*>(unit.data());
      packet->size = static_cast<int>(unit.size());
      avcodec_send_packet(ctx, packet);
      drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return out;
}

TEST(VlxRealCodecTest, AgreesWithFfmpegWithinOne) {
  Stream stream = Encode(5);
  int w = 0, h = 0;
  const std::vector<uint8_t> oracle = FfmpegLastPicture(stream.units, w, h);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  Env env;
  for (size_t i = 0; i < stream.units.size(); ++i) ASSERT_EQ(env.Decode(stream.units[i], i), VLX_S_OK);
  // FFmpeg's picture through the same processing bundle.
  void* object = nullptr;
  auto create = VlxEntryPoint<PFN_CreateVpInterface>(VlxGetVPModule()->QueryMethod("CreateVpInterface"));
  auto destroy = VlxEntryPoint<PFN_DestroyVpInterface>(VlxGetVPModule()->QueryMethod("DestroyVpInterface"));
  ASSERT_NE(create, nullptr);
  create(&object, kVpInterfaceVersion);
  auto* processor = static_cast<ICadexVp*>(object);
  std::vector<uint8_t> yuv = oracle;
  std::vector<uint8_t> rgb(kW * 3 * kH);
  VpPictureDesc src{{yuv.data(), yuv.data() + kW * kH, yuv.data() + kW * kH * 5 / 4}, 8, {kW, kW / 2, kW / 2}, 0, 0,
                    kW, kH, 23, 0};
  VpPictureDesc dst{{rgb.data(), rgb.data(), rgb.data()}, 8, {kW * 3, kW * 3, kW * 3}, 0, 0, kW, kH, 1, 0};
  ASSERT_EQ(processor->Process(1, &src, &dst), 0);
  destroy(processor, kVpInterfaceVersion);
  ASSERT_EQ(env.sink.last.size(), rgb.size());
  int worst = 0;
  for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(env.sink.last[i] - rgb[i]));
  EXPECT_LE(worst, 1);
}

TEST(VlxRealCodecTest, AStreamStartingWithAPictureThatIsNoIdrLosesTheKeyFrame) {
  Stream stream = Encode(3);
  Env env;
  EXPECT_EQ(env.Decode(stream.units[1], 1), VLX_E_FAIL);
  EXPECT_EQ(env.sink.keyFramesLost, 1);
  EXPECT_EQ(env.sink.pictures, 0);
}

TEST(VlxRealCodecTest, ALostPictureAsksForALongTermReferenceInPeerToPeerMode) {
  Stream stream = Encode(5);
  Env env;
  env.decoder->SetP2Pmode(true);
  ASSERT_EQ(env.Decode(stream.units[0], 0), VLX_S_OK);
  ASSERT_EQ(env.Decode(stream.units[1], 1), VLX_S_OK);
  // Unit 2 never arrives.
  EXPECT_EQ(env.Decode(stream.units[3], 3), VLX_E_FAIL);
  ASSERT_EQ(env.sink.requests.size(), 1u);
  const std::vector<uint8_t>& r = env.sink.requests[0];
  EXPECT_EQ((std::vector<uint8_t>(r.begin(), r.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ((std::vector<uint8_t>(r.begin() + 8, r.end())), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 3}))
      << "last correct frame 1, current 3";
  EXPECT_EQ(env.sink.keyFramesLost, 0);
}

}  // namespace
