/*
 * Converts stored document records for fills, lines, shadows, 3-D settings and bitmaps into the
 * records that the drawing side takes, and checks them field by field. Along the way colours
 * become one number with red lowest, percents mostly become fractions, tenths of a degree become
 * radians and twips become pixels. Many inputs are given as raw bytes, so the tests also fix where
 * each stored field lies and whether it is signed. Some results own memory: copied gradient stops
 * go back through ReleasePptFillFormat and picture data through PDFreeMem.
 */
#include "documentshare/zpdf/mppt/pdpptrn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "documentshare/image/img_dib.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

// A fill record whose payload is given byte by byte as stored.
void SetFill(CPDFillFormat& fill, unsigned char kind, std::initializer_list<unsigned char> payload) {
  // The kind goes into its own field and the bytes start at payload[0], so positions in a test's
  // list are payload offsets. The list must fit into the payload array.
  tagPDFillFormat rec;
  rec.fillType = kind;
  size_t i = 0;
  for (unsigned char b : payload) rec.payload[i++] = b;
  fill.SetPDFillFormatStru(rec);
}

// A plain function cannot capture anything, so the time that it answers has to live in a global,
// which the tests set by hand.
uint32_t g_ticks = 0;
uint32_t TestTicks() { return g_ticks; }

class PptRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPptTickSource(TestTicks); }
  // The tick source is shared by the whole program, so it is taken out again and later code no
  // longer reads g_ticks.
  void TearDown() override { SetPptTickSource(nullptr); }

  // Stays above m_gc, which takes its address when the fixture is built.
  platform::gfx::RecordingContext m_ctx;
  GraphicContext m_gc{&m_ctx, nullptr, 0};  // map mode 0: twips, 15 to a pixel
  CPDDocument m_doc;
};

TEST_F(PptRecordsTest, FillKindsWithoutAPartBecomeNoFill) {
  // Kinds with no matching part turn into kPptNone instead of keeping their stored number, and a
  // null fill gives the same answer. Drawing code therefore gets no kind whose data was never
  // filled in.
  for (unsigned char kind : {0, 5, 8, 15, 200}) {
    CPDFillFormat fill;
    SetFill(fill, kind, {1, 2, 3, 4});
    EXPECT_EQ(RenderPDFillFormat(&fill, &m_doc, nullptr).kind, kPptNone) << int(kind);
  }
  EXPECT_EQ(RenderPDFillFormat(nullptr, &m_doc, nullptr).kind, kPptNone);
}

TEST_F(PptRecordsTest, SolidPatternHatchAndGradientFieldsFromStoredBytes) {
  CPDFillFormat solid;
  // The colour is stored red, green, blue, so 11 22 33 reads as 0x00332211. The byte after it is a
  // percentage: 40 / 100 = 0.4.
  SetFill(solid, 1, {0x11, 0x22, 0x33, 40});
  tagPDPptFillFormat f = RenderPDFillFormat(&solid, &m_doc, nullptr);
  EXPECT_EQ(f.kind, 1);
  EXPECT_EQ(f.color.color, 0x00332211u);
  EXPECT_FLOAT_EQ(f.color.transparency, 0.4f);

  CPDFillFormat hatch;
  // style -3, fore, back, flag, logical width 30, device width 2, value 9
  SetFill(hatch, 7, {0xFD, 1, 2, 3, 4, 5, 6, 0x01, 30, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0});
  f = RenderPDFillFormat(&hatch, &m_doc, nullptr);
  // The style is a signed byte, so the stored 0xFD is 253 - 256 = -3.
  EXPECT_EQ(f.hatch.style, -3);
  EXPECT_EQ(f.hatch.foreColor, 0x030201u);
  EXPECT_EQ(f.hatch.backColor, 0x060504u);
  EXPECT_EQ(f.hatch.flag, 1u);
  // Both widths are stored, 30 logical and 2 device, and different numbers show that the device
  // one is taken.
  EXPECT_EQ(f.hatch.deviceWidth, 2);
  EXPECT_EQ(f.hatch.value, 9u);

  CPDFillFormat gradEx;
  // kind 2, style 5, variant 3, preset 7, colours, transparencies 10 and 90,
  // rotate, pad, four values
  SetFill(gradEx, 9, {2, 5, 3, 7, 0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3, 10, 90, 1, 0, 0, 0,
                      1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x04, 0x03, 0x02, 0x01});
  f = RenderPDFillFormat(&gradEx, &m_doc, nullptr);
  const tagPDPptGradientFillEx& g = f.gradientEx;
  EXPECT_EQ(g.gradientKind, 2);
  EXPECT_EQ(g.style, 5);
  EXPECT_EQ(g.variant, 3);
  EXPECT_EQ(g.preset, 7);
  EXPECT_EQ(g.color1, 0xA3A2A1u);
  EXPECT_EQ(g.color2, 0xB3B2B1u);
  EXPECT_FLOAT_EQ(g.transparency1, 0.1f);
  EXPECT_FLOAT_EQ(g.transparency2, 0.9f);
  EXPECT_EQ(g.rotateWithShape, 1);
  EXPECT_EQ(g.values[0], 1u);
  // Four different bytes prove the order: 04 03 02 01 is read lowest byte first as 0x01020304. The
  // earlier values of 1, 2 and 3 would not reveal two swapped high bytes.
  EXPECT_EQ(g.values[3], 0x01020304u);

  CPDFillFormat oneColour;
  SetFill(oneColour, 3, {1, 4, 2, 0x10, 0x20, 0x30, 75});
  f = RenderPDFillFormat(&oneColour, &m_doc, nullptr);
  EXPECT_EQ(f.gradient.gradientKind, 1);
  EXPECT_EQ(f.gradient.color1, 0x302010u);
  // The byte after the single colour is its degree as a percentage, 75 / 100 = 0.75. A gradient of
  // one colour leaves color2 at 0.
  EXPECT_FLOAT_EQ(f.gradient.degree, 0.75f);
  EXPECT_EQ(f.gradient.color2, 0u);
}

TEST_F(PptRecordsTest, StopListGradientReordersRectanglesAndCopiesStops) {
  CPDFillFormat fill;
  // byte, path kind 19, two bytes, rotate, pad; tile left 1, top 2, right 3,
  // bottom 4; fill-to left -5, top 6, right 7, bottom 8; path flag 1; 2 stops
  SetFill(fill, 13, {9, 19, 1, 2, 1, 0, 0, 0,
                     1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                     0xFB, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0,
                     1, 0, 0, 0, 2, 0});
  // A reference, not a copy: the changes made through rec further down alter what the next
  // conversion of fill reads.
  tagPDFillFormat& rec = fill.GetPDFillFormatStru();
  // The stops are held beside the payload while their count is stored inside it, so the two can
  // disagree. Each stop has a colour, a transparency percentage and a position.
  rec.stops = std::make_shared<PDGradientStopList>(
      PDGradientStopList{{{0x11, 0x22, 0x33}, 50, 0}, {{0xFF, 0, 0}, 0, 100}});
  tagPDPptFillFormat f = RenderPDFillFormat(&fill, &m_doc, nullptr);
  const tagPDPptXMLGradFill& g = f.xmlGrad;
  EXPECT_EQ(g.firstByte, 9);
  EXPECT_EQ(g.pathKind, 19);
  EXPECT_EQ(g.rotateWithShape, 1);
  // All four edges have different values, so an edge copied into the wrong field shows up. The
  // stored order is left, top, right, bottom.
  EXPECT_EQ(g.tileRect.left, 1);
  EXPECT_EQ(g.tileRect.right, 3);
  EXPECT_EQ(g.tileRect.top, 2);
  EXPECT_EQ(g.tileRect.bottom, 4);
  // FB FF FF FF is a signed 32-bit value stored lowest byte first, which makes -5.
  EXPECT_EQ(g.path.fillToRect.left, -5);
  EXPECT_EQ(g.path.fillToRect.right, 7);
  EXPECT_EQ(g.path.fillToRect.top, 6);
  EXPECT_EQ(g.path.fillToRect.bottom, 8);
  EXPECT_EQ(g.path.pathFlag, 1);
  ASSERT_EQ(g.stopCount, 2);
  ASSERT_NE(g.stops, nullptr);
  EXPECT_EQ(g.stops[0].color, 0x332211u);
  EXPECT_FLOAT_EQ(g.stops[0].transparency, 0.5f);
  EXPECT_EQ(g.stops[1].position, 100);
  // The converted record has its own array of stops, so each conversion that yields stops needs a
  // release. The pointer is null afterwards and no longer leads to the old array.
  ReleasePptFillFormat(f);
  EXPECT_EQ(f.xmlGrad.stops, nullptr);

  // No stops: no array. A count beyond the stops held is held to them.
  rec.Set(tagPDFillFormat::kStopCountAt, 2, 0);
  f = RenderPDFillFormat(&fill, &m_doc, nullptr);
  // With no array there is nothing to release, which is why f can simply be overwritten by the
  // next conversion.
  EXPECT_EQ(f.xmlGrad.stopCount, 0);
  EXPECT_EQ(f.xmlGrad.stops, nullptr);
  rec.Set(tagPDFillFormat::kStopCountAt, 2, 500);
  f = RenderPDFillFormat(&fill, &m_doc, nullptr);
  EXPECT_EQ(f.xmlGrad.stopCount, 2);
  ReleasePptFillFormat(f);
}

TEST_F(PptRecordsTest, PictureFillStartTimeIsWrittenIntoTheDocumentOnce) {
  CPDFillFormat fill;
  // bytes, bitmap id none, transparent colour, 20 %, brightness -1,
  // contrast 60, rotate, crops, tile mode 0, tile bytes 3..6, two values,
  // pad, effect 4 with two colours
  SetFill(fill, 14, {1, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x0B, 0x0C, 20, 0xFF, 60, 1,
                     0xFE, 2, 3, 4, 0, 3, 4, 5, 6, 7, 0, 0, 0, 8, 0, 0, 0,
                     4, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  // The first conversion finds no start time, takes 777 from the clock and stores it in the fill.
  // The second one runs at 9000 but finds the stored time and keeps 777.
  g_ticks = 777;
  tagPDPptFillFormat f = RenderPDFillFormat(&fill, &m_doc, nullptr);
  const tagPDPptXMLPicFill& x = f.xmlPic;
  // A bitmap id of FF FF FF FF means no picture, so the data stays null while the remaining fields
  // are still converted.
  EXPECT_EQ(x.picture.data, nullptr);
  EXPECT_EQ(x.transparentColor, 0x0C0B0Au);
  // This transparency stays a whole percentage, 20, unlike that of a solid fill, which becomes a
  // fraction.
  EXPECT_EQ(x.transparency, 20);
  EXPECT_EQ(x.brightness, -1);
  EXPECT_EQ(x.contrast, 60);
  // Crops are signed bytes, so 0xFE is -2. The second stored crop is the right one.
  EXPECT_EQ(x.crop.left, -2);
  EXPECT_EQ(x.crop.right, 2);
  EXPECT_EQ(x.mode, 0);
  EXPECT_EQ(x.tile.bytes[0], 3);
  EXPECT_EQ(x.tile.values[0], 7u);
  EXPECT_EQ(x.tile.values[1], 8u);
  EXPECT_EQ(x.effect, 4);
  EXPECT_EQ(x.effectData.duotone[0], 0x302010u);
  EXPECT_EQ(x.effectData.duotone[1], 0x605040u);
  EXPECT_EQ(x.startTime, 777u);
  // The time must be in the payload itself and not just in the result, because the next conversion
  // reads it from there.
  EXPECT_EQ(fill.GetPDFillFormatStru().Get(CPDXMLPicFill::kStartTimeAt, 4), 777u);
  g_ticks = 9000;
  EXPECT_EQ(RenderPDFillFormat(&fill, &m_doc, nullptr).xmlPic.startTime, 777u);
}

TEST(PptValueTest, Conversions) {
  EXPECT_EQ(ConvertPDColorToWindowsColor({0x11, 0x22, 0x33}), 0x00332211u);
  const float zero = ConvertPDRotationToWindowsRotation(0);
  // Compared byte by byte because == treats -0.0 and +0.0 as equal.
  EXPECT_EQ(std::memcmp(&zero, "\0\0\0\0", 4), 0);  // +0.0 exactly
  // The input is in tenths of a degree: 3600 x 0.00174533 = 6.283188, slightly more than two pi
  // because the factor is rounded. The comparison is exact, so a more precise factor would fail
  // it.
  EXPECT_EQ(ConvertPDRotationToWindowsRotation(3600), 6.283188f);
  EXPECT_EQ(ConvertPDRotationToWindowsRotation(-900), static_cast<float>(-900 * 0.00174533));
  // Adjustments are stored in ten-millionths: 5000000 / 10000000 = 0.5.
  EXPECT_FLOAT_EQ(ConvertPDAdjustmentToPPTAdjustment(5000000), 0.5f);
  // The result is not limited to 1: the full byte value 255 becomes 2.55.
  EXPECT_FLOAT_EQ(ConvertPDTransparencyToWindowsTransparency(255), 2.55f);
  EXPECT_FLOAT_EQ(PDPercentToPPTPercent(-50), -0.5f);
}

struct LineCase {
  unsigned char version;
  unsigned char dash;
  int32_t expected;
};

TEST_F(PptRecordsTest, DashTwoBecomes128FromVersion100) {
  // 99 and 100 sit on either side of the limit: dash 2 stays 2 below it and becomes 128 from it
  // on. The row with dash 4 shows that the other styles are not touched by the version.
  for (const LineCase& c : {LineCase{99, 2, 2}, LineCase{100, 2, 128}, LineCase{255, 2, 128},
                            LineCase{100, 4, 4}}) {
    m_doc.SetOriginalDocVersion(c.version);
    CPDStrokeLineFormat line;
    tagPDStrokeLineFormat rec{};
    rec.fillKind = 1;
    rec.dashStyle = c.dash;
    rec.width = 45;
    line.SetPDStrokeLineFormatStru(rec);
    const tagPDPptLineFormat l = RenderPDLineFormat(&m_gc, &line, &m_doc);
    EXPECT_EQ(l.dashStyle, c.expected) << int(c.version);
    // The width is stored in twips: 45 / 15 = 3 pixels.
    EXPECT_FLOAT_EQ(l.width, 3.0f);
    EXPECT_EQ(l.pattern, kPptNone);
    // The conversion without a context keeps twips and has no version rule.
    EXPECT_EQ(RenderPDLineFormat(&line, &m_doc).dashStyle, c.dash);
  }
}

TEST_F(PptRecordsTest, LineArrowheadsAndTheirMissingRecord) {
  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat rec{};
  // Kind 2 is a patterned line, the reverse of kind 1: the dash style comes out as kPptNone and
  // the pattern number is filled in.
  rec.fillKind = 2;
  rec.lineStyle = 1;
  // Byte 0 is the pattern, bytes 1 to 3 the front colour and bytes 4 to 6 the back colour. 0xFF in
  // byte 1 is therefore full red, and 0x80 in byte 6 becomes 0x800000.
  rec.colorData[0] = 21;  // pattern, fore, back
  rec.colorData[1] = 0xFF;
  rec.colorData[6] = 0x80;
  rec.arrowheadFlag = 1;
  rec.extraValue1 = 2;
  rec.extraValue2 = 7;
  line.SetPDStrokeLineFormatStru(rec);
  tagPDPptLineFormat l = RenderPDLineFormat(&m_gc, &line, &m_doc);
  EXPECT_EQ(l.dashStyle, kPptNone);
  EXPECT_EQ(l.pattern, 21);
  EXPECT_EQ(l.color, 0xFFu);
  EXPECT_EQ(l.backColor, 0x800000u);
  // No arrowhead record: the conversion ends there.
  EXPECT_EQ(l.startArrowStyle, kPptNone);
  EXPECT_EQ(l.endArrowStyle, kPptNone);
  // The stored record already holds 2 and 7 for these two fields, but they are filled in after the
  // arrowheads and so stay 0 here.
  EXPECT_EQ(l.joinStyle, 0u);
  EXPECT_EQ(l.value, 0u);

  // Six different numbers make a swapped field visible. The order is style, length, width, first
  // for the start and then for the end.
  line.SetLineArrowhead(tagPDLineArrowhead{1, 2, 3, 4, 5, 6});
  l = RenderPDLineFormat(&m_gc, &line, &m_doc);
  EXPECT_EQ(l.startArrowStyle, 1);
  EXPECT_EQ(l.startLengthClass, 2);
  EXPECT_EQ(l.startWidthClass, 3);
  EXPECT_EQ(l.endArrowStyle, 4);
  EXPECT_EQ(l.endLengthClass, 5);
  EXPECT_EQ(l.endWidthClass, 6);
  EXPECT_EQ(l.joinStyle, 2u);
  EXPECT_EQ(l.value, 7u);
}

TEST_F(PptRecordsTest, ExtendedLineTakesExtendedArrowsAndDashInDeviceUnits) {
  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat rec{};
  rec.fillKind = 1;
  rec.dashStyle = 2;
  rec.lineStyle = 6;
  rec.width = 30;
  rec.arrowheadFlag = 1;
  line.SetPDStrokeLineFormatStru(rec);
  // The extended record holds style, width in twips, then length class for each end. The widths
  // are scaled, 150 / 15 = 10 and 300 / 15 = 20, while the classes 9 and 8 pass through unchanged.
  line.SetLineArrowhead(tagPDLineArrowheadEx{3, 150, 9, 4, 300, 8});
  m_doc.SetOriginalDocVersion(100);
  tagPDPptLineFormatEx ex = RenderPDLineFormatEx(&m_gc, &line, &m_doc);
  EXPECT_EQ(ex.line.dashStyle, 2);  // no version rule here
  EXPECT_EQ(ex.line.startArrowStyle, 3);
  EXPECT_EQ(ex.line.startLengthClass, 9);
  EXPECT_EQ(ex.line.startWidthClass, 10);
  EXPECT_EQ(ex.line.endWidthClass, 20);
  EXPECT_EQ(ex.dashKind, 0);  // no dash record
  // Only the lengths are scaled: 15, 30 and 45 twips become 1, 2 and 3 pixels, while the kind 5
  // and the values 1 and 3 are kept.
  line.SetLineDash(tagPDLineDash{5, {1, 15, 3, 30, 45}});
  ex = RenderPDLineFormatEx(&m_gc, &line, &m_doc);
  EXPECT_EQ(ex.dashKind, 5);
  EXPECT_EQ(ex.dashValue1, 1);
  EXPECT_EQ(ex.dashLength1, 1);
  EXPECT_EQ(ex.dashValue2, 3);
  EXPECT_EQ(ex.dashLength2, 2);
  EXPECT_EQ(ex.dashLength3, 3);
}

TEST_F(PptRecordsTest, ShadowAndThreeDInDeviceUnitsAndRadians) {
  // A null shadow converts to type kPptNone, so callers need no check of their own.
  EXPECT_EQ(RenderPDShadowFormat(&m_gc, nullptr, &m_doc).type, kPptNone);
  CPDShadowFormat shadow;
  tagPDShadowFormat r{};
  r.shadowType = 3;
  r.transparency = 50;
  r.style = 1;
  r.color = {1, 2, 3};
  r.offsetX = 30;
  r.offsetY = -45;
  r.extendedKind = 0x1234;
  r.extendedFlag = 1;
  r.extendedBytes[0] = '1';
  r.extendedBytes[1] = 4;
  r.extendedBytes[2] = 60;
  r.length = 150;
  r.angle = 3600;
  r.percent1 = 150;
  r.percent2 = 50;
  r.extendedColor = {9, 8, 7};
  r.extendedTransparency = 25;
  r.extendedValues[0] = 1;
  shadow.SetShadowFormatStru(r);
  const tagPDPptShadowFormat s = RenderPDShadowFormat(&m_gc, &shadow, &m_doc);
  EXPECT_EQ(s.type, 3);
  // Offsets keep their sign through the division by 15: 30 becomes 2 and -45 becomes -3. Blur and
  // distance go the same way, 60 to 4 and 150 to 10.
  EXPECT_FLOAT_EQ(s.offsetX, 2);
  EXPECT_FLOAT_EQ(s.offsetY, -3);
  EXPECT_EQ(s.color, 0x030201u);
  EXPECT_FLOAT_EQ(s.transparency, 0.5f);
  EXPECT_EQ(s.outlineOption, 1);
  EXPECT_EQ(s.xml.leading, 0x1234);
  EXPECT_EQ(s.xml.present, 1);
  // The stored character is passed on as its code, 49, and not as the number 1.
  EXPECT_EQ(s.xml.kind, '1');
  EXPECT_EQ(s.xml.alignment, 4);
  EXPECT_EQ(s.xml.blur, 4);
  EXPECT_EQ(s.xml.distance, 10);
  EXPECT_EQ(s.xml.direction, 6.283188f);
  // Scales are stored as percentages, so 150 becomes 1.5 and may exceed 1.
  EXPECT_FLOAT_EQ(s.xml.xScale, 1.5f);
  EXPECT_FLOAT_EQ(s.xml.yScale, 0.5f);
  EXPECT_EQ(s.xml.color, 0x070809u);
  EXPECT_FLOAT_EQ(s.xml.transparency, 0.25f);
  EXPECT_EQ(s.xml.colorOption, 1u);

  CPDThreeDFormat threeD;
  // The five setting bytes are split: the first four go into settings, and the fifth starts
  // settings2, followed by the 6 at the end of the record. The depth is 150 / 15 = 10 pixels.
  threeD.SetPDThreeDFormatStru(tagPDThreeDFormat{2, 150, 900, 0, {1, 2, 3, 4, 5}, {7, 8, 9}, 6});
  const tagPDPptThreeDFormat t = RenderPDThreeDFormat(&m_gc, &threeD, &m_doc);
  EXPECT_EQ(t.kind, 2);
  EXPECT_FLOAT_EQ(t.depth, 10);
  EXPECT_EQ(t.angle1, static_cast<float>(900 * 0.00174533));
  EXPECT_EQ(t.settings[3], 4);
  EXPECT_EQ(t.color, 0x090807u);
  EXPECT_EQ(t.settings2[0], 5);
  EXPECT_EQ(t.settings2[1], 6);
}

TEST_F(PptRecordsTest, BitmapPictures) {
  CPDWbPage page(&m_doc);
  // A 2 x 1 stored bitmap of 24-bit rows, blue-green-red as stored.
  auto* stored = new CPDBitmap;
  // Two pixels of 3 bytes take 6 bytes, and rows are padded to a multiple of 4, hence the 8 stored
  // bytes.
  stored->SetPDBitmapStru(tagPDBitmap{2, 1, 24, 0, 0, 8});
  auto* rows = static_cast<unsigned char*>(PDAllocMem(8));
  const unsigned char kRows[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0};
  std::memcpy(rows, kRows, 8);
  // The bitmap is given the buffer here and the page is given the bitmap below; the test frees
  // neither of them afterwards.
  stored->SetPDBitmapExtraData(nullptr, 0, rows, 8);
  const unsigned long storedId = page.AddObject(stored, PDOBJSET_SHAPE_DRAWING, 0);
  ASSERT_NE(storedId, 0u);
  // A JPEG file.
  auto* jpeg = new CPDBitmap;
  jpeg->SetPDBitmapStru(tagPDBitmap{640, 480, 24, 8, 0, 4});
  auto* file = static_cast<unsigned char*>(PDAllocMem(4));
  std::memcpy(file, "\xFF\xD8\xFF\xD9", 4);
  jpeg->SetPDBitmapExtraData(nullptr, 0, file, 4);
  const unsigned long jpegId = page.AddObject(jpeg, PDOBJSET_SHAPE_DRAWING, 0);
  ASSERT_NE(jpegId, 0u);

  // The data in a returned picture belongs to the caller, who releases it with PDFreeMem.
  tagPDPptPicture p = RenderPDBitmapID(storedId, &m_doc, &page);
  ASSERT_NE(p.data, nullptr);
  EXPECT_EQ(p.dataKind, kPptDib);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 1);
  EXPECT_EQ(p.bitDepth, 24);
  // The header, then the rows converted red first: the size is what is held.
  ASSERT_EQ(p.dataSize, 40u + 8u);
  tagBITMAPINFOHEADER h;
  std::memcpy(&h, p.data, sizeof h);
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biBitCount, 24);
  // Each group of three is reversed, 01 02 03 to 03 02 01. The two padding bytes at the end of the
  // row are left out of the comparison.
  const unsigned char kConverted[6] = {0x03, 0x02, 0x01, 0x06, 0x05, 0x04};
  EXPECT_EQ(std::memcmp(p.data + 40, kConverted, 6), 0);
  PDFreeMem(p.data);

  p = RenderPDBitmapID(jpegId, &m_doc, &page);
  EXPECT_EQ(p.dataKind, kPptJpeg);
  // The size comes from the bitmap record. The four file bytes are copied as they are, with no
  // bitmap header in front, so dataSize stays 4.
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.dataSize, 4u);
  ASSERT_NE(p.data, nullptr);
  EXPECT_EQ(std::memcmp(p.data, "\xFF\xD8\xFF\xD9", 4), 0);
  PDFreeMem(p.data);

  const tagPDPptPicture empty{};
  // The id for no bitmap and an id that no object has give the same all-zero picture. Comparing
  // the whole record also catches a leftover width or kind.
  for (unsigned long id : {0xFFFFFFFFul, storedId + 1000}) {
    p = RenderPDBitmapID(id, &m_doc, &page);
    EXPECT_EQ(std::memcmp(&p, &empty, sizeof p), 0) << id;
  }
  // No page and no current page.
  p = RenderPDBitmapIDXML(storedId, &m_doc, nullptr);
  EXPECT_EQ(p.data, nullptr);
}

TEST(PptMatrixTest, OffsetsThenScalesAboutTheCentre) {
  tagPOINT pts[2] = {{10, 20}, {-4, 0}};
  // With both scales at 1 the points are only moved: 10 + 3 = 13 and 20 - 2 = 18. The result -1
  // shows that no rounding takes place here, since -1 + 0.5 cut to a whole number would be 0.
  tagDMatrix m{3, -2, 1.0f, 1.0f, 0, 0, 0};
  EXPECT_EQ(DMatrixPoints(pts, 2, &m), 2);
  EXPECT_EQ(pts[0].x, 13);
  EXPECT_EQ(pts[0].y, 18);
  EXPECT_EQ(pts[1].x, -1);
  // The points are changed in place, so this matrix starts from (13, 18) and (-1, -2) and not from
  // the original values.
  m = {0, 0, 2.0f, 0.5f, 10, 10, 0};
  EXPECT_EQ(DMatrixPoints(pts, 2, &m), 2);
  EXPECT_EQ(pts[0].x, 16);  // 10 + 3 x 2 + 0.5
  EXPECT_EQ(pts[0].y, 14);  // 10 + 8 x 0.5 + 0.5
  EXPECT_EQ(pts[1].x, -11);  // 10 - 11 x 2 + 0.5, truncated towards 0
  // -2 lies 12 above the centre: 10 - 12 x 0.5 + 0.5 = 4.5, cut to 4.
  EXPECT_EQ(pts[1].y, 4);
}

}  // namespace
