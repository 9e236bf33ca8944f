/*
 * Checks the scaling and cropping of 24-bit pictures with inputs small enough to work out by hand.
 * One group covers the RGB zoom, another the geometry that decides crop and output size, and the
 * last runs the shaper, which applies such a geometry to real bytes.
 */
#include "video/capture/vlx_zoom_rgb_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RGBImageZoom, FourByFourToTwoByTwoTakesTheCorners) {
  // Pixel (x, y) is (16y + 4x, 1, 2) so every pixel differs.
  std::vector<unsigned char> src(4 * 4 * 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      unsigned char* p = &src[size_t(y * 4 + x) * 3];
      p[0] = static_cast<unsigned char>(16 * y + 4 * x);
      p[1] = 1;
      p[2] = 2;
    }
  // The filler occurs nowhere in the expected result, so an output byte left unwritten would show.
  std::vector<unsigned char> dst(2 * 2 * 3, 0xEE);
  ASSERT_EQ(CVlxZoomRGBImage::RGBImageZoom(src.data(), 4, 4, dst.data(), 2, 2), 0);
  // Output 0 and 1 map to input 0 and 3, as the ends are pinned: 4 * 3 = 12, 16 * 3 = 48 and 48 +
  // 12 = 60.
  EXPECT_EQ(dst, (std::vector<unsigned char>{0, 1, 2, 12, 1, 2, 48, 1, 2, 60, 1, 2}));
}

TEST(RGBImageZoom, MidpointsAreRoundedAverages) {
  // 3 x 1 -> 2 x 2 is outside a pure shrink; 3 x 3 -> 2 x 2 takes corners,
  // 5 x 1 rows -> 3 wide picks exact pixels; 2 x 2 -> 3 x 3 averages them.
  const std::vector<unsigned char> src = {0, 0, 0, 10, 10, 10, 20, 20, 20, 31, 31, 31};
  std::vector<unsigned char> dst(9 * 3);
  // Three outputs span two inputs in steps of (2 - 1) / (3 - 1) = 0.5, so the middle ones fall
  // halfway.
  ASSERT_EQ(CVlxZoomRGBImage::RGBImageZoom(const_cast<unsigned char*>(src.data()), 2, 2, dst.data(), 3, 3), 0);
  // Centre: (0 + 10 + 20 + 31 + 2) / 4 = 15; top middle (0 + 10 + 1) / 2 = 5.
  EXPECT_EQ(dst[4 * 3], 15);
  EXPECT_EQ(dst[1 * 3], 5);
  EXPECT_EQ(dst[8 * 3], 31);
}

TEST(RGBImageZoom, RefusesWhatItCannotDo) {
  std::vector<unsigned char> a(4 * 4 * 3), b(4 * 4 * 3);
  EXPECT_EQ(CVlxZoomRGBImage::RGBImageZoom(nullptr, 4, 4, b.data(), 2, 2), -1);
  EXPECT_EQ(CVlxZoomRGBImage::RGBImageZoom(a.data(), 4, 4, nullptr, 2, 2), -1);
  // Equal sizes are refused as well, so a caller has to handle the unscaled case itself.
  EXPECT_EQ(CVlxZoomRGBImage::RGBImageZoom(a.data(), 4, 4, b.data(), 4, 4), -1);
  EXPECT_EQ(CVlxZoomRGBImage::RGBImageZoom(a.data(), 4, 4, b.data(), 1, 2), -1);  // divides by width - 1
  EXPECT_FALSE(g_inSettingFlag);
}

TEST(CaptureGeometry, CropsToTheRequestedShapeCentredThenShrinks) {
  struct Case {
    int sw, sh, rw, rh;
    bool crop, zoom;
    int x, y, cw, ch, ow, oh;
  };
  // In the last row the crop to 4:3 leaves 960 x 720, less than the 1280 x 960 asked for, so it is
  // output as it is.
  const Case cases[] = {
      {1280, 720, 640, 480, true, true, 160, 0, 960, 720, 640, 480},
      {640, 480, 640, 360, true, false, 0, 60, 640, 360, 640, 360},
      {1280, 720, 640, 360, false, true, 0, 0, 1280, 720, 640, 360},
      {320, 240, 640, 480, false, false, 0, 0, 320, 240, 320, 240},  // never enlarged
      {1280, 720, 1280, 960, true, false, 160, 0, 960, 720, 960, 720},
  };
  for (const Case& c : cases) {
    VlxCaptureGeometry g;
    ASSERT_TRUE(VlxComputeCaptureGeometry(c.sw, c.sh, c.rw, c.rh, &g));
    EXPECT_EQ(g.needsCrop, c.crop) << c.sw << "x" << c.sh << " to " << c.rw << "x" << c.rh;
    EXPECT_EQ(g.needsZoom, c.zoom) << c.sw << "x" << c.sh << " to " << c.rw << "x" << c.rh;
    EXPECT_EQ(g.cropX, c.x);
    EXPECT_EQ(g.cropY, c.y);
    EXPECT_EQ(g.cropWidth, c.cw);
    EXPECT_EQ(g.cropHeight, c.ch);
    EXPECT_EQ(g.outWidth, c.ow);
    EXPECT_EQ(g.outHeight, c.oh);
  }
  VlxCaptureGeometry g;
  EXPECT_FALSE(VlxComputeCaptureGeometry(0, 720, 640, 480, &g));
}

TEST(CaptureGeometry, TheShaperCropsColumnsAndRowsOfTwentyFourBitFrames) {
  // 6 x 2 to 2 x 2: columns 2 and 3 are kept (x offset (6 + 1 - 2) / 2 = 2).
  std::vector<uint8_t> frame(6 * 2 * 3);
  // Each byte holds its own offset. Columns 2 and 3 are bytes 6 to 11, and the second row,
  // starting at 18, gives 24 to 29.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i);
  CVlxRGBFrameShaper shaper;
  ASSERT_TRUE(shaper.SetGeometry(6, 2, 2, 2));
  const uint8_t* out = nullptr;
  size_t length = 0;
  ASSERT_TRUE(shaper.Process(frame.data(), frame.size(), &out, &length));
  ASSERT_EQ(length, 12u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + length),
            (std::vector<uint8_t>{6, 7, 8, 9, 10, 11, 24, 25, 26, 27, 28, 29}));
  // One byte short of the 36 that the geometry needs.
  EXPECT_FALSE(shaper.Process(frame.data(), frame.size() - 1, &out, &length));

  // 2 x 4 to 2 x 2: only rows go, so the picture stays in the frame.
  ASSERT_TRUE(shaper.SetGeometry(2, 4, 2, 2));
  std::vector<uint8_t> tall(2 * 4 * 3, 5);
  ASSERT_TRUE(shaper.Process(tall.data(), tall.size(), &out, &length));
  // The output points into the caller's own buffer, one 6 byte row down, so it is valid only as
  // long as that buffer is.
  EXPECT_EQ(out, tall.data() + 1 * 6);  // y offset (4 + 1 - 2) / 2 = 1
  EXPECT_EQ(length, 12u);
}

}  // namespace
