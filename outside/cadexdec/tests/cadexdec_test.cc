// The decoder bundle as the video plug-in drives it: by its entry points,
// initialised with colour code 5, decoding into its own buffer.
#include "outside/cadexdec/cadexdec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexdec/tests/openh264_test_encoder.h"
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
  void* object = nullptr;
  bundle_->GetFunctionAs<PFN_CreateSVCDecoder>("CreateSVCDecoder")(&object);
  auto* decoder = static_cast<ICadexDecoder*>(object);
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
  destroy_(decoder);
}

}  // namespace
