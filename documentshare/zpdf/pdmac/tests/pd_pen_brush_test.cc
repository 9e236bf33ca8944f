/*
 * Checks the conversion of document pens, brushes and colours into the records used for drawing,
 * and of pens into stroke settings on a surface. The record conversions fill shared records,
 * reached through DvGetPen, DvGetExtPen and DvGetBrush, and return a pointer to them. A result is
 * therefore overwritten by the next conversion of its sort, and null means that the input does not
 * convert. PDPentoGdipPen instead writes to the current GraphicContext, so its tests must set one
 * first and clear it afterwards.
 */
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::LineCap;
using platform::gfx::LineJoin;
using platform::gfx::RecordingContext;

std::vector<unsigned char> Rows(const Pattern& p) { return {p.pat, p.pat + 8}; }
// A pattern is eight rows of one byte, and many expected patterns repeat a single row.
std::vector<unsigned char> Same(unsigned char row) { return std::vector<unsigned char>(8, row); }

void SetPen(CPDPen& pen, unsigned char style, short width, unsigned char joinCap,
            tagPDColor color = {0x10, 0x80, 0xFF}) {
  tagPDPen stru{};
  stru.style = style;
  stru.width = width;
  stru.color = color;
  stru.joinCap = joinCap;
  pen.SetPDPenStru(stru);
}

TEST(PenBrushTest, ColoursScaleBy257AndComeBack) {
  for (int v = 0; v < 256; ++v) {
    const tagPDColor c{static_cast<unsigned char>(v), static_cast<unsigned char>(255 - v),
                       static_cast<unsigned char>(v ^ 0x5A)};
    // Multiplying by 257 copies the byte into both halves of the 16-bit channel, so 0x80 becomes
    // 0x8080 and 255 becomes exactly 65535.
    const RGBColor mac = PDColorToMacColor(c);
    EXPECT_EQ(mac.red, v * 257);
    EXPECT_EQ(mac.green, (255 - v) * 257);
    const tagPDColor back = MacColorToPDColor(mac);
    EXPECT_EQ(back.red, c.red);
    EXPECT_EQ(back.green, c.green);
    EXPECT_EQ(back.blue, c.blue);
  }
  EXPECT_EQ(PDColorToMacColor({255, 0, 1}).red, 65535);
  // These values are not multiples of 257 and show which way the conversion falls: 65534 gives 254
  // and 256 gives 0. Taking the high byte would give 255 and 1.
  EXPECT_EQ(MacColorToPDColor({65534, 256, 257}).red, 254);
  EXPECT_EQ(MacColorToPDColor({65534, 256, 257}).green, 0);
  // The alpha goes into the top byte, followed by red, green and blue.
  EXPECT_EQ(PDColorToGdipColor({0x11, 0x22, 0x33}, 0x80), 0x80112233u);
  EXPECT_EQ(WRGB2MRGB(255, 192, 1).green, 192 * 257);
}

TEST(PenBrushTest, PenRecordFollowsStyleAndLineEnds) {
  struct Case {
    const char* name;
    unsigned char style, joinCap;
    bool converts;
    // Kind 1 is the plain record and 2 the extended one. A nonzero line-end byte or style 7
    // selects 2. The kind is written even when the conversion then fails, so a caller has to test
    // the returned pointer and not the kind.
    unsigned long kind;
    unsigned char row;
    // The join comes from the low half of the line-end byte and the cap from the high half. For
    // 0x21, join 1 gives 0x1000 and cap 2 gives 0x200. The value 3 in either half makes the
    // conversion fail.
    uint32_t join, cap;
  };
  const Case cases[] = {
      {"solid", 0, 0x00, true, 1, 0xFF, 0, 0},
      {"dash", 1, 0x00, true, 1, 0xE7, 0, 0},
      {"dot", 2, 0x00, true, 1, 0x99, 0, 0},
      {"dash-dot", 3, 0x00, true, 1, 0xC9, 0, 0},
      {"dash-dot-dot", 4, 0x00, true, 1, 0xEA, 0, 0},
      {"null", 5, 0x00, true, 1, 0x00, 0, 0},
      {"inside frame", 6, 0x00, true, 1, 0xFF, 0, 0},
      {"dash, bevel join, flat cap", 1, 0x21, true, 2, 0xE7, 0x1000, 0x200},
      {"miter join, square cap", 0, 0x12, true, 2, 0xFF, 0x2000, 0x100},
      {"user style", 7, 0x00, true, 2, 0xFF, 0, 0},
      {"join nibble 3", 0, 0x03, false, 2, 0, 0, 0},
      {"cap nibble 3", 0, 0x30, false, 2, 0, 0, 0},
      {"style 8", 8, 0x00, false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDPen pen;
    SetPen(pen, c.style, 30, c.joinCap);
    unsigned long kind = 0;
    void* record = PDPentoMacPen(&pen, &kind);
    EXPECT_EQ(kind, c.kind);
    if (!c.converts) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    // Both kinds are read through the plain type, so the extended record must begin with the same
    // fields in the same layout.
    const auto* log = static_cast<const _tagLogPen*>(record);
    EXPECT_EQ(Rows(log->pattern), Same(c.row));
    EXPECT_EQ(log->width, 30.0f);
    EXPECT_EQ(log->height, 30.0f);
    EXPECT_EQ(log->style, c.style);
    EXPECT_EQ(log->color.red, 0x10 * 257);
    EXPECT_EQ(log->color.blue, 65535);
    if (c.kind == 2) {
      EXPECT_EQ(record, DvGetExtPen());
      EXPECT_EQ(DvGetExtPen()->join, c.join);
      EXPECT_EQ(DvGetExtPen()->cap, c.cap);
    } else {
      EXPECT_EQ(record, DvGetPen());
    }
  }
  // The plain conversion never reads the line-end byte.
  CPDPen pen;
  SetPen(pen, 1, 2, 0x33);
  EXPECT_NE(PDPentoMacLogPen(&pen), nullptr);
  EXPECT_EQ(PDPentoMacExtLogPen(&pen), nullptr);
}

TEST(PenBrushTest, ANullPenIsTheStockBlackPen) {
  // A marker in the shared record: the conversion leaves this field alone, so callers cannot
  // expect a freshly zeroed record.
  DvGetPen()->reserved = 0xABCD;
  unsigned long kind = 0;
  void* record = PDPentoMacPen(nullptr, &kind);
  EXPECT_EQ(kind, 1u);
  ASSERT_EQ(record, DvGetPen());
  EXPECT_EQ(DvGetPen()->style, 0u);
  EXPECT_EQ(DvGetPen()->width, 1.0f);
  EXPECT_EQ(DvGetPen()->color.red, 0);
  EXPECT_EQ(DvGetPen()->reserved, 0xABCDu);  // never written
  // Only PDPentoMacPen replaces a null pen with a stock one; the two conversions beneath it return
  // null.
  EXPECT_EQ(PDPentoMacLogPen(nullptr), nullptr);
  EXPECT_EQ(PDPentoMacExtLogPen(nullptr), nullptr);
}

TEST(PenBrushTest, BrushesConvertByStyle) {
  struct Case {
    unsigned char style, hatch;
    bool converts;
    uint32_t kind;
    std::vector<unsigned char> rows;
  };
  // Styles 0, 1 and 2 convert, and style 2 only with hatch 0 to 5. Each byte is one row of the
  // pattern, so hatch 0 alternates full and empty rows, while 0xAA sets every other pixel of a
  // row.
  const Case cases[] = {
      {0, 0, true, 0, Same(0xFF)},
      {1, 0, true, 1, Same(0xFF)},
      {2, 0, true, 2, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}},
      {2, 1, true, 2, Same(0xAA)},
      {2, 2, true, 2, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {2, 3, true, 2, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {2, 4, true, 2, {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10}},
      {2, 5, true, 2, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
      {2, 6, false, 0, {}},
      {3, 0, false, 0, {}},
      {4, 0, false, 0, {}},
      {5, 0, false, 0, {}},
      {6, 0, false, 0, {}},
      {128, 0, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " hatch " << int(c.hatch));
    CPDBrush brush;
    tagPDBrush stru{};
    stru.style = c.style;
    stru.color = {0x40, 0x00, 0xFF};
    stru.hatch = c.hatch;
    brush.SetPDBrushStru(stru);
    _tagLogBrush* out = PDBrushtoMacBrush(&brush);
    if (!c.converts) {
      EXPECT_EQ(out, nullptr);
      continue;
    }
    ASSERT_EQ(out, DvGetBrush());
    EXPECT_EQ(out->kind, c.kind);
    if (c.kind == 2) {
      EXPECT_EQ(out->hatch, c.hatch);
      EXPECT_EQ(Rows(out->pattern), c.rows);
    }
    EXPECT_EQ(out->color.red, 0x40 * 257);
    EXPECT_EQ(out->color.blue, 65535);
    // Both pointers are cleared because the record is shared and could otherwise still carry those
    // of an earlier bitmap brush.
    EXPECT_EQ(out->bits, nullptr);
    EXPECT_EQ(out->header, nullptr);
  }
  // A null brush gives null, whereas a null pen gives the stock pen.
  EXPECT_EQ(PDBrushtoMacBrush(nullptr), nullptr);
}

TEST(PenBrushTest, BitmapBrushHandsTheConvertedRowsToTheCaller) {
  CPDBitmap bitmap;
  bitmap.SetPDBitmapStru(tagPDBitmap{1, 1, 24, 0, 0, 4});
  // One 24-bit pixel takes 3 bytes, and padding the row to a multiple of 4 makes it 4.
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(4));
  bits[0] = 0x11, bits[1] = 0x22, bits[2] = 0x33;
  bitmap.SetPDBitmapExtraData(nullptr, 0, bits, 4);

  _tagLogBrush* out = PDBrushAndPDBitmaptoMacBrush(nullptr, &bitmap);
  ASSERT_EQ(out, DvGetBrush());
  EXPECT_EQ(out->kind, 6u);
  EXPECT_EQ(out->color.red, 0);
  ASSERT_NE(out->header, nullptr);
  ASSERT_NE(out->bits, nullptr);
  EXPECT_EQ(out->header->bmiHeader.biBitCount, 24);
  // The first and third bytes of the pixel change places: 11 22 33 comes back as 33 22 11.
  EXPECT_EQ(out->bits[0], 0x33);  // red first
  // The rows and the header are two separate allocations that the caller has to free. The shared
  // record still points at them, so both pointers are cleared as well, or a later user of the
  // record would find freed memory.
  std::free(out->bits);
  std::free(out->header);
  out->bits = nullptr;
  out->header = nullptr;

  // A record claiming more data than it holds converts to nothing.
  bitmap.GetPDBitmapStru().pixelDataSize = 64;
  out = PDBrushAndPDBitmaptoMacBrush(nullptr, &bitmap);
  EXPECT_EQ(out->kind, 6u);
  EXPECT_EQ(out->header, nullptr);
  EXPECT_EQ(out->bits, nullptr);
  EXPECT_EQ(PDBrushAndPDBitmaptoMacBrush(nullptr, nullptr)->bits, nullptr);
}

TEST(PenBrushTest, StockPens) {
  struct Case {
    int number;
    uint16_t channel;
    uint32_t style;
    float width;
    unsigned char row;
  };
  const Case cases[] = {
      {6, 65535, 0, 1.0f, 0xFF},
      {7, 0, 0, 1.0f, 0xFF},
      {8, 0, 5, 0.0f, 0x00},
      {0, 0, 0, 1.0f, 0x5C},   // keeps the record's pattern
      {-1, 0, 0, 1.0f, 0x5C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    _tagLogPen record{};
    // The pattern and style are filled with markers to show which fields the call writes. Style is
    // set for each number, but the pattern only for 6, 7 and 8. Other numbers give a black pen of
    // width 1 with the old pattern.
    std::memset(record.pattern.pat, 0x5C, 8);
    record.style = 3;
    EXPECT_EQ(FastStockPenToLogPen(c.number, &record), &record);
    EXPECT_EQ(record.color.red, c.channel);
    EXPECT_EQ(record.color.blue, c.channel);
    EXPECT_EQ(record.style, c.style);
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.width);
    EXPECT_EQ(Rows(record.pattern), Same(c.row));
  }
  // This form fills the shared record, while the one above fills the record it is handed.
  EXPECT_EQ(StockPenToLogPen(6), DvGetPen());
  EXPECT_EQ(DvGetPen()->color.green, 65535);
}

TEST(PenBrushTest, StockBrushes) {
  struct Case {
    int number;
    uint32_t kind;
    int level;
  };
  // Numbers 0 to 4 step from white down to black, and 5 has kind 1. Numbers outside the list, here
  // 6 and -3, act like 0. A level of 192 is stored as 192 * 257 = 49344.
  const Case cases[] = {{0, 0, 255}, {1, 0, 192}, {2, 0, 128}, {3, 0, 64},
                        {4, 0, 0},   {5, 1, 0},   {6, 0, 255}, {-3, 0, 255}};
  unsigned char kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    _tagLogBrush record{};
    record.bits = &kept;
    record.hatch = 4;
    EXPECT_EQ(FastStockBrushToLogBrush(c.number, &record), &record);
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.color.red, c.level * 257);
    EXPECT_EQ(record.color.green, c.level * 257);
    EXPECT_EQ(record.hatch, 0u);
    EXPECT_EQ(Rows(record.pattern), Same(0xFF));
    // Unlike PDBrushtoMacBrush, this call does not reset the pointer, so a record used before has
    // to be cleared by its owner.
    EXPECT_EQ(record.bits, &kept);  // left as it was
  }
  EXPECT_EQ(StockBrushToLogBrush(1), DvGetBrush());
}

class GdipPenTest : public ::testing::Test {
 protected:
  // The context is a member of the fixture and must not stay current after it is gone.
  void TearDown() override { DvSetCurrentGC(nullptr); }
  RecordingContext surface;
  GraphicContext gc{&surface, PDFloatRect{0, 0, 100, 100}, 0};

  // The last op of that kind.
  RecordingContext::Op Last(RecordingContext::OpKind kind) const {
    auto ops = surface.OpsOfKind(kind);
    // An ASSERT cannot be used in a function that returns a value, so a missing op is reported
    // here and a default op returned instead of reading from an empty list.
    EXPECT_FALSE(ops.empty());
    return ops.empty() ? RecordingContext::Op{} : ops.back();
  }
  double LastWidth() const { return Last(RecordingContext::OpKind::kSetLineWidth).line_width; }
};

TEST_F(GdipPenTest, WidthColourEndsAndDashes) {
  gc.SetCurrentGC();
  struct Case {
    const char* name;
    unsigned char style;
    short width;
    short mapMode;
    unsigned char joinCap;
    int result;
    // In twips mode the width is divided by 15, so 45 gives 3. Results under 1 are raised to 1, as
    // with 1 twip or a width of -3.
    double pixels;
    // Dash lengths are multiples of the stroke width. Style 1 uses 4 and 3, so width 3 gives {12,
    // 9}. Style 4 uses 8, 3, 1, 3, 1, 3, so width 2 gives {16, 6, 2, 6, 2, 6}. Style 7 gets the
    // same dashes as a dot.
    std::vector<double> dash;
  };
  const Case cases[] = {
      {"1 twip strokes 1 pixel", 0, 1, 0, 0x00, 1, 1, {}},
      {"45 twips", 1, 45, 0, 0x00, 1, 3, {12, 9}},
      {"dot", 2, 2, 1, 0x00, 1, 2, {2, 2}},
      {"dash-dot", 3, 3, 1, 0x00, 1, 3, {12, 9, 3, 9}},
      {"dash-dot-dot", 4, 2, 1, 0x00, 1, 2, {16, 6, 2, 6, 2, 6}},
      {"inside frame", 6, 5, 1, 0x00, 1, 5, {}},
      {"user style", 7, 4, 1, 0x00, 1, 4, {4, 4}},
      {"below 2 in pixels", 0, -3, 1, 0x00, 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gc.SetMapMode(c.mapMode);
    CPDPen pen;
    SetPen(pen, c.style, c.width, c.joinCap, {255, 0, 51});
    EXPECT_EQ(PDPentoGdipPen(&pen), c.result);
    EXPECT_EQ(LastWidth(), c.pixels);
    // Solid pens also set a dash, an empty one. The surface is not cleared between cases, so
    // without that the dashes of the pen before would remain.
    EXPECT_EQ(Last(RecordingContext::OpKind::kSetLineDash).paint.dash, c.dash);
    const auto colour = Last(RecordingContext::OpKind::kSetStrokeColor).color;
    EXPECT_DOUBLE_EQ(colour.r, 1.0);
    EXPECT_DOUBLE_EQ(colour.b, 0.2);
    EXPECT_DOUBLE_EQ(colour.a, 1.0);
  }
}

TEST_F(GdipPenTest, CapAndJoinNibbles) {
  gc.SetCurrentGC();
  gc.SetMapMode(GraphicContext::kMapPixels);
  struct Case {
    unsigned char joinCap;
    LineCap cap;
    LineJoin join;
  };
  // The high half is the cap and the low half the join. Here 9 acts like 2, giving butt and miter,
  // whereas the extended record conversion refuses a 3.
  const Case cases[] = {{0x00, LineCap::kRound, LineJoin::kRound},
                        {0x11, LineCap::kSquare, LineJoin::kBevel},
                        {0x22, LineCap::kButt, LineJoin::kMiter},
                        {0x99, LineCap::kButt, LineJoin::kMiter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.joinCap));
    CPDPen pen;
    SetPen(pen, 0, 3, c.joinCap);
    EXPECT_EQ(PDPentoGdipPen(&pen), 1);
    EXPECT_EQ(Last(RecordingContext::OpKind::kSetLineCap).paint.cap, c.cap);
    EXPECT_EQ(Last(RecordingContext::OpKind::kSetLineJoin).paint.join, c.join);
  }
}

TEST_F(GdipPenTest, NullStyleSetsTheStrokeButReportsZero) {
  CPDPen pen;
  SetPen(pen, 5, 3, 0x11);
  // Without a current context the call returns 0 and leaves the surface alone, which the empty op
  // list confirms.
  EXPECT_EQ(PDPentoGdipPen(&pen), 0);  // no current context
  EXPECT_TRUE(surface.ops().empty());
  gc.SetCurrentGC();
  gc.SetMapMode(GraphicContext::kMapPixels);
  EXPECT_EQ(PDPentoGdipPen(nullptr), 0);
  // A result of 0 does not mean that nothing happened: width and cap are already set, and only the
  // dash is left out. A caller has to use the result to decide whether to stroke.
  EXPECT_EQ(PDPentoGdipPen(&pen), 0);
  EXPECT_EQ(LastWidth(), 3);
  EXPECT_EQ(Last(RecordingContext::OpKind::kSetLineCap).paint.cap, LineCap::kSquare);
  EXPECT_TRUE(surface.OpsOfKind(RecordingContext::OpKind::kSetLineDash).empty());
  SetPen(pen, 9, 3, 0);
  EXPECT_EQ(PDPentoGdipPen(&pen), 0);

  GraphicContext empty;
  empty.SetCurrentGC();  // holds no drawing context: not made current
  EXPECT_EQ(DvGetCurrentGC(), &gc);
  DvSetCurrentGC(&empty);
  EXPECT_EQ(PDPentoGdipPen(&pen), 0);
}

}  // namespace
