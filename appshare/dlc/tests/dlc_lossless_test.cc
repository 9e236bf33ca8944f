#include "appshare/dlc/dlc_lossless.h"
#include "platform/base/testing/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

struct Coded {
  std::vector<uint8_t> bytes;
  uint64_t decisions = 0;
  int freePairs = 0;
};

std::vector<uint32_t> PaletteOf(const Image& im) {
  std::set<uint32_t> s(im.px.begin(), im.px.end());
  return {s.begin(), s.end()};
}

bool Encode(const Image& im, const std::vector<uint32_t>& palette, Coded* out) {
  auto c = std::make_unique<CLosslessCompressor>();
  if (!c->StartCompress(uint32_t(palette.size()), im.w, im.h) || !c->CompressVersionNumber() ||
      !c->CompressColorNumber(uint32_t(palette.size())))
    return false;
  for (uint32_t colour : palette)
    if (!c->m_tree.CompressOneColor(colour)) return false;
  if (!c->CompressImage(im.w, im.h, im.px.data(), uint32_t(4 * im.w))) return false;
  out->decisions = c->imageDecisions();
  out->freePairs = c->m_pairs.FreeCount();
  if (!c->FinishCompress()) return false;
  size_t n = 0;
  uint8_t* p = c->TakeOutput(&n);
  out->bytes.assign(p, p + n);
  std::free(p);
  return true;
}

bool Decode(const std::vector<uint8_t>& bytes, int w, int h, std::vector<uint32_t>* px, uint64_t* decisions = nullptr) {
  auto c = std::make_unique<CLosslessCompressor>();
  px->assign(size_t(w) * size_t(h), 0xDEADBEEF);
  if (!c->StartDecompress(w, h, bytes.data(), bytes.size())) return false;
  if (!c->DecompressImage(w, h, uint32_t(4 * w), px->data())) return false;
  if (decisions) *decisions = c->imageDecisions();
  return c->FinishDecompress() == 1;
}

void ExpectRoundTrip(const Image& im, const std::vector<uint32_t>& palette, const char* what) {
  Coded coded;
  ASSERT_TRUE(Encode(im, palette, &coded)) << what;
  std::vector<uint32_t> back;
  uint64_t decisions = 0;
  ASSERT_TRUE(Decode(coded.bytes, im.w, im.h, &back, &decisions)) << what;
  EXPECT_EQ(decisions, coded.decisions) << what;
  ASSERT_EQ(back.size(), im.px.size());
  for (size_t i = 0; i < back.size(); ++i)
    ASSERT_EQ(back[i], im.px[i]) << what << " pixel " << i % size_t(im.w) << "," << i / size_t(im.w);
}

using qvx_testing::Hex;

// Screen-like: a background, filled rectangles, text-like strokes, and
// optionally a noisy photo area with many colours.
Image ScreenLike(uint32_t seed, int w, int h, int photoColours) {
  std::mt19937 rng(seed);
  Image im{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0xECE9D8)};
  const uint32_t ink[] = {0x000000, 0xFFFFFF, 0x316AC5, 0xD4D0C8, 0x808080, 0xC00000};
  for (int r = 0; r < 12; ++r) {
    const int x0 = int(rng() % uint32_t(w)), y0 = int(rng() % uint32_t(h));
    const int x1 = std::min(w, x0 + 1 + int(rng() % uint32_t(w))), y1 = std::min(h, y0 + 1 + int(rng() % 20u));
    const uint32_t c = ink[rng() % 6];
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) im.at(x, y) = c;
  }
  for (int t = 0; t < w * h / 40; ++t) im.at(int(rng() % uint32_t(w)), int(rng() % uint32_t(h))) = ink[rng() % 2];
  if (photoColours > 0) {
    const int x0 = w / 3, y0 = h / 3;
    for (int y = y0; y < y0 + h / 2 && y < h; ++y)
      for (int x = x0; x < x0 + w / 2 && x < w; ++x) im.at(x, y) = 0x010101u * (rng() % uint32_t(photoColours)) ^ (rng() % 7);
  }
  return im;
}

TEST(DlcLossless, HandWrittenSections) {
  // Version 2, no colours, then the flush alone: every colour bit is forced
  // (the empty tree is complete), so the one pixel is black.
  std::vector<uint32_t> px;
  ASSERT_TRUE(Decode(Hex("02 00 00000000 40000000"), 1, 1, &px));
  EXPECT_EQ(px, std::vector<uint32_t>{0});
  // Two rows of one pixel: the second is one "same as above" decision with
  // a fresh context, a 1: V = 0x1D5818DD, A = 0x40000000 - V.
  ASSERT_TRUE(Decode(Hex("02 00 1D5818DD 22A7E723"), 1, 2, &px));
  EXPECT_EQ(px, (std::vector<uint32_t>{0, 0}));

  Coded coded;
  ASSERT_TRUE(Encode(Image{1, 2, {0, 0}}, {}, &coded));
  EXPECT_EQ(coded.bytes, Hex("02 00 1D5818DD 22A7E723"));
}

TEST(DlcLossless, VersionOneDecodesAndThreeFails) {
  Image im = ScreenLike(3, 40, 12, 0);
  Coded coded;
  ASSERT_TRUE(Encode(im, PaletteOf(im), &coded));
  ASSERT_EQ(coded.bytes[0], 2);
  std::vector<uint32_t> px;
  coded.bytes[0] = 1;
  ASSERT_TRUE(Decode(coded.bytes, im.w, im.h, &px));
  EXPECT_EQ(px, im.px);
  coded.bytes[0] = 3;
  EXPECT_FALSE(Decode(coded.bytes, im.w, im.h, &px));
}

TEST(DlcLossless, ColourCountBytes) {
  const struct {
    uint32_t n;
    const char* hex;
  } cases[] = {{0, "00"},       {191, "BF"},      {192, "C0 00"}, {16574, "FF FE"},
               {16575, "FF FF 00 00 40 BF"}, {0x01020304, "FF FF 01 02 03 04"}};
  for (const auto& c : cases) {
    CLosslessCompressor* coder = new CLosslessCompressor;
    ASSERT_TRUE(coder->StartCompress(c.n, 1, 1));
    ASSERT_TRUE(coder->CompressVersionNumber());
    ASSERT_TRUE(coder->CompressColorNumber(c.n));
    size_t n = 0;
    uint8_t* p = coder->TakeOutput(&n);
    std::vector<uint8_t> bytes(p, p + n);
    std::free(p);
    delete coder;
    std::vector<uint8_t> want = Hex(c.hex);
    want.insert(want.begin(), 2);
    EXPECT_EQ(bytes, want) << c.n;
  }
}

TEST(DlcLossless, LargePalettesRoundTrip) {
  // 16575 distinct colours: the six-byte count, read back as the tree's size.
  Image im{130, 130, {}};
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 16575; ++i) palette.push_back(i * 977u & 0xFFFFFF);
  std::set<uint32_t> distinct(palette.begin(), palette.end());
  ASSERT_EQ(distinct.size(), palette.size());
  for (size_t i = 0; i < size_t(130 * 130); ++i) im.px.push_back(palette[i * 7 % palette.size()]);
  ExpectRoundTrip(im, palette, "16575 colours");
}

TEST(DlcLossless, OnePixelImage) {
  Image im{1, 1, {0x123456}};
  Coded coded;
  ASSERT_TRUE(Encode(im, {0x123456}, &coded));
  EXPECT_EQ(coded.decisions, 0u);  // the complete tree decides every bit
  ExpectRoundTrip(im, {0x123456}, "one pixel");
}

TEST(DlcLossless, DecisionsOfAOneColourImage) {
  const struct {
    int w, h;
  } sizes[] = {{7, 5}, {3, 4}, {64, 9}, {1, 6}, {2, 5}};
  for (const auto& s : sizes) {
    Image im{s.w, s.h, std::vector<uint32_t>(size_t(s.w * s.h), 0x00AA55)};
    Coded coded;
    ASSERT_TRUE(Encode(im, {0x00AA55}, &coded));
    // Row 0: one "same as left" per pixel after the first; row 1: the pixel
    // above, then "same as left"; later rows: pixel 0 above, pixel 1 left,
    // and one run-length decision that reaches the row's end.
    uint64_t want = uint64_t(s.w - 1) + uint64_t(s.w);
    const uint64_t later = s.w >= 3 ? 3 : uint64_t(s.w);
    want += later * uint64_t(s.h - 2);
    EXPECT_EQ(coded.decisions, want) << s.w << "x" << s.h;
    ExpectRoundTrip(im, {0x00AA55}, "one colour");
  }
}

TEST(DlcLossless, PalettesWithUnusedOrRepeatedColours) {
  Image im = ScreenLike(11, 50, 20, 0);
  std::vector<uint32_t> palette = PaletteOf(im);
  std::vector<uint32_t> unused = palette;
  unused.insert(unused.begin() + 1, 0x00FF00);
  unused.push_back(0x123456);
  ExpectRoundTrip(im, unused, "unused colours");
  std::vector<uint32_t> repeated = palette;
  repeated.push_back(palette[0]);
  ExpectRoundTrip(im, repeated, "repeated colour");

  // With a repeated colour the tree never completes, so a one-pixel image
  // still codes all 24 bits of its colour.
  Coded coded;
  ASSERT_TRUE(Encode(Image{1, 1, {0x123456}}, {0x123456, 0x123456}, &coded));
  EXPECT_EQ(coded.decisions, 24u);
}

TEST(DlcLossless, ColourOutsideACompletePaletteFailsTheEncode) {
  Image im{3, 1, {0x10, 0x20, 0x30}};
  Coded coded;
  EXPECT_FALSE(Encode(im, {0x10, 0x20}, &coded));
}

TEST(DlcLossless, RandomScreenLikeImagesRoundTrip) {
  const struct {
    uint32_t seed;
    int w, h, photo;
  } cases[] = {{1, 64, 48, 0},  {2, 3, 40, 0},    {3, 97, 31, 0},  {4, 2, 9, 0},   {5, 200, 60, 40},
               {6, 1, 30, 0},   {7, 16, 16, 250}, {8, 333, 5, 12}, {9, 4, 4, 0},   {10, 130, 90, 0}};
  for (const auto& c : cases) {
    Image im = ScreenLike(c.seed, c.w, c.h, c.photo);
    ExpectRoundTrip(im, PaletteOf(im), "screen-like");
  }
}

TEST(DlcLossless, ExhaustingThePairPoolRoundTrips) {
  // Thousands of distinct neighbour pairs use up the 3000 items; coding goes
  // on without new ones on both sides.
  Image im{160, 120, {}};
  std::mt19937 rng(99);
  for (int i = 0; i < 160 * 120; ++i) im.px.push_back(rng() % 300u * 0x010203u & 0xFFFFFF);
  Coded coded;
  ASSERT_TRUE(Encode(im, PaletteOf(im), &coded));
  EXPECT_EQ(coded.freePairs, 0);
  ExpectRoundTrip(im, PaletteOf(im), "pool exhausted");
}

TEST(DlcLossless, RowsWiderThanTheRunTableFailOnBothSides) {
  Image ok{kDlcLosslessMaxWidth, 3, std::vector<uint32_t>(size_t(kDlcLosslessMaxWidth) * 3, 0x404040)};
  ExpectRoundTrip(ok, {0x404040}, "widest row");

  const int wide = kDlcLosslessMaxWidth + 1;
  Image im{wide, 3, std::vector<uint32_t>(size_t(wide) * 3, 0x404040)};
  Coded coded;
  EXPECT_FALSE(Encode(im, {0x404040}, &coded));
  Coded narrow;
  ASSERT_TRUE(Encode(Image{1, 1, {0x404040}}, {0x404040}, &narrow));
  std::vector<uint32_t> px;
  EXPECT_FALSE(Decode(narrow.bytes, wide, 3, &px));
}

TEST(DlcLossless, CutSectionsFail) {
  Image im = ScreenLike(21, 80, 30, 20);
  Coded coded;
  ASSERT_TRUE(Encode(im, PaletteOf(im), &coded));
  std::vector<uint32_t> px;
  for (size_t keep : {size_t(0), size_t(1), size_t(2), size_t(5), coded.bytes.size() / 2, coded.bytes.size() - 5}) {
    std::vector<uint8_t> cut(coded.bytes.begin(), coded.bytes.begin() + ptrdiff_t(keep));
    EXPECT_FALSE(Decode(cut, im.w, im.h, &px)) << keep;
  }
}

TEST(DlcLossless, PaletteCountBeyondTheImageIsRefused) {
  // A count no writer produces would only buy unbounded palette work.
  std::vector<uint32_t> px;
  EXPECT_FALSE(Decode(Hex("02 FF FF FF FF FF FF 00000000 40000000"), 4, 4, &px));
}

TEST(DlcLossless, RuledOutColourFromTheTreeEndsTheDecode) {
  // One declared colour on a 3 x 65475 picture. Once the tree holds its one
  // colour it gives it without reading input, also where the pair decision
  // just ruled that colour out; taken in, it joined the pair list again for
  // every pixel until the pool ran dry, and every pixel after walked 3000
  // entries it skipped, a few bytes of input standing for seconds of work.
  // A writer never sends a ruled-out colour: the decode ends there.
  // Version, colour count, the coder's first four bytes, the rest, and the
  // four bytes the coder keeps apart.
  const char* const streams[] = {
      "00 01 f7c7dc09 fc0a94d38fae2693fe3c8697751fdb80f6ea537a 7a47ed09",
      "01 01 83d8e4cd 00373752ca3d2be418bd0cdae74c72bd233da025 0e5f0015",
      "01 01 12aa1852 46df0ef95b27bb62c96848e76c0e215b1007af2d 735d84c9",
      "01 01 1dcb9910 c189a59b0fbfc92de4aa97a377a96fb178ee49cf 5efb4740",
  };
  for (const char* hex : streams) {
    SCOPED_TRACE(hex);
    const std::vector<uint8_t> bytes = Hex(hex);
    auto c = std::make_unique<CLosslessCompressor>();
    std::vector<uint32_t> px(3 * 65475);
    ASSERT_TRUE(c->StartDecompress(3, 65475, bytes.data(), bytes.size()));
    EXPECT_EQ(c->DecompressImage(3, 65475, 12, px.data()), 0);
    EXPECT_LT(c->m_coder.decisions, 100u);
    EXPECT_GE(c->m_pairs.FreeCount(), CColorPairList::kPoolSize - 2);
  }
}

TEST(DlcLossless, NullOutputAndEmptyImages) {
  auto c = std::make_unique<CLosslessCompressor>();
  EXPECT_EQ(c->CompressImage(4, 4, nullptr, 16), 0);
  EXPECT_EQ(c->CompressImage(0, 4, nullptr, 16), 1);
  const std::vector<uint8_t> bytes = Hex("02 00 00000000 40000000");
  ASSERT_TRUE(c->StartDecompress(1, 1, bytes.data(), bytes.size()));
  EXPECT_EQ(c->DecompressImage(1, 1, 4, nullptr), 0);
}

}  // namespace
