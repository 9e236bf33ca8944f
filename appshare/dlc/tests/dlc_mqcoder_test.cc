#include "appshare/dlc/dlc_mqcoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const CCoderBuffer& b) { return {b.start, b.position}; }

TEST(DlcTables, EntriesTheCoderIsBuiltOn) {
  EXPECT_EQ(ExponentTable[0], 0x400000u);
  EXPECT_EQ(ExponentTable[64], 0x40000000u);
  EXPECT_EQ(ExponentTable[55], 0x1D5818DDu);
  EXPECT_EQ(ExponentTable[-8], 0x200000u);
  EXPECT_EQ(ExponentTable[-176], 1u);
  EXPECT_EQ(ExponentTable[-178], 0u);
  EXPECT_EQ(ExponentTable[-177], 0u);
  EXPECT_EQ(ExponentTable[65], 0u);
  for (int i = -127; i < 64; ++i) EXPECT_LT(ExponentTable[i], ExponentTable[i + 1]) << i;

  EXPECT_FLOAT_EQ(Probability2ShiftTable[0], 0.9576033f);
  EXPECT_FLOAT_EQ(Probability2ShiftTable[8], 0.47880164f);
  EXPECT_FLOAT_EQ(Probability2ShiftTable[126], 0.000017377f);
  EXPECT_EQ(Probability2ShiftTable[127], -1.0f);

  const struct {
    int index, value;
  } adjust[] = {{0, 30}, {1, 30}, {2, 30}, {8, 11}, {9, 9}, {16, 5}, {30, 2}, {127, 2}};
  for (const auto& a : adjust) EXPECT_EQ(Shift2AdjustTable[a.index], a.value) << a.index;
}

TEST(DlcTables, PriorityStates) {
  const struct {
    int state, adjust, shift, lps, mps, symbol;
  } rows[] = {
      {0, -9, -9, 1, 2, 1},       {24, -11, -8, 31, 32, 1},  {44, -2, -38, 50, 56, 1},
      {53, -2, -32, 49, 54, 1},   {54, -2, -35, 50, 55, 1},  {85, -2, -128, 65, 85, 1},
      {92, -3, -29, 88, 93, 0},   {93, -2, -32, 89, 94, 0},  {125, -2, -128, 105, 125, 0},
  };
  for (const auto& r : rows) {
    const PriorityTableEntry& e = PriorityTable[r.state];
    EXPECT_EQ(e.mpsAdjust, r.adjust) << r.state;
    EXPECT_EQ(e.lpsShift, r.shift) << r.state;
    EXPECT_EQ(e.nextLps, r.lps) << r.state;
    EXPECT_EQ(e.nextMps, r.mps) << r.state;
    EXPECT_EQ(e.mpsSymbol, r.symbol) << r.state;
  }
}

TEST(DlcTables, ShiftSearch) {
  EXPECT_EQ(ProbabilityToShiftIndex(0.5f), 8);
  EXPECT_EQ(ProbabilityToShiftIndex(0.25f), 16);
  EXPECT_EQ(ProbabilityToShiftIndex(0.0f), 127);
  EXPECT_EQ(ProbabilityToShiftIndex(0.96f), 1);  // the search never settles on 0
}

struct Encoder {
  CMQCoder q;
  Encoder() {
    q.buffer.ReAlloc(16);
    q.StartCompress();
  }
};

TEST(DlcMQCoder, FirstBitOfAFreshContext) {
  {
    Encoder e;
    _PriorityTableIndex ctx = 0;
    e.q.CompressOneBit(&ctx, 1);
    EXPECT_EQ(e.q.V, 0x1D5818DDu);
    EXPECT_EQ(e.q.A, 0x40000000u - 0x1D5818DDu);
    EXPECT_EQ(e.q.E, 57);
    EXPECT_EQ(ctx, 2u);
  }
  {
    Encoder e;
    _PriorityTableIndex ctx = 0;
    e.q.CompressOneBit(&ctx, 0);
    EXPECT_EQ(e.q.V, 0u);
    EXPECT_EQ(e.q.A, 0x1D5818DDu);
    EXPECT_EQ(e.q.E, 55);
    EXPECT_EQ(ctx, 1u);
  }
}

TEST(DlcMQCoder, LastStatesStayAfterAnMps) {
  for (auto [state, symbol] : {std::pair{85u, 1}, std::pair{125u, 0}}) {
    Encoder e;
    _PriorityTableIndex ctx = state;
    e.q.CompressOneBit(&ctx, symbol);
    EXPECT_EQ(ctx, state);
  }
}

TEST(DlcMQCoder, CarryTurnsPendingFFBytesIntoZeros) {
  Encoder e;
  e.q.cache = 0x12;
  e.q.cacheValid = 1;
  e.q.pending = 2;
  e.q.V = 0xFFFFFFF0u;
  e.q.A = 0x30000000u;
  e.q.E = 63;
  e.q.CompressOneBit2(1, -8, -11, 1);  // MPS: V + ExponentTable[55] carries
  EXPECT_EQ(e.q.cache, 0x00);
  EXPECT_EQ(e.q.pending, 0u);
  e.q.FinishCompress();
  const uint32_t v = 0xFFFFFFF0u + 0x1D5818DDu;
  const std::vector<uint8_t> want = {0x13, 0x00, 0x00, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8),
                                     uint8_t(v), uint8_t(e.q.A >> 24), uint8_t(e.q.A >> 16), uint8_t(e.q.A >> 8),
                                     uint8_t(e.q.A)};
  EXPECT_EQ(Bytes(e.q.buffer), want);
}

TEST(DlcMQCoder, CarryWithoutPendingKeepsTheRaisedByteCached) {
  Encoder e;
  e.q.cache = 0x12;
  e.q.cacheValid = 1;
  e.q.V = 0xFFFFFFF0u;
  e.q.A = 0x30000000u;
  e.q.E = 63;
  e.q.CompressOneBit2(1, -8, -11, 1);
  EXPECT_EQ(e.q.cache, 0x13);
  EXPECT_EQ(e.q.stagingPosition, e.q.staging);
}

TEST(DlcMQCoder, FlushOnlySectionHandWritten) {
  Encoder e;
  _PriorityTableIndex ctx = 0;
  e.q.CompressOneBit(&ctx, 1);
  e.q.FinishCompress();
  // The final V, then A, most significant first.
  const std::vector<uint8_t> want = {0x1D, 0x58, 0x18, 0xDD, 0x22, 0xA7, 0xE7, 0x23};
  ASSERT_EQ(Bytes(e.q.buffer), want);

  CMQCoder d;
  d.StartDecompress(want.data(), want.size());
  ASSERT_TRUE(d.LoadCodeRegister());
  EXPECT_EQ(d.trailing, 0x22A7E723u);
  _PriorityTableIndex dctx = 0;
  int bit = -1;
  ASSERT_EQ(d.DecompressOneBit(&dctx, &bit), 1);
  EXPECT_EQ(bit, 1);
  EXPECT_EQ(dctx, 2u);
  uint8_t more;
  EXPECT_FALSE(d.ReadByte(&more));  // the four bytes of A are never read
}

struct Symbol {
  bool explicitShift;
  int context;
  int shift;
  int bit;
};

std::vector<Symbol> RandomSymbols(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  std::vector<double> bias(24);
  for (double& b : bias) b = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  std::vector<Symbol> out(n);
  for (Symbol& s : out) {
    s.explicitShift = rng() % 4 == 0;
    s.context = int(rng() % bias.size());
    s.shift = -int(8 + rng() % 120);
    s.bit = std::bernoulli_distribution(bias[size_t(s.context)])(rng) ? 1 : 0;
  }
  return out;
}

// The width stays inside the table's reach between symbols.
bool IntervalInvariant(const CMQCoder& q) { return q.E >= 1 && q.E <= 64 && q.A > 0 && q.A <= 0x40000000u; }

TEST(DlcMQCoder, RandomBitsOverRandomContextsRoundTrip) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const auto symbols = RandomSymbols(seed, 2000 + seed * 97);
    Encoder e;
    std::vector<_PriorityTableIndex> ctx(24, 0);
    for (const Symbol& s : symbols) {
      if (s.explicitShift)
        e.q.CompressOneBit2(s.bit, s.shift, -Shift2AdjustTable[-s.shift], s.bit ^ (s.context & 1));
      else
        e.q.CompressOneBit(&ctx[size_t(s.context)], s.bit);
      ASSERT_TRUE(IntervalInvariant(e.q)) << seed;
    }
    e.q.FinishCompress();
    const std::vector<uint8_t> bytes = Bytes(e.q.buffer);

    CMQCoder d;
    d.StartDecompress(bytes.data(), bytes.size());
    ASSERT_TRUE(d.LoadCodeRegister());
    std::vector<_PriorityTableIndex> dctx(24, 0);
    for (size_t i = 0; i < symbols.size(); ++i) {
      const Symbol& s = symbols[i];
      int bit = -1;
      const int ok = s.explicitShift
                         ? d.DecompressOneBit2(&bit, s.shift, -Shift2AdjustTable[-s.shift], s.bit ^ (s.context & 1))
                         : d.DecompressOneBit(&dctx[size_t(s.context)], &bit);
      ASSERT_EQ(ok, 1) << "seed " << seed << " symbol " << i;
      ASSERT_EQ(bit, s.bit) << "seed " << seed << " symbol " << i;
    }
    EXPECT_EQ(d.buffer.position, d.buffer.end) << seed;  // every byte but A read
    EXPECT_EQ(ctx, dctx);
  }
}

TEST(DlcMQCoder, InputRunningOutFails) {
  const auto symbols = RandomSymbols(7, 3000);
  Encoder e;
  std::vector<_PriorityTableIndex> ctx(24, 0);
  for (const Symbol& s : symbols) e.q.CompressOneBit(&ctx[size_t(s.context)], s.bit);
  e.q.FinishCompress();
  std::vector<uint8_t> bytes = Bytes(e.q.buffer);
  bytes.resize(bytes.size() / 2);
  CMQCoder d;
  d.StartDecompress(bytes.data(), bytes.size());
  ASSERT_TRUE(d.LoadCodeRegister());
  std::vector<_PriorityTableIndex> dctx(24, 0);
  int ok = 1;
  for (size_t i = 0; i < symbols.size() && ok; ++i) {
    int bit;
    ok = d.DecompressOneBit(&dctx[size_t(symbols[i].context)], &bit);
  }
  EXPECT_EQ(ok, 0);
}

TEST(DlcCoderBuffer, GrowsAndCopiesWhatWasWritten) {
  CCoderBuffer b;
  ASSERT_TRUE(b.ReAlloc(2));
  const uint8_t one[3] = {1, 2, 3};
  ASSERT_TRUE(b.Write(one, 3));  // room 2 + capacity 2 holds 3: doubles
  EXPECT_EQ(b.end - b.start, 4);
  ASSERT_TRUE(b.Write(one, 3));  // room 1 + capacity 4 holds 3: doubles
  EXPECT_EQ(b.end - b.start, 8);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
  uint8_t big[20] = {};
  ASSERT_TRUE(b.Write(big, 20));  // room 2 + capacity 8 is below 20: capacity + 20
  EXPECT_EQ(b.end - b.start, 28);
  const uint8_t outside[2] = {9, 9};
  b.AssignBuffer(outside, 2);
  EXPECT_EQ(b.assigned, 1);
  EXPECT_FALSE(b.Write(one, 1));  // never writes into the caller's bytes
}

}  // namespace
