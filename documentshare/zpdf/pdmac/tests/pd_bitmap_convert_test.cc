/*
 * Checks the conversion of document bitmap records into a header and pixel rows. Most tests fill a
 * record, a colour table and row data by hand, run the converter and compare the bytes that come
 * out. Between them they cover palettised depths, direct colour, row order, refused records and
 * the path through a CPDBitmap. Rows are padded to four bytes on both sides, which explains most
 * of the sizes expected here.
 */
#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

// Owns the two separate blocks a conversion returns and releases them with free. After a refused
// conversion the pointers may still be null, which free accepts.
struct Converted {
  tagBITMAPINFO* header = nullptr;
  unsigned char* rows = nullptr;
  ~Converted() {
    std::free(header);
    std::free(rows);
  }
};

std::vector<unsigned char> Bytes(const unsigned char* p, size_t n) { return {p, p + n}; }

// A 2 x 2, 4-bit, uncompressed record with a table of 3 entries, its rows
// (bottom-up, 4 bytes each) holding indices 1 2 / 0 7, written by hand.
TEST(BitmapConvertTest, HandWrittenFourBitRecordWithAShortTable) {
  const unsigned char fixture[] = {
      0x02, 0x00,              // width 2
      0x02, 0x00,              // height 2
      0x04,                    // bits per pixel
      0x00,                    // compression: raw
      0x08, 0x00, 0x00, 0x00,  // data length 8
      0x10, 0x20, 0x30,        // entry 0
      0xFF, 0x00, 0x00,        // entry 1: red
      0x00, 0x00, 0xFF,        // entry 2: blue
      0x12, 0x00, 0x00, 0x00,  // row 0: 1, 2
      0x07, 0x00, 0x00, 0x00,  // row 1: 0, 7 (past the table)
  };
  tagPDBitmap record{};
  record.width = static_cast<uint16_t>(fixture[0] | fixture[1] << 8);
  record.height = static_cast<uint16_t>(fixture[2] | fixture[3] << 8);
  record.bitsPerPixel = fixture[4];
  record.compression = fixture[5];
  // Copied rather than assembled by shifts, so the expected length of 8 relies on a little-endian
  // host.
  std::memcpy(&record.pixelDataSize, fixture + 6, 4);
  std::vector<unsigned char> table(fixture + 10, fixture + 19);
  std::vector<unsigned char> data(fixture + 19, fixture + sizeof fixture);

  Converted out;
  ASSERT_NE(ConvertPDBitmaptoBitmap(&record, reinterpret_cast<tagPDColor*>(table.data()),
                                    table.size(), data.data(), record.pixelDataSize, &out.header,
                                    &out.rows),
            0);
  EXPECT_EQ(out.header->bmiHeader.biBitCount, 24);
  // Two pixels take 6 bytes, padded to 8.
  EXPECT_EQ(out.header->bmiHeader.biSizeImage, 16u);  // stride 8 x 2
  // Index 7 lies past the three table entries and comes out in the colour of entry 0, just like
  // the index 0 before it. Table colours keep their byte order.
  EXPECT_EQ(Bytes(out.rows, 16),
            (std::vector<unsigned char>{0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0, 0,  //
                                        0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0, 0}));
}

TEST(BitmapConvertTest, EightBitPalettisedBecomesRgbRows) {
  tagPDBitmap record{3, 1, 8, 0, 0, 4};
  std::vector<tagPDColor> table(256, tagPDColor{0, 0, 0});
  table[5] = {1, 2, 3};
  table[9] = {7, 8, 9};
  // Three indices and one padding byte; the output row likewise grows from 9 bytes to 12.
  unsigned char data[] = {5, 9, 5, 0};
  Converted out;
  ASSERT_NE(ConvertPDBitmaptoBitmap(&record, table.data(), 768, data, 4, &out.header, &out.rows), 0);
  EXPECT_EQ(out.header->bmiHeader.biBitCount, 24);
  EXPECT_EQ(out.header->bmiHeader.biSizeImage, 12u);
  EXPECT_EQ(Bytes(out.rows, 9), (std::vector<unsigned char>{1, 2, 3, 7, 8, 9, 1, 2, 3}));
}

// Nine one-bit pixels need a second byte, whose top bit is column 8. The two rows are opposites,
// so a reader that stayed in the first byte or took the wrong row would fail. An output row is 27
// bytes, padded to 28.
TEST(BitmapConvertTest, OneBitColumnEightComesFromTheSecondByte) {
  tagPDBitmap record{9, 2, 1, 0, 0, 8};
  tagPDColor table[2] = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};
  unsigned char data[] = {0x00, 0x80, 0, 0, 0xFF, 0x00, 0, 0};
  Converted out;
  ASSERT_NE(ConvertPDBitmaptoBitmap(&record, table, 6, data, 8, &out.header, &out.rows), 0);
  const size_t stride24 = 28;
  EXPECT_EQ(out.rows[3 * 8], 0xFF);             // row 0, column 8 set
  EXPECT_EQ(out.rows[3 * 7], 0x00);
  EXPECT_EQ(out.rows[stride24 + 3 * 8], 0x00);  // row 1, column 8 clear
  EXPECT_EQ(out.rows[stride24 + 3 * 7], 0xFF);
}

// The first and third bytes change places at 24 and 32 bits, with the fourth byte left alone, and
// the two bytes change places at 16 bits.
TEST(BitmapConvertTest, DirectColourSwapsWithoutATable) {
  struct Case {
    unsigned char bits;
    std::vector<unsigned char> in, want;
  } const cases[] = {
      {24, {1, 2, 3, 0}, {3, 2, 1}},
      {32, {1, 2, 3, 4}, {3, 2, 1, 4}},
      {16, {1, 2, 0, 0}, {2, 1}},
  };
  for (const Case& c : cases) {
    tagPDBitmap record{1, 1, c.bits, 0, 0, 4};
    std::vector<unsigned char> data = c.in;
    Converted out;
    ASSERT_NE(ConvertPDBitmaptoBitmap(&record, nullptr, 0, data.data(), 4, &out.header, &out.rows), 0);
    EXPECT_EQ(Bytes(out.rows, c.want.size()), c.want) << int(c.bits);
  }
  // A palettised bitmap without a table comes back as decompressed.
  tagPDBitmap record{2, 1, 4, 0, 0, 4};
  unsigned char data[] = {0x12, 0, 0, 0};
  Converted out;
  ASSERT_NE(ConvertPDBitmaptoBitmap(&record, nullptr, 0, data, 4, &out.header, &out.rows), 0);
  EXPECT_EQ(out.header->bmiHeader.biBitCount, 4);
  EXPECT_EQ(out.rows[0], 0x12);
}

// The height is made positive in the caller's header, yet the rows are not turned over. Each row
// is 3 bytes padded to 4, and the swap moves its first byte to offset 2, so row 2 carries its 3
// from in[8] to out[10].
TEST(BitmapConvertTest, NegativeHeightRowsKeepTheirOrder) {
  auto* header = static_cast<tagBITMAPINFO*>(std::calloc(1, sizeof(tagBITMAPINFO)));
  header->bmiHeader.biWidth = 1;
  header->bmiHeader.biHeight = -5;
  header->bmiHeader.biBitCount = 24;
  // The filler 0xEE matches none of the expected values 1 to 5, so a row that was never written
  // shows up.
  std::vector<unsigned char> in(20), out(20, 0xEE);
  for (int y = 0; y < 5; ++y) in[4 * y] = static_cast<unsigned char>(y + 1);
  SwapBitmapBits(header, out.data(), in.data());
  EXPECT_EQ(header->bmiHeader.biHeight, 5);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(out[4 * y + 2], y + 1) << y;
  std::free(header);
  // A null header has to be harmless: the call must simply return.
  SwapBitmapBits(nullptr, out.data(), in.data());
}

// The last case would need 65535 x 65535 x 4 bytes, about 17 GB, which no longer fits a 32-bit
// size; it must be turned down before any such allocation.
TEST(BitmapConvertTest, RecordsThatDoNotFitAreRefused) {
  unsigned char data[16] = {};
  struct Case {
    tagPDBitmap record;
    unsigned long length;
  } const cases[] = {
      {{0, 1, 24, 0, 0, 4}, 4},          // no width
      {{1, 0, 24, 0, 0, 4}, 4},          // no height
      {{1, 1, 7, 0, 0, 4}, 4},           // no such depth
      {{65535, 65535, 32, 0, 0, 16}, 16},  // beyond the pixel cap
  };
  for (const Case& c : cases) {
    tagPDBitmap record = c.record;
    Converted out;
    EXPECT_EQ(ConvertPDBitmaptoBitmap(&record, nullptr, 0, data, c.length, &out.header, &out.rows), 0);
  }
  Converted out;
  EXPECT_EQ(ConvertCPDBitmaptoBitmap(nullptr, &out.header, &out.rows), 0);
  EXPECT_EQ(PDBitmaptoMacBitmap(nullptr, &out.header), nullptr);
}

TEST(BitmapConvertTest, DocumentBitmapGoesThroughItsBuffers) {
  CPDBitmap bitmap;
  bitmap.SetPDBitmapStru(tagPDBitmap{1, 1, 1, 0, 0, 4});
  auto* table = static_cast<unsigned char*>(PDAllocMem0(6));
  // Only the second of the two entries is filled. The top bit of the data byte is set, so the
  // single pixel must pick that entry.
  table[3] = 0x11, table[4] = 0x22, table[5] = 0x33;
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(4));
  bits[0] = 0x80;
  // Both buffers are handed to the bitmap and not freed by the test, which releases only the
  // converted rows and header.
  bitmap.SetPDBitmapExtraData(table, 6, bits, 4);
  tagBITMAPINFO* header = nullptr;
  unsigned char* rows = PDBitmaptoMacBitmap(&bitmap, &header);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(Bytes(rows, 3), (std::vector<unsigned char>{0x11, 0x22, 0x33}));
  std::free(rows);
  std::free(header);
  // A record claiming more data than the buffer holds is refused.
  bitmap.GetPDBitmapStru().pixelDataSize = 5;
  EXPECT_EQ(PDBitmaptoMacBitmap(&bitmap, &header), nullptr);
}

}  // namespace
