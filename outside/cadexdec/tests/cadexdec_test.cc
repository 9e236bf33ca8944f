// The decoder bundle as the video plug-in drives it: by its entry points,
// initialised with colour code 5, decoding into its own buffer.
#include "outside/cadexdec/cadexdec.h"

#include <gtest/gtest.h>
#include <libyuv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "outside/cadexenc/tests/cadexenc_records.h"
#include "platform/base/bundle.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

constexpr int kW = 64, kH = 48;

using cadex_testing::AccessUnit;

class CadexDecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    bundle_ = platform::Bundle::Open(std::string(app) + "/cadexdec.bundle");
    ASSERT_NE(bundle_, nullptr);
    auto create = bundle_->GetFunctionAs<PFN_CreateSVCDecoder>("CreateSVCDecoder");
    destroy_ = bundle_->GetFunctionAs<PFN_DestroySVCDecoder>("DestroySVCDecoder");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy_, nullptr);
    void* object = nullptr;
    ASSERT_EQ(create(&object), 0);
    decoder_ = static_cast<ICadexDecoder*>(object);
    SvcDecodeParam param{};
    param.iOutputColorFormat = 5;
    param.uiMarker = 0xFF;
    param.uiOne = 1;
    ASSERT_EQ(decoder_->Initialize(&param, 0), 0);

    // Blue-ish flat pictures: Y 41, U 240, V 110.
    cadex_testing::TestEncoder encoder(kW, kH, 1000000, 15);
    ASSERT_TRUE(encoder.ok());
    for (int i = 0; i < 3; ++i) {
      std::vector<uint8_t> frame(kW * kH * 3 / 2, 41);
      std::fill(frame.begin() + kW * kH, frame.begin() + kW * kH * 5 / 4, 240);
      std::fill(frame.begin() + kW * kH * 5 / 4, frame.end(), 110);
      frame[i] = 200;
      SFrameBSInfo info;
      ASSERT_TRUE(encoder.Encode(frame, i * 66, info));
      units_.push_back(AccessUnit(info));
    }
  }
  // Another decoder of the bundle's, destroyed with the pointer.
  std::unique_ptr<ICadexDecoder, PFN_DestroySVCDecoder> NewDecoder() {
    void* object = nullptr;
    bundle_->GetFunctionAs<PFN_CreateSVCDecoder>("CreateSVCDecoder")(&object);
    return {static_cast<ICadexDecoder*>(object), destroy_};
  }
  void TearDown() override {
    if (decoder_ != nullptr) {
      decoder_->Uninitialize();
      destroy_(decoder_);
    }
  }
  int32_t ToBuffer(std::vector<uint8_t>& unit, std::vector<uint8_t>& out, int32_t& capacity, int32_t& w,
                   int32_t& h) {
    int32_t unused = 0;
    return decoder_->DecodeFrameToBuffer(unit.data(), static_cast<int32_t>(unit.size()), out.data(), 0, &capacity,
                                         &w, &h, &unused);
  }

  std::unique_ptr<platform::Bundle> bundle_;
  PFN_DestroySVCDecoder destroy_ = nullptr;
  ICadexDecoder* decoder_ = nullptr;
  std::vector<std::vector<uint8_t>> units_;
};

TEST_F(CadexDecTest, DecodesIntoABufferOfRowsOf3w) {
  std::vector<uint8_t> small(kW * 3 * kH - 1, 0xAB);
  int32_t capacity = static_cast<int32_t>(small.size());
  int32_t w = -1, h = -1;
  EXPECT_EQ(ToBuffer(units_[0], small, capacity, w, h), kCadexDecBufferTooSmall);
  EXPECT_EQ(small[0], 0xAB) << "nothing written";
  EXPECT_EQ(capacity, static_cast<int32_t>(small.size()));

  std::vector<uint8_t> out(kW * 3 * kH + 16, 0xAB);
  capacity = static_cast<int32_t>(out.size());
  ASSERT_EQ(ToBuffer(units_[1], out, capacity, w, h), 0);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(capacity, kW * 3 * kH);
  // B,G,R of the last pixel: blue.
  const size_t last = (kW * kH - 1) * 3;
  EXPECT_GT(out[last], 230);
  EXPECT_LT(out[last + 2], 20);
  EXPECT_EQ(out[kW * 3 * kH], 0xAB) << "past the picture is left alone";

  int32_t value = -2;
  EXPECT_EQ(decoder_->GetOption(7, &value), 0);
  EXPECT_EQ(value, 1) << "frame_num of the last picture";
  EXPECT_EQ(decoder_->GetOption(4, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(decoder_->GetOption(99, &value), 1);
}

// The buffer holds the whole picture as converting the decoded planes in
// one go gives it, whatever the height (whole strips of rows or not), the
// colour code and the buffer's alignment; nothing around it is written.
TEST_F(CadexDecTest, TheBufferHoldsTheWholePictureConverted) {
  struct Case {
    int w, h;
    int32_t colour;
    size_t offset;  // of the picture in the caller's buffer
  };
  const Case cases[] = {
      {64, 48, 5, 0}, {64, 48, 1, 0}, {80, 40, 5, 1}, {48, 34, 5, 7}, {48, 34, 1, 9}, {16, 18, 5, 3}, {96, 16, 5, 0},
      {176, 36, 1, 13},
      // Wide pictures, converted a few rows at a time: 640 in strips of
      // four (the last of two), 1600 in strips of two.
      {640, 22, 5, 0}, {1600, 18, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " colour " + std::to_string(c.colour) +
                 " offset " + std::to_string(c.offset));
    // Luma and both chroma planes vary across and down.
    std::vector<uint8_t> frame(size_t(c.w) * c.h * 3 / 2);
    const size_t luma = size_t(c.w) * c.h, chroma = luma / 4;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) frame[size_t(y) * c.w + x] = uint8_t(20 + (3 * x + 7 * y) % 200);
    for (int y = 0; y < c.h / 2; ++y)
      for (int x = 0; x < c.w / 2; ++x) {
        frame[luma + size_t(y) * (c.w / 2) + x] = uint8_t(60 + (5 * x + 11 * y) % 140);
        frame[luma + chroma + size_t(y) * (c.w / 2) + x] = uint8_t(200 - (9 * x + 4 * y) % 150);
      }
    cadex_testing::TestEncoder encoder(c.w, c.h, 2000000, 30);
    ASSERT_TRUE(encoder.ok());
    SFrameBSInfo bs;
    ASSERT_TRUE(encoder.Encode(frame, 0, bs));
    std::vector<uint8_t> unit = AccessUnit(bs);

    auto planar = NewDecoder();
    ASSERT_NE(planar, nullptr);
    SvcDecodeParam param{};
    ASSERT_EQ(planar->Initialize(&param, 0), 0);
    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo info{};
    ASSERT_EQ(planar->DecodeFrame(unit.data(), static_cast<int32_t>(unit.size()), planes, &info), 0);
    ASSERT_EQ(planar->DecodeFrame(nullptr, 0, planes, &info), 0);
    ASSERT_EQ(info.uiStatus, 1u);
    ASSERT_EQ(info.uiWidth, uint32_t(c.w));
    ASSERT_EQ(info.uiHeight, uint32_t(c.h));
    const size_t row = size_t(c.w) * 3, size = row * c.h;
    std::vector<uint8_t> expected(size);
    const int sy = int(info.uiStrideY), suv = int(info.uiStrideUV);
    if (c.colour == 5) {
      libyuv::I420ToRGB24(planes[0], sy, planes[1], suv, planes[2], suv, expected.data(), int(row), c.w, c.h);
    } else {
      libyuv::I420ToRAW(planes[0], sy, planes[1], suv, planes[2], suv, expected.data(), int(row), c.w, c.h);
    }
    planar->Uninitialize();

    ASSERT_EQ(decoder_->SetOption(0, const_cast<int32_t*>(&c.colour)), 0);
    std::vector<uint8_t> out(c.offset + size + 40, 0xAB);
    int32_t capacity = static_cast<int32_t>(size + 40), w = 0, h = 0, unused = 0;
    ASSERT_EQ(decoder_->DecodeFrameToBuffer(unit.data(), static_cast<int32_t>(unit.size()), out.data() + c.offset, 0,
                                            &capacity, &w, &h, &unused),
              0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(capacity, static_cast<int32_t>(size));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + ptrdiff_t(c.offset)));
    EXPECT_EQ(std::count(out.begin(), out.begin() + ptrdiff_t(c.offset), 0xAB), ptrdiff_t(c.offset));
    EXPECT_EQ(std::count(out.begin() + ptrdiff_t(c.offset + size), out.end(), 0xAB), 40);
  }
}

TEST_F(CadexDecTest, AGapSetsBit2AndTheBrokenState) {
  unsigned char* planes[3] = {};
  SvcDecodeOutputInfo info{};
  ASSERT_EQ(decoder_->DecodeFrame(units_[0].data(), static_cast<int32_t>(units_[0].size()), planes, &info), 0);
  ASSERT_EQ(decoder_->DecodeFrame(nullptr, 0, planes, &info), 0);
  EXPECT_EQ(info.uiStatus, 1u);
  EXPECT_EQ(info.uiWidth, static_cast<uint32_t>(kW));
  EXPECT_NE(planes[0], nullptr);
  ASSERT_EQ(decoder_->DecodeFrame(nullptr, 0, planes, &info), 0);
  EXPECT_EQ(info.uiStatus, 0u) << "taken once";
  const int32_t r = decoder_->DecodeFrame(units_[2].data(), static_cast<int32_t>(units_[2].size()), planes, &info);
  EXPECT_NE(r & kCadexDecFrameGap, 0);
  int32_t state = 0;
  decoder_->GetOption(4, &state);
  EXPECT_EQ(state, 1);
}

// Hand-written units (the header reader's test set): an IDR kept as
// long-term, P 1, P 3 (P 2 lost), then P 4 whose list names long-term
// picture 0 (modification: op 2, long_term_pic_num 0, op 3). The decoder
// itself refuses these bodies; the header side is what is looked at.
TEST_F(CadexDecTest, ALongTermPictureEndsTheBrokenState) {
  struct Step {
    const char* unit;
    int32_t gapBit;
    int32_t state;
  };
  const Step steps[] = {
      {"00000001 67 42C01E ED0283F2 00000001 68 CE3C80 00000001 65 88810060", 0, 0},
      {"00000001 41 9A2108", 0, 0},
      {"00000001 41 9A6308", kCadexDecFrameGap, 1},
      {"00000001 41 9A842E44", 0, 0},
  };
  auto decoder = NewDecoder();
  SvcDecodeParam param{};
  ASSERT_EQ(decoder->Initialize(&param, 0), 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.unit);
    std::vector<uint8_t> unit = qvx_testing::Hex(step.unit);
    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo info{};
    const int32_t r = decoder->DecodeFrame(unit.data(), static_cast<int32_t>(unit.size()), planes, &info);
    EXPECT_EQ(r & kCadexDecFrameGap, step.gapBit);
    int32_t state = -1;
    decoder->GetOption(4, &state);
    EXPECT_EQ(state, step.state);
  }
  int32_t ltr = -1;
  decoder->GetOption(10, &ltr);
  EXPECT_EQ(ltr, 0) << "the IDR's frame_num";
  decoder->Uninitialize();
}

// The same header side with three-byte start codes, a filler unit whose
// body holds 01 bytes, and P 1 whose first_mb (ue 32767) begins its body
// with 00 01: each unit is split at its start codes only, so P 1 is read
// (frame_num 1) and P 2 follows it without a gap.
TEST_F(CadexDecTest, UnitsSplitAtTheirStartCodesOnly) {
  struct Step {
    const char* unit;
    int32_t gapBit;
    int32_t frameNum;
  };
  const Step steps[] = {
      {"000001 67 42C01E ED0283F2 000001 68 CE3C80 000001 0C 01 FF 01 00 01 80 000001 65 88810060", 0, 0},
      {"000001 41 00 01 00 00 68 84 20", 0, 1},
      {"00 000001 0C 01 00 01 80 000001 41 9A4208", 0, 2},
      {"000001 41 9A842E44", kCadexDecFrameGap, 4},
  };
  auto decoder = NewDecoder();
  SvcDecodeParam param{};
  ASSERT_EQ(decoder->Initialize(&param, 0), 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.unit);
    std::vector<uint8_t> unit = qvx_testing::Hex(step.unit);
    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo info{};
    const int32_t r = decoder->DecodeFrame(unit.data(), static_cast<int32_t>(unit.size()), planes, &info);
    EXPECT_EQ(r & (kCadexDecFrameGap | kCadexDecNoIdr), step.gapBit);
    int32_t frameNum = -1;
    decoder->GetOption(7, &frameNum);
    EXPECT_EQ(frameNum, step.frameNum);
  }
  decoder->Uninitialize();
}

// Every layer of one coded picture, or only the spatial layers below top.
std::vector<uint8_t> LayersBelow(const SFrameBSInfo& info, int top) {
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

// A two-layer sequence, a one-layer sequence, then two layers again whose
// last picture lost its upper layer: the base picture still stands in,
// so the base layer's own decoding starts over with the layered IDR.
TEST_F(CadexDecTest, TheBaseStandsInAgainAfterAOneLayerSequence) {
  constexpr int w = 128, h = 96;
  struct Step {
    std::vector<uint8_t> unit;
    uint32_t width, height;
  };
  std::vector<Step> steps;
  auto picture = [](int i) {
    std::vector<uint8_t> frame(w * h * 3 / 2, 128);
    for (int y = 0; y < h; ++y) frame[y * w + (y + 5 * i) % w] = 230;
    return frame;
  };
  int t = 0;
  auto layered = [&](bool loseLast) {
    cadex_testing::TestEncoder encoder(w, h, 800000);
    ASSERT_TRUE(encoder.ok());
    for (int i = 0; i < 3; ++i, ++t) {
      std::vector<uint8_t> frame = picture(t);
      SFrameBSInfo info;
      ASSERT_TRUE(encoder.Encode(frame, t * 33, info));
      const bool lose = loseLast && i == 2;
      steps.push_back({LayersBelow(info, lose ? 1 : 99), lose ? uint32_t{w / 2} : uint32_t{w},
                       lose ? uint32_t{h / 2} : uint32_t{h}});
    }
  };
  layered(false);
  {
    cadex_testing::TestEncoder encoder(w, h, 800000, 30);
    ASSERT_TRUE(encoder.ok());
    for (int i = 0; i < 3; ++i, ++t) {
      std::vector<uint8_t> frame = picture(t);
      SFrameBSInfo info;
      ASSERT_TRUE(encoder.Encode(frame, t * 33, info));
      steps.push_back({AccessUnit(info), uint32_t{w}, uint32_t{h}});
    }
  }
  layered(true);
  ASSERT_FALSE(HasFatalFailure());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("unit " + std::to_string(i));
    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo info{};
    EXPECT_EQ(decoder_->DecodeFrame(steps[i].unit.data(), static_cast<int32_t>(steps[i].unit.size()), planes, &info),
              0);
    ASSERT_EQ(decoder_->DecodeFrame(nullptr, 0, planes, &info), 0);
    EXPECT_EQ(info.uiStatus, 1u);
    EXPECT_EQ(info.uiWidth, steps[i].width);
    EXPECT_EQ(info.uiHeight, steps[i].height);
  }
}

// The unit's NAL units but the SVC ones (prefix, subset sequence set,
// extension slices): its base layer as a stream of its own.
std::vector<uint8_t> BaseOnly(const std::vector<uint8_t>& unit) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 4 <= unit.size(); ++i)
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 0 && unit[i + 3] == 1) starts.push_back(i);
  std::vector<uint8_t> out;
  for (size_t n = 0; n < starts.size(); ++n) {
    const size_t begin = starts[n], end = n + 1 < starts.size() ? starts[n + 1] : unit.size();
    const int type = unit[begin + 4] & 0x1F;
    if (type == 14 || type == 15 || type == 20) continue;
    out.insert(out.end(), unit.begin() + ptrdiff_t(begin), unit.begin() + ptrdiff_t(end));
  }
  return out;
}

// A two-layer stream whose upper layer is lost now and then: every picture
// given in its place is the base layer's picture of that unit, exactly as
// a decoder fed the whole base layer gives it, whether the loss comes soon
// after an IDR, after a long run of intact units or right after another.
TEST_F(CadexDecTest, APictureInPlaceOfALostUpperLayerIsTheBaseLayersOwn) {
  constexpr int w = 128, h = 96;
  struct Case {
    const char* name;
    int units;
    std::vector<int> idrs;  // forced besides the first
    std::vector<int> lost;  // units sent without their upper layer
  };
  const Case cases[] = {
      {"losses after IDRs and between", 40, {17}, {3, 9, 10, 11, 16, 18, 25, 39}},
      // More units since the IDR than the base side keeps before decoding.
      {"a loss after a long run", 700, {}, {690, 699}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoder = NewDecoder();
    ASSERT_NE(decoder, nullptr);
    SvcDecodeParam param{};
    ASSERT_EQ(decoder->Initialize(&param, 0), 0);
    ISVCDecoder* oracle = nullptr;
    ASSERT_EQ(WelsCreateDecoder(&oracle), 0);
    SDecodingParam p{};
    p.uiTargetDqLayer = 0xFF;
    p.eEcActiveIdc = ERROR_CON_DISABLE;
    p.sVideoProperty.size = sizeof p.sVideoProperty;
    p.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_SVC;
    ASSERT_EQ(oracle->Initialize(&p), 0);

    cadex_testing::TestEncoder encoder(w, h, 800000);
    ASSERT_TRUE(encoder.ok());
    int standIns = 0;
    for (int t = 0; t < c.units; ++t) {
      SCOPED_TRACE("unit " + std::to_string(t));
      std::vector<uint8_t> frame(w * h * 3 / 2, 128);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame[y * w + x] = uint8_t(30 + (3 * x + 2 * y + 5 * t) % 190);
      SFrameBSInfo info;
      const bool idr = std::find(c.idrs.begin(), c.idrs.end(), t) != c.idrs.end();
      ASSERT_TRUE(encoder.Encode(frame, t * 33, info, idr));
      if (info.eFrameType == videoFrameTypeSkip) continue;
      const bool lose = std::find(c.lost.begin(), c.lost.end(), t) != c.lost.end();
      std::vector<uint8_t> unit = LayersBelow(info, lose ? 1 : 99);

      std::vector<uint8_t> base = BaseOnly(unit);
      unsigned char* expected[3] = {};
      SBufferInfo want{};
      oracle->DecodeFrameNoDelay(base.data(), static_cast<int>(base.size()), expected, &want);
      ASSERT_EQ(want.iBufferStatus, 1);

      unsigned char* planes[3] = {};
      SvcDecodeOutputInfo out{};
      decoder->DecodeFrame(unit.data(), static_cast<int32_t>(unit.size()), planes, &out);
      ASSERT_EQ(decoder->DecodeFrame(nullptr, 0, planes, &out), 0);
      ASSERT_EQ(out.uiStatus, 1u);
      if (!lose && out.uiWidth == uint32_t{w}) continue;
      ++standIns;
      ASSERT_EQ(out.uiWidth, uint32_t{w / 2});
      ASSERT_EQ(out.uiHeight, uint32_t{h / 2});
      const int sy = want.UsrData.sSystemBuffer.iStride[0], suv = want.UsrData.sSystemBuffer.iStride[1];
      for (int y = 0; y < h / 2; ++y) {
        ASSERT_EQ(std::memcmp(planes[0] + y * out.uiStrideY, expected[0] + y * sy, w / 2), 0) << "luma row " << y;
        if (y % 2 == 0) {
          ASSERT_EQ(std::memcmp(planes[1] + y / 2 * out.uiStrideUV, expected[1] + y / 2 * suv, w / 4), 0);
          ASSERT_EQ(std::memcmp(planes[2] + y / 2 * out.uiStrideUV, expected[2] + y / 2 * suv, w / 4), 0);
        }
      }
    }
    EXPECT_GE(standIns, static_cast<int>(c.lost.size()));
    oracle->Uninitialize();
    WelsDestroyDecoder(oracle);
    decoder->Uninitialize();
  }
}

// Our encoder bundle's three-layer camera stream at the send side's ladder
// rates: 160 x 90 at 6, 320 x 180 at 12 and 640 x 360 at 24 pictures a
// second over three temporal layers, so most units lack the base layer and
// some carry only the top one. Every unit gives a full-size picture of what
// was sent.
TEST_F(CadexDecTest, EveryPictureOfAThreeLayerStreamWithSlowerLowerLayers) {
  constexpr int w = 640, h = 360, pictures = 48;
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  std::unique_ptr<platform::Bundle> encBundle = platform::Bundle::Open(std::string(app) + "/cadexenc.bundle");
  ASSERT_NE(encBundle, nullptr);
  auto create = encBundle->GetFunctionAs<PFN_CreateSVCEncoder>("CreateSVCEncoder");
  auto destroy = encBundle->GetFunctionAs<PFN_DestroySVCEncoder>("DestroySVCEncoder");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(destroy, nullptr);
  void* object = nullptr;
  ASSERT_EQ(create(&object), 0);
  std::unique_ptr<ICadexEncoder, PFN_DestroySVCEncoder> encoder(static_cast<ICadexEncoder*>(object), destroy);

  SVCEncodingParam r = cadexenc_testing::Record(w, h, 23, 3);
  r.t_layer_num = 3;
  r.frame_rate = 24.0f;
  r.iIntraPeriod = 0;
  const float rates[3] = {6.0f, 12.0f, 24.0f};
  const int32_t bits[3] = {64000, 180000, 520000};
  r.bit_rate = 0;
  for (int i = 0; i < 3; ++i) {
    r.sSpatialLayers[i].fFrameRate = rates[i];
    r.sSpatialLayers[i].iBitRate = bits[i];
    r.bit_rate += bits[i];
  }
  ASSERT_EQ(encoder->Initialize(&r, 0), 0);

  auto picture = [](int t) {  // soft bars 64 wide sliding 16 a picture, flat chroma
    std::vector<unsigned char> frame(w * h * 3 / 2, 128);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int phase = (x + 16 * t) % 64;
        frame[y * w + x] = static_cast<unsigned char>(40 + 5 * (phase < 32 ? phase : 63 - phase));
      }
    return frame;
  };
  int withoutBase = 0;
  for (int t = 0; t < pictures; ++t) {
    SCOPED_TRACE("unit " + std::to_string(t));
    std::vector<unsigned char> frame = picture(t);
    FrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_GE(encoder->EncodeFrame(frame.data(), &info), 1);
    std::vector<unsigned char> unit;
    for (int l = 0; l < info.iLayerNum; ++l) {
      const FrameBSLayerInfo& layer = info.sLayerInfo[l];
      int32_t length = 0;
      for (int n = 0; n < layer.iNalCount; ++n) length += layer.iNalLengthInByte[n];
      unit.insert(unit.end(), layer.pBsBuf, layer.pBsBuf + length);
    }
    bool base = false;
    for (size_t i = 0; i + 3 < unit.size(); ++i)
      if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 &&
          ((unit[i + 3] & 0x1F) == 1 || (unit[i + 3] & 0x1F) == 5))
        base = true;
    if (!base) ++withoutBase;

    unsigned char* planes[3] = {};
    SvcDecodeOutputInfo out{};
    EXPECT_EQ(decoder_->DecodeFrame(unit.data(), static_cast<int32_t>(unit.size()), planes, &out), 0);
    ASSERT_EQ(decoder_->DecodeFrame(nullptr, 0, planes, &out), 0);
    ASSERT_EQ(out.uiStatus, 1u);
    ASSERT_EQ(out.uiWidth, uint32_t{w});
    ASSERT_EQ(out.uiHeight, uint32_t{h});
    long long diff = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) diff += std::abs(planes[0][y * out.uiStrideY + x] - frame[y * w + x]);
    EXPECT_LT(diff / (w * h), 6) << "mean luma error";
  }
  EXPECT_EQ(withoutBase, pictures * 3 / 4);
}

}  // namespace
