#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appshare/dlc/xpeg.h"
#include "appshare/dlc/xpeg_internal.h"

namespace {

using namespace xpeg;
using Bytes = std::vector<uint8_t>;

// Bytes from a string of '0'/'1' (spaces ignored), the last byte padded
// with 1 bits and every 0xFF followed by 0x00, as the coder writes them.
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

struct Tables {
  HuffEncTable dcL, acL, dcC, acC;
  Tables() {
    xpeg_make_c_derived_tbl(BITS_DC_LUMINANCE, VAL_DC_LUMINANCE, dcL);
    xpeg_make_c_derived_tbl(BITS_AC_LUMINANCE, VAL_AC_LUMINANCE, acL);
    xpeg_make_c_derived_tbl(BITS_DC_CHROMINANCE, VAL_DC_CHROMINANCE, dcC);
    xpeg_make_c_derived_tbl(BITS_AC_CHROMINANCE, VAL_AC_CHROMINANCE, acC);
  }
};

Bytes EncodeBlock(const int16_t* coef, int lastDc) {
  static const Tables t;
  OutStream out;
  HuffEncoder e;
  e.out = &out;
  encode_one_block(e, coef, lastDc, t.dcL, t.acL);
  e.flush_bits();
  Bytes b(out.data, out.data + out.length);
  xpeg_free(out.data);
  return b;
}

std::string Code(const HuffEncTable& t, int symbol) {
  std::string s;
  for (int i = t.size[symbol] - 1; i >= 0; --i) s += char('0' + ((t.code[symbol] >> i) & 1));
  return s;
}

TEST(XpegHuffman, AnnexKCodes) {
  const Tables t;
  struct Case {
    const HuffEncTable* table;
    int symbol;
    const char* code;
  } cases[] = {
      {&t.dcL, 0, "00"},       {&t.dcL, 1, "010"},        {&t.dcL, 6, "1110"},
      {&t.dcL, 11, "111111110"}, {&t.dcC, 0, "00"},       {&t.dcC, 3, "110"},
      {&t.dcC, 11, "11111111110"}, {&t.acL, 0x00, "1010"}, {&t.acL, 0x01, "00"},
      {&t.acL, 0x11, "1100"},  {&t.acL, 0xF0, "11111111001"}, {&t.acL, 0x21, "11100"},
      {&t.acC, 0x00, "00"},    {&t.acC, 0x01, "01"},       {&t.acC, 0xF0, "1111111010"},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(*c.table, c.symbol), c.code) << c.symbol;
  EXPECT_EQ(t.acL.size[0xF1], 16);
}

TEST(XpegHuffman, BlockCoding) {
  int16_t block[64] = {};
  // DC 0 from 0: size 0, then EOB.
  EXPECT_EQ(EncodeBlock(block, 0), FromBits("00 1010"));
  // DC differences -1 and +1: size 1 and bit 0 or 1.
  block[0] = 4;
  EXPECT_EQ(EncodeBlock(block, 5), FromBits("010 0 1010"));
  EXPECT_EQ(EncodeBlock(block, 3), FromBits("010 1 1010"));
  block[0] = 0;

  // 16 zeros then a 1 (zigzag 17): one ZRL, then run 0 size 1.
  int16_t zrl[64] = {};
  zrl[kNaturalOrder[17]] = 1;
  EXPECT_EQ(EncodeBlock(zrl, 0), FromBits("00 11111111001 00 1 1010"));
  // 15 zeros then a -1 (zigzag 16): run 15 size 1 and bit 0, no ZRL.
  int16_t run15[64] = {};
  run15[kNaturalOrder[16]] = -1;
  static const Tables t;
  EXPECT_EQ(EncodeBlock(run15, 0), FromBits("00 " + Code(t.acL, 0xF1) + " 0 1010"));
  // The last coefficient non-zero: no EOB after it.
  int16_t last[64] = {};
  last[63] = 1;
  EXPECT_EQ(EncodeBlock(last, 0),
            FromBits("00 11111111001 11111111001 11111111001 " + Code(t.acL, 0xE1) + " 1"));
}

TEST(XpegHuffman, StuffsFF) {
  OutStream out;
  HuffEncoder e;
  e.out = &out;
  e.emit_bits(0xFF, 8);
  e.emit_bits(0x1, 1);
  e.flush_bits();
  EXPECT_EQ(Bytes(out.data, out.data + out.length), (Bytes{0xFF, 0x00, 0xFF, 0x00}));
  xpeg_free(out.data);
}

struct DecTables {
  HuffDecTable dc, ac;
  DecTables() {
    EXPECT_TRUE(xpeg_make_d_derived_tbl(BITS_DC_LUMINANCE, VAL_DC_LUMINANCE, true, 0, dc));
    EXPECT_TRUE(xpeg_make_d_derived_tbl(BITS_AC_LUMINANCE, VAL_AC_LUMINANCE, false, 0, ac));
  }
};

TEST(XpegHuffman, DecodesHandWrittenBlocks) {
  const DecTables t;
  struct Case {
    const char* bits;
    int lastDc;
    int dc;
    int zigzag, value;  // one AC coefficient, or zigzag 0 for none
  } cases[] = {
      {"00 1010", 7, 7, 0, 0},
      {"010 0 1010", 5, 4, 0, 0},
      {"1110 100000 1010", 0, 32, 0, 0},
      {"00 11111111001 00 1 1010", 0, 0, 17, 1},
      {"00 01 10 1010", 0, 0, 1, 2},  // symbol 0x02 (size 2), bits 10
      {"00 01 01 1010", 0, 0, 1, -2},  // bits 01: a negative value
      {"00 1111001 011 1010", 0, 0, 2, -4},  // 0x13: run 1, size 3, ten bits in all
  };
  for (const Case& c : cases) {
    const Bytes data = FromBits(c.bits);
    BitReader r;
    r.data = data.data();
    r.size = data.size();
    int16_t coef[64] = {};
    EXPECT_EQ(decode_one_block(r, c.lastDc, t.dc, t.ac, coef), c.dc) << c.bits;
    EXPECT_EQ(coef[0], c.dc);
    for (int k = 1; k < 64; ++k)
      EXPECT_EQ(coef[kNaturalOrder[k]], k == c.zigzag ? c.value : 0) << c.bits << " k=" << k;
  }
}

// A block decoded symbol by symbol: the code, then its value bits.
int DecodeBySymbols(BitReader& r, int lastDc, const HuffDecTable& dc, const HuffDecTable& ac,
                    int16_t* coef) {
  auto extend = [](uint32_t v, int s) { return int(v) < (1 << (s - 1)) ? int(v) - (1 << s) + 1 : int(v); };
  int s = xpeg_huff_decode(r, dc);
  const int value = int16_t(uint16_t(uint32_t(lastDc) + uint32_t(s ? extend(r.GetBits(s), s) : 0)));
  coef[0] = int16_t(value);
  for (int k = 1; k < 64; ++k) {
    const int rs = xpeg_huff_decode(r, ac);
    s = rs & 15;
    if (!s) {
      if (rs >> 4 != 15) break;
      k += 15;
      continue;
    }
    k += rs >> 4;
    const bool last = k >= 63;
    coef[kNaturalOrder[last ? 63 : k]] = int16_t(extend(r.GetBits(s), s));
    if (last) break;
  }
  return value;
}

// Short codes with their value bits take one lookup; on any bits, stuffed
// bytes and markers included, a block must read as it does symbol by symbol.
TEST(XpegHuffman, BlocksReadAsTheirSymbolsDo) {
  for (int chroma = 0; chroma < 2; ++chroma) {
    HuffDecTable dc, ac;
    ASSERT_TRUE(xpeg_make_d_derived_tbl(chroma ? BITS_DC_CHROMINANCE : BITS_DC_LUMINANCE,
                                        chroma ? VAL_DC_CHROMINANCE : VAL_DC_LUMINANCE, true, chroma, dc));
    ASSERT_TRUE(xpeg_make_d_derived_tbl(chroma ? BITS_AC_CHROMINANCE : BITS_AC_LUMINANCE,
                                        chroma ? VAL_AC_CHROMINANCE : VAL_AC_LUMINANCE, false, chroma, ac));
    uint32_t seed = 3;
    for (int stream = 0; stream < 200; ++stream) {
      Bytes data(64 + stream * 7);
      for (auto& b : data) {
        seed = seed * 1103515245u + 12345u;
        // Half the streams biased towards zero bits, so that blocks end early
        // and values stay small; the rest uniform, for the long codes.
        b = uint8_t(stream % 2 ? seed >> 16 : (seed >> 16) & (seed >> 24));
        if ((seed >> 8) % 97 == 0) b = 0xFF;
      }
      BitReader a, b;
      a.data = b.data = data.data();
      a.size = b.size = data.size();
      int lastA = 0, lastB = 0;
      for (int block = 0; block < 40; ++block) {
        int16_t ca[64] = {}, cb[64] = {};
        lastA = decode_one_block(a, lastA, dc, ac, ca);
        lastB = DecodeBySymbols(b, lastB, dc, ac, cb);
        ASSERT_EQ(lastA, lastB) << stream << " " << block;
        ASSERT_EQ(0, std::memcmp(ca, cb, sizeof ca)) << stream << " " << block;
        ASSERT_EQ(a.pos, b.pos);
        ASSERT_EQ(a.bits, b.bits);
        ASSERT_EQ(a.marker, b.marker);
      }
    }
  }
}

// The reader takes several bytes at a time where none is 0xFF; on stuffed
// data it must give the payload's bits in order, then zero bits from the
// marker on.
TEST(XpegHuffman, TheReaderGivesThePayloadBitsInOrder) {
  uint32_t seed = 9;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 300; ++round) {
    Bytes payload(size_t(1 + next() % 64));
    for (auto& b : payload) b = next() % 6 == 0 ? 0xFF : uint8_t(next());
    Bytes data;
    for (uint8_t b : payload) {
      data.push_back(b);
      if (b == 0xFF) data.push_back(0);
    }
    for (int fill = int(next() % 3); fill > 0; --fill) data.push_back(0xFF);
    if (round % 2) data.insert(data.end(), {0xFF, 0xD9, 0x55, 0x66});
    auto heap = std::make_unique<uint8_t[]>(data.size());  // exact size, for ASan
    std::copy(data.begin(), data.end(), heap.get());
    BitReader r;
    r.data = heap.get();
    r.size = data.size();
    size_t at = 0;  // bit position in the payload
    while (at < payload.size() * 8 + 40) {
      const int n = 1 + int(next() % 16);
      uint32_t want = 0;
      for (int i = 0; i < n; ++i, ++at) {
        const int bit = at < payload.size() * 8 ? (payload[at / 8] >> (7 - at % 8)) & 1 : 0;
        want = (want << 1) | uint32_t(bit);
      }
      ASSERT_EQ(r.GetBits(n), want) << "round " << round << " bit " << at;
    }
  }
}

TEST(XpegHuffman, MarkersAndTheEndGiveZeroBits) {
  const DecTables t;
  // DC "010 1", then a marker or the end: nothing after it is read, and
  // every later block decodes from zero bits.
  for (const Bytes& data : {Bytes{0x5F, 0xFF, 0xD9, 0x12, 0x34}, Bytes{0x5F}}) {
    auto heap = std::make_unique<uint8_t[]>(data.size());  // exact size, for ASan
    std::copy(data.begin(), data.end(), heap.get());
    BitReader r;
    r.data = heap.get();
    r.size = data.size();
    int16_t coef[64] = {};
    EXPECT_EQ(decode_one_block(r, 0, t.dc, t.ac, coef), 1);
    EXPECT_EQ(r.pos, data.size() > 1 ? 3u : 1u);
    for (int i = 0; i < 1000; ++i) decode_one_block(r, 0, t.dc, t.ac, coef);
    EXPECT_LE(r.pos, data.size());
  }
}

TEST(XpegHuffman, RunPastTheEndLandsOnTheLastCoefficient) {
  const DecTables t;
  // Symbol 0x01 at k = 1 .. then run 15 / size 1 from k = 60: k = 75 > 63.
  static const Tables e;
  std::string bits = "00";
  for (int k = 1; k < 60; ++k) bits += " 00 1";  // 59 ones
  bits += " " + Code(e.acL, 0xF1) + " 1";
  const Bytes data = FromBits(bits);
  BitReader r;
  r.data = data.data();
  r.size = data.size();
  int16_t coef[64] = {};
  decode_one_block(r, 0, t.dc, t.ac, coef);
  EXPECT_EQ(coef[63], 1);
  EXPECT_EQ(coef[kNaturalOrder[60]], 0);
}

TEST(XpegHuffman, DecoderRefusesBadTables) {
  HuffDecTable d;
  uint8_t bits[17] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 2};  // 257 codes
  uint8_t vals[257] = {};
  EXPECT_FALSE(xpeg_make_d_derived_tbl(bits, vals, false, 0, d));
  EXPECT_FALSE(xpeg_make_d_derived_tbl(BITS_DC_LUMINANCE, VAL_DC_LUMINANCE, true, 4, d));
  uint8_t dcVals[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16};
  EXPECT_FALSE(xpeg_make_d_derived_tbl(BITS_DC_LUMINANCE, dcVals, true, 0, d));
  EXPECT_TRUE(xpeg_make_d_derived_tbl(BITS_DC_LUMINANCE, dcVals, false, 0, d));
}

}  // namespace
