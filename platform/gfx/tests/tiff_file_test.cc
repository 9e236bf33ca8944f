/*
 * Writes small RGB pictures into a fresh temporary directory and reads them back, both as raw
 * bytes and through libtiff. A second test passes input that must be refused and expects the
 * directory to stay empty. Each test has its own directory, removed afterwards, so the entry
 * counts see that test's files alone.
 */
#include "platform/gfx/tiff_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class TiffFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char d[] = "/tmp/tiff_testXXXXXX";
    ASSERT_NE(mkdtemp(d), nullptr);
    dir = d;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(TiffFileTest, PaddedRgbRowsReadBackTopRowFirst) {
  // 3 x 2 pixels, rows padded to 12 bytes (the pad bytes must not show).
  const std::vector<uint8_t> rgb = {
      255, 0, 0, 0, 255, 0, 0, 0, 255, 0xEE, 0xEE, 0xEE,  // red, green, blue
      10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE,
  };
  const std::string path = dir + "/p.tif";
  ASSERT_TRUE(platform::gfx::WriteRgbTiffFile(path, rgb.data(), 3, 2, 12));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 8u);
  // "II" marks little-endian order, so the number 42 follows with its low byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{'I', 'I', 42, 0}));

  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t w = 0, h = 0;
  uint16_t spp = 0, bps = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(spp, 3);
  EXPECT_EQ(bps, 8);
  // Three pixels of three samples make 9 bytes; the 12-byte stride of the input must not reach the
  // file.
  std::vector<uint8_t> row(9);
  ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
  EXPECT_EQ(row, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
  ASSERT_EQ(TIFFReadScanline(tif, row.data(), 1, 0), 1);
  EXPECT_EQ(row, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  TIFFClose(tif);
  // Only the file itself is left: the temporary name was renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TiffFileTest, RefusesWhatItCannotWrite) {
  const std::vector<uint8_t> rgb(12, 0);
  // In turn: no width, 8 bytes where three pixels need 9, a parent directory that does not exist,
  // and no pixels.
  EXPECT_FALSE(platform::gfx::WriteRgbTiffFile(dir + "/a.tif", rgb.data(), 0, 2, 12));
  EXPECT_FALSE(platform::gfx::WriteRgbTiffFile(dir + "/a.tif", rgb.data(), 3, 1, 8));  // rows too short
  EXPECT_FALSE(platform::gfx::WriteRgbTiffFile(dir + "/missing/a.tif", rgb.data(), 3, 1, 9));
  EXPECT_FALSE(platform::gfx::WriteRgbTiffFile(dir + "/a.tif", nullptr, 3, 1, 9));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
