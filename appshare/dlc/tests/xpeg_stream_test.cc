#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appshare/dlc/xpeg.h"
#include "appshare/dlc/xpeg_internal.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
  int width, height;
  Bytes px;  // B, G, R, X; bottom row first; rows 4 x width apart
};

// Smooth colour gradients with a little texture, like a photo.
Image Photo(int w, int h) {
  Image im{w, h, Bytes(size_t(w) * size_t(h) * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &im.px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const double fx = double(x) / w, fy = double(y) / h;
      const int tex = int(8 * std::sin(x * 0.7) * std::cos(y * 0.5));
      p[0] = uint8_t(std::clamp(int(60 + 150 * fy) + tex, 0, 255));
      p[1] = uint8_t(std::clamp(int(40 + 170 * fx * fy) + tex, 0, 255));
      p[2] = uint8_t(std::clamp(int(200 - 150 * fx) + tex, 0, 255));
      p[3] = 0;
    }
  return im;
}

Image Flat(int w, int h, uint8_t v) {
  Image im{w, h, Bytes(size_t(w) * size_t(h) * 4, v)};
  return im;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t pixels) {
  double se = 0;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = double(a[i * 4 + c]) - b[i * 4 + c];
      se += d * d;
    }
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * 3 * double(pixels) / se);
}

tagXpegSetting Settings(const Image& im, int quality, const uint8_t* hollow) {
  tagXpegSetting s{};
  s.width = im.width;
  s.height = im.height;
  s.bitCount = 24;
  s.quality = quality;
  s.stride = im.width * 4;
  s.reserved1 = 1;
  s.hollowTable = hollow;
  return s;
}

Bytes Compress(const Image& im, int quality, const uint8_t* hollow) {
  const tagXpegSetting s = Settings(im, quality, hollow);
  uint32_t len = 0;
  const uint8_t* out = DLCXpegCompress(&s, im.px.data(), &len);
  if (!out) return {};
  return Bytes(out, out + len);
}

struct Decoded {
  std::unique_ptr<uint8_t, void (*)(void*)> px{nullptr, DLCXpegMemFree};
  uint32_t size = 0;
};

// Decodes from an exact-size heap copy so that ASan sees any over-read.
Decoded Decompress(const Bytes& stream) {
  auto heap = std::make_unique<uint8_t[]>(stream.size() + (stream.empty() ? 1 : 0));
  std::memcpy(heap.get(), stream.data(), stream.size());
  Decoded d;
  d.px.reset(DLCXpegDecompress(heap.get(), uint32_t(stream.size()), &d.size));
  return d;
}

// Bytes from a bit string, padded with 1 bits, 0xFF stuffed.
Bytes FromBits(const std::string& s) {
  Bytes out;
  int n = 0, acc = 0;
  auto push = [&](int bit) {
    acc = acc << 1 | bit;
    if (++n == 8) {
      out.push_back(uint8_t(acc));
      if (acc == 0xFF) out.push_back(0);
      n = acc = 0;
    }
  };
  for (char c : s)
    if (c == '0' || c == '1') push(c - '0');
  while (n) push(1);
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class XpegStream : public ::testing::Test {
 protected:
  void SetUp() override { g_cpu = 0; }
  void TearDown() override { XpegResetBuffersForTest(); }
};

// Grey 192 at quality 50: luma DC 32 (size 6 "1110", bits 100000), chroma
// DC 0; blocks coded as "DC, EOB".
constexpr const char* kY32 = "1110 100000 1010 ";
constexpr const char* kY0 = "00 1010 ";
constexpr const char* kC0 = "00 00 ";

TEST_F(XpegStream, OnePixelImage) {
  const Image im = Flat(1, 1, 192);
  const uint8_t table[1] = {0};
  const Bytes stream = Compress(im, 50, table);
  // Y block 0 and both chroma blocks coded; the other Y blocks lie outside.
  const Bytes want = Cat(Cat({0x02, 0x00, 0x01, 0x00, 0x01, 0x52, 50},
                             FromBits(std::string(kY32) + kC0 + kC0)),
                         {0xFF, 0xD9});
  EXPECT_EQ(stream, want);
  const Decoded d = Decompress(want);
  ASSERT_TRUE(d.px);
  EXPECT_EQ(d.size, 4u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(d.px.get()[c], 192);
}

TEST_F(XpegStream, HollowBlockLeavesThePredictor) {
  // 16 x 16: the top right Y block hollow; the bottom left one takes its
  // DC difference from the top left one.
  const Image im = Flat(16, 16, 192);
  const uint8_t table[4] = {0, 1, 0, 0};
  const Bytes stream = Compress(im, 50, table);
  ASSERT_GE(stream.size(), 10u);
  // Table {0,1,0,0} in scan order 0,1,0,0: runs 1,1,2; ratio 3 -> bit map
  // 0100 right-aligned in one byte.
  const Bytes want = Cat(Cat({0x02, 0x00, 0x10, 0x00, 0x10, 0x00, 0x01, 0x04, 50},
                             FromBits(std::string(kY32) + kY0 + kY0 + kC0 + kC0)),
                         {0xFF, 0xD9});
  EXPECT_EQ(stream, want);
}

TEST_F(XpegStream, PaddingBlocksAtWidth17AreHollow) {
  const Image im = Flat(17, 8, 192);
  const uint8_t table[3] = {0, 0, 0};
  const Bytes stream = Compress(im, 50, table);
  // MCU 0: Y blocks 0 and 1; MCU 1: Y block 0 only (column 3 is outside).
  const Bytes want =
      Cat(Cat({0x02, 0x00, 0x11, 0x00, 0x08, 0x52, 50},
              FromBits(std::string(kY32) + kY0 + kC0 + kC0 + kY0 + kC0 + kC0)),
          {0xFF, 0xD9});
  EXPECT_EQ(stream, want);
  const Decoded d = Decompress(want);
  ASSERT_TRUE(d.px);
  for (size_t i = 0; i < 17 * 8; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(d.px.get()[i * 4 + c], 192) << i;
}

TEST_F(XpegStream, AllHollowImageIsNineBytes) {
  const Image im = Photo(40, 24);
  const Bytes table(5 * 3, 1);
  const Bytes stream = Compress(im, 75, table.data());
  EXPECT_EQ(stream, (Bytes{0x02, 0x00, 40, 0x00, 24, 0x58, 75, 0xFF, 0xD9}));
  const Decoded d = Decompress(stream);
  ASSERT_TRUE(d.px);
  // Nothing decoded: the buffers' fill value 153 in Y, Cb and Cr.
  xpeg::ColorTables t;
  xpeg::BuildYccTables(t);
  const uint8_t v = 153;
  uint8_t fill[4] = {};
  xpeg::ycc_to_rgb(t, &v, &v, &v, 1, fill);
  for (size_t i = 0; i < 40 * 24; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(d.px.get()[i * 4 + c], fill[c]);
}

TEST_F(XpegStream, TableSectionBySize) {
  // 110 x 110 blocks: xpeght with a 16-bit length; the first block hollow
  // gives run byte 1 and one large code (position 1, 12,099 - 256).
  {
    const Image im = Flat(880, 880, 90);
    Bytes table(110 * 110, 0);
    table[0] = 1;
    const Bytes s = Compress(im, 50, table.data());
    ASSERT_GE(s.size(), 15u);
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 14),
              (Bytes{0x02, 0x03, 0x70, 0x03, 0x70, 0x44, 0x00, 0x06, 0x00, 0x01, 0x2E, 0x43, 0x01, 50}));
    const Decoded d = Decompress(s);
    ASSERT_TRUE(d.px);
  }
  // 111 x 111 blocks: the plain bit map, first block in the top bit.
  {
    const Image im = Flat(888, 888, 90);
    Bytes table(111 * 111, 0);
    table[0] = 1;
    table[111 * 111 - 1] = 1;
    const Bytes s = Compress(im, 50, table.data());
    ASSERT_GE(s.size(), 5u + 1541 + 1);
    EXPECT_EQ(s[5], 0x80);
    EXPECT_EQ(s[5 + 1540], 0x80);  // block 12,320 is bit 0 of byte 1,540 (left-aligned)
    EXPECT_EQ(s[5 + 1541], 50);
    EXPECT_TRUE(Decompress(s).px);
  }
  // 256 x 256 blocks: no table; the quality byte follows the size.
  {
    const Image im = Flat(2048, 2048, 90);
    Bytes table(256 * 256, 1);
    const Bytes s = Compress(im, 60, table.data());
    ASSERT_GE(s.size(), 6u);
    EXPECT_EQ(s[5], 60);
    const Decoded d = Decompress(s);
    ASSERT_TRUE(d.px);
    EXPECT_NEAR(d.px.get()[0], 90, 2);  // every block coded despite the table
  }
}

TEST_F(XpegStream, VersionsOfTheTableSection) {
  // 16 x 8, two blocks, the right one hollow; left block grey 192.
  const Bytes entropy = FromBits(std::string(kY32) + kC0 + kC0);
  const Bytes v1 = Cat(Cat({0x01, 0x00, 0x10, 0x00, 0x08, 0x40, 50}, entropy), {0xFF, 0xD9});
  const Bytes v2 = Cat(Cat({0x02, 0x00, 0x10, 0x00, 0x08, 0x00, 0x01, 0x01, 50}, entropy),
                       {0xFF, 0xD9});  // xpeght bit map, L - 1 = 1, bits "01"
  for (const Bytes& s : {v1, v2}) {
    const Decoded d = Decompress(s);
    ASSERT_TRUE(d.px);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(d.px.get()[(y * 16 + x) * 4 + c], 192);
  }
  Bytes v3 = v1;
  v3[0] = 3;
  EXPECT_FALSE(Decompress(v3).px);
  // Version 0: no table, so the padding blocks are coded too, and no
  // quality byte: quality 75 (luma DC entry 8) gives 128 + 32 x 8 / 8.
  const Bytes v0 = Cat(Cat({0x00, 0x00, 0x08, 0x00, 0x08},
                           FromBits(std::string(kY32) + kY0 + kY0 + kY0 + kC0 + kC0)),
                       {0xFF, 0xD9});
  const Decoded d0 = Decompress(v0);
  ASSERT_TRUE(d0.px);
  EXPECT_EQ(d0.size, 256u);
  for (int i = 0; i < 64; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(d0.px.get()[i * 4 + c], 160);
}

TEST_F(XpegStream, RefusesBrokenHeaders) {
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"short header", {0x02, 0x00, 0x01, 0x00}},
      {"width 0", {0x02, 0x00, 0x00, 0x00, 0x01, 0x52, 50}},
      {"height 0", {0x00, 0x00, 0x01, 0x00, 0x00}},
      {"table section missing", {0x02, 0x00, 0x01, 0x00, 0x01}},
      {"quality missing", {0x02, 0x00, 0x01, 0x00, 0x01, 0x52}},
      {"one-byte length past the data", {0x02, 0x00, 0x10, 0x00, 0x08, 0x40, 0x05, 1, 1}},
      {"length byte missing", {0x02, 0x00, 0x10, 0x00, 0x08, 0x40}},
      {"16-bit length above 1,600", {0x02, 0x03, 0x70, 0x03, 0x70, 0x40, 0x06, 0x41}},
      {"16-bit length cut", {0x02, 0x03, 0x70, 0x03, 0x70, 0x40, 0x06}},
      {"form does not decode", {0x02, 0x00, 0x10, 0x00, 0x08, 0x40, 0x01, 0x01, 50}},
      {"plain bit map cut", {0x01, 0x00, 0x10, 0x00, 0x08}},
      {"4 x width x height beyond 32 bits", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_FALSE(Decompress(c.stream).px) << c.what;

  const Image im = Flat(8, 8, 1);
  tagXpegSetting s = Settings(im, 50, nullptr);
  uint32_t len = 0;
  s.width = 0;
  EXPECT_EQ(DLCXpegCompress(&s, im.px.data(), &len), nullptr);
  s.width = 8;
  s.height = 0;
  EXPECT_EQ(DLCXpegCompress(&s, im.px.data(), &len), nullptr);
}

TEST_F(XpegStream, HollowChromaNeighboursTakeTheCodedEdge) {
  // 16 x 32, one MCU column, two MCU rows; one of them hollow. The rows of
  // the coded MCU next to the hollow one must keep their colour instead of
  // blending towards the stale fill samples.
  const Image im = [] {
    Image i = Flat(16, 32, 0);
    for (size_t p = 0; p < 16 * 32; ++p) {
      i.px[p * 4] = 40;
      i.px[p * 4 + 1] = 90;
      i.px[p * 4 + 2] = 220;
    }
    return i;
  }();
  const Bytes none(2 * 4, 0);
  const Decoded full = Decompress(Compress(im, 90, none.data()));
  ASSERT_TRUE(full.px);
  struct Case {
    int hollowMcuRow;
    int edgeRow;  // image row of the coded MCU row next to the hollow one
  } cases[] = {{0, 16}, {1, 15}};
  for (const Case& c : cases) {
    Bytes table(2 * 4, 0);
    for (int i = 0; i < 4; ++i) table[size_t(c.hollowMcuRow * 4 + i)] = 1;
    const Decoded d = Decompress(Compress(im, 90, table.data()));
    ASSERT_TRUE(d.px);
    const size_t row = size_t(31 - c.edgeRow) * 16 * 4;  // bottom-up buffer
    for (size_t x = 0; x < 16; ++x)
      for (size_t ch = 0; ch < 3; ++ch)
        EXPECT_EQ(d.px.get()[row + x * 4 + ch], full.px.get()[row + x * 4 + ch])
            << c.hollowMcuRow << " x=" << x;
  }
}

TEST_F(XpegStream, MissingTableCodesLikeAnAllZeroOne) {
  // The stream announces a table whenever it can hold one; without the
  // caller's the padding blocks must still be left out, as the decoder
  // expects.
  const Image im = Photo(17, 9);
  const Bytes zeros(3 * 2, 0);
  const Bytes with = Compress(im, 75, zeros.data()), without = Compress(im, 75, nullptr);
  EXPECT_EQ(without, with);
  EXPECT_TRUE(Decompress(without).px);
}

TEST_F(XpegStream, CutEntropyDataDecodesFromZeroBits) {
  const Image im = Photo(64, 48);
  const Bytes table(8 * 6, 0);
  const Bytes full = Compress(im, 75, table.data());
  for (size_t keep : {size_t(7), size_t(20), full.size() / 2}) {
    const Decoded d = Decompress(Bytes(full.begin(), full.begin() + long(keep)));
    ASSERT_TRUE(d.px) << keep;
    EXPECT_EQ(d.size, 64u * 48u * 4u);
  }
}

TEST_F(XpegStream, RoundTripsKeepTheirQuality) {
  struct Case {
    int w, h, quality;
    double minPsnr;
  } cases[] = {
      {1, 1, 50, 45}, {1, 1, 75, 45}, {1, 1, 90, 45},
      {17, 33, 50, 35}, {17, 33, 75, 37}, {17, 33, 90, 40},
      {1920, 1200, 50, 40}, {1920, 1200, 75, 43}, {1920, 1200, 90, 46},
  };
  for (const Case& c : cases) {
    const Image im = Photo(c.w, c.h);
    const Bytes table(size_t((c.w + 7) / 8) * size_t((c.h + 7) / 8), 0);
    const Bytes s = Compress(im, c.quality, table.data());
    const Decoded d = Decompress(s);
    ASSERT_TRUE(d.px);
    const double psnr = Psnr(im.px.data(), d.px.get(), size_t(c.w) * size_t(c.h));
    EXPECT_GT(psnr, c.minPsnr) << c.w << "x" << c.h << " q" << c.quality;
  }
}

TEST_F(XpegStream, FourFourFourLayoutAboveQuality75) {
  // With subsampleByQuality the encoder codes 12 blocks per MCU from 75 up;
  // the stream says nothing of it, so a grey image shows the block count.
  const Image im = Flat(16, 16, 192);
  const Bytes table(4, 0);
  tagXpegSetting s = Settings(im, 50, table.data());
  s.subsampleByQuality = 1;
  uint32_t len = 0;
  const uint8_t* p = DLCXpegCompress(&s, im.px.data(), &len);
  ASSERT_TRUE(p);
  const Bytes q50(p, p + len);
  EXPECT_EQ(q50, Cat(Cat({0x02, 0x00, 0x10, 0x00, 0x10, 0x52, 50},
                         FromBits(std::string(kY32) + kY0 + kY0 + kY0 + kC0 + kC0)),
                     {0xFF, 0xD9}));
  s.quality = 75;  // luma DC entry 8: DC 64 (size 7 "11110")
  p = DLCXpegCompress(&s, im.px.data(), &len);
  ASSERT_TRUE(p);
  std::string bits = "11110 1000000 1010 " + std::string(kY0) + kY0 + kY0;
  for (int i = 0; i < 8; ++i) bits += kC0;
  EXPECT_EQ(Bytes(p, p + len), Cat(Cat({0x02, 0x00, 0x10, 0x00, 0x10, 0x52, 75}, FromBits(bits)),
                                   {0xFF, 0xD9}));
}

TEST_F(XpegStream, OutputBufferGrowsAndIsKept) {
  const Image im = Photo(320, 200);
  const Bytes table(40 * 25, 0);
  const Bytes a = Compress(im, 90, table.data());
  const size_t cap = XpegOutputCapacityForTest();
  EXPECT_GE(cap, a.size());
  const Bytes b = Compress(Flat(8, 8, 3), 50, table.data());
  EXPECT_EQ(XpegOutputCapacityForTest(), cap);  // never shrunk
  EXPECT_EQ(Compress(im, 90, table.data()), a);
}

TEST(XpegMemory, AlignedBlocksWithTheirHeader) {
  for (uint64_t n : {uint64_t(0), uint64_t(1), uint64_t(100), uint64_t(4096)}) {
    void* p = xpeg_malloc(n);
    ASSERT_TRUE(p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    const auto* words = static_cast<const uintptr_t*>(p);
    EXPECT_EQ(words[-2], n);
    EXPECT_LE(words[-1] + 2 * sizeof(void*), reinterpret_cast<uintptr_t>(p));
    EXPECT_GT(words[-1] + 2 * sizeof(void*) + 64, reinterpret_cast<uintptr_t>(p));
    std::memset(p, 0xAB, size_t(n));
    DLCXpegMemFree(p);
  }
  xpeg_free(nullptr);
  EXPECT_EQ(xpeg_malloc(UINT64_MAX - 8), nullptr);
}

// --- JFIF mode, with libjpeg-turbo as an independent reader and writer ---

Bytes LibjpegDecode(const Bytes& file, int* w, int* h) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = int(cinfo.output_width);
  *h = int(cinfo.output_height);
  Bytes rgb(size_t(*w) * size_t(*h) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * size_t(*w) * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

Bytes LibjpegEncode(const Image& im, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buf, &size);
  cinfo.image_width = JDIMENSION(im.width);
  cinfo.image_height = JDIMENSION(im.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(size_t(im.width) * 3);
  for (int y = 0; y < im.height; ++y) {
    const uint8_t* src = &im.px[size_t(im.height - 1 - y) * size_t(im.width) * 4];
    for (int x = 0; x < im.width; ++x) {
      row[size_t(x) * 3] = src[x * 4 + 2];
      row[size_t(x) * 3 + 1] = src[x * 4 + 1];
      row[size_t(x) * 3 + 2] = src[x * 4];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buf, buf + size);
  free(buf);
  return out;
}

// Largest channel difference between a bottom-up BGRX buffer and top-down RGB.
int MaxDiff(const uint8_t* bgrx, const Bytes& rgb, int w, int h) {
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = bgrx + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
      const uint8_t* q = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[2 - c]) - int(q[c])));
    }
  return worst;
}

TEST_F(XpegStream, JfifHeaderBytes) {
  const Image im = Flat(3, 2, 10);
  tagXpegSetting s = Settings(im, 20, nullptr);
  s.reserved2 = 77;
  uint32_t len = 0;
  const uint8_t* p = DLCJpegCompress(&s, im.px.data(), &len);
  ASSERT_TRUE(p);
  EXPECT_EQ(s.reserved2, 0);
  const Bytes file(p, p + len);
  const Bytes head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01,
                      0x01, 0x00, 0x60, 0x00, 0x60, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00,
                      8, 6, 6, 7, 6, 5, 8, 7};
  EXPECT_EQ(Bytes(file.begin(), file.begin() + long(head.size())), head);
  const size_t sof = 20 + 2 * 69;
  const Bytes sofBytes = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x00, 0x03, 0x03,
                          0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x1F, 0x00};
  EXPECT_EQ(Bytes(file.begin() + long(sof), file.begin() + long(sof + sofBytes.size())), sofBytes);
  const size_t sos = sof + 19 + 2 * (2 + 31) + 2 * (2 + 181);
  const Bytes sosBytes = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
  EXPECT_EQ(Bytes(file.begin() + long(sos), file.begin() + long(sos + sosBytes.size())), sosBytes);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
}

TEST_F(XpegStream, JfifFilesAgreeWithLibjpeg) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{17, 33}, std::pair{4, 4}, std::pair{320, 240}}) {
    const Image im = Photo(w, h);
    tagXpegSetting s = Settings(im, 50, nullptr);
    uint32_t len = 0;
    const uint8_t* p = DLCJpegCompress(&s, im.px.data(), &len);
    ASSERT_TRUE(p);
    const Bytes ours(p, p + len);
    int lw = 0, lh = 0;
    const Bytes theirs = LibjpegDecode(ours, &lw, &lh);
    ASSERT_EQ(lw, w);
    ASSERT_EQ(lh, h);
    uint32_t size = 0;
    int32_t dw = 0, dh = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> back(
        DLCJpegDecompress(ours.data(), uint32_t(ours.size()), &size, &dw, &dh), DLCXpegMemFree);
    ASSERT_TRUE(back);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_LE(MaxDiff(back.get(), theirs, w, h), 2) << w << "x" << h;

    // libjpeg's file at quality 75 with the standard tables reads back too.
    const Bytes lib = LibjpegEncode(im, 75);
    const Bytes libPixels = LibjpegDecode(lib, &lw, &lh);
    std::unique_ptr<uint8_t, void (*)(void*)> mine(
        DLCJpegDecompress(lib.data(), uint32_t(lib.size()), &size, &dw, &dh), DLCXpegMemFree);
    ASSERT_TRUE(mine);
    EXPECT_LE(MaxDiff(mine.get(), libPixels, w, h), 2) << w << "x" << h;
  }
}

// The entropy-coded segment: from after the SOS segment to the end.
Bytes EntropyOf(const Bytes& file) {
  for (size_t i = 2; i + 4 <= file.size();) {
    const size_t len = size_t(file[i + 2]) << 8 | file[i + 3];
    if (file[i + 1] == 0xDA) return Bytes(file.begin() + long(i + 2 + len), file.end());
    i += 2 + len;
  }
  return {};
}

TEST_F(XpegStream, JfifCodingMatchesLibjpegExactly) {
  // Same colour equations, downsampling, accurate DCT, tables and Huffman
  // codes: the coded data and the decoded pixels are those of libjpeg.
  for (auto [w, h] : {std::pair{17, 33}, std::pair{64, 48}, std::pair{3, 5}}) {
    const Image im = Photo(w, h);
    tagXpegSetting s = Settings(im, 75, nullptr);
    uint32_t len = 0;
    const uint8_t* p = DLCJpegCompress(&s, im.px.data(), &len);
    ASSERT_TRUE(p);
    const Bytes ours(p, p + len), lib = LibjpegEncode(im, 75);
    EXPECT_EQ(EntropyOf(ours), EntropyOf(lib)) << w << "x" << h;
    int lw = 0, lh = 0;
    const Bytes libPixels = LibjpegDecode(lib, &lw, &lh);
    uint32_t size = 0;
    int32_t dw = 0, dh = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> mine(
        DLCJpegDecompress(lib.data(), uint32_t(lib.size()), &size, &dw, &dh), DLCXpegMemFree);
    ASSERT_TRUE(mine);
    EXPECT_EQ(MaxDiff(mine.get(), libPixels, w, h), 0) << w << "x" << h;
  }
}

TEST_F(XpegStream, JfifReaderRefusesBrokenHeaders) {
  const Image im = Photo(16, 16);
  tagXpegSetting s = Settings(im, 50, nullptr);
  uint32_t len = 0;
  const uint8_t* p = DLCJpegCompress(&s, im.px.data(), &len);
  ASSERT_TRUE(p);
  const Bytes good(p, p + len);
  auto decodes = [](const Bytes& f) {
    auto heap = std::make_unique<uint8_t[]>(f.size() + 1);
    std::memcpy(heap.get(), f.data(), f.size());
    uint32_t size = 0;
    int32_t w = 0, h = 0;
    uint8_t* out = DLCJpegDecompress(heap.get(), uint32_t(f.size()), &size, &w, &h);
    DLCXpegMemFree(out);
    return out != nullptr;
  };
  EXPECT_TRUE(decodes(good));
  Bytes version = good;
  version[12] = 0x02;  // APP0 version 1.02
  EXPECT_FALSE(decodes(version));
  Bytes precision = good;
  precision[20 + 2 * 69 + 4] = 12;
  EXPECT_FALSE(decodes(precision));
  Bytes noSoi = good;
  noSoi[1] = 0xD9;
  EXPECT_FALSE(decodes(noSoi));
  Bytes longDqt = good;
  longDqt[22] = 0xFF;  // DQT length past the data
  EXPECT_FALSE(decodes(longDqt));
  // Cut inside the header: before SOS.
  for (size_t cut : {size_t(3), size_t(15), size_t(100), size_t(200), size_t(20 + 2 * 69 + 10)})
    EXPECT_FALSE(decodes(Bytes(good.begin(), good.begin() + long(cut)))) << cut;
  // A short SOF0 segment.
  const Bytes shortSof = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x04, 0x08, 0x00, 0xFF, 0xDA, 0x00, 0x02};
  EXPECT_FALSE(decodes(shortSof));
  // No SOF0 at all.
  const Bytes noSof = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x00};
  EXPECT_FALSE(decodes(noSof));
  // An unknown marker that does not fit is stepped over by its length field.
  Bytes unknown = {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00};
  unknown.insert(unknown.end(), good.begin() + 2, good.end());
  EXPECT_TRUE(decodes(unknown));
}

}  // namespace
