/*
 * Checks the import of JPEGs, packed DIBs and raw pixel images into a document page, along with
 * the sizing, validation and row conversion helpers beneath it. Most tests build their input bytes
 * in memory, import them through the fixture's document and shape, then follow the returned
 * drawing id to its blit record and from there to the stored bitmap. An id of 0 means refusal, and
 * refused input must leave the page as it was. The document and shape persist within one test, so
 * repeated imports there see what earlier ones stored.
 */
#include "documentshare/recordzpdf/pd_picture_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/recordzpdf/pd_bitblt_convert.h"
#include "documentshare/recordzpdf/tests/pd_import_fixture.h"
#include "platform/gfx/image.h"

namespace {

using platform::gfx::Image;
using Bytes = std::vector<uint8_t>;

using PDPicturePageTest = PDImportTest;

// The expected sizes fit about 17.7165 twips a pixel with the fraction dropped: 800 gives 14173
// and 600 gives 10629. A width of 1849 stays under the 32768 limit at 32757, while 1850 would
// reach 32775 and is held at 32768, with the other side reduced in proportion. A zero, negative or
// over-long side makes both results 0, not just its own.
TEST(PDPictureFrameTest, PixelsToTwipsWithTheLongerSideLimited) {
  const struct {
    int64_t w, h;
    long tw, th;
  } cases[] = {
      {800, 600, 14173, 10629},   {2000, 1000, 32768, 16383}, {1000, 2000, 16383, 32768},
      {1, 1, 17, 17},             {1224, 1584, 21684, 28062}, {1849, 10, 32757, 177},
      {1850, 10, 32768, 176},     {0, 5, 0, 0},               {5, -1, 0, 0},
      {40000, 10, 0, 0},
  };
  for (const auto& c : cases) {
    const tagPOINT f = PDPictureFrameTwips(c.w, c.h);
    EXPECT_EQ(f.x, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(f.y, c.th) << c.w << "x" << c.h;
  }
  // The point is converted in place, and the fraction is dropped towards zero: -3 is about -53.15
  // and must become -53, not -54.
  tagPOINT p{100, -3};
  ImgDPtoTWIPS(&p);
  EXPECT_EQ(p.x, 1771);
  EXPECT_EQ(p.y, -53);
}

// Draws a sparse pattern that varies across the picture, so the encoder has real content to
// compress. A failed encode comes back as an empty buffer, which callers must catch before
// trusting what follows.
Bytes Jpeg(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) img.SetPixel(x, y, {uint8_t(x), uint8_t(y), 90, 255});
  return img.EncodeJpeg(80).value_or(Bytes{});
}

TEST_F(PDPicturePageTest, A2000By1000JpegGivesAPageOf32768By16383Twips) {
  Bytes jpeg = Jpeg(2000, 1000);
  ASSERT_FALSE(jpeg.empty());
  // Kept apart from the buffer handed to the import, because that buffer is wiped below and could
  // no longer serve as the reference.
  const Bytes original = jpeg;
  const unsigned long id =
      AddJpgPageFromMemory(reinterpret_cast<const char*>(jpeg.data()), jpeg.size(), doc.get(), &shape);
  ASSERT_NE(id, 0u);
  ExpectFrame(32768, 16383);
  auto* blt = Drawing<CPDBitmapBlt>(id);
  ASSERT_NE(blt, nullptr);
  const tagBitmapBlt& s = blt->GetPDBitmapBltStru();
  // The destination is in twips and equals the frame, while the source is in pixels. The 2000
  // pixel side passes the limit, so the scale here is 32768 / 2000 and not the usual one.
  EXPECT_EQ(s.destX, 0);
  EXPECT_EQ(s.destY, 0);
  EXPECT_EQ(s.destWidth, 32768);
  EXPECT_EQ(s.destHeight, 16383);
  EXPECT_EQ(s.srcWidth, 2000);
  EXPECT_EQ(s.srcHeight, 1000);
  EXPECT_EQ(s.brushId, kPDNoObjectID);
  // JPEG bitmaps are shared by the document.
  EXPECT_TRUE(CPDIDObject::IsGlobalObject(s.bitmapId));
  CPDBitmap* bitmap = StoredBitmap(s.bitmapId);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetPDBitmapStru().compression, kBitmapJpeg);
  EXPECT_EQ(bitmap->GetPDBitmapStru().width, 2000);
  EXPECT_EQ(bitmap->GetPDBitmapStru().height, 1000);
  ASSERT_EQ(bitmap->GetBitmapBitsBufferSize(), original.size());
  // The stored bytes are a copy: the caller's buffer stays the caller's.
  std::fill(jpeg.begin(), jpeg.end(), 0);
  EXPECT_EQ(std::memcmp(bitmap->GetBitmapBitsBuffer(), original.data(), original.size()), 0);
}

// Both imports return usable drawings, but they must point at one bitmap id. The resource count
// proves that no second, unreferenced copy was left behind.
TEST_F(PDPicturePageTest, An800By600JpegTwiceKeepsOneStoredJpeg) {
  const Bytes jpeg = Jpeg(800, 600);
  const auto* data = reinterpret_cast<const char*>(jpeg.data());
  const unsigned long a = AddJpgPageFromMemory(data, jpeg.size(), doc.get(), &shape);
  const unsigned long b = AddJpgPageFromMemory(data, jpeg.size(), doc.get(), &shape);
  ASSERT_TRUE(a && b);
  ExpectFrame(14173, 10629);
  EXPECT_EQ(Drawing<CPDBitmapBlt>(a)->GetPDBitmapBltStru().bitmapId,
            Drawing<CPDBitmapBlt>(b)->GetPDBitmapBltStru().bitmapId);
  EXPECT_EQ(Resources(CPDBitmap::GetType()).size(), 1u);
}

TEST_F(PDPicturePageTest, JpegsCutShortOrNotJpegAreRefusedLeavingThePage) {
  const Bytes jpeg = Jpeg(64, 48);
  ASSERT_GT(jpeg.size(), 400u);
  // Finds the start-of-scan marker, FF DA, beginning after the two-byte start marker. In
  // compressed data an FF is followed by 00 or a restart code, so the picture bytes cannot produce
  // a false match. Zero means none was found, since a real position is at least 2.
  size_t sos = 0;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  ASSERT_NE(sos, 0u);
  // The cuts fall in different places: after the scan data, inside it, right behind its header,
  // and within an earlier segment. The 14 bytes kept in the third case are the marker plus the
  // 12-byte header of a three-component scan.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"end marker missing", Bytes(jpeg.begin(), jpeg.end() - 2)},
      {"half the scan", Bytes(jpeg.begin(), jpeg.begin() + long(sos + (jpeg.size() - sos) / 2))},
      {"scan header only", Bytes(jpeg.begin(), jpeg.begin() + long(sos + 14))},
      {"cut in a header segment", Bytes(jpeg.begin(), jpeg.begin() + 30)},
      {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"start marker only", Bytes{0xFF, 0xD8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AddJpgPageFromMemory(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size(), doc.get(),
                                   &shape),
              0u);
    // Checked after each case because they share one page; a leftover from one refusal would
    // otherwise be blamed on a later one.
    ExpectUntouched();
  }
  // A null pointer must be refused even though the stated length is not zero.
  EXPECT_EQ(AddJpgPageFromMemory(nullptr, 10, doc.get(), &shape), 0u);
}

// A segment length is big-endian and counts its own two bytes, so 00 02 is an empty segment and 00
// 01 is impossible. Within a scan, FF 00 is a data byte and FF D3 a restart, and neither ends it.
// FF C4 does end it, and the walk goes on to the next segment. Extra FF bytes before a marker code
// are only filler.
TEST(PDJpegStructureTest, SegmentsAndScansMustRunToTheEndMarker) {
  const struct {
    const char* name;
    Bytes bytes;
    bool complete;
  } cases[] = {
      {"scan then end", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9}, true},
      {"stuffed byte and restart in the scan",
       {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xD9}, true},
      {"fill bytes before markers",
       {0xFF, 0xD8, 0xFF, 0xFF, 0xE0, 0x00, 0x03, 0x01, 0xFF, 0xDA, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0xD9}, true},
      {"two scans", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x01, 0xFF, 0xC4, 0x00, 0x03, 0x00, 0xFF, 0xDA, 0x00,
                     0x02, 0x02, 0xFF, 0xD9},
       true},
      {"no scan", {0xFF, 0xD8, 0xFF, 0xD9}, false},
      {"scan runs off the end", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0x00}, false},
      {"segment longer than the data", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x01, 0x02}, false},
      {"segment length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9}, false},
      {"garbage between segments", {0xFF, 0xD8, 0x00, 0xFF, 0xD9}, false},
      {"no start marker", {0xFF, 0xD9, 0xFF, 0xD9}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PDJpegIsComplete(c.bytes.data(), c.bytes.size()), c.complete) << c.name;
}

// A packed DIB of 2 x 2 pixels at 1 bit, written from the layout: the
// 40-byte header, two colour entries (blue, green, red, 0) and two rows
// of 4 bytes, bottom row first.
Bytes TwoByTwoPackedDib(int32_t height) {
  // Each row holds two pixels in the top two bits of its first byte, and the rest pads it to 4
  // bytes. 0x80 is binary 10, meaning colour 1 then colour 0.
  Bytes b = {
      0x28, 0x00, 0x00, 0x00,  // header size 40
      0x02, 0x00, 0x00, 0x00,  // width 2
      0x02, 0x00, 0x00, 0x00,  // height 2
      0x01, 0x00,              // planes 1
      0x01, 0x00,              // bit count 1
      0x00, 0x00, 0x00, 0x00,  // compression none
      0x08, 0x00, 0x00, 0x00,  // image size 8
      0x00, 0x00, 0x00, 0x00,  // horizontal resolution
      0x00, 0x00, 0x00, 0x00,  // vertical resolution
      0x02, 0x00, 0x00, 0x00,  // colours used 2
      0x00, 0x00, 0x00, 0x00,  // colours important
      0x00, 0x00, 0x00, 0x00,  // colour 0: black
      0xFF, 0xFF, 0xFF, 0x00,  // colour 1: white
      0x80, 0x00, 0x00, 0x00,  // first row: white, black
      0x40, 0x00, 0x00, 0x00,  // second row: black, white
  };
  // The height follows the 4-byte size and the 4-byte width, hence offset 8. A negative value
  // declares the same rows to be top-down without changing another byte.
  std::memcpy(b.data() + 8, &height, 4);
  return b;
}

// Takes the scene as a parameter so that a test can pass its own fixture.
unsigned long ImportBmp(PDImportScene& t, const Bytes& b) {
  return AddBmpPageFromMemory(reinterpret_cast<const char*>(b.data()), b.size(), t.doc.get(), &t.shape);
}

TEST_F(PDPicturePageTest, HandWrittenTwoByTwoPackedDibImportsAsAPage) {
  const Bytes dib = TwoByTwoPackedDib(2);
  // 40 bytes of header, 8 of colour table and 8 of rows; the cut-by-one test relies on nothing
  // spare at the end.
  ASSERT_EQ(dib.size(), 56u);
  const unsigned long id = ImportBmp(*this, dib);
  ASSERT_NE(id, 0u);
  // Two pixels are about 35.43 twips, cut to 35.
  ExpectFrame(35, 35);
  const tagBitmapBlt& s = Drawing<CPDBitmapBlt>(id)->GetPDBitmapBltStru();
  EXPECT_EQ(s.destWidth, 35);
  EXPECT_EQ(s.destHeight, 35);
  EXPECT_EQ(s.srcWidth, 2);
  EXPECT_EQ(s.srcHeight, 2);
  CPDBitmap* bitmap = StoredBitmap(s.bitmapId);
  ASSERT_NE(bitmap, nullptr);
  // Unlike the JPEG case, a bitmap imported from a DIB gets an id that is not document-wide.
  EXPECT_FALSE(CPDIDObject::IsGlobalObject(s.bitmapId));
  EXPECT_EQ(bitmap->GetPDBitmapStru().bitsPerPixel, 1);
  const Decoded d = Decode(*bitmap);
  EXPECT_EQ(d.width, 2);
  EXPECT_EQ(d.height, 2);
  // The rows arrive bottom-up and are stored bottom-up, so they come back byte for byte, still at
  // 1 bit.
  EXPECT_EQ(d.rows, (Bytes{0x80, 0, 0, 0, 0x40, 0, 0, 0}));
  ASSERT_EQ(d.palette.size(), 2u);
  EXPECT_EQ(d.palette[0].rgbRed, 0);
  EXPECT_EQ(d.palette[1].rgbRed, 0xFF);
  EXPECT_EQ(d.palette[1].rgbBlue, 0xFF);
  // The caller's bytes are left as they were.
  EXPECT_EQ(dib, TwoByTwoPackedDib(2));
}

// The input bytes match the bottom-up case except for the sign of the height. The record must hold
// 2 and not -2, and the row order must be reversed on the way in, or the picture would appear
// upside down.
TEST_F(PDPicturePageTest, TopDownPackedDibIsSizedFromItsAbsoluteHeightAndKeepsItsPicture) {
  const Bytes dib = TwoByTwoPackedDib(-2);
  const unsigned long id = ImportBmp(*this, dib);
  ASSERT_NE(id, 0u);
  ExpectFrame(35, 35);
  const tagBitmapBlt& s = Drawing<CPDBitmapBlt>(id)->GetPDBitmapBltStru();
  EXPECT_EQ(s.srcHeight, 2);
  const Decoded d = Decode(*StoredBitmap(s.bitmapId));
  EXPECT_EQ(d.height, 2);
  // The first row given is the top one; stored rows run bottom-up.
  EXPECT_EQ(d.rows, (Bytes{0x40, 0, 0, 0, 0x80, 0, 0, 0}));
  EXPECT_EQ(dib, TwoByTwoPackedDib(-2));
}

TEST_F(PDPicturePageTest, PackedDibCutByOneByteIsRefused) {
  // The lost byte is only row padding, so all four pixels are still present. The import must
  // refuse it anyway, because the size check counts whole padded rows, in both row orders.
  for (int32_t height : {2, -2}) {
    Bytes dib = TwoByTwoPackedDib(height);
    dib.pop_back();
    EXPECT_EQ(ImportBmp(*this, dib), 0u);
    ExpectUntouched();
  }
}

TEST_F(PDPicturePageTest, TheSamePackedDibTwiceIsStoredOnce) {
  const Bytes dib = TwoByTwoPackedDib(2);
  const unsigned long a = ImportBmp(*this, dib), b = ImportBmp(*this, dib);
  ASSERT_TRUE(a && b);
  // Every import makes its own drawing, so the ids differ; only the bitmap behind them is shared.
  EXPECT_NE(a, b);
  EXPECT_EQ(Drawing<CPDBitmapBlt>(a)->GetPDBitmapBltStru().bitmapId,
            Drawing<CPDBitmapBlt>(b)->GetPDBitmapBltStru().bitmapId);
  EXPECT_EQ(Resources(CPDBitmap::GetType()).size(), 1u);
}

// A header alone, then the given bytes.
Bytes PackedDib(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t sizeImage, uint32_t used,
                const Bytes& rest) {
  // The values follow the header's field order, with one plane and zeros for both resolutions and
  // the important colours. The copy below depends on the structure being exactly 40 bytes without
  // padding.
  tagBITMAPINFOHEADER hd{40, w, h, 1, bits, compression, sizeImage, 0, 0, used, 0};
  Bytes b(40);
  std::memcpy(b.data(), &hd, 40);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST_F(PDPicturePageTest, PackedDibsThatDoNotHoldTogetherAreRefused) {
  // An 8-byte table of two colours plus two 4-byte rows is a complete body for a 2 x 2 picture at
  // 1 bit. Cases using it are therefore refused for their header values, not for missing data.
  const Bytes table2(8, 0), rows2x2(8, 0);
  Bytes table2rows = table2;
  table2rows.insert(table2rows.end(), rows2x2.begin(), rows2x2.end());
  // Several cases sit right on an edge. Three pixels at 24 bits take 9 bytes, padded to 12, so
  // three rows need 36 and 35 fall short. Zero colours used at 8 bits means a full table of 256
  // entries, 1024 bytes. A count of 0xFFFFFFFF times 4 would wrap in 32 bits, and INT32_MIN has no
  // positive counterpart. The 40000 wide picture has all its bytes and fails on width alone.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"shorter than the header", Bytes(39, 0)},
      {"zero width", PackedDib(0, 2, 1, 0, 0, 2, table2rows)},
      {"negative width", PackedDib(-2, 2, 1, 0, 0, 2, table2rows)},
      {"zero height", PackedDib(2, 0, 1, 0, 0, 2, table2rows)},
      {"lowest height", PackedDib(2, INT32_MIN, 1, 0, 0, 2, table2rows)},
      {"two bits a pixel", PackedDib(2, 2, 2, 0, 0, 2, table2rows)},
      {"JPEG inside", PackedDib(2, 2, 24, 4, 8, 0, Bytes(64, 0))},
      {"colours used past the data", PackedDib(2, 2, 8, 0, 0, 0xFFFFFFFF, table2rows)},
      {"whole table of 8 bits missing", PackedDib(2, 2, 8, 0, 0, 0, Bytes(64, 0))},
      {"24-bit rows short", PackedDib(3, 3, 24, 0, 0, 0, Bytes(35, 0))},
      {"run-length size past the data", PackedDib(4, 2, 8, 1, 400, 1, Bytes(20, 0))},
      {"run-length top-down", PackedDib(4, -2, 8, 1, 4, 1, Bytes{0, 0, 0, 0, 0, 0, 0, 1})},
      {"run-length of the wrong depth", PackedDib(4, 2, 4, 1, 4, 1, Bytes{0, 0, 0, 0, 0, 0, 0, 1})},
      {"run-length of no bytes", PackedDib(4, 2, 8, 1, 0, 1, Bytes(4, 0))},
      {"bit fields without masks", PackedDib(1, 1, 32, 3, 0, 0, Bytes(4, 0))},
      {"bit fields at 24 bits", PackedDib(1, 1, 24, 3, 0, 0, Bytes(16, 0))},
      {"wider than a record keeps", PackedDib(40000, 1, 8, 0, 0, 1, Bytes(4 + 40000, 0))},
      {"more pixels than the store takes", PackedDib(8193, 8193, 1, 0, 0, 1, Bytes(4, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The checker is asked directly as well as through the import, so a refusal is known to come
    // from validation and not from a later step.
    EXPECT_FALSE(PDCheckPackedDIB(c.bytes.data(), c.bytes.size()).has_value());
    EXPECT_EQ(ImportBmp(*this, c.bytes), 0u);
    ExpectUntouched();
  }
}

TEST_F(PDPicturePageTest, RunLengthPackedDibIsExpandedBeforeItIsStored) {
  // 4 x 2 at 8 bits with a grey table (entry i = i, i, i): row 0 = 7, 7,
  // 8, 9; end of line; row 1 = 4 x 3; end of bitmap.
  const Bytes rle = {0x02, 0x07, 0x01, 0x08, 0x01, 0x09, 0x00, 0x00, 0x04, 0x03, 0x00, 0x01};
  Bytes rest;
  // The header gives 0 colours used, so all 256 entries of 4 bytes must come before the run-length
  // data.
  for (int i = 0; i < 256; ++i) rest.insert(rest.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  rest.insert(rest.end(), rle.begin(), rle.end());
  const Bytes dib = PackedDib(4, 2, 8, 1, uint32_t(rle.size()), 0, rest);
  const unsigned long id = ImportBmp(*this, dib);
  ASSERT_NE(id, 0u);
  ExpectFrame(70, 35);
  const Decoded d = Decode(*StoredBitmap(Drawing<CPDBitmapBlt>(id)->GetPDBitmapBltStru().bitmapId));
  // A small 8-bit picture is stored at 24 bits through its table.
  ASSERT_EQ(d.bits, 24u);
  ASSERT_GE(d.rows.size(), 24u);
  // Four pixels of 3 bytes fill 12 bytes exactly, so the rows need no padding. Run-length data
  // starts with the bottom row, so 7, 7, 8, 9 comes first here too.
  EXPECT_EQ(Bytes(d.rows.begin(), d.rows.begin() + 24),
            (Bytes{7, 7, 7, 7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
}

// The three 4-byte masks lie between the header and the pixels; skipping them would make the red
// mask pass for the pixel data. Red is 31 in five bits, and shifting it up by three gives 0xF8,
// not a stretched 0xFF.
TEST_F(PDPicturePageTest, BitFieldMasksAreReadAfterTheHeader) {
  // 1 x 1 at 16 bits, masks red F800, green 07E0, blue 001F, one pure red
  // pixel (F800) and the row's padding.
  const Bytes dib = PackedDib(1, 1, 16, 3, 0, 0,
                              Bytes{0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x00, 0xF8, 0, 0});
  const unsigned long id = ImportBmp(*this, dib);
  ASSERT_NE(id, 0u);
  const Decoded d = Decode(*StoredBitmap(Drawing<CPDBitmapBlt>(id)->GetPDBitmapBltStru().bitmapId));
  ASSERT_EQ(d.bits, 24u);
  ASSERT_GE(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[0], 0);     // blue
  EXPECT_EQ(d.rows[1], 0);     // green
  EXPECT_EQ(d.rows[2], 0xF8);  // red
}

// 3 x 2 pixels, 4 bytes each, rows from the top, with 4 spare bytes a row.
Bytes PixelRows(bool alphaLast) {
  Bytes b;
  for (uint8_t y = 0; y < 2; ++y) {
    for (uint8_t x = 0; x < 3; ++x) {
      // Each channel gets its own range, so a swapped channel, row or column shows in the result:
      // x = 2, y = 1 gives 0x22, 0xA2, 0xE2. The filler values 0xEE and 0xAA must not appear in
      // any output.
      const uint8_t r = uint8_t(0x10 * (y + 1) + x), g = uint8_t(0x80 + r), bl = uint8_t(0xC0 + r);
      if (alphaLast) b.insert(b.end(), {r, g, bl, 0xEE});
      else b.insert(b.end(), {0xEE, r, g, bl});
    }
    b.insert(b.end(), {0xAA, 0xAA, 0xAA, 0xAA});
  }
  return b;
}

TEST(PDPixmapTest, ImageRowsBecomeBottomUp24BitRowsInEitherAlphaOrder) {
  for (int alphaLast : {1, 0}) {
    for (int packed : {0, 1}) {
      SCOPED_TRACE(alphaLast * 10 + packed);
      const Bytes src = PixelRows(alphaLast != 0);
      tagBITMAPINFO* header = nullptr;
      unsigned char* bits = nullptr;
      // This call returns 0 for success, the opposite of the page imports. The stride of 16 covers
      // 12 bytes of pixels and the 4 spare ones.
      ASSERT_EQ(MacPixmap2WinBitmapBmiandBits(PDPixelImage{src.data(), src.size(), 3, 2, 16}, &header, &bits,
                                              packed, alphaLast),
                0);
      const tagBITMAPINFOHEADER& h = header->bmiHeader;
      EXPECT_EQ(h.biSize, 40u);
      EXPECT_EQ(h.biWidth, 3);
      EXPECT_EQ(h.biHeight, 2);
      EXPECT_EQ(h.biPlanes, 1);
      EXPECT_EQ(h.biBitCount, 24);
      EXPECT_EQ(h.biSizeImage, 24u);
      EXPECT_EQ(h.biXPelsPerMeter, 0x500000);
      if (packed) {
        EXPECT_EQ(bits, reinterpret_cast<unsigned char*>(header) + 40);
      }
      // Rows of 12 bytes: 9 of pixels (blue, green, red), 3 of padding;
      // the image's bottom row first.
      const Bytes expected = {0xE0, 0xA0, 0x20, 0xE1, 0xA1, 0x21, 0xE2, 0xA2, 0x22, 0, 0, 0,
                              0xD0, 0x90, 0x10, 0xD1, 0x91, 0x11, 0xD2, 0x92, 0x12, 0, 0, 0};
      EXPECT_EQ(Bytes(bits, bits + 24), expected);
      // When packed, the bits lie inside the header's block and go with it. Freeing them
      // separately is right only when they were allocated on their own.
      if (!packed) PDFreeMem(bits);
      PDFreeMem(header);
    }
  }
}

TEST(PDPixmapTest, NativeWordsGiveTheirLowThreeBytes) {
  // The top byte differs from word to word and must not affect the result. Taking the low three
  // bytes of 0xFF102030 in turn gives blue 30, green 20, red 10.
  const uint32_t words[] = {0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFFFFu};
  // The pixels are whole words here, so the alpha order flag must make no difference; both values
  // expect the same bytes.
  for (int alphaLast : {0, 1}) {
    PDPixelImage image{reinterpret_cast<const uint8_t*>(words), sizeof words, 2, 2, 8, true};
    tagBITMAPINFO* header = nullptr;
    unsigned char* bits = nullptr;
    ASSERT_EQ(MacPixmap2WinBitmapBmiandBits(image, &header, &bits, 1, alphaLast), 0);
    // Rows of 8 bytes, the bottom one first: blue, green, red per pixel.
    EXPECT_EQ(Bytes(bits, bits + 16),
              (Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0}));
    PDFreeMem(header);
  }
}

TEST_F(PDPicturePageTest, PixelImagesMustFitTheirBytes) {
  const Bytes src = PixelRows(true);
  // The last row needs only its pixels: 16 + 12 = 28 bytes are enough and 27 are not. Five pixels
  // need 20 bytes, more than the 16 of a row, and a third row would need 44 of the 32 bytes there.
  const struct {
    const char* name;
    PDPixelImage image;
    bool taken;
  } cases[] = {
      {"whole", {src.data(), src.size(), 3, 2, 16}, true},
      {"last row without its spare bytes", {src.data(), src.size() - 4, 3, 2, 16}, true},
      {"one byte short", {src.data(), src.size() - 5, 3, 2, 16}, false},
      {"rows shorter than the pixels", {src.data(), src.size(), 5, 2, 16}, false},
      {"no pixels", {nullptr, 0, 3, 2, 16}, false},
      {"no width", {src.data(), src.size(), 0, 2, 16}, false},
      {"more rows than bytes", {src.data(), src.size(), 3, 3, 16}, false},
      {"a side too long", {src.data(), src.size(), 1, 40000, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, because an accepted image changes the page and would spoil the
    // untouched check of the next one.
    PDImportScene t;
    const unsigned long id = AddPixMapPageFromCGImage(c.image, 90, t.doc.get(), &t.shape, 1);
    if (!c.taken) {
      EXPECT_EQ(id, 0u);
      t.ExpectUntouched();
      continue;
    }
    ASSERT_NE(id, 0u);
    t.ExpectFrame(53, 35);
  }
}

TEST_F(PDPicturePageTest, ImageFilesAndDataDecodeThroughThePlatformCodecs) {
  Image picture(5, 3);
  // Only the last pixel of the last row is coloured, so a flipped or transposed decode would put
  // it elsewhere. PNG is lossless, which allows an exact comparison.
  picture.SetPixel(4, 2, {10, 20, 30, 255});
  const std::string path = tmp.Base() + "/picture.png";
  ASSERT_TRUE(picture.WritePngFile(path));
  // Widens the path one char at a time, which is correct only while the temporary path is plain
  // ASCII.
  std::wstring wide(path.begin(), path.end());
  Image out;
  ASSERT_EQ(GetCGImageFromImageFile(wide.c_str(), &out), 1);
  EXPECT_EQ(out.width(), 5);
  EXPECT_EQ(out.height(), 3);
  EXPECT_EQ(out.PixelAt(4, 2), (Image::Pixel{10, 20, 30, 255}));
  // The decoded image imports like any 4-byte-a-pixel image.
  ASSERT_NE(AddPixMapPageFromCGImage(PDPixelImageOf(out), 0, doc.get(), &shape, 1), 0u);
  ExpectFrame(88, 53);

  const Bytes gif = picture.EncodeGif().value_or(Bytes{});
  ASSERT_FALSE(gif.empty());
  EXPECT_EQ(GetCGImageFromImageData(gif, &out), 1);
  EXPECT_EQ(out.width(), 5);

  const std::wstring missing = wide + L".gone";
  // A missing file, a null path and bytes in no known format must each return 0 rather than crash.
  EXPECT_EQ(GetCGImageFromImageFile(missing.c_str(), &out), 0);
  EXPECT_EQ(GetCGImageFromImageFile(nullptr, &out), 0);
  const Bytes junk = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(GetCGImageFromImageData(junk, &out), 0);
}

}  // namespace
