/*
 * Checks Reed-Solomon coding over a field of 256 elements, from the tables and generator matrix up
 * to encoding, decoding, refused input and the shared model cache. A model from CreateRsModel is
 * freed by the test with DeleteRsModel, while one from GetRsModel stays in the cache until the
 * last RsMapRelease. Decoding takes k received strings and the position of each: 0 to k-1 are data
 * strings, k to n-1 parity strings.
 */
#include "video/rtp/rs_fec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "video/rtp/tests/vlx_rtp_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Resets on both sides of each test, so no cached model or holder count passes from one test to
// the next. The coding is initialised after the reset, ready for tests that read the tables
// directly.
class RsFecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rs_reset_for_testing();
    CRsFec::InitRsCoding();
  }
  void TearDown() override { rs_reset_for_testing(); }
};

// G is stored row by row with k columns. Row r below k is a unit row that repeats a data string,
// rows from k on make the parity.
std::vector<int> Row(rs_param_* m, int r) {
  return std::vector<int>(m->G + r * m->k, m->G + (r + 1) * m->k);
}

TEST_F(RsFecTest, FieldTables) {
  // Doubling 0x80 overflows to 0x100, which is reduced by 0x11D to 0x1D.
  EXPECT_EQ(CRsFec::gf_exp[8], 0x1D);
  EXPECT_EQ(CRsFec::gf_exp[255], 1);
  // Powers repeat every 255 steps. The table runs past that, so the sum of two logarithms, at most
  // 508, can be an index without a modulo.
  EXPECT_EQ(CRsFec::gf_exp[509], CRsFec::gf_exp[254]);
  // Zero has no logarithm; 255 lies outside the real ones, 0 to 254.
  EXPECT_EQ(CRsFec::gf_log[0], 255);
  EXPECT_EQ(CRsFec::gf_log[2], 1);
  EXPECT_EQ(CRsFec::gf_mul_table[2][0x80], 0x1D);
  // 3·7 is 14 ^ 7 = 9, since addition in this field is XOR.
  EXPECT_EQ(CRsFec::gf_mul_table[3][7], 9);
  EXPECT_EQ(CRsFec::gf_mul_table[0][7], 0);
  EXPECT_EQ(CRsFec::gf_div_table[1][2], 0x8E);
  EXPECT_EQ(gf_divide(1, 2), 0x8E);
  EXPECT_EQ(gf_divide(9, 7), 3);
  EXPECT_EQ(gf_divide(0, 5), 0);
  // Division by zero answers 0 instead of trapping.
  EXPECT_EQ(gf_divide(5, 0), 0);
}

// In each expected parity row the entries XOR to 1, for example 3 ^ 2 and 5 ^ 4. With k = 1 that
// leaves the single entry 1, so every parity string repeats the data.
TEST_F(RsFecTest, GeneratorRows) {
  struct Case {
    int k, n;
    std::vector<std::vector<int>> parity;
  } cases[] = {
      {2, 4, {{3, 2}, {5, 4}}},
      {4, 6, {{119, 64, 56, 14}, {199, 167, 13, 108}}},
      {1, 4, {{1}, {1}, {1}}},
  };
  for (const Case& c : cases) {
    rs_param_* m = CRsFec::CreateRsModel(c.k, c.n);
    ASSERT_NE(m, nullptr);
    for (int r = 0; r < c.k; ++r) {
      std::vector<int> unit(c.k, 0);
      unit[r] = 1;
      EXPECT_EQ(Row(m, r), unit) << c.k << "," << c.n;
    }
    for (size_t i = 0; i < c.parity.size(); ++i) EXPECT_EQ(Row(m, c.k + static_cast<int>(i)), c.parity[i]);
    CRsFec::DeleteRsModel(m);
  }
}

// Encodes k random strings of len bytes, then decodes every data string
// from a random k of the n strings handed over in a random order.
void RoundTrip(int k, int n, int len, std::mt19937& rng) {
  rs_param_* m = CRsFec::CreateRsModel(k, n);
  ASSERT_NE(m, nullptr) << k << "," << n;
  // The first k strings are data; the other n - k start as zeros and are filled by Encode.
  std::vector<Bytes> strings(n, Bytes(len));
  for (int j = 0; j < k; ++j)
    for (auto& b : strings[j]) b = static_cast<unsigned char>(rng());
  std::vector<unsigned char*> data, parity;
  for (int j = 0; j < k; ++j) data.push_back(strings[j].data());
  for (int j = k; j < n; ++j) parity.push_back(strings[j].data());
  ASSERT_EQ(CRsFec::Encode(m, data.data(), len, parity.data()), 0);

  std::vector<int> positions(n);
  std::iota(positions.begin(), positions.end(), 0);
  std::shuffle(positions.begin(), positions.end(), rng);
  // Cutting the shuffled list gives a random choice of k distinct positions in random order,
  // usually a mix of data and parity.
  positions.resize(k);
  std::vector<unsigned char*> received;
  for (int p : positions) received.push_back(strings[p].data());
  // Filled with 0xCC so that output Decode failed to write does not pass for data.
  std::vector<Bytes> out(k, Bytes(len, 0xCC));
  std::vector<unsigned char*> outs;
  std::vector<int> wanted(k);
  std::iota(wanted.begin(), wanted.end(), 0);
  // The wanted list is shuffled too, so out[r] must hold string wanted[r], not string r.
  std::shuffle(wanted.begin(), wanted.end(), rng);
  for (auto& o : out) outs.push_back(o.data());
  ASSERT_EQ(CRsFec::Decode(m, received.data(), len, positions.data(), outs.data(), wanted.data(), k), 0)
      << k << "," << n;
  for (int r = 0; r < k; ++r) ASSERT_EQ(out[r], strings[wanted[r]]) << k << "," << n << " data " << wanted[r];
  CRsFec::DeleteRsModel(m);
}

TEST_F(RsFecTest, AnyKOfNDecodeInAnyOrder) {
  std::mt19937 rng(131);
  // Includes k = n, where there is no parity and all data strings arrive, and the largest n, 255.
  const std::pair<int, int> table[] = {{1, 1}, {3, 3}, {255, 255}, {1, 2}, {2, 4}, {5, 10},
                                       {8, 16}, {10, 12}, {10, 14}, {64, 128}, {127, 254}};
  for (auto [k, n] : table) RoundTrip(k, n, 37, rng);
  for (int i = 0; i < 12; ++i) {
    const int n = 1 + static_cast<int>(rng() % 255);
    // k is drawn from 1 to n, so each random pair is a valid model.
    const int k = 1 + static_cast<int>(rng() % n);
    RoundTrip(k, n, 1 + static_cast<int>(rng() % 100), rng);
  }
}

TEST_F(RsFecTest, UnequalLengthsAreZeroExtended) {
  rs_param_* m = CRsFec::CreateRsModel(3, 5);
  Bytes d0(10, 0x11), d1(30), d2(20, 0x33);
  for (int i = 0; i < 30; ++i) d1[i] = static_cast<unsigned char>(i + 1);
  Bytes p0(30, 0xEE), p1(30, 0xEE);
  unsigned char* data[3] = {d0.data(), d1.data(), d2.data()};
  int sizes[3] = {10, 30, 20};
  // Parity is as long as the longest data string, 30 bytes; shorter strings count as if padded
  // with zeros.
  unsigned char* parity[2] = {p0.data(), p1.data()};
  ASSERT_EQ(CRsFec::Encode(m, data, sizes, parity), 0);

  unsigned char* received[3] = {p1.data(), d1.data(), p0.data()};
  int rsizes[3] = {30, 30, 30};
  // Data strings 0 and 2 are lost. Positions 4 and 3 are the second and first parity strings,
  // since parity starts at k = 3.
  int positions[3] = {4, 1, 3};
  Bytes o0(30, 0xEE), o2(30, 0xEE);
  unsigned char* outs[2] = {o0.data(), o2.data()};
  int wanted[2] = {0, 2};
  ASSERT_EQ(CRsFec::Decode(m, received, rsizes, positions, outs, wanted, 2), 0);
  // Recovered strings come back at the full 30 bytes, zeros after their own 10 and 20. The true
  // length is not part of the result and has to be known some other way.
  Bytes want0 = d0, want2 = d2;
  want0.resize(30, 0);
  want2.resize(30, 0);
  EXPECT_EQ(o0, want0);
  EXPECT_EQ(o2, want2);
  CRsFec::DeleteRsModel(m);
}

TEST_F(RsFecTest, LengthLimit) {
  rs_param_* m = CRsFec::CreateRsModel(2, 3);
  // One byte more than the limit of 1600, so the last byte shows a write past the coded length.
  Bytes a(1601, 1), b(1601, 2), p(1601, 0xEE);
  unsigned char* data[2] = {a.data(), b.data()};
  unsigned char* parity[1] = {p.data()};
  EXPECT_EQ(CRsFec::Encode(m, data, 1600, parity), 0);
  EXPECT_EQ(p[1599], 7);  // row (3, 2): 3·1 + 2·2 = 3 ^ 4
  EXPECT_EQ(p[1600], 0xEE);

  Bytes fresh(1601, 0xEE);
  parity[0] = fresh.data();
  // With separate sizes the largest decides: 1601 is refused although the other string has 10
  // bytes.
  int sizes[2] = {1601, 10};
  int positions[2] = {0, 2};
  int wanted[1] = {1};
  RtpTraceLines trace;
  EXPECT_EQ(CRsFec::Encode(m, data, 1601, parity), 1);
  EXPECT_EQ(CRsFec::Encode(m, data, sizes, parity), 1);
  EXPECT_EQ(CRsFec::Decode(m, data, 1601, positions, parity, wanted, 1), 1);
  EXPECT_EQ(CRsFec::Decode(m, data, sizes, positions, parity, wanted, 1), 1);
  // All four refused calls were given this buffer for output, and none has touched it.
  EXPECT_EQ(fresh, Bytes(1601, 0xEE));
  const std::string tail = "1601, bigger than MAX_PACKET_SIZE, skip it!";
  // One line per refused call, in call order. The single-length forms report the packet size, the
  // forms with separate sizes the max packet size.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "VLX Warning: CRsFec::Encode, packet size is " + tail,
                             "VLX Warning: CRsFec::Encode, max packet size is " + tail,
                             "VLX Warning: CRsFec::Decode, packet size is " + tail,
                             "VLX Warning: CRsFec::Decode, max packet size is " + tail,
                         }));
  CRsFec::DeleteRsModel(m);
}

TEST_F(RsFecTest, DecodeRefusesWithoutWriting) {
  rs_param_* m = CRsFec::CreateRsModel(2, 4);
  Bytes a(16, 1), b(16, 2), p0(16), p1(16);
  unsigned char* data[2] = {a.data(), b.data()};
  unsigned char* parity[2] = {p0.data(), p1.data()};
  // The parity is valid, so the refusals below come from the positions alone.
  ASSERT_EQ(CRsFec::Encode(m, data, 16, parity), 0);
  struct Case {
    int p0, p1;
  } cases[] = {{0, 4}, {1, 1}, {2, 2}, {-1, 2}};
  for (const Case& c : cases) {
    Bytes out(16, 0xEE);
    unsigned char* outs[1] = {out.data()};
    unsigned char* received[2] = {a.data(), p0.data()};
    int positions[2] = {c.p0, c.p1};
    int wanted[1] = {1};
    EXPECT_EQ(CRsFec::Decode(m, received, 16, positions, outs, wanted, 1), 1) << c.p0 << "," << c.p1;
    EXPECT_EQ(out, Bytes(16, 0xEE));
  }
  CRsFec::DeleteRsModel(m);
}

TEST_F(RsFecTest, ModelLimits) {
  rs_param_* full = CRsFec::CreateRsModel(255, 255);
  ASSERT_NE(full, nullptr);
  // The last entry of the last unit row; with k = n the whole matrix is unit rows.
  EXPECT_EQ(full->G[254 * 255 + 254], 1);
  CRsFec::DeleteRsModel(full);
  // Refused for n over 255, for k greater than n and for k = 0.
  EXPECT_EQ(CRsFec::CreateRsModel(200, 256), nullptr);
  EXPECT_EQ(CRsFec::CreateRsModel(256, 256), nullptr);
  EXPECT_EQ(CRsFec::CreateRsModel(5, 4), nullptr);
  EXPECT_EQ(CRsFec::CreateRsModel(0, 4), nullptr);
  CRsFec::DeleteRsModel(nullptr);
}

TEST_F(RsFecTest, CacheIsSharedAndTheLastReleaseEmptiesIt) {
  RsMapRetain();
  RsMapRetain();
  rs_param_* m = GetRsModel(10, 12);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetRsModel(10, 12), m);
  // A refused pair returns null and adds no cache entry, so the count stays at 1.
  EXPECT_EQ(GetRsModel(5, 4), nullptr);
  EXPECT_EQ(rs_cached_models_for_testing(), 1);
  // One of two holders remains, so the model is kept.
  RsMapRelease();
  EXPECT_EQ(rs_cached_models_for_testing(), 1);
  RsMapRelease();
  EXPECT_EQ(rs_cached_models_for_testing(), 0);
  RsMapRelease();  // below zero: stays at zero
  // Because the count stopped at zero, one retain is enough to hold the cache again and one
  // release empties it.
  RsMapRetain();
  EXPECT_NE(GetRsModel(10, 12), nullptr);
  EXPECT_EQ(rs_cached_models_for_testing(), 1);
  RsMapRelease();
  EXPECT_EQ(rs_cached_models_for_testing(), 0);
}

TEST_F(RsFecTest, GfAddTakesWholeUnitsOnly) {
  Bytes dst(48, 0), src(48, 0xFF);
  gf_add(dst.data(), src.data(), 40);
  // Of the 40 bytes asked for, the last 8 do not fill a unit and stay unchanged. A caller that
  // needs them must round the length up and have the room for it.
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 0xFF), 32);
  EXPECT_EQ(dst[31], 0xFF);
  EXPECT_EQ(dst[32], 0);
}

TEST_F(RsFecTest, MultiplyAddEqualsThePortableResult) {
  std::mt19937 rng(7);
  Bytes src(1700), dst(1700);
  for (auto& b : src) b = static_cast<unsigned char>(rng());
  // Lengths on both sides of multiples of 16, with source offsets and a fixed destination offset
  // of 3, cover unaligned starts and leftover tails.
  for (int len : {0, 1, 15, 16, 17, 31, 33, 100, 1600}) {
    for (int off : {0, 1, 3, 8}) {
      // Setting the lowest bit keeps the factor from being zero.
      const auto c = static_cast<unsigned char>(rng() | 1);
      for (auto& b : dst) b = static_cast<unsigned char>(rng());
      Bytes want = dst;
      for (int i = 0; i < len; ++i) {
        unsigned char prod = 0, a = c, x = src[i + off];
        while (x != 0) {  // shift-and-add in the field
          if (x & 1) prod ^= a;
          // Doubles a; when the top bit is shifted out, 0x1D is folded in, so 0x80 becomes 0x1D.
          // No lookup table is used, which keeps the expected value independent of the tables
          // under test.
          a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
          x >>= 1;
        }
        want[i + 3] ^= prod;
      }
      rs_multiply_add(dst.data() + 3, src.data() + off, c, len);
      // Compares the whole buffer, so a byte changed before offset 3 or after the length fails as
      // well.
      ASSERT_EQ(dst, want) << len << " at " << off;
    }
  }
}

}  // namespace
