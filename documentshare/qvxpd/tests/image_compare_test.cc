// The pixel comparison the view tests rely on: what it takes as equal,
// what it counts, and which pixel it names first.
#include "documentshare/qvxpd/testing/image_compare.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::gfx::Image;
using qvxtesting::CompareImages;
using qvxtesting::ImageTolerance;

// Makes a w by h picture with p in each pixel. The tests start from such plain pictures, change
// single pixels by hand and compare the result with the untouched copy, so the expected counts and
// positions can be worked out on paper.
Image Filled(int w, int h, Image::Pixel p) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, p);
  }
  return image;
}

TEST(ImageCompare, ChannelToleranceAndShareOfDifferingPixels) {
  const Image::Pixel grey{100, 100, 100, 255};
  struct Case {
    const char* what;
    std::vector<std::pair<int, Image::Pixel>> changed;  // pixel index in a 10 x 10 picture
    int channel;
    double share;
    int64_t differing;
    bool matches;
  };
  // The channel limit is inclusive and works both ways: 116 and 84 both lie 16 from 100 and pass
  // at 16, while 117 on one channel is enough to make the pixel differ. The share is inclusive
  // too: 1 of 100 is exactly 0.01, 2 of 100 is 0.02 and over it.
  const std::vector<Case> cases = {
      {"identical", {}, 0, 0, 0, true},
      {"within the channel tolerance", {{5, {116, 84, 100, 255}}}, 16, 0, 0, true},
      {"one over it on one channel", {{5, {100, 100, 117, 255}}}, 16, 0, 1, false},
      {"alpha counts", {{5, {100, 100, 100, 200}}}, 16, 0, 1, false},
      {"one of 100 allowed by the share", {{5, {0, 0, 0, 255}}}, 16, 0.01, 1, true},
      {"two of 100 are not", {{5, {0, 0, 0, 255}}, {9, {0, 0, 0, 255}}}, 16, 0.01, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Image expected = Filled(10, 10, grey);
    Image actual = expected;
    for (const auto& [at, p] : c.changed) actual.SetPixel(at % 10, at / 10, p);
    const auto d = CompareImages(actual, expected, c.channel);
    EXPECT_TRUE(d.same_size);
    // The share has no part in the count: the pixel it allows is still counted as differing,
    // though the pictures match.
    EXPECT_EQ(d.differing, c.differing);
    EXPECT_EQ(d.Matches(ImageTolerance{c.channel, c.share}), c.matches);
  }
}

TEST(ImageCompare, NamesTheFirstDifferenceInRowOrderAndRefusesAnotherSize) {
  const Image expected = Filled(4, 3, {255, 255, 255, 255});
  Image actual = expected;
  actual.SetPixel(3, 2, {0, 0, 0, 255});
  actual.SetPixel(1, 1, {10, 20, 30, 255});
  const auto d = CompareImages(actual, expected, 0);
  EXPECT_EQ(d.differing, 2);
  EXPECT_EQ(d.first_x, 1);
  EXPECT_EQ(d.first_y, 1);
  EXPECT_EQ(d.Describe(), "2 of 12 pixels differ; the first at (1, 1): (10,20,30,255) instead of (255,255,255,255)");

  // A tolerance of 255 on a channel and a share of 1.0 would let any pixels through, so the size
  // alone, 4 x 4 against 4 x 3, has to cause the refusal.
  const auto other = CompareImages(Filled(4, 4, {}), expected, 255);
  EXPECT_FALSE(other.same_size);
  EXPECT_FALSE(other.Matches(ImageTolerance{255, 1.0}));
}

TEST(ImageCompare, CropKeepsTheRectangleAndClipsToThePicture) {
  Image image(5, 4);
  // Red and green hold the pixel's own x and y, so a cropped pixel tells where it came from.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) image.SetPixel(x, y, {uint8_t(x), uint8_t(y), 0, 255});
  }
  // Ten columns from x = 2 run past the width of 5, which leaves columns 2 to 4; rows 1 and 2 fit
  // whole.
  const Image part = qvxtesting::CropImage(image, platform::gfx::Rect(2, 1, 10, 2));
  ASSERT_EQ(part.width(), 3);
  ASSERT_EQ(part.height(), 2);
  EXPECT_EQ(part.PixelAt(0, 0), (Image::Pixel{2, 1, 0, 255}));
  EXPECT_EQ(part.PixelAt(2, 1), (Image::Pixel{4, 2, 0, 255}));
}

// A failed comparison leaves both pictures in the working folder.
TEST(ImageCompare, AFailureKeepsBothPictures) {
  const Image expected = Filled(3, 3, {255, 255, 255, 255});
  const Image actual = Filled(3, 3, {0, 0, 0, 255});
  EXPECT_EQ(qvxtesting::SameImageOrExplain(expected, expected, "compare_same"), "");
  const std::string why = qvxtesting::SameImageOrExplain(actual, expected, "compare_kept");
  EXPECT_NE(why.find("9 of 9 pixels differ"), std::string::npos) << why;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string base = std::string(cwd) + "/compare_kept";
  const auto kept = Image::FromPngFile(base + ".actual.png");
  ASSERT_TRUE(kept.has_value());
  // Black shows that the file named actual holds the first argument and not the white expected
  // picture.
  EXPECT_EQ(kept->PixelAt(1, 1), (Image::Pixel{0, 0, 0, 255}));
  EXPECT_TRUE(Image::FromPngFile(base + ".expected.png").has_value());
  std::remove((base + ".actual.png").c_str());
  std::remove((base + ".expected.png").c_str());
}

}  // namespace
