/*
 * Holds the SSE2 routines to their scalar counterparts by running both on the same input. The
 * forward colour conversion, the transforms, the upsampling and the coded streams must match
 * exactly, while conversion back to RGB may differ by 2. The first tests call the routines
 * directly; the later ones run the whole codec twice and choose the path through the global g_cpu.
 * That global has to be 0 again after each test, and the closing test of the processor probes
 * checks that it is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "appshare/dlc/xpeg.h"
#include "appshare/dlc/xpeg_internal.h"

namespace {

using namespace xpeg;
using Bytes = std::vector<uint8_t>;

// A skip in SetUp also skips the test body, so a build without the SSE2 paths never calls one of
// them.
class XpegSse2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSse2Paths()) GTEST_SKIP() << "built without SSE2";
  }
  void TearDown() override {
    // RoundTrip can return with g_cpu still set when compression yields nothing, so the value is
    // cleared here as well, whatever way the test ended.
    g_cpu = 0;
    XpegResetBuffersForTest();
  }
};

// The scalar inverse reads its table as bytes, the SSE2 one as 16-byte aligned int16_t. A
// temporary of this type may be passed straight into a call, since it lives until the full
// expression ends.
struct WideEntries {
  alignas(16) int16_t v[64];
  explicit WideEntries(const uint8_t* e) { std::copy_n(e, 64, v); }
};

Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

TEST_F(XpegSse2, ColourConversionAtWidth20) {
  ColorTables t;
  BuildRgbTables(t);
  BuildYccTables(t);
  const Bytes px = Noise(20 * 4, 1);
  uint8_t y[20] = {}, cb[20] = {}, cr[20] = {};
  // The return value is the number of pixels converted, whole groups of 16. The caller must finish
  // the remaining 4 with the scalar routine.
  EXPECT_EQ(rgbtoyuvonelinesse2(px.data(), 20, y, cb, cr), 16);
  uint8_t sy[20], scb[20], scr[20];
  rgb_to_ycc(t, px.data(), 20, sy, scb, scr);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(y[i], sy[i]) << i;
    EXPECT_EQ(cb[i], scb[i]) << i;
    EXPECT_EQ(cr[i], scr[i]) << i;
  }
  for (int i = 16; i < 20; ++i) EXPECT_EQ(y[i], 0) << "left to the scalar formulas";

  Bytes out(20 * 4, 0xAA), ref(20 * 4, 0xAA);
  EXPECT_EQ(yuvtorgbonelinesse2(sy, scb, scr, 20, out.data()), 16);
  // Both directions back to RGB start from the scalar YCC rows, so a difference can only come from
  // this conversion.
  ycc_to_rgb(t, sy, scb, scr, 20, ref.data());
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[size_t(i) * 4 + size_t(c)], ref[size_t(i) * 4 + size_t(c)], 2);
    // The SIMD row writes 0 to the fourth byte, while the scalar one leaves it alone; that is why
    // only three channels are compared above.
    EXPECT_EQ(out[size_t(i) * 4 + 3], 0);
  }
  for (size_t i = 16 * 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAA);
}

// Cb steps by 3 and so includes both 0 and 255; Cr takes all 256 values, 16 per call, as v0 + i.
// The worst difference is gathered first and checked once, which avoids millions of separate
// expectations.
TEST_F(XpegSse2, ColourConversionAgreesOnEveryValue) {
  ColorTables t;
  BuildYccTables(t);
  // Every Y against a sweep of chroma pairs.
  std::vector<uint8_t> y(16), cb(16), cr(16);
  int worst = 0;
  for (int Y = 0; Y < 256; ++Y)
    for (int u = 0; u < 256; u += 3)
      for (int v0 = 0; v0 < 256; v0 += 16) {
        for (int i = 0; i < 16; ++i) {
          y[size_t(i)] = uint8_t(Y);
          cb[size_t(i)] = uint8_t(u);
          cr[size_t(i)] = uint8_t(v0 + i);
        }
        uint8_t a[64], b[64];
        yuvtorgbonelinesse2(y.data(), cb.data(), cr.data(), 16, a);
        ycc_to_rgb(t, y.data(), cb.data(), cr.data(), 16, b);
        for (int i = 0; i < 16; ++i)
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i * 4 + c] - b[i * 4 + c]));
      }
  EXPECT_LE(worst, 2);
}

TEST_F(XpegSse2, TransformsAgreeWithTheScalarPath) {
  std::mt19937 rng(5);
  uint8_t e[3][64];
  ColorTables t;
  BuildYccTables(t);
  for (int quality : {10, 50, 75, 95, 100}) {
    QuantEntries(quality, e);
    uint16_t div[64];
    // The forward transform leaves its coefficients eight times too large, so the divisor is the
    // table entry times 8.
    for (int i = 0; i < 64; ++i) div[i] = uint16_t(e[0][i] * 8);
    for (int round = 0; round < 200; ++round) {
      uint8_t s[64];
      // Random contrast varies how many coefficients survive quantisation: a spread of 1 gives a
      // flat block with DC alone, a wide one fills many positions.
      const int spread = 1 + int(rng() % 256);
      const int base = int(rng() % 256);
      for (auto& v : s) v = uint8_t(std::clamp(base + int(rng() % unsigned(spread)) - spread / 2, 0, 255));
      alignas(16) int16_t a[64], b[64];
      do_forward_dct(s, 8, div, a);
      ff_fdct_sse2(s, 8, div, b);
      ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << quality;
      uint8_t x[64], y[64];
      do_inverse_dct(a, e[0], t.limit, x, 8);
      // Both inverses read a, already shown equal to b, so a mismatch here belongs to the inverse
      // alone.
      ff_idct_sse2(a, WideEntries(e[0]).v, y, 8);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(x[i], y[i]) << quality << " " << i;
    }
  }
}

// Blocks that carry only DC take a shortcut on both paths; away from 16-bit
// saturation and the range limit they must give the scalar value exactly.
TEST_F(XpegSse2, DcOnlyBlocksAgreeWithTheScalarPath) {
  ColorTables t;
  BuildYccTables(t);
  for (int entry : {1, 2, 16, 99, 255}) {
    uint8_t e[64];
    std::memset(e, 40, sizeof e);
    e[0] = uint8_t(entry);
    for (int dc = -2047; dc <= 2047; ++dc) {
      // Entry 1 lets the whole dc range through, entry 255 only -15 to 15. A product of 4000
      // stands for 128 + 500, so clamping at both ends is still covered.
      if (std::abs(dc * entry) > 4000) continue;  // both paths clamp, neither wraps
      alignas(16) int16_t a[64] = {};
      a[0] = int16_t(dc);
      uint8_t x[64], y[64];
      do_inverse_dct(a, e, t.limit, x, 8);
      ff_idct_sse2(a, WideEntries(e).v, y, 8);
      ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << dc << "x" << entry;
      for (uint8_t v : y) ASSERT_EQ(v, y[0]) << dc << "x" << entry;
    }
  }
}

// Blocks with nothing outside the top-left 4x4 take a shorter SSE2 path; one
// coefficient anywhere outside it must send the block down the full path.
TEST_F(XpegSse2, SparseBlocksAgreeWithTheScalarPath) {
  ColorTables t;
  BuildYccTables(t);
  uint8_t e[3][64];
  QuantEntries(75, e);
  const WideEntries wide(e[0]);
  std::mt19937 rng(11);
  // DC comes out as a multiple of 8 from -64 to 64, the other coefficients between -8 and 8.
  auto value = [&](int i) { return int16_t(int(rng() % 17) - 8) * (i == 0 ? 8 : 1); };
  // The pass with -1 sets nothing outside the 4x4 and is the baseline for the short path. The
  // remaining 48 passes visit each outer position once, so a position left out of the path check
  // would show up by its number.
  for (int outside = -1; outside < 64; ++outside) {
    if (outside >= 0 && outside < 32 && outside % 8 < 4) continue;  // inside the 4x4
    for (int round = 0; round < 300; ++round) {
      alignas(16) int16_t a[64] = {};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if (rng() % 3 == 0 || r + c == 0) a[8 * r + c] = value(8 * r + c);
      // The value is 3 or -3, never 0, because a zero would leave the block on the short path.
      if (outside >= 0) a[outside] = int16_t(rng() % 2 ? 3 : -3);
      uint8_t x[64], y[64];
      do_inverse_dct(a, e[0], t.limit, x, 8);
      ff_idct_sse2(a, wide.v, y, 8);
      ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << "outside " << outside << " round " << round;
    }
  }
}

TEST_F(XpegSse2, UpsamplingAgreesWithTheScalarPath) {
  for (int w : {1, 2, 9, 10, 11, 17, 18, 64, 100, 960}) {
    // The inputs have 16 spare bytes, so a wide load may run past w. The outputs are exactly 2 * w
    // bytes, which leaves no room for a wide store past the end.
    const Bytes near = Noise(size_t(w) + 16, uint32_t(w)), far = Noise(size_t(w) + 16, uint32_t(w) + 1);
    Bytes a(size_t(2 * w), 0), b(size_t(2 * w), 0);
    do_fancy_upsampling(near.data(), far.data(), w, a.data());
    do_fancy_upsampling_sse2(near.data(), far.data(), w, b.data());
    EXPECT_EQ(a, b) << w;
  }
}

// The fused rows must be exactly what the two upsampled rows and the colour
// conversion wrote when they went through memory.
TEST_F(XpegSse2, FusedUpsampleAndConversionMatchTheSeparateSteps) {
  ColorTables t;
  BuildYccTables(t);
  // The widths cluster around multiples of 16, where the split between SIMD groups and scalar tail
  // changes, and include odd ones, whose last chroma sample serves a single pixel.
  for (int width : {1, 2, 3, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34, 35, 36, 48, 49, 63, 64, 100, 1919, 1920}) {
    const int w = (width + 1) / 2;
    for (uint32_t seed = 0; seed < 4; ++seed) {
      // k stays below 16, so seed * 16 + k gives each row its own noise; swapped rows cannot match
      // by accident of equal input.
      const auto row = [&](size_t n, uint32_t k) { return Noise(n, seed * 16 + k); };
      const Bytes y[2] = {row(size_t(width), 1), row(size_t(width), 2)};
      const Bytes near[2] = {row(size_t(w), 3), row(size_t(w), 4)};
      // Indexed by plane, then by output row. The two output rows share one near row in each plane
      // and differ in the far row they blend with.
      const Bytes far[2][2] = {{row(size_t(w), 5), row(size_t(w), 6)}, {row(size_t(w), 7), row(size_t(w), 8)}};
      for (int count : {1, 2}) {
        Bytes want[2], got[2];
        for (int r = 0; r < count; ++r) {
          Bytes u(size_t(2 * w) + 16), v(size_t(2 * w) + 16);
          do_fancy_upsampling(near[0].data(), far[0][r].data(), w, u.data());
          do_fancy_upsampling(near[1].data(), far[1][r].data(), w, v.data());
          want[r].assign(size_t(width) * 4, 0xAA);
          got[r].assign(size_t(width) * 4, 0xAA);
          // The reference takes the SIMD conversion as far as it goes and the scalar one from
          // there. The fourth bytes are compared too: 0 in the first done pixels, 0xAA in the
          // tail, so the fused routine has to split the row at the same pixel.
          const int done = yuvtorgbonelinesse2(y[r].data(), u.data(), v.data(), width, want[r].data());
          ycc_to_rgb(t, y[r].data() + done, u.data() + done, v.data() + done, width - done,
                     want[r].data() + size_t(done) * 4);
        }
        const ChromaRows cb{near[0].data(), {far[0][0].data(), far[0][1].data()}};
        const ChromaRows cr{near[1].data(), {far[1][0].data(), far[1][1].data()}};
        const uint8_t* ys[2] = {y[0].data(), y[1].data()};
        // With a count of 1 there is no second output row, and its pointer is null.
        uint8_t* px[2] = {got[0].data(), count > 1 ? got[1].data() : nullptr};
        std::vector<int16_t> scratch(4 * (size_t(w) + 16));
        UpsampleToRgbSse2(t, cb, cr, w, width, count, ys, px, scratch.data());
        for (int r = 0; r < count; ++r) ASSERT_EQ(got[r], want[r]) << width << " seed " << seed << " row " << r;
      }
    }
  }
}

// Smooth ramps with a small ripple, so the blocks hold some detail. All three channels stay
// between 40 and 221, and no sum wraps in its byte.
Bytes Photo(int w, int h) {
  Bytes px(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(60 + (150 * y) / h + (x * 7 % 13));
      p[1] = uint8_t(40 + (170 * x) / w);
      p[2] = uint8_t(200 - (150 * x) / w + (y * 5 % 11));
      p[3] = 0;
    }
  return px;
}

// Both members are empty if compression fails; pixels alone is empty if decoding does.
struct Coded {
  Bytes stream;
  Bytes pixels;
};

Coded RoundTrip(const Bytes& px, int w, int h, int cpu) {
  // Set before compressing and left until after decoding, so one path does both halves of the
  // trip.
  g_cpu = cpu;
  // One byte for each 8x8 block, partial blocks included: 20 x 9 needs 3 x 2 = 6.
  Bytes table(size_t((w + 7) / 8) * size_t((h + 7) / 8), 0);
  tagXpegSetting s{};
  s.width = w;
  s.height = h;
  s.quality = 75;
  s.stride = w * 4;
  s.hollowTable = table.data();
  uint32_t len = 0;
  const uint8_t* out = DLCXpegCompress(&s, px.data(), &len);
  Coded r;
  if (!out) return r;
  r.stream.assign(out, out + len);
  uint32_t size = 0;
  uint8_t* dec = DLCXpegDecompress(r.stream.data(), len, &size);
  if (dec) {
    // The scalar conversion does not write this byte, so it is cleared to keep the two results
    // comparable.
    for (uint32_t i = 3; i < size; i += 4) dec[i] = 0;  // byte X is not the codec's
    r.pixels.assign(dec, dec + size);
    DLCXpegMemFree(dec);
  }
  g_cpu = 0;
  return r;
}

TEST_F(XpegSse2, StreamsMatchAndPixelsAgree) {
  for (auto [w, h] : {std::pair{20, 9}, std::pair{64, 64}, std::pair{1920, 1200}}) {
    const Bytes px = Photo(w, h);
    const Coded scalar = RoundTrip(px, w, h, 0), simd = RoundTrip(px, w, h, kCpuSse2);
    ASSERT_FALSE(scalar.pixels.empty());
    // The streams can be required to be equal since the forward conversion and transform match
    // exactly; the tolerance below is for the colour conversion in the decoder.
    EXPECT_EQ(simd.stream, scalar.stream) << w;
    ASSERT_EQ(simd.pixels.size(), scalar.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < px.size(); ++i)
      worst = std::max(worst, std::abs(int(simd.pixels[i]) - int(scalar.pixels[i])));
    EXPECT_LE(worst, 2) << w << "x" << h;
  }
}

TEST_F(XpegSse2, NarrowImagesUseTheTriangleFilter) {
  // Four pixels wide: two chroma samples per row. The scalar path repeats
  // them, the SIMD path filters; a red-blue step shows the difference.
  Bytes px(4 * 2 * 4, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = &px[size_t(y * 4 + x) * 4];
      p[0] = x < 2 ? 0 : 255;
      p[2] = x < 2 ? 255 : 0;
    }
  const Coded scalar = RoundTrip(px, 4, 2, 0), simd = RoundTrip(px, 4, 2, kCpuSse2);
  ASSERT_FALSE(simd.pixels.empty());
  // Equal streams show that the difference measured below arises in decoding alone.
  EXPECT_EQ(simd.stream, scalar.stream);
  // Scalar: pixels 0 and 1 share their chroma sample, so their red differs
  // only by luma; the filter pulls pixel 1 towards the blue side.
  const int scalarStep = std::abs(int(scalar.pixels[2]) - int(scalar.pixels[4 + 2]));
  const int simdStep = std::abs(int(simd.pixels[2]) - int(simd.pixels[4 + 2]));
  // The margin of 10 is well above the difference of 2 that the colour conversions may show, so
  // rounding cannot pass for filtering.
  EXPECT_GT(simdStep, scalarStep + 10);
}

}  // namespace

namespace {

TEST(XpegCpu, ProbeHelpers) {
  EXPECT_EQ(g_cpu, 0);  // nothing sets it until the DLC codec probes
#if defined(__x86_64__)
  EXPECT_EQ(dlc_get_cpu_type(), 5);
  const uint32_t* regs = dlc_get_cpu_id(0);
  // Leaf 1 may be asked for only if the highest leaf is at least 1.
  EXPECT_GE(regs[0], 1u);  // highest leaf
  EXPECT_NE(regs[1], 0u);  // vendor text in EBX, EDX, ECX
  regs = dlc_get_cpu_id(1);
  // The registers are stored as EAX, EBX, ECX, EDX, so regs[3] is EDX, whose bit 26 reports SSE2.
  EXPECT_TRUE(regs[3] & (1u << 26)) << "every amd64 processor has SSE2";
  dlc_emms();
#endif
}

}  // namespace
