/*
 * Tests the front end from its separate steps up to whole streams. Synthetic pictures go through
 * the colour list, the lossless and lossy extraction and the reduced palette on their own, then
 * through DLCCompressEx and DLCDecompress and back. Noise supplies a background whose colours
 * should stay off the list, and Screen mixes a gradient with solid bars. Encode and Decode hide
 * the buffer handling and report failure as a null stream or an empty vector, which the tests can
 * check before reading further.
 */
#include "appshare/dlc/dlc_frontend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "appshare/dlc/dlc.h"

namespace {

// Pixels are 0x00RRGGBB, row after row without padding, so w is also the stride in pixels. Neither
// at nor Fill checks bounds; a rectangle must lie inside the picture.
struct Image {
  uint32_t w, h;
  std::vector<uint32_t> px;
  uint32_t& at(uint32_t x, uint32_t y) { return px[size_t(y) * w + x]; }
  void Fill(uint32_t x0, uint32_t y0, uint32_t bw, uint32_t bh, uint32_t c) {
    for (uint32_t y = y0; y < y0 + bh; ++y)
      for (uint32_t x = x0; x < x0 + bw; ++x) at(x, y) = c;
  }
};

// Every pixel differs from its neighbours, and all are dark in red and
// far from the test colours below.
Image Noise(uint32_t w, uint32_t h) {
  Image im{w, h, std::vector<uint32_t>(size_t(w) * h)};
  // Red stays within 0x00 to 0x3F, green within 0x40 to 0x7F and blue within 0x80 to 0xBF. Pixel
  // (10, 10), for example, is 0x1074A0.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      im.at(x, y) = ((x * 5 + y * 3) % 64) << 16 | (0x40 + (x * 7 + y * 11) % 64) << 8 | (0x80 + (x * 3 + y * 13) % 64);
  return im;
}

// Builds a new list on each call, so a picture can be changed and asked about again within one
// test.
bool Listed(Image& im, uint32_t colour, uint32_t keep = 0) {
  CColorCollector list;
  EXPECT_EQ(CPictureDivider::RetrieveColorList(im.w, im.h, im.px.data(), im.w, &list, keep), 1);
  return list.CompareColorWithList(colour) != nullptr;
}

TEST(DlcFrontEnd, BlockWeights) {
  {
    Image im = Noise(60, 40);
    im.Fill(30, 5, 20, 20, 0xF0A000);  // area 400
    EXPECT_TRUE(Listed(im, 0xF0A000));
  }
  {
    Image im = Noise(60, 40);
    im.Fill(10, 10, 3, 3, 0xE0E0E0);
    im.Fill(10, 13, 3, 1, 0xE5E5E5);  // the colour below is within 10
    EXPECT_FALSE(Listed(im, 0xE0E0E0));
    im.Fill(10, 13, 3, 1, 0x0000FF);  // not similar: 2553 alone is too light
    EXPECT_FALSE(Listed(im, 0xE0E0E0));
  }
  // The blocks start at x = 5, 20 and 35 with noise between them, so the third can only tip the
  // balance if weights of one colour add up across separate places.
  for (int blocks : {2, 3}) {
    Image im = Noise(60, 40);
    for (int b = 0; b < blocks; ++b) im.Fill(5 + 15 * uint32_t(b), 10, 3, 3, 0xC03030);
    // 3 x 2553 = 7659 stays; 2 x 2553 = 5106 does not.
    EXPECT_EQ(Listed(im, 0xC03030), blocks == 3) << blocks;
  }
  {
    Image im = Noise(60, 40);
    im.Fill(20, 20, 8, 2, 0xC03030);  // area 16 counts in full at once
    EXPECT_TRUE(Listed(im, 0xC03030));
    im = Noise(60, 40);
    im.Fill(20, 20, 7, 2, 0xC03030);  // area 14: 5135
    EXPECT_FALSE(Listed(im, 0xC03030));
  }
}

TEST(DlcFrontEnd, BlackWhiteAndTheKeepColourAreAlwaysListed) {
  Image im = Noise(30, 20);
  // One pixel each of black and white is enough, and the keep colour does not occur in the picture
  // at all. A list of exactly three also shows that no noise colour got in.
  im.at(3, 3) = 0x000000;
  im.at(7, 9) = 0xFFFFFF;
  CColorCollector list;
  ASSERT_EQ(CPictureDivider::RetrieveColorList(im.w, im.h, im.px.data(), im.w, &list, 0x123456), 1);
  EXPECT_EQ(list.Colors().size(), 3u);
  EXPECT_NE(list.CompareColorWithList(0x000000), nullptr);
  EXPECT_NE(list.CompareColorWithList(0xFFFFFF), nullptr);
  EXPECT_NE(list.CompareColorWithList(0x123456), nullptr);
  // 0x000000 is taken, so the first free value is 1, the key colour the later tests expect.
  EXPECT_EQ(list.GetColorNotFoundInList(), 0x000001u);
  EXPECT_EQ(CPictureDivider::RetrieveColorList(im.w, im.h, nullptr, im.w, &list, 0), 0);
}

TEST(DlcFrontEnd, LosslessImageKeepsListedColoursAndDropsLonePixels) {
  Image im = Noise(30, 20);
  im.Fill(0, 0, 30, 2, 0xFFFFFF);
  // The two lone pixels are two columns apart, so neither is a direct neighbour of the other and
  // each is judged against noise alone.
  im.at(10, 10) = 0xFFFFFF;  // a lone white pixel among darker ones, mean far off
  im.at(12, 10) = 0x205FA0;  // a lone listed pixel close to its neighbours' mean
  CColorCollector list;
  // Passing 0x205FA0 as the keep colour puts it on the list, so its pixel is dropped for being
  // alone and close to its surroundings, not for being unlisted.
  CPictureDivider::RetrieveColorList(im.w, im.h, im.px.data(), im.w, &list, 0x205FA0);
  std::vector<uint32_t> out(im.px.size());
  dlcfront::ExtractLosslessImage(im.px.data(), out.data(), im.w, im.w, im.h, &list, 1);
  EXPECT_EQ(out[0], 0xFFFFFFu);
  EXPECT_EQ(out[size_t(5) * im.w + 5], 1u);  // noise goes lossy
  EXPECT_EQ(out[size_t(10) * im.w + 10], 0xFFFFFFu);
  EXPECT_EQ(out[size_t(10) * im.w + 12], 1u);
}

TEST(DlcFrontEnd, HollowTableMarksBlocksWithoutKeyPixels) {
  // 20 x 12: block rows from the end of the buffer (the picture's top).
  const uint32_t w = 20, h = 12;
  std::vector<uint32_t> working(w * h, 0x405060), lossless(w * h, 0xFFFFFF);
  lossless[0] = 1;                 // buffer row 0: the last block row, first column
  lossless[size_t(11) * w + 19] = 1;  // last buffer row: the first block row, last column
  // Six entries stand for three columns by two rows. The fill value 9 is neither possible answer,
  // so an entry left unwritten would fail the comparison; covered starts as true for the same
  // reason.
  std::vector<uint8_t> hollow(3 * 2, 9);
  bool covered = true;
  dlcfront::ExtractLossyImage(working.data(), lossless.data(), w, w, h, 1, hollow.data(), &covered);
  EXPECT_FALSE(covered);
  // The first three entries describe the end of the buffer, where only the last column has a key
  // pixel; the next three describe its start, where only the first column has one.
  EXPECT_EQ(hollow, (std::vector<uint8_t>{1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(lossless[0], 0x405060u);      // a key pixel takes the working pixel
  EXPECT_EQ(lossless[1], 0x405060u);      // the rest of its block the mean of those
  // Row 5 belongs to the block row counted from the buffer's end. Counted from the start, this
  // pixel would share a block with the key pixel at (0, 0) and not be hollow.
  EXPECT_EQ(lossless[size_t(5) * w + 5], 0u);  // a hollow block's mean is 0
}

TEST(DlcFrontEnd, ReducedPaletteMapping) {
  // Cube levels are 51 apart, so the rounding changes between 25 and 26, and 255 is level 5.
  EXPECT_EQ(RoundColorTable[24], 0);
  EXPECT_EQ(RoundColorTable[26], 51);
  EXPECT_EQ(RoundColorTable2[255], 5);
  EXPECT_EQ(SquareTable2[-255], 65025);
  EXPECT_EQ(SquareTable[511], 0);
  // The index is 36 r + 6 g + b with levels 0 to 5: levels 1, 2 and 3 are 0x33, 0x66 and 0x99.
  EXPECT_EQ(ColorPaletteFor8Bits[36 * 1 + 6 * 2 + 3], 0x336699u);
  EXPECT_EQ(KeepColorTable[0], 0xECE9D8u);
  EXPECT_EQ(DLCGetClrTable(12), KeepColorTable);
  EXPECT_EQ(DLCGetClrTable(13)[5], 0x0000FFu);
  EXPECT_EQ(DLCGetClrTable(11), nullptr);
  const struct {
    uint32_t in, out;
  } cases[] = {
      {0x336699, 0x336699},  // on the cube
      {0x101010, 0x000000},
      {0xECE9D8, 0xECE9D8},  // the nearest keep colour wins over the cube's FFFFCC
      {0x7F7F7F, 0x777777},
      {0x404040, 0x333333},  // not above 0x454545: the cube colour stands
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> src(4, c.in), dst(4, 0);
    tagDLCImageInfo image{0, 2, 2, 8, 0, reinterpret_cast<const uint8_t*>(src.data())};
    tagDLCColorInfo colour{0, 0, 0, 0, 32, nullptr};
    CPictureConverter conv;
    conv.Initialize(&colour, &image, 2);
    ASSERT_EQ(conv.ConvertImageFor8BitMode(image.bits, dst.data()), 1);
    EXPECT_EQ(dst, std::vector<uint32_t>(4, c.out)) << std::hex << c.in;
  }
}

// Streams and decoded pictures come from the codec's own allocator, so they go back through
// DLCFree and not through delete.
struct Freed {
  void operator()(uint8_t* p) const { DLCFree(p); }
};
using Result = std::unique_ptr<uint8_t, Freed>;

struct Encoded {
  Result stream;
  uint32_t length = 0;
};

// Codes the picture with a row pitch of 4 * w bytes. The bits argument changes only the declared
// depth, never the pixels, which lets a test offer a depth the front end refuses. The output depth
// is checked only when there is a stream.
Encoded Encode(int mode, const Image& im, int quality = 80, int lossless = 1, int lossy = 1, uint32_t bits = 32) {
  tagDLCImageInfo image{0, im.w, im.h, 4 * im.w, 0, reinterpret_cast<const uint8_t*>(im.px.data())};
  tagDLCColorInfo colour{0, 0, 0, 0, bits, nullptr};
  uint8_t outBits = 0;
  Encoded e;
  e.stream.reset(DLCCompressEx(mode, &image, &colour, quality, lossless, lossy, &outBits, &e.length));
  if (e.stream) {
    EXPECT_EQ(outBits, 24);
  }
  return e;
}

// Turns the 24-bit output back into 32-bit pixels, blue byte first. Rows are stepped by
// DLCRowBytes, not by 3 * w, so any padding at the end of a row is skipped.
std::vector<uint32_t> Decode(const Encoded& e, uint32_t w, uint32_t h) {
  const uint64_t row = DLCRowBytes(w, 24);
  Result px(DLCDecompress(e.stream.get(), e.length, uint32_t(row * h), 1, 1, w, h));
  if (!px) return {};
  std::vector<uint32_t> out(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = px.get() + row * y + 3 * x;
      out[size_t(y) * w + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  return out;
}

// A smooth photograph with text-like bars on it.
Image Screen(uint32_t w, uint32_t h) {
  Image im{w, h, std::vector<uint32_t>(size_t(w) * h)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.at(x, y) = (2 * x & 0xFF) << 16 | (3 * y & 0xFF) << 8 | 0x80;
  // Bars are two rows high and eight rows apart, black at y = 4, 20, 36 and white at y = 12, 28.
  // The gradient's blue is fixed at 0x80, so no background pixel can be pure black or white.
  for (uint32_t y = 4; y + 2 < h; y += 8) im.Fill(2, y, w / 2, 2, y % 16 == 4 ? 0x000000 : 0xFFFFFF);
  return im;
}

TEST(DlcFrontEnd, TrueColourModeSplitsTextAndPhoto) {
  const Image im = Screen(64, 40);
  const Encoded e = Encode(11, im);
  ASSERT_NE(e.stream, nullptr);
  EXPECT_EQ(e.stream.get()[4], 0x01);  // key colour 0x000001
  EXPECT_EQ(e.stream.get()[13], 10);
  // The first section's length is stored low byte first from byte 14, and its data starts at byte
  // 18. The byte right after that data tells whether a lossy section follows.
  const uint32_t length1 = uint32_t(e.stream.get()[14]) | uint32_t(e.stream.get()[15]) << 8;
  EXPECT_EQ(e.stream.get()[18 + length1], 1);  // an xpeg section follows
  const std::vector<uint32_t> back = Decode(e, im.w, im.h);
  ASSERT_EQ(back.size(), im.px.size());
  for (size_t i = 0; i < back.size(); ++i) {
    const uint32_t c = im.px[i];
    // The colour alone identifies a bar pixel here. Bars must come back exactly, while the
    // gradient may be off by 16 in each channel.
    if (c == 0 || c == 0xFFFFFF) {
      ASSERT_EQ(back[i], c) << i;
    } else {
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(int(back[i] >> (8 * k) & 0xFF), int(c >> (8 * k) & 0xFF), 16) << i;
    }
  }
}

TEST(DlcFrontEnd, AllListedPixelsGiveNoLossySection) {
  Image im{40, 16, std::vector<uint32_t>(40 * 16, 0xFFFFFF)};
  for (uint32_t y = 2; y < 14; y += 4) im.Fill(3, y, 30, 2, 0x000000);
  const Encoded e = Encode(11, im);
  ASSERT_NE(e.stream, nullptr);
  const uint32_t length1 = uint32_t(e.stream.get()[14]) | uint32_t(e.stream.get()[15]) << 8;
  // 18 bytes before the first section and 5 after it make 23, so nothing else may be in the
  // stream.
  EXPECT_EQ(e.length, 23 + length1);
  EXPECT_EQ(Decode(e, im.w, im.h), im.px);
}

TEST(DlcFrontEnd, ModesAndFlags) {
  const Image im = Screen(32, 16);
  EXPECT_EQ(Encode(13, im).stream, nullptr);
  EXPECT_EQ(Encode(7, im).stream, nullptr);
  EXPECT_EQ(Encode(11, im, 80, 1, 1, 24).stream, nullptr);  // the front end needs 32 bits
  EXPECT_EQ(Encode(12, im, 80, 1, 1, 16).stream, nullptr);
  // Lossy flag clear: nothing coded, still a stream.
  const Encoded none = Encode(11, im, 80, 1, 0);
  ASSERT_NE(none.stream, nullptr);
  // The same 23 bytes with a first section of length 0.
  EXPECT_EQ(none.length, 23u);
  // Lossless flag clear: the whole picture through xpeg.
  const Encoded photo = Encode(11, im, 90, 0, 1);
  ASSERT_NE(photo.stream, nullptr);
  EXPECT_EQ(photo.stream.get()[13], 0);
  const std::vector<uint32_t> back = Decode(photo, im.w, im.h);
  ASSERT_EQ(back.size(), im.px.size());
  // Only green is compared, with a wider tolerance than in the split picture, because here the
  // sharp bars go through the lossy coder too.
  for (size_t i = 0; i < back.size(); ++i) ASSERT_NEAR(int(back[i] >> 8 & 0xFF), int(im.px[i] >> 8 & 0xFF), 24) << i;
}

TEST(DlcFrontEnd, ReducedColourModeDecodesExactly) {
  const Image im = Screen(48, 30);
  const Encoded e = Encode(12, im);
  ASSERT_NE(e.stream, nullptr);
  EXPECT_EQ(e.stream.get()[4], 0);  // no key colour
  const std::vector<uint32_t> back = Decode(e, im.w, im.h);
  // The same mapping and clean-up, run on their own.
  std::vector<uint32_t> want(im.px.size());
  tagDLCImageInfo image{0, im.w, im.h, 4 * im.w, 0, reinterpret_cast<const uint8_t*>(im.px.data())};
  tagDLCColorInfo colour{0, 0, 0, 0, 32, nullptr};
  CPictureConverter conv;
  conv.Initialize(&colour, &image, im.w);
  conv.ConvertImageFor8BitMode(image.bits, want.data());
  // The clean-up works in place on the mapped pixels, so it has to come after the conversion. If
  // the encoder did these steps in another order, or added one, the comparison below would fail.
  dlcfront::ExtractLosslessImageFor8Bit(want.data(), im.w, im.h);
  EXPECT_EQ(back, want);
  // Equality alone would also pass if both sides held the same stray colour, so each decoded pixel
  // is looked up in the palette as well.
  for (uint32_t c : back) {
    bool known = false;
    for (uint32_t p : ColorPaletteFor8Bits) known = known || p == c;
    ASSERT_TRUE(known) << std::hex << c;
  }
}

TEST(DlcFrontEnd, MasksAndFlashBitmap) {
  Image im = Noise(30, 20);
  im.Fill(0, 0, 30, 4, 0xFFFFFF);
  // One byte per pixel: 1 where the pixel is kept lossless, 0 where it is not.
  std::vector<uint8_t> mask(im.px.size());
  ASSERT_EQ(DLCGetLosslessImageMask(im.px.data(), im.w, im.h, mask.data()), 1);
  EXPECT_EQ(mask[0], 1);
  EXPECT_EQ(mask[size_t(10) * im.w + 10], 0);
  uint32_t key = 0;
  // The picture is changed in place: the noise pixel at (10, 10) now holds the key colour that was
  // returned.
  ASSERT_TRUE(DLCGetFlashBmp(im.px.data(), im.w, im.h, 32, &key));
  EXPECT_EQ(key, 1u);
  EXPECT_EQ(im.px[size_t(10) * im.w + 10], 1u);
  // 3 x 5 is 15 pixels, just under the limit.
  EXPECT_FALSE(DLCGetFlashBmp(im.px.data(), 3, 5, 32, &key));  // fewer than 16 pixels
}

}  // namespace
