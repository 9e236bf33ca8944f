#include "appshare/dlc/xpeght.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& table, int width, int height) {
  XpeghtWork work;
  int length = 0;
  const uint8_t* form = xpeght_encode(work, table.data(), width, height, &length);
  return Bytes(form, form + length);
}

Bytes Decode(const Bytes& form, int width, int height, bool* ok) {
  XpeghtWork work;
  Bytes table(size_t((width + 7) / 8) * size_t((height + 7) / 8), 0xEE);
  *ok = xpeght_decode(work, form.data(), form.size(), width, height, table.data()) == 1;
  return table;
}

// The upper half of the block rows hollow.
Bytes HalfTable(int cols, int rows) {
  Bytes t(size_t(cols) * size_t(rows), 0);
  for (int i = 0; i < cols * rows / 2; ++i) t[size_t(i)] = 1;
  return t;
}

void ExpectRoundTrip(const Bytes& table, int width, int height) {
  bool ok = false;
  EXPECT_EQ(Decode(Encode(table, width, height), width, height, &ok), table);
  EXPECT_TRUE(ok);
}

TEST(Xpeght, UniformTablesAreOneByte) {
  struct Case {
    int width, height;
  } cases[] = {{1, 1}, {64, 64}, {17, 300}, {880, 880}, {1024, 768}};
  for (const Case& c : cases) {
    const size_t blocks = size_t((c.width + 7) / 8) * size_t((c.height + 7) / 8);
    EXPECT_EQ(Encode(Bytes(blocks, 0), c.width, c.height), Bytes{0x52}) << c.width;
    EXPECT_EQ(Encode(Bytes(blocks, 1), c.width, c.height), Bytes{0x58}) << c.width;
    ExpectRoundTrip(Bytes(blocks, 0), c.width, c.height);
    ExpectRoundTrip(Bytes(blocks, 1), c.width, c.height);
  }
}

TEST(Xpeght, ShortRunsAsRunBytesOrBitMap) {
  Bytes first(64, 0);
  first[0] = 1;
  EXPECT_EQ(Encode(first, 64, 64), (Bytes{0x40, 1, 63}));
  ExpectRoundTrip(first, 64, 64);

  // Two runs over four blocks: the run list is larger than the bit map,
  // whose four bits sit in the low bits of its byte.
  const Bytes small = {1, 0, 0, 0};
  EXPECT_EQ(Encode(small, 16, 16), (Bytes{0x00, 0x08}));
  ExpectRoundTrip(small, 16, 16);

  EXPECT_EQ(Encode(HalfTable(16, 16), 128, 128), (Bytes{0x40, 128, 128}));
  ExpectRoundTrip(HalfTable(16, 16), 128, 128);
}

TEST(Xpeght, LongRunsAsLargeCodes) {
  EXPECT_EQ(Encode(HalfTable(32, 32), 256, 256),
            (Bytes{0x64, 2, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}));
  ExpectRoundTrip(HalfTable(32, 32), 256, 256);

  // Below 768 blocks an entry is one word: position x 512 + length - 256.
  Bytes t(20 * 20, 0);  // 400 blocks
  t[0] = 1;
  EXPECT_EQ(Encode(t, 160, 160), (Bytes{0x44, 0x02, 0x8F, 0x01}));
  ExpectRoundTrip(t, 160, 160);

  // First block 0: 300 zeros then ones; 900 blocks take four-byte entries.
  Bytes u(30 * 30, 1);
  for (int i = 0; i < 300; ++i) u[size_t(i)] = 0;
  EXPECT_EQ(Encode(u, 240, 240), (Bytes{0x66, 2, 0, 0, 0, 44, 0, 0, 0x01, 0x58}));
  ExpectRoundTrip(u, 240, 240);
}

TEST(Xpeght, LongRunLateInTheScanFallsBackToBitMap) {
  // 128 single-block runs, then a run of 300: the large code would sit at
  // position 128.
  const int cols = 64, rows = 8;  // 512 blocks
  Bytes t(size_t(cols * rows), 0);
  for (int s = 0; s < 128; ++s) {  // scan positions: row 1 runs right to left
    const int r = s / cols, c = r ? cols - 1 - s % cols : s % cols;
    t[size_t(r * cols + c)] = uint8_t(s & 1);
  }
  // Scan position 127 is 1, the 384 blocks after it 0.
  const Bytes form = Encode(t, cols * 8, rows * 8);
  ASSERT_EQ(form.size(), 1u + 64u);
  EXPECT_EQ(form[0], 0x00);
  ExpectRoundTrip(t, cols * 8, rows * 8);
}

TEST(Xpeght, GolombCodes) {
  // Runs 1, 1: E = 1, the codes at bits 3-5 and 6-8.
  bool ok = false;
  EXPECT_EQ(Decode(Bytes{0x41, 0x49, 0x00}, 16, 8, &ok), (Bytes{1, 0}));
  EXPECT_TRUE(ok);

  // Eight rows alternating 1 and 0: eight runs of 8, each "1 1 1 0".
  Bytes rows(64, 0);
  for (int r = 0; r < 8; r += 2)
    for (int c = 0; c < 8; ++c) rows[size_t(r * 8 + c)] = 1;
  const Bytes form = {0x41, 0xBB, 0xBB, 0xBB, 0xBB, 0x03};
  EXPECT_EQ(Encode(rows, 64, 64), form);
  EXPECT_EQ(Decode(form, 64, 64, &ok), rows);
  EXPECT_TRUE(ok);
}

TEST(Xpeght, CheckerboardUsesBitMap) {
  for (int side : {8, 64}) {  // 64 runs, and 4,096 runs (scan abandoned)
    Bytes t(size_t(side * side));
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) t[size_t(r * side + c)] = uint8_t((r + c) & 1);
    const Bytes form = Encode(t, side * 8, side * 8);
    ASSERT_EQ(form.size(), 1 + t.size() / 8);
    EXPECT_EQ(form[0], 0x00);
    EXPECT_EQ(form[1], 0x55);
    EXPECT_EQ(form[1 + side / 8], 0xAA);
    ExpectRoundTrip(t, side * 8, side * 8);
  }
}

TEST(Xpeght, SerpentineScanWrapsRows) {
  // Row 0 ends with ones that continue into the end of row 1 (scanned
  // right to left): one run across the row boundary.
  Bytes t(16, 0);  // 4 x 4 blocks -> d = 2
  t[2] = t[3] = t[7] = 1;
  bool ok = false;
  // Runs 2 (zeros), 3 (ones), 11 (zeros): ratio 1.5, Golomb 2 bytes (E = 6;
  // codes 1 10, 1 01, 1 01 00) brings it to 1.
  EXPECT_EQ(Encode(t, 32, 32), (Bytes{0x43, 0x5E, 0x0B}));
  EXPECT_EQ(Decode(Bytes{0x42, 2, 3, 11}, 32, 32, &ok), t);
  EXPECT_TRUE(ok);
}

TEST(Xpeght, DecoderRefusesBrokenForms) {
  struct Case {
    const char* what;
    Bytes form;
    int width, height;
  } cases[] = {
      {"bit map shorter than the table", {0x00, 0x55}, 64, 16},
      {"run bytes end early", {0x40, 1, 2}, 64, 64},
      {"large-code count above 50", {0x64, 51}, 256, 256},
      {"large codes cut off", {0x64, 2, 0, 0, 1, 0}, 256, 256},
      {"count byte missing", {0x64}, 256, 256},
      {"Golomb stream ends early", {0x41, 0x49, 0x00}, 64, 64},
      {"Golomb code cut inside its three bits", {0x41, 0x0C}, 64, 64},
      {"empty", {}, 8, 8},
  };
  for (const Case& c : cases) {
    XpeghtWork work;
    Bytes table(size_t((c.width + 7) / 8) * size_t((c.height + 7) / 8), 0xEE);
    EXPECT_EQ(xpeght_decode(work, c.form.data(), c.form.size(), c.width, c.height, table.data()), 0)
        << c.what;
  }
}

TEST(Xpeght, DecodeStopsAtTheTableEnd) {
  // A run longer than the table fills only its B bytes.
  auto table = std::make_unique<uint8_t[]>(4);  // exact size, for ASan
  XpeghtWork work;
  const Bytes form = {0x40, 200};
  EXPECT_EQ(xpeght_decode(work, form.data(), form.size(), 16, 16, table.get()), 1);
  EXPECT_EQ(Bytes(table.get(), table.get() + 4), (Bytes{1, 1, 1, 1}));
}

}  // namespace
