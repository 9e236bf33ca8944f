// The camera pictures through the encoder wrapper and bundle: OpenH264
// decodes every access unit to the highest layer's size with the bar code
// of the picture encoded; one camera has two spatial and two temporal
// layers; a key frame comes first and when asked for.
#include "tools/qvxcams/camera_encoder.h"

#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <cstring>
#include <set>
#include <vector>

#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxcams/tests/openh264_luma.h"

namespace {

using platform::gfx::Image;

struct Decoded {
  int width = 0, height = 0;
  std::optional<uint32_t> number;
};

// Decodes each access unit; nullopt for one that gave no picture.
std::vector<std::optional<Decoded>> DecodeAll(const std::vector<std::vector<uint8_t>>& units) {
  std::vector<std::optional<Decoded>> out;
  for (const auto& picture : qvxcams_test::DecodeLuma(units)) {
    if (!picture) {
      out.emplace_back();
      continue;
    }
    out.push_back(Decoded{picture->width(), picture->height(), qvxcams::ReadFrameCode(*picture)});
  }
  return out;
}

// The temporal ids in the SVC headers (prefix and extension units) of an
// access unit.
std::set<int> TemporalIds(const std::vector<uint8_t>& unit) {
  std::set<int> ids;
  for (size_t i = 0; i + 6 < unit.size(); ++i) {
    if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1) continue;
    const int type = unit[i + 3] & 0x1F;
    if (type == 14 || type == 20) ids.insert(unit[i + 6] >> 5);
  }
  return ids;
}

struct Encoded {
  std::vector<qvxcams::EncodedPicture> pictures;
  std::vector<uint32_t> numbers;  // of the pictures kept
};

Encoded EncodeCamera(std::vector<qvxcams::CameraLayer> layers, uint32_t count, uint32_t key_at) {
  Encoded out;
  qvxcams::CameraEncoder encoder(QVXCAMS_APP_DIR, layers);
  EXPECT_TRUE(encoder.ok());
  if (!encoder.ok()) return out;
  const auto look = qvxcams::SampleCameras()[0];
  for (uint32_t n = 0; n < count; ++n) {
    const Image picture = qvxcams::DrawCameraPicture(look, {n, float(n % 7) / 6, false}, layers.back().width,
                                                     layers.back().height);
    auto i420 = qvxcams::ToI420(picture);
    if (n == key_at) encoder.ForceKeyFrame();
    auto encoded = encoder.Encode(i420, qvxcams::FrameTime(n));
    EXPECT_TRUE(encoded.has_value()) << n;
    if (!encoded || encoded->access_unit.empty()) continue;
    EXPECT_EQ(encoded->ms, qvxcams::FrameTime(n));
    out.pictures.push_back(std::move(*encoded));
    out.numbers.push_back(n);
  }
  return out;
}

TEST(CameraEncoderTest, TwoSpatialAndTwoTemporalLayersDecodeToTheirNumbers) {
  constexpr uint32_t kCount = 45, kKeyAt = 30;
  const Encoded e = EncodeCamera(qvxcams::TwoSpatialLayers(), kCount, kKeyAt);
  // At the camera's rate nothing is left out.
  ASSERT_EQ(e.pictures.size(), kCount);
  std::vector<std::vector<uint8_t>> units;
  std::set<int> temporal;
  for (const auto& p : e.pictures) {
    units.push_back(p.access_unit);
    for (int id : TemporalIds(p.access_unit)) temporal.insert(id);
  }
  EXPECT_EQ(temporal, (std::set<int>{0, 1}));
  // What the send side gets: the layers' units make up the access unit,
  // each behind a 4-octet start code, and the last layer carries the
  // picture.
  for (const auto& p : e.pictures) {
    std::vector<uint8_t> joined;
    for (const auto& layer : p.layers)
      for (const auto& unit : layer.units) {
        ASSERT_GE(unit.size(), 5u);
        EXPECT_EQ((std::vector<uint8_t>(unit.begin(), unit.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 1}));
        joined.insert(joined.end(), unit.begin(), unit.end());
      }
    EXPECT_EQ(joined, p.access_unit);
    ASSERT_FALSE(p.layers.empty());
    EXPECT_TRUE(p.layers.back().picture);
  }
  EXPECT_TRUE(e.pictures[0].key);
  EXPECT_TRUE(e.pictures[kKeyAt].key);
  EXPECT_FALSE(e.pictures[kKeyAt - 1].key);
  const auto decoded = DecodeAll(units);
  ASSERT_EQ(decoded.size(), units.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_TRUE(decoded[i].has_value()) << i;
    EXPECT_EQ(decoded[i]->width, 640);
    EXPECT_EQ(decoded[i]->height, 360);
    EXPECT_EQ(decoded[i]->number, e.numbers[i]) << i;
  }
}

TEST(CameraEncoderTest, OneLayerDecodesToItsNumbers) {
  const Encoded e = EncodeCamera(qvxcams::OneLayer(), 20, 100);
  ASSERT_EQ(e.pictures.size(), 20u);
  std::vector<std::vector<uint8_t>> units;
  for (const auto& p : e.pictures) units.push_back(p.access_unit);
  const auto decoded = DecodeAll(units);
  ASSERT_EQ(decoded.size(), units.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_TRUE(decoded[i].has_value()) << i;
    EXPECT_EQ(decoded[i]->width, 640);
    EXPECT_EQ(decoded[i]->number, e.numbers[i]) << i;
  }
}

TEST(CameraEncoderTest, NoLayersIsRefused) {
  qvxcams::CameraEncoder encoder(QVXCAMS_APP_DIR, {});
  EXPECT_FALSE(encoder.ok());
  std::vector<uint8_t> picture(640 * 360 * 3 / 2);
  EXPECT_EQ(encoder.Encode(picture, 0), std::nullopt);
}

}  // namespace
