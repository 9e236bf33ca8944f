// The encoder bundle on its own: which records initialise refuses, and the
// frame types of a short stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexenc/tests/cadexenc_records.h"
#include "platform/base/bundle.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using cadexenc_testing::Record;

// Opens the bundle and makes one uninitialised encoder for each test, so no test sees another's
// stream. The encoder's code lives in the bundle, so bundle_ has to outlast the destroy_ call in
// TearDown.
class CadexEncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    bundle_ = platform::Bundle::Open(std::string(app) + "/cadexenc.bundle");
    ASSERT_NE(bundle_, nullptr);
    create_ = bundle_->GetFunctionAs<PFN_CreateSVCEncoder>("CreateSVCEncoder");
    destroy_ = bundle_->GetFunctionAs<PFN_DestroySVCEncoder>("DestroySVCEncoder");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
    void* object = nullptr;
    ASSERT_EQ(create_(&object), 0);
    encoder_ = static_cast<ICadexEncoder*>(object);
  }
  // Also runs when an assertion in SetUp has failed, in which case encoder_ may still be null.
  void TearDown() override {
    if (encoder_ != nullptr) destroy_(encoder_);
  }

  std::unique_ptr<platform::Bundle> bundle_;
  PFN_CreateSVCEncoder create_ = nullptr;
  PFN_DestroySVCEncoder destroy_ = nullptr;
  ICadexEncoder* encoder_ = nullptr;
};

// Each case spoils one field of a record that is otherwise good, so a refusal points to that
// field's check.
TEST_F(CadexEncTest, RecordsTheCodecCannotTakeAreRefused) {
  struct Case {
    const char* name;
    void (*edit)(SVCEncodingParam&);
  };
  const Case cases[] = {
      {"no layers", [](SVCEncodingParam& r) { r.spatial_num = 0; }},
      {"five layers", [](SVCEncodingParam& r) { r.spatial_num = 5; }},
      {"no temporal layer", [](SVCEncodingParam& r) { r.t_layer_num = 0; }},
      {"below one picture a second", [](SVCEncodingParam& r) { r.frame_rate = 0.5f; }},
      {"above 60", [](SVCEncodingParam& r) { r.frame_rate = 61.0f; }},
      {"a layer faster than the stream", [](SVCEncodingParam& r) { r.sSpatialLayers[0].fFrameRate = 16.0f; }},
      {"a layer without bits", [](SVCEncodingParam& r) { r.sSpatialLayers[0].iBitRate = 0; }},
      {"half a chroma sample", [](SVCEncodingParam& r) { r.iPicWidth = 63; }},
      {"an unknown layout", [](SVCEncodingParam& r) { r.iColorFormat = 2; }},
      {"reversed I420", [](SVCEncodingParam& r) { r.iColorFormat = static_cast<int32_t>(0x80000017u); }},
  };
  for (const Case& k : cases) {
    // A fresh record each time, so edits do not add up. It runs at 15 pictures a second, which
    // makes a layer at 16 too fast; its layer keeps a width of 64 when the capture width becomes
    // 63, so only the chroma check can object.
    SVCEncodingParam r = Record(64, 36, 23, 1);
    k.edit(r);
    EXPECT_NE(encoder_->Initialize(&r, 0), 0) << k.name;
  }
  EXPECT_NE(encoder_->Initialize(nullptr, 0), 0);
  // Found by the fuzz target: a frame rate of 6.7e-39 overflowed the rate
  // control's clock.
  std::vector<uint8_t> found = qvx_testing::Hex(
      "40000000240000000000000050c3000002000000010000000000004000004900180000000000000000010100010101010000011e000000"
      "00000000400000000003000000500000003b");
  // Brings the bytes to the record's full size, with zeros for what the input did not give, so the
  // copy below stays in bounds.
  found.resize(sizeof(SVCEncodingParam), 0);
  SVCEncodingParam tiny;
  std::memcpy(&tiny, found.data(), sizeof tiny);
  EXPECT_NE(encoder_->Initialize(&tiny, 0), 0);
  // One I420 picture: 2304 luma and 2 * 576 chroma bytes, 3456 in all.
  std::vector<unsigned char> picture(64 * 36 * 3 / 2, 0x80);
  FrameBSInfo info;
  EXPECT_EQ(encoder_->EncodeFrame(picture.data(), &info), 0);  // not initialised
}

TEST_F(CadexEncTest, FrameTypesOfAShortStream) {
  // Two layers, 32 x 18 and 64 x 36, so the capture already has the top layer's size and is not
  // scaled.
  SVCEncodingParam r = Record(64, 36, 23, 2);
  ASSERT_EQ(encoder_->Initialize(&r, 0), 0);
  std::vector<unsigned char> picture(64 * 36 * 3 / 2, 0x80);
  FrameBSInfo info;
  std::vector<int> types;
  for (int i = 0; i < 4; ++i) {
    // Changes one luma sample for each picture, at offsets 0, 97, 194 and 291, so that no two in a
    // row are the same.
    picture[i * 97] = 0x20;
    types.push_back(encoder_->EncodeFrame(picture.data(), &info));
    const int32_t layers = info.iLayerNum;
    ASSERT_GT(layers, 0);
  }
  // An IDR opens the stream and P pictures follow.
  EXPECT_EQ(types, (std::vector<int>{1, 3, 3, 3}));
  EXPECT_EQ(encoder_->ForceIntraFrame(1), 0);
  EXPECT_EQ(encoder_->EncodeFrame(picture.data(), &info), 1);
  EXPECT_EQ(encoder_->PauseFrame(picture.data(), &info), 0);
  // A new configuration through option 2 keeps the stream going.
  r.sSpatialLayers[1].iBitRate = 80000;
  // The total follows the layers: 50000 for the lower and 80000 for the upper.
  r.bit_rate = 130000;
  EXPECT_EQ(encoder_->SetOption(2, &r), 0);
  EXPECT_NE(encoder_->EncodeFrame(picture.data(), &info), 0);
  EXPECT_EQ(encoder_->Uninitialize(), 0);
  // The first call closed the encoder, so the second finds nothing to close and reports it.
  EXPECT_NE(encoder_->Uninitialize(), 0);
}

}  // namespace
