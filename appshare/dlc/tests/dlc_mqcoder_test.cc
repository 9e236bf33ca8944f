/*
 * Checks the adaptive binary coder from its tables upward. The table tests pin single entries,
 * then recompute the whole state table by rule, because encoder and decoder share those tables and
 * a wrong entry could still round-trip. The coder tests drive CMQCoder directly: bits go in
 * through a context or an explicit shift, FinishCompress flushes the cached byte, V and A, and a
 * second CMQCoder reads them back. That decoder needs StartDecompress, then LoadCodeRegister, then
 * the same sequence of contexts and shifts the encoder saw. The last test covers the growing
 * output buffer alone.
 */
#include "appshare/dlc/dlc_mqcoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

// Takes the written part only, from start to position, not the capacity up to end. For an encoder
// it is complete only after FinishCompress, because until then cache, pending and staging can
// still hold bytes.
std::vector<uint8_t> Bytes(const CCoderBuffer& b) { return {b.start, b.position}; }

// Eight index steps double the value: entry -8 is 0x200000 and entry 0 is 0x400000. Entry -176 is
// exactly 1, so anything lower would be a fraction and is stored as 0.
TEST(DlcTables, EntriesTheCoderIsBuiltOn) {
  EXPECT_EQ(ExponentTable[0], 0x400000u);
  EXPECT_EQ(ExponentTable[64], 0x40000000u);
  EXPECT_EQ(ExponentTable[55], 0x1D5818DDu);
  EXPECT_EQ(ExponentTable[-8], 0x200000u);
  EXPECT_EQ(ExponentTable[-176], 1u);
  EXPECT_EQ(ExponentTable[-178], 0u);
  EXPECT_EQ(ExponentTable[-177], 0u);
  EXPECT_EQ(ExponentTable[65], 0u);
  // The coder reads this table at E plus a shift. E stays within 1 to 64 and the lowest shift in
  // the state table is -128, so -127 is the lowest index it reaches, and each step up to 64 must
  // grow.
  for (int i = -127; i < 64; ++i) EXPECT_LT(ExponentTable[i], ExponentTable[i + 1]) << i;

  // These entries also halve every eight steps, so entry 8 is half of entry 0. The -1 in entry 127
  // lies below any probability and so ends a search that found nothing earlier.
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

// Every state, against the table as written out: the listed rows, and the
// two runs given by their rule. The adjustment comes from the adjustment
// rule itself, so a wrong entry of either table shows.
TEST(DlcTables, EveryPriorityStateAsWritten) {
  // shift is added to E to find the cut, symbol is the bit the state expects, and mps and lps are
  // the states that follow when that bit does or does not come.
  struct Row {
    int shift, lps, mps, symbol;
  };
  std::map<int, Row> rows = {
      {0, {-9, 1, 2, 1}},     {1, {-17, 4, 3, 0}},    {2, {-20, 4, 5, 1}},    {3, {-21, 7, 6, 0}},
      {4, {-9, 7, 8, 1}},     {5, {-24, 8, 9, 1}},    {6, {-24, 11, 10, 0}},  {7, {-10, 12, 11, 0}},
      {8, {-11, 12, 13, 1}},  {9, {-28, 13, 14, 1}},  {10, {-26, 16, 15, 0}}, {11, {-13, 17, 16, 0}},
      {12, {-9, 17, 18, 1}},  {13, {-14, 18, 19, 1}}, {14, {-31, 19, 20, 1}}, {15, {-28, 22, 21, 0}},
      {16, {-14, 23, 22, 0}}, {17, {-10, 24, 23, 0}}, {18, {-10, 24, 25, 1}}, {19, {-16, 25, 26, 1}},
      {20, {-33, 26, 27, 1}}, {21, {-30, 29, 28, 0}}, {22, {-16, 30, 29, 0}}, {23, {-11, 31, 30, 0}},
      {24, {-8, 31, 32, 1}},  {25, {-13, 32, 33, 1}}, {26, {-18, 33, 34, 1}}, {27, {-35, 34, 35, 1}},
      {28, {-31, 37, 36, 0}}, {29, {-18, 38, 37, 0}}, {30, {-13, 39, 38, 0}}, {31, {-9, 40, 39, 0}},
      {32, {-10, 40, 41, 1}}, {33, {-14, 41, 42, 1}}, {34, {-19, 42, 43, 1}}, {35, {-37, 43, 44, 1}},
      {36, {-32, 89, 94, 0}}, {37, {-19, 87, 89, 0}}, {38, {-14, 86, 87, 0}}, {39, {-10, 45, 86, 0}},
      {40, {-9, 45, 46, 1}},  {41, {-11, 46, 47, 1}}, {42, {-15, 47, 48, 1}}, {43, {-22, 48, 50, 1}},
      {44, {-38, 50, 56, 1}}, {45, {-8, 46, 86, 0}},  {46, {-11, 45, 47, 1}}, {47, {-14, 45, 48, 1}},
      {48, {-17, 46, 49, 1}}, {49, {-20, 47, 50, 1}}, {50, {-23, 47, 51, 1}}, {51, {-26, 48, 52, 1}},
      {52, {-29, 48, 53, 1}}, {86, {-11, 45, 87, 0}}, {87, {-14, 45, 88, 0}}, {88, {-17, 86, 89, 0}},
      {89, {-20, 87, 90, 0}}, {90, {-23, 87, 91, 0}}, {91, {-26, 88, 92, 0}}, {92, {-29, 88, 93, 0}},
  };
  // Both runs step the shift by 3 per state and let the lps target rise every second state. State
  // 53 gives shift -32 and lps 49, state 54 gives -35 and 50, and state 85 gives -128 and 65 and
  // has itself as mps successor.
  for (int s = 53; s <= 85; ++s) rows[s] = {-(32 + 3 * (s - 53)), 49 + (s - 52) / 2, s == 85 ? 85 : s + 1, 1};
  for (int s = 93; s <= 125; ++s) rows[s] = {-(32 + 3 * (s - 93)), 89 + (s - 92) / 2, s == 125 ? 125 : s + 1, 0};
  ASSERT_EQ(rows.size(), 126u);
  // Bounds how far E can drop when the expected bit takes the rest of the interval. For i = 8, d =
  // 0.917 - 0.5 = 0.417, and -8 * log2(d) is about 10.1, so the result is 11. For i of 0 or 1 d is
  // not positive and the cap of 30 applies.
  const auto adjustRule = [](int i) {
    const double d = std::pow(2.0, -1.0 / 8) - std::pow(2.0, -i / 8.0);
    return d <= 0 ? 30 : std::min(30, int(std::ceil(-8 * std::log2(d))));
  };
  for (int i = 0; i < 128; ++i) EXPECT_EQ(Shift2AdjustTable[i], adjustRule(i)) << i;
  for (const auto& [s, r] : rows) {
    const PriorityTableEntry& e = PriorityTable[s];
    EXPECT_EQ(e.lpsShift, r.shift) << s;
    EXPECT_EQ(e.nextLps, r.lps) << s;
    EXPECT_EQ(e.nextMps, r.mps) << s;
    EXPECT_EQ(e.mpsSymbol, r.symbol) << s;
    // The rule is called directly, not through Shift2AdjustTable, because states 85 and 125 have
    // shift -128 and the loop above covers table indices up to 127 only.
    EXPECT_EQ(e.mpsAdjust, -adjustRule(-r.shift)) << s;
    EXPECT_EQ(e.zero, 0) << s;
  }
}

// The result is the first index from 1 on whose entry is not above the probability. For 0.5, entry
// 7 is about 0.522 and entry 8 about 0.479, so the answer is 8. For 0 only the -1 in entry 127
// qualifies.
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

// A fresh interval has A = 0x40000000 and E = 64, and state 0 has shift -9, so the cut is
// ExponentTable[55] = 0x1D5818DD. The expected bit 1 adds the cut to V and keeps the rest of A. A
// 0 leaves V alone and makes A the cut itself, with E = 64 - 9 = 55.
TEST(DlcMQCoder, FirstBitOfAFreshContext) {
  {
    Encoder e;
    _PriorityTableIndex ctx = 0;
    e.q.CompressOneBit(&ctx, 1);
    EXPECT_EQ(e.q.V, 0x1D5818DDu);
    EXPECT_EQ(e.q.A, 0x40000000u - 0x1D5818DDu);
    // E is the first index whose entry covers A. Entry 56 is 0x20000000, below A = 0x22A7E723, so
    // E is 57.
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

// Bytes already shifted out of V can still change by a carry, so the last one waits in cache and
// the FF bytes after it are only counted in pending. Here the carry makes 0x12 into 0x13 and both
// FF bytes into 00; the second 00 becomes the new cache.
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
  // An empty staging area shows that the raised byte has not been written out yet.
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
  // Loads the first four bytes as the code. The last four were set apart as trailing, which is why
  // the input is already used up after this call.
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
    // Shifts run from -8 to -127, so the negated value is a valid index into Shift2AdjustTable.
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
      // The last argument is the expected bit. Even contexts pass the real bit and odd ones its
      // opposite, so both the expected and the unexpected branch run with explicit shifts. The
      // decoder below must be given the same guesses.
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
    // Both sides must walk through the same states, or later bits would be decoded with other
    // cuts.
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
  // The code register still loads from the half stream, so the failure has to come from a later
  // bit. The loop stops at the first failed call, since bit is not meaningful after it.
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
