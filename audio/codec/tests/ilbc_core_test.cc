// The speech codec core: frame layout, tables, analysis and LSF functions,
// quantisers, decoder checks and concealment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "audio/codec/tests/codec_test_util.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

// Calls the core's functions directly and compares them with hand-worked numbers, with tables read
// from a text file, or with a plain search or sum done again in the test. The fixture initialises
// the core before each test, so a test can run alone. Packing tests pass parameter sets through
// the packer and unpacker, and decoder tests start from frames made by the core's own encoder or
// from a history written straight into the decoder state. Where concealment is the expected
// result, the state is copied into a twin that is told the frame is lost, and the two are compared
// byte for byte.
class IlbcCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { initILBC(); }
};

using qvx_testing::Hex;

// A table row has five entries, and the first three are the field's bit counts in the three
// protection classes; their sum is the field's full width.
int Bits(const int* ulp, int row) { return ulp[row * 5] + ulp[row * 5 + 1] + ulp[row * 5 + 2]; }

// A parameter set with every field random within its width.
iLBC_Frame_Params RandomParams(int mode, std::mt19937& rng) {
  const int* ulp = mode == 20 ? ULP_20msTbl : ULP_30msTbl;
  const int lpc_n = mode == 20 ? 1 : 2, L = mode == 20 ? 57 : 58, nasub = mode == 20 ? 2 : 4;
  // The mask keeps as many random bits as the field is wide: a width of 7 gives 0 to 127. Wider
  // values could not survive packing.
  auto draw = [&](int row) { return static_cast<int>(rng() & ((1u << Bits(ulp, row)) - 1)); };
  // Fields that the 20 ms mode does not carry stay 0. The round-trip test compares the whole
  // struct, so they must match what the unpacker leaves there.
  iLBC_Frame_Params p{};
  for (int k = 0; k < 3 * lpc_n; ++k) p.lsf_i[k] = draw(k);
  p.start = draw(6);
  p.state_first = draw(7);
  p.idxForMax = draw(8);
  // Row 9 serves all state samples, 57 or 58 of them by mode; the other rows belong to one field
  // each.
  for (int k = 0; k < L; ++k) p.idxVec[k] = draw(9);
  for (int k = 0; k < 3; ++k) p.extra_cb_index[k] = draw(10 + k);
  for (int k = 0; k < 3; ++k) p.extra_gain_index[k] = draw(13 + k);
  for (int k = 0; k < 3 * nasub; ++k) p.cb_index[k] = draw(16 + k);
  for (int k = 0; k < 3 * nasub; ++k) p.gain_index[k] = draw(28 + k);
  return p;
}

// Every field set to the bits it carries in one ULP class only.
iLBC_Frame_Params ClassOnlyParams(int mode, int cls) {
  const int* ulp = mode == 20 ? ULP_20msTbl : ULP_30msTbl;
  // Classes take a field's bits from the top down. With widths 1, 2 and 3, class 1 has one bit
  // above it, so the result is 3 << (6 - 1 - 2) = 24, binary 011000. A class without bits in a row
  // gives 0.
  auto part = [&](int row) {
    const int* r = ulp + row * 5;
    int done = 0;
    for (int c = 0; c < cls; ++c) done += r[c];
    const int total = r[0] + r[1] + r[2];
    return ((1 << r[cls]) - 1) << (total - done - r[cls]);
  };
  iLBC_Frame_Params p{};
  for (int k = 0; k < 6; ++k) p.lsf_i[k] = part(k);
  p.start = part(6);
  p.state_first = part(7);
  p.idxForMax = part(8);
  for (int& v : p.idxVec) v = part(9);
  for (int k = 0; k < 3; ++k) p.extra_cb_index[k] = part(10 + k);
  for (int k = 0; k < 3; ++k) p.extra_gain_index[k] = part(13 + k);
  for (int k = 0; k < 12; ++k) p.cb_index[k] = part(16 + k);
  for (int k = 0; k < 12; ++k) p.gain_index[k] = part(28 + k);
  return p;
}

TEST_F(IlbcCoreTest, ModesGiveTheirFrameSizesAndOtherModesAreRefused) {
  iLBC_Enc_Inst_t enc{};
  iLBC_Dec_Inst_t dec{};
  EXPECT_EQ(initEncode(&enc, 20), 38);
  EXPECT_EQ(enc.blockl, 160);
  EXPECT_EQ(initEncode(&enc, 30), 50);
  EXPECT_EQ(enc.state_short_len, 58);
  EXPECT_EQ(initDecode(&dec, 20, 1), 160);
  EXPECT_EQ(initDecode(&dec, 30, 1), 240);
  for (int mode : {0, 10, 25, 40, -20}) {
    iLBC_Enc_Inst_t e;
    iLBC_Dec_Inst_t d;
    // The 0xAB fill makes a stray write visible, zeroing included: a refused mode must return 0
    // and leave the caller's state as it was.
    std::memset(&e, 0xAB, sizeof(e));
    std::memset(&d, 0xAB, sizeof(d));
    const iLBC_Enc_Inst_t e0 = e;
    const iLBC_Dec_Inst_t d0 = d;
    EXPECT_EQ(initEncode(&e, mode), 0) << mode;
    EXPECT_EQ(initDecode(&d, mode, 1), 0) << mode;
    EXPECT_EQ(std::memcmp(&e, &e0, sizeof(e)), 0) << mode;
    EXPECT_EQ(std::memcmp(&d, &d0, sizeof(d)), 0) << mode;
  }
}

TEST_F(IlbcCoreTest, UlpClassesEndAtTheirBytes) {
  struct Case {
    int mode, bytes, end1, end2;
  };
  // The ends follow from the class totals: in 20 ms mode 48 bits end at byte 6 and 48 + 64 = 112
  // bits at byte 14; in 30 ms mode 64 bits end at byte 8 and 160 at byte 20.
  for (const Case c : {Case{20, 38, 6, 14}, Case{30, 50, 8, 20}}) {
    for (int cls = 0; cls < 3; ++cls) {
      const iLBC_Frame_Params p = ClassOnlyParams(c.mode, cls);
      // The packer must write each byte itself, zeros included; a byte it skipped would still read
      // 0x5A.
      std::vector<unsigned char> bytes(static_cast<size_t>(c.bytes), 0x5A);
      iLBC_pack(bytes.data(), &p, c.mode);
      const int from = cls == 0 ? 0 : cls == 1 ? c.end1 : c.end2;
      const int to = cls == 0 ? c.end1 : cls == 1 ? c.end2 : c.bytes;
      for (int i = 0; i < c.bytes; ++i) {
        unsigned char want = i >= from && i < to ? 0xFF : 0x00;
        if (i == c.bytes - 1 && cls == 2) want = 0xFE;  // the empty-frame bit stays 0
        EXPECT_EQ(bytes[static_cast<size_t>(i)], want) << c.mode << " class " << cls << " byte " << i;
      }
    }
  }
}

TEST_F(IlbcCoreTest, HandWrittenFrameMatchesPackerAndUnpacker) {
  // 20 ms: lsf 1, 2, 3; start 2; state_first 1; scale 5; first state sample 5;
  // extra index 0x55 and gain 3; codebook indices 200, 1, 2, 3, 4, 5; gains
  // 17 then 0, 0, 0, 0, 5; every other field 0.
  const std::vector<unsigned char> frame =
      Hex("04103a2d4324800000000000000040000000000000000000000000002000300082030405400a");
  iLBC_Frame_Params want{};
  want.lsf_i[0] = 1;
  want.lsf_i[1] = 2;
  want.lsf_i[2] = 3;
  want.start = 2;
  want.state_first = 1;
  want.idxForMax = 5;
  want.idxVec[0] = 5;
  want.extra_cb_index[0] = 0x55;
  want.extra_gain_index[0] = 3;
  const int cb[6] = {200, 1, 2, 3, 4, 5};
  std::copy(cb, cb + 6, want.cb_index);
  want.gain_index[0] = 17;
  want.gain_index[5] = 5;
  std::vector<unsigned char> packed(38);
  iLBC_pack(packed.data(), &want, 20);
  EXPECT_EQ(packed, frame);
  // Left unset on purpose of the comparison below: the unpacker has to fill the whole struct,
  // including the fields that are 0.
  iLBC_Frame_Params got;
  EXPECT_EQ(iLBC_unpack(frame.data(), &got, 20), 0);
  EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0);
}

TEST_F(IlbcCoreTest, RandomParameterSetsSurvivePackAndUnpack) {
  // The standard fixes this generator's output for a given seed, so a failing round can be
  // repeated on another platform.
  std::mt19937 rng(54);
  for (int mode : {20, 30}) {
    for (int round = 0; round < 200; ++round) {
      const iLBC_Frame_Params p = RandomParams(mode, rng);
      unsigned char bytes[50];
      iLBC_pack(bytes, &p, mode);
      EXPECT_EQ(bytes[(mode == 20 ? 38 : 50) - 1] & 1, 0);
      iLBC_Frame_Params q;
      EXPECT_EQ(iLBC_unpack(bytes, &q, mode), 0);
      ASSERT_EQ(std::memcmp(&p, &q, sizeof(p)), 0) << mode << " round " << round;
    }
  }
}

TEST_F(IlbcCoreTest, IndexConversionMapsTheSecondAndThirdStages) {
  struct Case {
    int enc, conv;
  };
  // The encoder side lowers 108 to 171 by 64 and 236 to 255 by 128, which brings them into 7 bits.
  // Other values pass unchanged and need not come back: 108 goes to 44 and returns as 108, but 107
  // stays 107 and would return as 171.
  for (const Case c : {Case{0, 0}, Case{43, 43}, Case{107, 107}, Case{108, 44}, Case{171, 107}, Case{172, 172},
                       Case{235, 235}, Case{236, 108}, Case{255, 127}}) {
    int v[3] = {c.enc, c.enc, c.enc};
    index_conv_enc(v);
    EXPECT_EQ(v[0], c.enc) << "stage 1 stays";
    EXPECT_EQ(v[1], c.conv) << c.enc;
    EXPECT_EQ(v[2], c.conv) << c.enc;
  }
  struct Dec {
    int in, out;
  };
  for (const Dec d : {Dec{0, 0}, Dec{43, 43}, Dec{44, 108}, Dec{107, 171}, Dec{108, 236}, Dec{127, 255}}) {
    int v[3] = {d.in, d.in, d.in};
    index_conv_dec(v);
    EXPECT_EQ(v[0], d.in);
    EXPECT_EQ(v[1], d.out) << d.in;
    EXPECT_EQ(v[2], d.out) << d.in;
  }
}

// ---- tables -------------------------------------------------------------

struct TableRef {
  // Exactly one of the two pointers is set, and the value check picks the float or the integer
  // table by testing f.
  const float* f;
  const int* i;
  size_t count;
};

// The name becomes the map key, so it must be spelled as in the text file. std::size accepts only
// a real array, which makes the count that of the table itself.
#define FT(name) {#name, TableRef{name, nullptr, std::size(name)}}
#define IT(name) {#name, TableRef{nullptr, name, std::size(name)}}

TEST_F(IlbcCoreTest, GeneratedTablesHoldTheFilesValuesAndCounts) {
  const std::map<std::string, TableRef> tables = {
      FT(hpi_zero_coefsTbl), FT(hpi_pole_coefsTbl), FT(hpo_zero_coefsTbl), FT(hpo_pole_coefsTbl),
      FT(lpFilt_coefsTbl),   FT(lpc_winTbl),        FT(lpc_asymwinTbl),    FT(lpc_lagwinTbl),
      FT(lsfmeanTbl),        FT(lsfCbTbl),          IT(dim_lsfCbTbl),      IT(size_lsfCbTbl),
      FT(lsf_weightTbl_20ms), FT(lsf_weightTbl_30ms), FT(state_sq3Tbl),   FT(state_frgqTbl),
      IT(stMemLTbl),         IT(memLfTbl),          FT(cbfiltersTbl),      FT(gain_sq3Tbl),
      FT(gain_sq4Tbl),       FT(gain_sq5Tbl),       FT(polyphaserTbl),     FT(enh_plocsTbl),
      IT(ULP_20msTbl),       IT(ULP_30msTbl),       FT(ssqEn_win),         FT(sampEn_win)};
  std::ifstream file(ILBC_TABLES_FILE);
  ASSERT_TRUE(file.good()) << ILBC_TABLES_FILE;
  std::string line;
  size_t found = 0;
  while (std::getline(file, line)) {
    std::istringstream head(line);
    std::string name, rest;
    size_t count = 0;
    // A table heading is a name and a count with nothing after them; a line with a third word is
    // skipped. A row of two numbers can pass this test too, but its first number is not a key of
    // the map.
    if (!(head >> name >> count) || (head >> rest)) continue;
    const auto it = tables.find(name);
    if (it == tables.end()) continue;
    ++found;
    EXPECT_EQ(it->second.count, count) << name;
    size_t at = 0;
    // The count is tested before getline, so the line after a finished table, possibly the next
    // heading, is left for the outer loop.
    while (at < count && std::getline(file, line)) {
      // Text from an opening bracket on is dropped; without one, find returns npos and the whole
      // line is kept.
      std::istringstream values(line.substr(0, line.find('(')));
      std::string v;
      while (values >> v && at < count) {
        double want;
        const size_t slash = v.find('/');
        // Fractions are rounded to float on both sides and then divided in float, the precision of
        // the tables themselves.
        want = slash == std::string::npos ? std::stod(v)
                                          : static_cast<float>(std::stod(v.substr(0, slash))) /
                                                static_cast<float>(std::stod(v.substr(slash + 1)));
        const double got = it->second.f ? it->second.f[at] : it->second.i[at];
        EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(want)) << name << "[" << at << "]";
        ++at;
      }
    }
    EXPECT_EQ(at, count) << name;
  }
  // A table whose heading is missing from the file would otherwise go unchecked without notice.
  EXPECT_EQ(found, tables.size());
  // The class totals of the bit allocation.
  for (const auto& [ulp, t1, t2, t3] : {std::tuple{ULP_20msTbl, 48, 64, 191}, std::tuple{ULP_30msTbl, 64, 96, 239}}) {
    const int L = ulp == ULP_20msTbl ? 57 : 58;
    int sums[3] = {};
    for (int row = 0; row < 40; ++row) {
      // The row for the state samples counts once for each sample. The 20 ms sums make 48 + 64 +
      // 191 = 303 bits, which with the empty-frame bit fill 38 bytes; the 30 ms sums make 399 + 1
      // = 400 bits, or 50 bytes.
      for (int c = 0; c < 3; ++c) sums[c] += ulp[row * 5 + c] * (row == 9 ? L : 1);
    }
    EXPECT_EQ(sums[0], t1);
    EXPECT_EQ(sums[1], t2);
    EXPECT_EQ(sums[2], t3);
  }
}

TEST_F(IlbcCoreTest, DerivedTablesFollowFromTheConstants) {
  for (int k = 0; k < 11; ++k) {
    EXPECT_NEAR(bwexpandTblMode0[k], std::pow(0.9025, k), 1e-6) << k;
    EXPECT_NEAR(bwexpandTblMode1[k], std::pow(0.4222, k), 1e-6) << k;
  }
  for (int k = 0; k < 8; ++k) EXPECT_EQ(cbfiltersTblRes[k], cbfiltersTbl[7 - k]);
  for (int k = 0; k < 32; ++k) EXPECT_FLOAT_EQ(gain_sq5Tbl_sq[k], gain_sq5Tbl[k] * gain_sq5Tbl[k]);
  // Takes the last of each group of eight entries, places 7, 15 and so on up to 63.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(state_frgqTbl_opt[k], state_frgqTbl[8 * k + 7]);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(sampEn_winRes[k], sampEn_win[4 - k]);
  EXPECT_EQ(sampEn_winRes[5], 0.0f);
  struct Split {
    const float* table;
    const float* flags;
    int size, dim, offset, nflags;
  };
  // The three parts lie one after another in lsfCbTbl, so the second starts at 64 * 3 = 192 and
  // the third at 192 + 128 * 3 = 576.
  for (const Split s : {Split{lsfCB0, lsfCB0FlagPoint, 64, 3, 0, 7}, Split{lsfCB1, lsfCB1FlagPoint, 128, 3, 192, 15},
                        Split{lsfCB2Unweighted, lsfCB2UnweightedFlagPoint, 128, 4, 576, 15}}) {
    // Each sorted row holds the vector's index in the original codebook, then its values, then
    // their sum.
    const int width = s.dim + 2;
    std::vector<bool> seen(static_cast<size_t>(s.size));
    for (int p = 0; p < s.size; ++p) {
      const float* e = s.table + p * width;
      const int idx = static_cast<int>(e[0]);
      ASSERT_GE(idx, 0);
      ASSERT_LT(idx, s.size);
      seen[static_cast<size_t>(idx)] = true;
      float sum = 0;
      for (int j = 0; j < s.dim; ++j) {
        EXPECT_EQ(e[1 + j], lsfCbTbl[s.offset + idx * s.dim + j]);
        sum += e[1 + j];
      }
      EXPECT_FLOAT_EQ(e[1 + s.dim], sum);
      if (p > 0) {
        // The rows must ascend by sum; equal sums are allowed.
        EXPECT_LE(s.table[(p - 1) * width + 1 + s.dim], e[1 + s.dim]);
      }
    }
    // There are as many rows as vectors, so seeing each index means none occurs twice and the
    // sorted table is a pure reordering.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), s.size);
    // Flags describe rows 7, 15, 23 and so on, by index and sum. The end of the last group has no
    // flag: 64 rows have 7 flags, the last for row 55.
    for (int k = 0; k < s.nflags; ++k) {
      EXPECT_EQ(s.flags[2 * k], s.table[(8 * k + 7) * width]);
      EXPECT_EQ(s.flags[2 * k + 1], s.table[(8 * k + 7) * width + 1 + s.dim]);
    }
  }
}

// ---- analysis -----------------------------------------------------------

TEST_F(IlbcCoreTest, InputHighPassSilenceGate) {
  struct Case {
    const char* what;
    int ones;
    bool filtered;
  };
  for (const Case c : {Case{"all zero", 0, false}, Case{"nine ones (energy 9)", 9, false},
                       Case{"ten ones (energy exactly 10)", 10, true}}) {
    float in[160] = {};
    for (int i = 0; i < c.ones; ++i) in[i] = 1.0f;
    float out[160];
    // The memory starts nonzero so that the gate's effect shows: a block below the energy limit
    // clears it as well as the output, and no filter tail carries into the next block.
    float mem[4] = {5, 6, 7, 8};
    hpInput(in, 160, out, mem);
    if (c.filtered) {
      // The first two memory places are the latest inputs and the last two the latest outputs,
      // newest first in each pair, which is why the pole terms use 7 and 8.
      EXPECT_FLOAT_EQ(out[0], hpi_zero_coefsTbl[0] * 1.0f + hpi_zero_coefsTbl[1] * 5 + hpi_zero_coefsTbl[2] * 6 -
                                  hpi_pole_coefsTbl[1] * 7 - hpi_pole_coefsTbl[2] * 8)
          << c.what;
      EXPECT_EQ(mem[0], 0.0f) << "last input";
      EXPECT_NE(mem[2], 0.0f) << c.what;
    } else {
      for (float v : out) ASSERT_EQ(v, 0.0f) << c.what;
      for (float m : mem) EXPECT_EQ(m, 0.0f) << c.what;
    }
  }
}

TEST_F(IlbcCoreTest, LsfCheckSeparatesClosePairs) {
  struct Case {
    float in0, in1, out0, out1;
  };
  // A pair closer than 0.039 is put in order and each side moved out by 0.0195: 1.00 and 0.98
  // become 0.98 - 0.0195 = 0.9605 and 1.00 + 0.0195 = 1.0195. A pair 0.10 apart stays, and 0.005
  // is raised to the lower limit 0.01.
  for (const Case c : {Case{1.00f, 0.98f, 0.9605f, 1.0195f}, Case{1.00f, 1.02f, 0.9805f, 1.0395f},
                       Case{1.00f, 1.10f, 1.00f, 1.10f}, Case{0.005f, 0.5f, 0.01f, 0.5f}}) {
    float lsf[2] = {c.in0, c.in1};
    LSF_check(lsf, 2, 1);
    EXPECT_NEAR(lsf[0], c.out0, 1e-6) << c.in0 << "," << c.in1;
    EXPECT_NEAR(lsf[1], c.out1, 1e-6) << c.in0 << "," << c.in1;
  }
}

TEST_F(IlbcCoreTest, FlatPredictorGivesEvenlySpreadLsf) {
  const float a[11] = {1.0f};
  float lsf[10];
  ASSERT_EQ(a2lsf(lsf, a), 1);
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 10; ++k) {
    // Ten frequencies spread evenly between 0 and pi lie pi / 11, about 0.286, apart, so the
    // tolerance of 0.15 is about half a step.
    const double even = pi * (k + 1) / 11.0;
    EXPECT_NEAR(lsf[k], even, 0.15) << k;
    if (k > 0) {
      EXPECT_GT(lsf[k], lsf[k - 1]) << k;
    }
  }
  EXPECT_GT(lsf[0], pi / 11.0) << "lowest biased towards the middle";
  EXPECT_LT(lsf[9], 10.0 * pi / 11.0) << "highest biased towards the middle";
  // And back: the flat predictor again, within the polynomial's precision.
  float back[11];
  lsf2a(back, lsf);
  EXPECT_EQ(back[0], 1.0f);
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(back[k], 0.0f, 0.12f) << k;
}

TEST_F(IlbcCoreTest, LsfOfAResonanceComeBackThroughLsf2a) {
  // Bandwidth-expanded predictor of the long-term LSF mean.
  float lsf[10];
  // lsf2a works on its frequency argument in place, so it gets a copy, and the result is compared
  // with the table.
  std::copy(lsfmeanTbl, lsfmeanTbl + 10, lsf);
  float a[11];
  lsf2a(a, lsf);
  float again[10];
  ASSERT_EQ(a2lsf(again, a), 1);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(again[k], lsfmeanTbl[k], 0.05) << k;
}

TEST_F(IlbcCoreTest, Lsf2aRespacesVectorsOutsideTheBand) {
  struct Case {
    float first, last;
    float wantFirst, wantLast;
  };
  // lsf2a turns the frequencies into fractions of 2 pi and moves an end that falls outside the
  // band: 0 becomes 0.022, and pi, which is 0.5, becomes 0.499. The eight values between are then
  // spread evenly, in the first case (0.4456 - 0.022) / 9 = 0.047 apart.
  for (const Case c : {Case{0.0f, 2.8f, 0.022f, 2.8f / 6.2831853f}, Case{0.3f, 3.1415927f, 0.3f / 6.2831853f, 0.499f}}) {
    float freq[10];
    for (int k = 0; k < 10; ++k) freq[k] = c.first + (c.last - c.first) * static_cast<float>(k) / 9.0f;
    // Interpolation can round the end values, and the cases need them exact because they sit on
    // the limits.
    freq[0] = c.first;
    freq[9] = c.last;
    float a[11];
    lsf2a(a, freq);
    EXPECT_NEAR(freq[0], c.wantFirst, 1e-5);
    EXPECT_NEAR(freq[9], c.wantLast, 1e-5);
    const float step = (freq[9] - freq[0]) / 9.0f;
    for (int k = 1; k < 10; ++k) EXPECT_NEAR(freq[k] - freq[k - 1], step, 1e-5) << k;
  }
}

TEST_F(IlbcCoreTest, NonFiniteAnalysisKeepsThePreviousLsfAndEncodingEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float a[11] = {1.0f, nan};
  float lsf[10];
  EXPECT_EQ(a2lsf(lsf, a), 0);
  const float inf[11] = {1.0f, std::numeric_limits<float>::infinity()};
  EXPECT_EQ(a2lsf(lsf, inf), 0);

  for (int mode : {20, 30}) {
    iLBC_Enc_Inst_t enc{};
    initEncode(&enc, mode);
    float frame[240];
    std::fill(frame, frame + 240, nan);
    float got[20];
    SimpleAnalysis(got, frame, &enc);
    // A fresh encoder's previous LSF are the long-term mean, so keeping the previous set must give
    // the mean, once for each of the frame's LSF sets.
    for (int n = 0; n < enc.lpc_n; ++n) {
      for (int k = 0; k < 10; ++k) EXPECT_EQ(got[n * 10 + k], lsfmeanTbl[k]) << mode;
    }
    unsigned char bytes[50];
    // Returning at all is part of the check: a search whose comparisons with NaN all fail must
    // still end.
    iLBC_encode(bytes, frame, &enc);
    EXPECT_EQ(bytes[enc.no_of_bytes - 1] & 1, 0);
  }
}

TEST_F(IlbcCoreTest, StateQuantiserTakesTheNearestLevel) {
  using Search = void (*)(float*, int*, float, const float*, int);
  for (Search search : {Search(sort_sq), Search(sort_sq_opt1), Search(sort_sq_opt2)}) {
    for (float x = -7.0f; x <= 6.0f; x += 0.01f) {
      int index;
      float xq;
      search(&xq, &index, x, state_sq3Tbl, 8);
      // The plain search is the reference for the three variants; the strict comparison keeps the
      // lower index when two levels are equally near.
      int nearest = 0;
      for (int i = 1; i < 8; ++i) {
        if (std::fabs(x - state_sq3Tbl[i]) < std::fabs(x - state_sq3Tbl[nearest])) nearest = i;
      }
      ASSERT_EQ(index, nearest) << x;
      ASSERT_EQ(xq, state_sq3Tbl[index]);
    }
  }
}

TEST_F(IlbcCoreTest, AllZeroFilterReadsItsHistoryBeforeTheInput) {
  // Coefficients 1, 0.5, 0, ..., 0, 2 (the last at k = 10): out[n] = in[n] +
  // 0.5 in[n - 1] + 2 in[n - 10], the ten places before the input its history.
  float coef[LPC_FILTERORDER + 1] = {1.0f, 0.5f};
  coef[LPC_FILTERORDER] = 2.0f;
  float buf[LPC_FILTERORDER + 3] = {};
  buf[0] = 3.0f;  // in[-10]
  buf[LPC_FILTERORDER - 1] = 4.0f;  // in[-1]
  buf[LPC_FILTERORDER] = 1.0f;
  buf[LPC_FILTERORDER + 1] = 10.0f;
  float out[3];
  // The pointer goes to the first input sample, and the filter reads up to ten places before it,
  // so a caller must own that history. The outputs work out as 1 + 2 + 6 = 9, then 10.5, then 5.
  AllZeroFilter(buf + LPC_FILTERORDER, coef, 3, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f + 0.5f * 4.0f + 2.0f * 3.0f);
  EXPECT_FLOAT_EQ(out[1], 10.0f + 0.5f * 1.0f);
  EXPECT_FLOAT_EQ(out[2], 0.5f * 10.0f);
}

TEST_F(IlbcCoreTest, GainQuantiserTakesTheNearestLevelAtItsScale) {
  struct Case {
    int cblen;
    const float* cb;
    float scale;
  };
  for (const Case c : {Case{32, gain_sq5Tbl, 1.0f}, Case{16, gain_sq4Tbl, 0.5f}, Case{8, gain_sq3Tbl, 0.05f}}) {
    // The quantiser does not let the scale fall below 0.1, so the case with 0.05 is measured at
    // 0.1.
    const float s = std::max(c.scale, 0.1f);
    for (float g = -1.5f; g <= 1.5f; g += 0.003f) {
      int index;
      const float q = gainquant(g, c.scale, c.cblen, &index);
      int nearest = 0;
      for (int i = 1; i < c.cblen; ++i) {
        if (std::fabs(g / s - c.cb[i]) < std::fabs(g / s - c.cb[nearest])) nearest = i;
      }
      // Levels are compared rather than indices, because a gain midway between two levels may
      // round to either.
      ASSERT_NEAR(c.cb[index], c.cb[nearest], 1e-6) << g;
      ASSERT_FLOAT_EQ(q, s * c.cb[index]);
      // The decoder must rebuild the very gain the encoder used, or their codebook memories would
      // drift apart.
      ASSERT_FLOAT_EQ(gaindequant(index, c.scale, c.cblen), q);
    }
  }
  // No gain table has 12 levels, and an unknown size gives 0.
  EXPECT_EQ(gaindequant(3, 1.0f, 12), 0.0f);
}

// ---- decoder --------------------------------------------------------------

std::vector<std::vector<unsigned char>> EncodeFixture(int mode, size_t frames) {
  audiofixture::Wav wav;
  EXPECT_TRUE(codectest::LoadFixture("speech", 8000, wav));
  iLBC_Enc_Inst_t enc{};
  initEncode(&enc, mode);
  std::vector<std::vector<unsigned char>> out;
  const size_t blockl = static_cast<size_t>(enc.blockl);
  for (size_t f = 0; f < frames && (f + 1) * blockl <= wav.samples.size(); ++f) {
    float block[240];
    for (size_t i = 0; i < blockl; ++i) block[i] = wav.samples[f * blockl + i + 4000];
    std::vector<unsigned char> bytes(static_cast<size_t>(enc.no_of_bytes));
    iLBC_encode(bytes.data(), block, &enc);
    out.push_back(bytes);
  }
  return out;
}

TEST_F(IlbcCoreTest, LostFrameAfterInitIsSilence) {
  for (int mode : {20, 30}) {
    iLBC_Dec_Inst_t dec{};
    initDecode(&dec, mode, 1);
    float out[240];
    for (int lost = 0; lost < 3; ++lost) {
      // The buffer is filled with ones first, so the zeros must come from the decoder; the repeats
      // show that consecutive losses stay silent.
      std::fill(out, out + 240, 1.0f);
      iLBC_decode(out, nullptr, &dec, 0);
      for (int i = 0; i < dec.blockl; ++i) ASSERT_EQ(out[i], 0.0f) << mode << " sample " << i;
    }
  }
}

TEST_F(IlbcCoreTest, BadFramesAreConcealedLikeMissingOnes) {
  struct Case {
    const char* what;
    int mode;
    int start;          // -1: keep
    bool emptyBit;
    int extraIndex;     // -1: keep
  };
  for (const Case c : {Case{"empty-frame bit", 20, -1, true, -1}, Case{"empty-frame bit", 30, -1, true, -1},
                       Case{"start 0", 20, 0, false, -1}, Case{"start 0", 30, 0, false, -1},
                       Case{"start 6", 30, 6, false, -1}, Case{"start 7", 30, 7, false, -1},
                       Case{"extension index 126", 20, -1, false, 126},
                       Case{"extension index 127", 20, -1, false, 127}}) {
    const auto frames = EncodeFixture(c.mode, 6);
    ASSERT_EQ(frames.size(), 6u);
    iLBC_Dec_Inst_t dec{};
    initDecode(&dec, c.mode, 1);
    float out[240];
    // Five good frames give the decoder a history. From a fresh state concealment is plain
    // silence, which would make the comparison weak.
    for (size_t f = 0; f < 5; ++f) iLBC_decode(out, frames[f].data(), &dec, 1);
    std::vector<unsigned char> bad = frames[5];
    iLBC_Frame_Params p;
    iLBC_unpack(bad.data(), &p, c.mode);
    if (c.start >= 0) p.start = c.start;
    if (c.extraIndex >= 0) p.extra_cb_index[1] = c.extraIndex;
    iLBC_pack(bad.data(), &p, c.mode);
    // The flag goes in after packing, since the packer clears that bit.
    if (c.emptyBit) bad.back() |= 1;
    // The copy is taken before either decoder runs, so both start from the same history.
    iLBC_Dec_Inst_t twin = dec;
    float concealed[240], decoded[240];
    iLBC_decode(concealed, nullptr, &twin, 0);
    iLBC_decode(decoded, bad.data(), &dec, 1);
    for (int i = 0; i < dec.blockl; ++i) ASSERT_EQ(decoded[i], concealed[i]) << c.what << " " << c.mode << " " << i;
    // The state has to match too, or the frames after a bad one would decode differently from
    // those after a lost one.
    EXPECT_EQ(std::memcmp(&dec, &twin, sizeof(dec)), 0) << c.what;
  }
  // The unchanged frame itself decodes differently from a concealed one.
  const auto frames = EncodeFixture(20, 6);
  iLBC_Dec_Inst_t dec{};
  initDecode(&dec, 20, 1);
  float out[240];
  for (size_t f = 0; f < 5; ++f) iLBC_decode(out, frames[f].data(), &dec, 1);
  iLBC_Dec_Inst_t twin = dec;
  float concealed[240], decoded[240];
  iLBC_decode(concealed, nullptr, &twin, 0);
  iLBC_decode(decoded, frames[5].data(), &dec, 1);
  // Shows that the equality above means something: a decoder that concealed each frame would pass
  // those cases but fail here.
  EXPECT_NE(std::memcmp(decoded, concealed, sizeof(float) * 160), 0);
}

TEST_F(IlbcCoreTest, HandWrittenFrameWithExtensionIndex127IsConcealed) {
  // The fixture of HandWrittenFrameMatchesPackerAndUnpacker with the first
  // extension index 127: the 20 ms extension codebook has 126 vectors.
  const std::vector<unsigned char> good =
      Hex("04103a2d4324800000000000000040000000000000000000000000002000300082030405400a");
  const std::vector<unsigned char> bad =
      Hex("04103a2fe324800000000000000040000000000000000000000000002000300082030405400a");
  iLBC_Frame_Params p;
  iLBC_unpack(bad.data(), &p, 20);
  EXPECT_EQ(p.extra_cb_index[0], 127);
  // A 23-sample target has 85 - 23 + 1 = 63 positions, doubled by the filtered half to 126, so the
  // 7-bit values 126 and 127 name no vector. With 22 samples there are 128, and each 7-bit index
  // is valid.
  EXPECT_EQ(cbSize(85, 23), 126);
  EXPECT_EQ(cbSize(85, 22), 128);
  EXPECT_EQ(cbSize(147, 40), 256);
  for (const auto* frame : {&good, &bad}) {
    iLBC_Dec_Inst_t dec{};
    initDecode(&dec, 20, 1);
    iLBC_Dec_Inst_t twin = dec;
    float decoded[160], concealed[160];
    iLBC_decode(decoded, frame->data(), &dec, 1);
    iLBC_decode(concealed, nullptr, &twin, 0);
    const bool same = std::memcmp(&dec, &twin, sizeof(dec)) == 0;
    // Both frames start from a fresh decoder, and only the refused one may leave the same state as
    // a loss.
    EXPECT_EQ(same, frame == &bad);
  }
}

// A received 20 ms frame's residual with a clear period of 40 samples.
void PeriodicHistory(iLBC_Dec_Inst_t& dec) {
  initDecode(&dec, 20, 1);
  for (int i = 0; i < 160; ++i) dec.prevResidual[i] = 1000.0f * std::sin(2.0 * std::acos(-1.0) * i / 40.0);
  dec.last_lag = 40;
}

TEST_F(IlbcCoreTest, ConcealmentAttenuatesFromTheThirdLostFrame) {
  struct Case {
    int lostBefore;
    float gain;
  };
  // Counting the current one, one or two lost frames are 160 or 320 samples and play at full
  // level; three or four, 480 or 640 samples, play at 0.9.
  for (const Case c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{2, 0.9f}, Case{3, 0.9f}}) {
    iLBC_Dec_Inst_t dec;
    PeriodicHistory(dec);
    dec.consPLICount = c.lostBefore;
    if (c.lostBefore > 0) {
      // With the previous frame marked as concealed, the stored lag and periodicity are reused
      // instead of searched. A periodicity of 1 means pure repetition without noise, so a single
      // sample can be predicted.
      dec.prevPLI = 1;
      dec.prevLag = 40;
      dec.per = 1.0f;
    }
    float out[240], lpc[11];
    const float zeros[240] = {};
    const float one[11] = {1.0f};
    // Place 85 of a sine with period 40 is an eighth of a period in, about 707, so the third lost
    // frame should give about 636 here. It is read before the call because concealment updates the
    // history.
    const float ref = dec.prevResidual[160 - 80 + 5];  // repetition at twice the lag
    doThePLC(out, lpc, 1, zeros, one, dec.last_lag, &dec);
    EXPECT_NEAR(out[5], c.gain * ref, 1e-2) << c.lostBefore;
    EXPECT_EQ(dec.consPLICount, c.lostBefore + 1);
  }
}

TEST_F(IlbcCoreTest, ConcealmentNoiseStartsFromSeed777) {
  iLBC_Dec_Inst_t dec{};
  initDecode(&dec, 20, 1);
  // Each value tells its own place, odd places above 1000 and even ones below, so one output
  // sample shows which history sample the noise picked.
  for (int i = 0; i < 160; ++i) dec.prevResidual[i] = 1000.0f + static_cast<float>(i) * ((i % 2) ? 1.0f : -1.0f);
  EXPECT_EQ(50 + ((777u * 69069u + 1u) & 0x7FFFFFFFu) % 70u, 114u);
  float out[240], lpc[11];
  const float zeros[240] = {};
  const float one[11] = {1.0f};
  dec.prevPLI = 1;  // reuse per 0: noise only
  dec.per = 0.0f;
  doThePLC(out, lpc, 1, zeros, one, dec.last_lag, &dec);
  // Looking back 114 samples from the frame start lands on place 160 - 114 = 46, an even one, so
  // the value is 954.
  EXPECT_EQ(out[0], 1000.0f + 46.0f * -1.0f);
}

TEST_F(IlbcCoreTest, ConcealmentLagBeyondThePreviousResidualConcealsWithNoise) {
  // After a concealed frame the enhancer's lag can exceed the frame. Such
  // lags have no samples to correlate, so the first candidate (lag - 3)
  // stands with no periodicity and the frame is noise alone; the samples
  // before the residual that the repetition would read count as silence.
  for (int lag : {238, 1000}) {
    SCOPED_TRACE(lag);
    iLBC_Dec_Inst_t dec;
    PeriodicHistory(dec);
    float prev[160];
    std::copy(dec.prevResidual, dec.prevResidual + 160, prev);
    uint32_t seed = dec.seed;
    float out[240], lpc[11];
    const float zeros[240] = {};
    const float one[11] = {1.0f};
    doThePLC(out, lpc, 1, zeros, one, lag, &dec);
    EXPECT_EQ(dec.prevLag, lag - 3);
    EXPECT_EQ(dec.per, 0.0f);
    float noise[160];
    for (int i = 0; i < 160; ++i) {
      // Steps the same generator as the decoder, one draw per sample, so the expected noise can be
      // followed exactly over the frame.
      seed = (seed * 69069u + 1u) & 0x7FFFFFFFu;
      const int back = 50 + static_cast<int>(seed % 70u);
      // The draw looks back 50 to 119 samples. Until that place lies inside the frame it reads the
      // previous residual, afterwards the noise already made, so the samples must be built in
      // order.
      noise[i] = i - back < 0 ? prev[160 + i - back] : noise[i - back];
      // The first 80 samples keep their level and the rest are lowered to 0.95, even in the first
      // lost frame.
      ASSERT_FLOAT_EQ(out[i], noise[i] * (i < 80 ? 1.0f : 0.95f)) << i;
    }
    // The next loss repeats the stored lag, still past the residual.
    doThePLC(out, lpc, 1, zeros, one, dec.last_lag, &dec);
    EXPECT_EQ(dec.prevLag, lag - 3);
    for (int i = 0; i < 160; ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
  }
}

// The enhancer's pitch measure of one lag on the down-sampled history,
// recomputed from scratch in double.
double TrueMeasure(const std::vector<double>& y, int start, int lag) {
  double c = 0, e = 0;
  for (int i = 0; i < 40; ++i) {
    c += y[start + i] * y[start + i - lag];
    e += y[start + i - lag] * y[start + i - lag];
  }
  // A negative correlation would look good once squared, so it counts as 0, and so does a window
  // without energy, which also avoids dividing by zero.
  return c > 0 && e > 0 ? c * c / e : 0;
}

TEST_F(IlbcCoreTest, EnhancerPitchSearchSurvivesALoudBurstPassingThrough) {
  // A quiet voice repeating every 118 samples (59 down-sampled) and a loud
  // click that the windows of the lags between the first two and the last
  // three cover: the running energy takes the click in and out again before
  // it reaches the lags past it, where the true energy is small.
  const double pi = std::acos(-1.0);
  for (unsigned seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> quiet(-1.0f, 1.0f), loud(15000.0f, 30000.0f);
    float period[118];
    for (float& v : period) v = quiet(rng);
    std::vector<float> x(ENH_BUFL + 160);
    for (size_t i = 0; i < x.size(); ++i)
      x[i] = period[i % 118] + static_cast<float>(0.3 * std::sin(2 * pi * i / 118.0));
    // Input places 88..94 of the newest 280 samples: down-sampled 43..48.
    const size_t inputStart = x.size() - 280;
    for (size_t k = 88; k <= 94; ++k) x[inputStart + k] += (k % 2 ? -1.0f : 1.0f) * loud(rng);

    iLBC_Dec_Inst_t dec;
    initDecode(&dec, 20, 1);
    // The buffer gets only the older samples; the frame goes in through the call, as in normal
    // decoding.
    std::copy(x.begin(), x.begin() + ENH_BUFL, dec.enh_buf);
    float out[160];
    enhancerInterface(out, x.data() + ENH_BUFL, &dec);

    // y[k] = sum of c[j] x[3 + 2k - j], the state before the input included.
    std::vector<double> y(140);
    for (int k = 0; k < 140; ++k) {
      double v = 0;
      for (int j = 0; j < 7; ++j) {
        const int at = 3 + 2 * k - j;
        // The last output, k = 139, would reach place 281, past the newest sample; such terms
        // count as 0.
        if (at < 280) v += static_cast<double>(lpFilt_coefsTbl[j]) * x[inputStart + at];
      }
      y[k] = v;
    }
    for (int b = 0; b < 2; ++b) {
      const int start = 60 + 40 * b;
      double best = 0;
      for (int lag = 10; lag <= 59; ++lag) best = std::max(best, TrueMeasure(y, start, lag));
      // The last two of the stored periods belong to this frame's two blocks. They are kept at the
      // full rate, so half of one is the down-sampled lag.
      const int chosen = static_cast<int>(dec.enh_period[6 + b]) / 2;
      // Judges the choice by its recomputed measure rather than by an expected lag, since
      // neighbouring lags can score almost the same.
      EXPECT_GE(TrueMeasure(y, start, chosen), 0.99 * best) << "block " << b << " lag " << chosen;
    }
  }
}

// Leaves a recognisable value in the stack area the next call will use.
__attribute__((noinline)) void SoilStack(float value) {
  // volatile keeps the writes from being optimised away, and noinline gives them a stack frame of
  // their own, which the next call then reuses.
  volatile float area[4096];
  for (int i = 0; i < 4096; ++i) area[i] = value;
  (void)area[4095];
}

TEST_F(IlbcCoreTest, RefinerNearTheBufferStartUsesOnlyComputedCorrelations) {
  // An estimate between 2 and 2.5 cuts the search to four candidate starts;
  // the fifth correlation the upsampler reads counts as 0, so the result
  // does not depend on what the stack held.
  float idata[640];
  for (int i = 0; i < 640; ++i) idata[i] = 1000.0f * std::sin(0.37 * i) + 300.0f * std::sin(1.9 * i);
  // 2.49 less 0.5 rounds down to 1; two places either side would be -1 to 3, and the cut at 0
  // leaves four starts. 10.3 gives 9 and keeps the usual five, 7 to 11.
  for (float est : {2.0f, 2.2f, 2.49f, 10.3f}) {
    float segA[80], segB[80], posA = 0, posB = 0;
    SoilStack(1e30f);
    refiner(segA, &posA, idata, 640, 320, est);
    // The second run uses the opposite extreme, so a result that depended on leftover stack
    // contents would differ between the two.
    SoilStack(-1e30f);
    refiner(segB, &posB, idata, 640, 320, est);
    EXPECT_EQ(posA, posB) << est;
    EXPECT_EQ(std::memcmp(segA, segB, sizeof(segA)), 0) << est;
    EXPECT_GE(posA, 0.0f);
    EXPECT_LE(posA, est + 3.0f);
    for (float v : segA) ASSERT_TRUE(std::isfinite(v)) << est;
  }
}

TEST_F(IlbcCoreTest, InitIsRepeatableAndChangesNoTable) {
  // The fixture has already initialised the core, so the calls below are repeats; one sorted
  // codebook entry stands for the tables they must leave unchanged.
  const float before = lsfCB1[5];
  initILBC();
  initILBC();
  EXPECT_EQ(lsfCB1[5], before);
  uniniILBC();
}

}  // namespace
