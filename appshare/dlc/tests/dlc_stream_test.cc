/*
 * Tests the container around the codecs: a header with total length, key colour, size and depth,
 * then two typed sections, of which the first holds the exact image and the second the lossy one.
 * Helpers build pictures, compress them into sections and join these into a stream, which the
 * decoders turn back into bitmap rows. Where both sections are used, pixels of the key colour are
 * filled from the lossy image. Tests on the DlcStream fixture run between DLCInitialize and
 * DLCResetForTest, which the zip calls depend on. The last tests cover the allocator, the
 * processor probe and the row converters on their own.
 */
#include "appshare/dlc/dlc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "appshare/dlc/dlc_lossless.h"
#include "appshare/dlc/tests/dlc_test_streams.h"
#include "appshare/dlc/xpeg.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using qvx_testing::Hex;

// Buffers handed out by the library have a header in front of the returned pointer, so they must
// go back through DLCFree and not through delete or free.
struct Freed {
  void operator()(uint8_t* p) const { DLCFree(p); }
};
using Result = std::unique_ptr<uint8_t, Freed>;

// Gives each test a freshly initialized library and resets it afterwards, so no global state
// carries over to the next test.
class DlcStream : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DLCInitialize(), 1); }
  void TearDown() override { DLCResetForTest(); }
};

// A w x h picture: text-like pixels and a photo area holding the key colour.
struct Picture {
  uint32_t w, h;
  std::vector<uint32_t> px;
};

// Differs from the black used for text by one bit, so a merge that confused the two would show up
// as a wrong pixel.
constexpr uint32_t kKey = 0x000001;

Picture Hybrid(uint32_t w, uint32_t h) {
  Picture p{w, h, std::vector<uint32_t>(size_t(w) * h, 0xFFFFFF)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t& c = p.px[size_t(y) * w + x];
      // The lower right quarter is all key colour and is tested first, so the text patterns never
      // reach into it. No other branch produces the key colour.
      if (x >= w / 2 && y >= h / 2) c = kKey;
      else if ((x + y) % 5 == 0) c = 0x000000;
      else if (y % 7 == 3) c = 0x316AC5;
    }
  return p;
}

// A smooth photographic picture for the lossy section.
Picture Photo(uint32_t w, uint32_t h) {
  Picture p{w, h, std::vector<uint32_t>(size_t(w) * h)};
  // The red and green ramps wrap after 64 pixels. The tests that compare against this picture use
  // at most 40 x 24, so they see no hard edge that would strain the tolerance of 12.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) p.px[size_t(y) * w + x] = (x * 4 % 256) << 16 | (y * 4 % 256) << 8 | 0x80;
  return p;
}

Bytes LosslessSection(const Picture& p, uint32_t key) { return dlctest::LosslessSection(p.w, p.h, p.px.data(), key); }
Bytes XpegSection(const Picture& p) { return dlctest::XpegSection(p.w, p.h, p.px.data()); }

Bytes Rows24(const Picture& p) {
  const uint64_t row = DLCRowBytes(p.w, 24);
  // Starts zeroed, so the padding at the end of each row is the same on every run.
  Bytes b(row * p.h, 0);
  Convert32BitsTo24BitsColor(b.data(), reinterpret_cast<const uint8_t*>(p.px.data()), p.w, p.h);
  return b;
}

Bytes ZipSection(const Picture& p) {
  const Bytes rows = Rows24(p);
  uint32_t len = 0;
  uint8_t* z = DLCZipCompress(rows.data(), uint32_t(rows.size()), &len);
  EXPECT_NE(z, nullptr);
  Bytes b(z, z + len);
  DLCFree(z);
  return b;
}

using dlctest::Section;
Bytes Combine(uint32_t w, uint32_t h, uint32_t key, const Section& one, const Section& two, uint8_t bits = 24) {
  return dlctest::Stream(w, h, key, one, two, bits);
}

uint64_t Capacity(uint32_t w, uint32_t h, uint32_t bits) { return DLCRowBytes(w, bits) * h; }

struct Decoded {
  bool ok = false;
  Bytes px;
};

// Copies outSize bytes out of the result, so outSize must not exceed the rows the call really
// returns. f1 asks for the lossless section and f2 for the lossy one; a W and H of 0 state no
// expected size.
Decoded Decode(const Bytes& s, uint64_t capacity, int f1, int f2, uint32_t W, uint32_t H, uint64_t outSize,
               int outBits = 0) {
  Result r(DLCDecompress(s.data(), uint32_t(s.size()), uint32_t(capacity), f1, f2, W, H, outBits));
  Decoded d;
  d.ok = r != nullptr;
  if (r) d.px.assign(r.get(), r.get() + outSize);
  return d;
}

// Pixel (x, y) of a decoded bitmap with rows of `bits`.
uint32_t At(const Bytes& px, uint32_t w, uint32_t bits, uint32_t x, uint32_t y) {
  // Rows are found through DLCRowBytes because 24-bit rows are padded: 13 pixels take 39 bytes but
  // the next row starts at 40. At 32 bits the fourth byte of a pixel is ignored.
  const uint8_t* p = px.data() + DLCRowBytes(w, bits) * y + x * (bits / 8);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

int Channel(uint32_t c, int k) { return int(c >> (8 * k) & 0xFF); }

TEST_F(DlcStream, HandWrittenStoredStream) {
  // Total 31, key 0, 2 x 1, 24 bpp, section 1 stored (8 bytes: two 24-bit
  // pixels and the row padding), section 2 absent.
  const Bytes fixture = Hex("1F000000 00000000 0200 0100 18 00 08000000 010203 040506 0000 00 00000000");
  Result r(DLCDecompress(fixture.data(), uint32_t(fixture.size()), 8, 1, 1, 2, 1));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Bytes(r.get(), r.get() + 6), Hex("010203 040506"));

  Section stored{0, Hex("010203 040506 0000")};
  EXPECT_EQ(Combine(2, 1, 0, stored, {}), fixture);

  uint32_t w = 0, h = 0, bits = 0, len1 = 0;
  DLCGetInfoFromCompressedBitStream(fixture.data(), uint32_t(fixture.size()), &w, &h, &bits, &len1);
  EXPECT_EQ(std::vector<uint32_t>({w, h, bits, len1}), std::vector<uint32_t>({2, 1, 24, 8}));
}

TEST_F(DlcStream, EdgeCases) {
  const uint32_t w = 40, h = 24;
  const Picture text = Hybrid(w, h);
  const Picture photo = Photo(w, h);
  const Section lossless{10, LosslessSection(text, kKey)};
  const Section lossy{1, XpegSection(photo)};
  const Bytes both = Combine(w, h, kKey, lossless, lossy);
  const Bytes both32 = Combine(w, h, kKey, lossless, lossy, 32);
  const Bytes onlyLossless32 = Combine(w, h, kKey, lossless, {}, 32);
  const Bytes empty = Combine(w, h, kKey, {}, {});
  // Eighteen bytes up to the end of the first section's length, then one type byte and four length
  // bytes for the second section.
  ASSERT_EQ(empty.size(), 23u);
  Bytes offByOne = both;
  // The extra byte is not counted in the total stored at the front, so that total no longer
  // matches the size passed in.
  offByOne.push_back(0);
  const uint64_t n24 = Capacity(w, h, 24);
  const uint64_t n32 = Capacity(w, h, 32);
  const uint32_t length2 = uint32_t(lossy.data.size());

  // kText expects the lossless pixels exactly, key pixels included. kPhoto expects the lossy image
  // within 12 per channel. kMerged takes the photo only where the text holds the key colour.
  enum Expect { kNull, kMerged, kText, kPhoto };
  const struct {
    const char* name;
    const Bytes* stream;
    uint64_t capacity;
    int f1, f2;
    uint32_t W, H;
    Expect expect;
    // Row depth of the returned bitmap, which is not always the depth in the stream: with no depth
    // asked for, a 32-bit stream with one section still comes back in 24-bit rows.
    uint32_t bits;
  } cases[] = {
      {"empty stream, both flags", &empty, n24, 1, 1, w, h, kNull, 24},
      {"empty stream, no flags", &empty, n24, 0, 0, w, h, kNull, 24},
      {"empty stream, lossy only", &empty, n24, 0, 1, w, h, kNull, 24},
      {"length off by one", &offByOne, n24, 1, 1, w, h, kNull, 24},
      {"both sections merged", &both, n24, 1, 1, w, h, kMerged, 24},
      {"lossless only, key pixels kept", &both, n24, 1, 0, w, h, kText, 24},
      {"lossy only", &both, n24, 0, 1, w, h, kPhoto, 24},
      {"neither flag", &both, n24, 0, 0, w, h, kNull, 24},
      {"bpp 32, two sections", &both32, n32, 1, 1, w, h, kMerged, 32},
      {"bpp 32, one section", &onlyLossless32, n32, 1, 1, w, h, kText, 24},
      {"expected 0 x height", &both, n24, 1, 1, 0, h, kNull, 24},
      {"no expectation", &both, n24, 1, 1, 0, 0, kMerged, 24},
      {"other expected width", &both, n24, 1, 1, w + 1, h, kNull, 24},
      {"length2 = N + 1", &both, length2 - 1, 1, 1, w, h, kText, 24},
      {"length2 = N", &both, length2, 1, 1, w, h, kMerged, 24},
  };
  // The last two cases use the length of the lossy section as the capacity, and one byte less. The
  // lossless section must fit even the smaller value, or the expected text image would be lost for
  // another reason.
  ASSERT_GE(length2 - 1, lossless.data.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(*c.stream, c.capacity, c.f1, c.f2, c.W, c.H, Capacity(w, h, c.bits));
    ASSERT_EQ(d.ok, c.expect != kNull);
    if (!d.ok) continue;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t got = At(d.px, w, c.bits, x, y);
        const uint32_t t = text.px[y * w + x], p = photo.px[y * w + x];
        const bool fromPhoto = c.expect == kPhoto || (c.expect == kMerged && t == kKey);
        if (!fromPhoto) {
          ASSERT_EQ(got, t) << x << "," << y;
        } else {
          for (int k = 0; k < 3; ++k) ASSERT_NEAR(Channel(got, k), Channel(p, k), 12) << x << "," << y;
        }
      }
  }
}

TEST_F(DlcStream, EverySectionTypeDecodes) {
  const uint32_t w = 13, h = 7;  // rows of 39 bytes padded to 40
  const Picture p = Hybrid(w, h);
  // Type 0 is plain rows, 2 is zipped rows and 10 is the lossless coder. All three must give back
  // the same pixels.
  const Section sections[] = {{0, Rows24(p)}, {2, ZipSection(p)}, {10, LosslessSection(p, kKey)}};
  for (const Section& s : sections) {
    SCOPED_TRACE(int(s.type));
    const Decoded d = Decode(Combine(w, h, kKey, s, {}), Capacity(w, h, 24), 1, 1, w, h, Capacity(w, h, 24));
    ASSERT_TRUE(d.ok);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(At(d.px, w, 24, x, y), p.px[y * w + x]);
  }
}

TEST_F(DlcStream, EveryPathGivesTheAskedDepth) {
  const uint32_t w = 21, h = 9;
  const Picture text = Hybrid(w, h);
  const Section lossless{10, LosslessSection(text, kKey)};
  const Section lossy{1, XpegSection(Photo(w, h))};
  // The stream says 24 bits but the caller's bitmap is 32 (and the other
  // way round): rows follow the caller.
  for (auto [streamBits, outBits] : {std::pair{24, 32}, std::pair{32, 24}, std::pair{24, 24}, std::pair{32, 32}}) {
    for (bool two : {false, true}) {
      SCOPED_TRACE(std::to_string(streamBits) + " -> " + std::to_string(outBits) + (two ? " merge" : " single"));
      const Bytes s = Combine(w, h, kKey, lossless, two ? lossy : Section{}, uint8_t(streamBits));
      const uint64_t n = Capacity(w, h, uint32_t(outBits));
      Result r(DLCDecompress(s.data(), uint32_t(s.size()), uint32_t(n), 1, 1, w, h, outBits));
      ASSERT_NE(r, nullptr);
      // dlc_malloc records the requested size before the block.
      EXPECT_EQ(reinterpret_cast<uintptr_t*>(r.get())[-2], n);
      Bytes px(r.get(), r.get() + n);
      // Both pixels checked lie in the top row, outside the key area, so they come from the
      // lossless section and must match exactly even after a merge.
      EXPECT_EQ(At(px, w, uint32_t(outBits), 0, 0), text.px[0]);
      EXPECT_EQ(At(px, w, uint32_t(outBits), w - 1, 0), text.px[w - 1]);
    }
  }
  const Bytes s = Combine(w, h, kKey, lossless, {});
  // Only 24 and 32 bits are accepted as an output depth here; 16 gives null although the stream
  // itself is good.
  EXPECT_EQ(DLCDecompress(s.data(), uint32_t(s.size()), uint32_t(Capacity(w, h, 16)), 1, 1, w, h, 16), nullptr);
}

TEST_F(DlcStream, MalformedStreamsGiveNull) {
  const uint32_t w = 30, h = 20;
  const Picture text = Hybrid(w, h);
  const Section lossless{10, LosslessSection(text, kKey)};
  const Section lossy{1, XpegSection(Photo(w, h))};
  const Bytes good = Combine(w, h, kKey, lossless, lossy);
  const uint64_t n = Capacity(w, h, 24);
  const uint32_t len1 = uint32_t(lossless.data.size());

  // Overwrites four bytes in little-endian order. Offset 14 is the first section's length and 19 +
  // len1 the second's, which follows that section's type byte at 18 + len1.
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  // Rewrites the total at the front to match the shortened size. Without that the total check
  // would refuse the stream and the section bounds would never be tried.
  auto cut = [&](size_t keep) {
    Bytes b(good.begin(), good.begin() + ptrdiff_t(keep));
    for (int i = 0; i < 4 && keep >= 4; ++i) b[size_t(i)] = uint8_t(keep >> (8 * i));
    return b;
  };
  Bytes garbled = good;
  // Starts at 20, which leaves the first two bytes of the section, its version and the start of
  // its colour count, as they were. The damage therefore hits the coded data and not the version
  // check.
  for (size_t i = 20; i < 18 + len1; ++i) garbled[i] ^= uint8_t(i * 37);
  Bytes badVersion = good;
  badVersion[18] = 3;
  Bytes zeroWidth = good;
  zeroWidth[8] = zeroWidth[9] = 0;
  Bytes badBits = good;
  badBits[12] = 16;

  const struct {
    const char* name;
    Bytes stream;
    bool sizeChecked = false;  // only the first decoder reads width, height and depth
  } cases[] = {
      {"shorter than a header", cut(17)},
      {"cut inside section 1", cut(18 + len1 / 2)},
      {"cut before section 2's header", cut(18 + len1 + 2)},
      {"cut inside section 2", cut(good.size() - 10)},
      {"length1 past the end", patched(14, 0xFFFFFFF0u)},
      {"length1 one past the end", patched(14, uint32_t(good.size()) - 17)},
      {"length2 past the end", patched(19 + len1, 0xFFFFFFFFu)},
      {"type-10 section that fails", garbled},
      {"type-10 section of a later version", badVersion},
      {"zero width", zeroWidth},
      {"16 bits per pixel", badBits, true},
      // Found by the stream fuzz target: a 3 x 5 stream whose xpeg section
      // declares 52903 x 1706 pixels, decoded at that size until refused.
      {"lossy section of a huge picture",
       Hex("35000000 01000000 0300 0500 18 01 1E000000 02CEA706AADE7F0000B7D5E6F2539EDEB5FAA70B43EC76C29431"
           "1687FFD9 00 00004000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies sized to the stream, so ASan sees any read past it.
    std::unique_ptr<uint8_t[]> heap(new uint8_t[c.stream.size()]);
    std::memcpy(heap.get(), c.stream.data(), c.stream.size());
    // Passes 0 x 0 as the expected size, so a null result comes from the stream and not from a
    // size the caller asked for.
    EXPECT_EQ(DLCDecompress(heap.get(), uint32_t(c.stream.size()), uint32_t(n), 1, 1, 0, 0), nullptr);
    if (!c.sizeChecked) {
      EXPECT_EQ(DLCDecompress2(heap.get(), uint32_t(c.stream.size()), uint32_t(n), 1, 1), nullptr);
    }
  }
}

TEST_F(DlcStream, LossySectionOfAnotherSizeIsLeftOut) {
  const uint32_t w = 16, h = 8;
  const Picture text = Hybrid(w, h);
  // 128 x 64 pixels against the 16 x 8 in the stream header. The capacity passed below is raised
  // by the section's length, so the section is not dropped merely for being longer than the
  // capacity.
  const Picture big = Photo(w * 8, h * 8);
  const Section lossless{10, LosslessSection(text, kKey)};
  const Section lossy{1, XpegSection(big)};
  const uint64_t n = Capacity(w, h, 24);
  // With the lossless image: that image alone, key pixels included.
  const Decoded d = Decode(Combine(w, h, kKey, lossless, lossy), n + lossy.data.size(), 1, 1, w, h, n);
  ASSERT_TRUE(d.ok);
  for (uint32_t i = 0; i < w * h; ++i) ASSERT_EQ(At(d.px, w, 24, i % w, i / w), text.px[i]);
  // Alone: nothing.
  EXPECT_FALSE(Decode(Combine(w, h, kKey, {}, lossy), n + lossy.data.size(), 1, 1, w, h, n).ok);
}

TEST_F(DlcStream, ShortZipAndStoredSections) {
  const uint32_t w = 10, h = 4;
  const Picture p = Hybrid(w, h);
  const uint64_t n = Capacity(w, h, 24);
  // A zip section that inflates to less than its rows gives no image.
  Bytes rows = Rows24(p);
  // Four rows of 30 bytes padded to 32 make 128 bytes, of which 88 remain. The zip data is valid
  // in itself and just ends too early.
  rows.resize(rows.size() - 40);
  uint32_t zlen = 0;
  uint8_t* z = DLCZipCompress(rows.data(), uint32_t(rows.size()), &zlen);
  ASSERT_NE(z, nullptr);
  const Section shortZip{2, Bytes(z, z + zlen)};
  DLCFree(z);
  EXPECT_FALSE(Decode(Combine(w, h, kKey, shortZip, {}), n, 1, 1, w, h, n).ok);
  // A stored section short of its rows fails the call.
  const Section shortStored{0, rows};
  EXPECT_FALSE(Decode(Combine(w, h, kKey, shortStored, {}), n, 1, 1, w, h, n).ok);
  // A capacity below the rows leaves the zip section out.
  EXPECT_FALSE(Decode(Combine(w, h, kKey, {2, ZipSection(p)}, {}), n - 1, 1, 1, w, h, n).ok);
}

// This decoder takes neither an expected size nor an output depth and returns 32-bit rows, so the
// result is 4 * w * h bytes although the capacity passed is that of 24-bit rows.
TEST_F(DlcStream, Decompress2MergesInPlace) {
  const uint32_t w = 24, h = 16;
  const Picture text = Hybrid(w, h);
  const Picture photo = Photo(w, h);
  const Bytes s = Combine(w, h, kKey, {10, LosslessSection(text, kKey)}, {1, XpegSection(photo)});
  Result r(DLCDecompress2(s.data(), uint32_t(s.size()), uint32_t(Capacity(w, h, 24)), 1, 1));
  ASSERT_NE(r, nullptr);
  const Bytes px(r.get(), r.get() + 4 * w * h);
  for (uint32_t i = 0; i < w * h; ++i) {
    const uint32_t got = At(px, w, 32, i % w, i / w);
    if (text.px[i] != kKey)
      ASSERT_EQ(got, text.px[i]);
    else
      ASSERT_NEAR(Channel(got, 1), Channel(photo.px[i], 1), 12);
  }
}

TEST_F(DlcStream, QualityHundredStoresZipOrRows) {
  const uint32_t w = 33, h = 10;
  const Picture p = Hybrid(w, h);
  tagDLCImageInfo image{0, w, h, 4 * w, 0, reinterpret_cast<const uint8_t*>(p.px.data())};
  tagDLCColorInfo colour{0, 0, 0, 0, 32, nullptr};
  uint8_t bits = 0;
  uint32_t len = 0;
  Result s(DLCCompressEx(11, &image, &colour, 100, 1, 1, &bits, &len));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bits, 24);
  // Byte 13 is the type of the first section: 2 for zip, and 0 for stored rows in the noise case
  // below.
  EXPECT_EQ(s.get()[13], 2);  // zip shrinks these rows
  Result d(DLCDecompress(s.get(), len, uint32_t(Capacity(w, h, 24)), 1, 1, w, h));
  ASSERT_NE(d, nullptr);
  const Bytes px(d.get(), d.get() + Capacity(w, h, 24));
  for (uint32_t i = 0; i < w * h; ++i) ASSERT_EQ(At(px, w, 24, i % w, i / w), p.px[i]);

  // Noise does not shrink: the rows go stored, and still decode.
  Picture noise{w, h, std::vector<uint32_t>(size_t(w) * h)};
  std::mt19937 rng(5);
  // The top byte is cleared because At returns three bytes only, and the comparison below would
  // fail on anything left there.
  for (uint32_t& c : noise.px) c = rng() & 0xFFFFFF;
  image.bits = reinterpret_cast<const uint8_t*>(noise.px.data());
  Result s2(DLCCompressEx(11, &image, &colour, 100, 1, 1, &bits, &len));
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2.get()[13], 0);
  Result d2(DLCDecompress(s2.get(), len, uint32_t(Capacity(w, h, 24)), 1, 1, w, h));
  ASSERT_NE(d2, nullptr);
  const Bytes px2(d2.get(), d2.get() + Capacity(w, h, 24));
  for (uint32_t i = 0; i < w * h; ++i) ASSERT_EQ(At(px2, w, 24, i % w, i / w), noise.px[i]);
}

TEST_F(DlcStream, ZipNeedsInitialize) {
  // Undoes the initialization from SetUp, so that the first zip call runs without it and must
  // return null.
  DLCResetForTest();
  const uint8_t data[64] = {};
  uint32_t len = 0;
  EXPECT_EQ(DLCZipCompress(data, sizeof data, &len), nullptr);
  ASSERT_EQ(DLCInitialize(), 1);
  uint8_t* z = DLCZipCompress(data, sizeof data, &len);
  ASSERT_NE(z, nullptr);
  DLCUninitialize();  // clears the flag only: the entries stay bound
  Result back(DLCZipDecompress(z, len, sizeof data));
  DLCFree(z);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bytes(back.get(), back.get() + 64), Bytes(64, 0));
}

TEST(DlcAlloc, AlignedBlocksEitherFreeTakes) {
  // A request for 0 bytes must also give a real, 64-byte aligned block. Each allocator's block is
  // released by the other's free function, so both have to keep the same header layout.
  for (uint64_t n : {uint64_t(0), uint64_t(1), uint64_t(63), uint64_t(1000)}) {
    void* p = dlc_malloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(static_cast<uintptr_t*>(p)[-2], n);
    xpeg_free(p);
    void* q = xpeg_malloc(n);
    dlc_free(q);
  }
  dlc_free(nullptr);
  DLCFree(nullptr);
}

TEST(DlcCpu, ProbeFollowsTheProcessor) {
  const int f = dlc_cpu_detect();
  const uint32_t edx = dlc_get_cpu_id(1)[3];
  // Bits 23, 25 and 26 of EDX in CPUID leaf 1 report MMX, SSE and SSE2. Flag 0x08 needs MMX and
  // SSE2 together, flag 0x04 needs MMX and SSE.
  EXPECT_EQ((f & 0x08) != 0, (edx >> 23 & 1) && (edx >> 26 & 1));
  EXPECT_EQ((f & 0x04) != 0, (edx >> 23 & 1) && (edx >> 25 & 1));
  DLCInitialize();
  EXPECT_EQ(g_cpu, f);
  // This test does not use the fixture, so it has to reset the library itself.
  DLCResetForTest();
}

TEST(DlcRows, WideningAndNarrowingKeepBytesAndPadding) {
  const Bytes narrow = Hex("010203 040506 070809 000000 0A0B0C 0D0E0F 101112 000000");  // 3 x 2
  // The EE filling shows that widening writes three bytes per pixel and leaves the fourth as it
  // was.
  Bytes wide(24, 0xEE);
  Convert24BitsTo32BitsColor(wide.data(), narrow.data(), 3, 2);
  EXPECT_EQ(wide, Hex("010203EE 040506EE 070809EE 0A0B0CEE 0D0E0FEE 101112EE"));
  // Zeroed, so that the three padding bytes after each 9-byte row can match those of the input.
  Bytes back(24, 0);
  Convert32BitsTo24BitsColor(back.data(), wide.data(), 3, 2);
  EXPECT_EQ(back, narrow);
}

}  // namespace
