#include "documentshare/recordzpdf/pd_bitblt_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/recordzpdf/tests/pd_import_fixture.h"
#include "documentshare/zpdf/pdcore/gceng/pd_rop.h"

namespace {

// A bottom-up 24-bit DIB header and its rows, pixel values from a seed.
struct Dib24 {
  tagBITMAPINFO info{};
  std::vector<uint8_t> rows;
  Dib24(int32_t w, int32_t h, uint8_t seed) {
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    rows.resize(DibRowBytes(w, 24) * size_t(h < 0 ? -h : h));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(seed + i * 13);
  }
};

using PDBitBltTest = PDImportTest;

unsigned long SourceCopy(PDImportScene& t, Dib24& dib, tagPOINT at, tagSIZE size) {
  return ConvertBitBlt(at, size, 0x00112233, 0x00445566, kPDRopSrcCopy, 0, nullptr, tagPOINT{3, 4}, kPDImageDIB,
                       &dib.info, dib.rows.data(), t.doc.get(), &t.shape);
}

TEST_F(PDBitBltTest, SourceCopyWithDibGivesOneTransferWithItsSizesAndNoBrush) {
  Dib24 dib(4, 2, 1);
  const unsigned long id = SourceCopy(*this, dib, {10, 20}, {100, 50});
  ASSERT_NE(id, 0u);
  auto* blt = Drawing<CPDBitmapBlt>(id);
  ASSERT_NE(blt, nullptr);
  EXPECT_EQ(blt->GetObjectType(), 3);
  const tagBitmapBlt& s = blt->GetPDBitmapBltStru();
  EXPECT_EQ(s.destX, 10);
  EXPECT_EQ(s.destY, 20);
  EXPECT_EQ(s.destWidth, 100);
  EXPECT_EQ(s.destHeight, 50);
  EXPECT_EQ(s.srcX, 3);
  EXPECT_EQ(s.srcY, 4);
  EXPECT_EQ(s.srcWidth, 4);
  EXPECT_EQ(s.srcHeight, 2);
  // Colour 1 and colour 2 from COLORREF values (red in the low byte).
  EXPECT_EQ(s.back.red, 0x33);
  EXPECT_EQ(s.back.green, 0x22);
  EXPECT_EQ(s.back.blue, 0x11);
  EXPECT_EQ(s.fore.red, 0x66);
  EXPECT_EQ(s.fore.blue, 0x44);
  EXPECT_EQ(s.rop, GetPDRop3(kPDRopSrcCopy));
  EXPECT_EQ(s.brushId, kPDNoObjectID);
  CPDBitmap* bitmap = StoredBitmap(s.bitmapId);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetPDBitmapStru().width, 4);
  EXPECT_EQ(bitmap->GetPDBitmapStru().height, 2);
  const Decoded d = Decode(*bitmap);
  ASSERT_EQ(d.rows.size(), dib.rows.size());
  EXPECT_EQ(d.rows, dib.rows);
}

TEST_F(PDBitBltTest, NegativeDestinationHeightMovesTheDestinationUp) {
  Dib24 dib(2, 2, 9);
  const unsigned long id = SourceCopy(*this, dib, {0, 500}, {30, -100});
  auto* blt = Drawing<CPDBitmapBlt>(id);
  ASSERT_NE(blt, nullptr);
  EXPECT_EQ(blt->GetPDBitmapBltStru().destY, 400);
  EXPECT_EQ(blt->GetPDBitmapBltStru().destHeight, 100);
}

TEST_F(PDBitBltTest, TheSameBitmapTransferredTwiceIsStoredOnce) {
  Dib24 a(5, 3, 7), b(5, 3, 7), other(5, 3, 8);
  const unsigned long first = SourceCopy(*this, a, {0, 0}, {75, 45});
  const unsigned long second = SourceCopy(*this, b, {100, 0}, {75, 45});
  const unsigned long third = SourceCopy(*this, other, {200, 0}, {75, 45});
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(first, second);
  const uint32_t bitmap = Drawing<CPDBitmapBlt>(first)->GetPDBitmapBltStru().bitmapId;
  EXPECT_EQ(Drawing<CPDBitmapBlt>(second)->GetPDBitmapBltStru().bitmapId, bitmap);
  EXPECT_NE(Drawing<CPDBitmapBlt>(third)->GetPDBitmapBltStru().bitmapId, bitmap);
  EXPECT_EQ(Resources(CPDBitmap::GetType()).size(), 2u);
}

// An 8 x 8 one-bit packed pattern: header, two colours, eight rows.
std::vector<uint8_t> PackedPattern() {
  std::vector<uint8_t> p(40 + 8 + 32, 0);
  tagBITMAPINFOHEADER h{40, 8, 8, 1, 1, 0, 32, 0, 0, 2, 0};
  std::memcpy(p.data(), &h, 40);
  p[44] = p[45] = p[46] = 0xFF;  // colour 1 white
  for (int y = 0; y < 8; ++y) p[48 + 4 * y] = uint8_t(0xAA >> (y & 1));
  return p;
}

struct BrushCase {
  const char* name;
  unsigned long rop;
  unsigned long kind;
  tagLOGBRUSH log;
  bool packed;             // hand the packed pattern instead of the log brush
  bool made;               // a record comes out
  uint32_t brushId;        // expected, when not an object
  long brushObjectStyle;   // -1: no brush object expected
};

TEST_F(PDBitBltTest, PatternOperationsTakeTheirBrushes) {
  const BrushCase cases[] = {
      {"pattern copy, solid red", 0x00F00021, kPDBrushLog, {0, 0x0000FF, 0}, false, true, 0xFE0000FF, -1},
      {"solid colour keeps three bytes", 0x00F00021, kPDBrushLog, {0, 0x01FFFFFF, 0}, false, true, 0xFEFFFFFF, -1},
      {"hatch 6 gives no brush", 0x00F00021, kPDBrushLog, {2, 0x00FF00, 6}, false, false, 0, -1},
      {"unknown style gives no brush", 0x00F00021, kPDBrushLog, {7, 0, 0}, false, false, 0, -1},
      {"unknown brush kind", 0x00F00021, 9, {0, 0, 0}, false, false, 0, -1},
      {"whiteness reads no brush", 0x00FF0062, 0, {0, 0, 0}, false, true, kPDNoObjectID, -1},
      {"hatched brush object", 0x00F00021, kPDBrushLog, {2, 0x00FF00, 3}, false, true, 0, 2},
      {"hollow brush object", 0x00F00021, kPDBrushLog, {1, 0, 0}, false, true, 0, 1},
      {"packed pattern brush", 0x00F00021, kPDBrushDIBPatternPacked, {}, true, true, 0, 5},
  };
  for (const BrushCase& c : cases) {
    SCOPED_TRACE(c.name);
    PDImportScene t;
    tagLOGBRUSH log = c.log;
    std::vector<uint8_t> pattern = PackedPattern();
    void* data = c.packed ? static_cast<void*>(pattern.data()) : static_cast<void*>(&log);
    const unsigned long id = ConvertBitBlt({0, 0}, {80, 80}, 0, 0, c.rop, c.kind, data, {0, 0}, kPDImageDIB,
                                           nullptr, nullptr, t.doc.get(), &t.shape);
    if (!c.made) {
      EXPECT_EQ(id, 0u);
      EXPECT_TRUE(t.Resources(-1).empty());
      continue;
    }
    auto* record = t.Drawing<CPDPattern>(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetObjectType(), 2);
    const uint32_t brushId = record->GetPDPatternStru().brushId;
    if (c.brushObjectStyle < 0) {
      EXPECT_EQ(brushId, c.brushId);
      EXPECT_TRUE(t.Resources(-1).empty());
      continue;
    }
    auto* brush = dynamic_cast<CPDBrush*>(t.Resource(brushId));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetPDBrushStru().style, c.brushObjectStyle);
    if (c.brushObjectStyle == 2) {
      EXPECT_EQ(brush->GetPDBrushStru().hatch, 3);
      EXPECT_EQ(brush->GetPDBrushStru().color.green, 0xFF);
      EXPECT_EQ(brush->GetPDBrushStru().color.red, 0);
    }
    if (c.brushObjectStyle == 5) {
      CPDBitmap* cell = t.StoredBitmap(brush->GetPDBrushStru().extra);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->GetPDBitmapStru().width, 8);
      const Decoded d = PDImportScene::Decode(*cell);
      ASSERT_EQ(d.rows.size(), 32u);
      EXPECT_EQ(d.rows[0], 0xAA);
      EXPECT_EQ(d.rows[4], 0x55);
      ASSERT_EQ(d.palette.size(), 2u);
      EXPECT_EQ(d.palette[1].rgbRed, 0xFF);
    }
  }
}

TEST_F(PDBitBltTest, AnImageKindOtherThanDibOrJpegIsRefused) {
  Dib24 dib(2, 2, 3);
  EXPECT_EQ(ConvertBitBlt({0, 0}, {10, 10}, 0, 0, kPDRopSrcCopy, 0, nullptr, {0, 0}, 2, &dib.info,
                          dib.rows.data(), doc.get(), &shape),
            0u);
  EXPECT_EQ(shape.GetDrawingObjectTableCount(), 0);
}

TEST_F(PDBitBltTest, JpegBytesAreCopiedNotTakenOver) {
  std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xD9, 1, 2, 3};
  tagBITMAPINFO info{};
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biSizeImage = uint32_t(bytes.size());
  std::unique_ptr<CPDBitmap> bitmap(ConvertJpgtoCPDBitmap(&info, bytes.data()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_NE(bitmap->GetBitmapBitsBuffer(), bytes.data());
  ASSERT_EQ(bitmap->GetBitmapBitsBufferSize(), bytes.size());
  EXPECT_EQ(std::memcmp(bitmap->GetBitmapBitsBuffer(), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(bitmap->GetPDBitmapStru().compression, kBitmapJpeg);
  EXPECT_EQ(bitmap->GetPDBitmapStru().bitsPerPixel, 24);
  EXPECT_EQ(bitmap->GetPDBitmapStru().pixelDataSize, bytes.size());
}

TEST(PDBitBltPlainTest, LocatetoBitsSkipsTheColourTable) {
  std::vector<uint8_t> buffer(40 + 1024, 0);
  auto* dib = reinterpret_cast<tagBITMAPINFO*>(buffer.data());
  const struct {
    uint16_t bits;
    uint32_t used;
    size_t offset;
  } cases[] = {{1, 0, 48}, {4, 0, 104}, {8, 0, 1064}, {8, 3, 52}, {24, 0, 40}, {32, 5, 40}};
  for (const auto& c : cases) {
    dib->bmiHeader.biBitCount = c.bits;
    dib->bmiHeader.biClrUsed = c.used;
    EXPECT_EQ(size_t(LocatetoBits(dib) - buffer.data()), c.offset) << c.bits << "/" << c.used;
  }
}

}  // namespace
