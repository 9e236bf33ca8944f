#include "platform/media/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::media {
namespace {

TEST(PictureScalerTest, WritesPackedRgbRowsPaddedToFourTopRowFirst) {
  MoviePicture p;
  p.width = 2;
  p.height = 2;
  p.words = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
  std::vector<uint8_t> out(16, 0xEE);
  PictureScaler scaler;
  ASSERT_TRUE(scaler.Scale(p, 2, 2, out.data(), out.size()));
  const std::vector<uint8_t> expected = {
      0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xEE, 0xEE,  // top row, two pad bytes left alone
      0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xEE, 0xEE,
  };
  EXPECT_EQ(out, expected);
}

TEST(PictureScalerTest, RefusesWhatDoesNotFit) {
  MoviePicture p;
  p.width = 4;
  p.height = 4;
  p.words.assign(16, 0xFF000000);
  std::vector<uint8_t> out(4 * 12, 0);
  PictureScaler scaler;
  EXPECT_FALSE(scaler.Scale(p, 4, 5, out.data(), out.size()));  // 5 rows of 12 bytes
  EXPECT_FALSE(scaler.Scale(p, 0, 4, out.data(), out.size()));
  MoviePicture short_words = p;
  short_words.words.resize(15);
  EXPECT_FALSE(scaler.Scale(short_words, 4, 4, out.data(), out.size()));
  EXPECT_TRUE(scaler.Scale(p, 4, 4, out.data(), out.size()));
}

}  // namespace
}  // namespace platform::media
