/*
 * Draws single shapes, pictures and media through the renderer's entry functions and checks what
 * reaches a fake playback layer, which records each call instead of painting. Stored values go in
 * as twips, tenths of a degree and percentages; the recorded call must hold pixels, radians and
 * fractions, at 15 twips to the pixel. The fixture owns the context, document and page that the
 * tests share, and the document version it sets decides which conversions apply. The call log
 * lives outside the fixture, so a test that draws again resets it first. Many tests also check the
 * map mode afterwards, since the entries switch it while they draw.
 */
#include "documentshare/zpdf/mppt/pdppt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/tests/fake_playback.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"

namespace {

using fakeplay::Calls;
using fakeplay::Kind;

class PptEntryTest : public ::testing::Test {
 protected:
  // Version 100 is the starting point because freeform types and picture settings are converted
  // differently below it; tests of the older behaviour set 99 themselves.
  void SetUp() override {
    PDInstallShapeRenderer();
    fakeplay::Reset();
    m_doc.SetOriginalDocVersion(100);
  }
  // Drawing a picture leaves m_gc as the current context. It is a member of the fixture, so
  // without this reset the global pointer would outlive it and dangle in the next test.
  void TearDown() override { DvSetCurrentGC(nullptr); }

  // Rotation, centre, vertical flip, line, shadow and text stay at zero or null, so a test sees
  // the effect of the box, flip, fill or type alone.
  unsigned char AutoShape(tagPDPoint position, tagPDSize size, unsigned char flipH = 0,
                          CPDFillFormat* fill = nullptr, unsigned char type = 1) {
    return RenderPDShapeAutoShape(&m_target, type, 0, nullptr, 0, {0, 0}, position, size, flipH, 0, fill,
                                  nullptr, nullptr, nullptr, &m_doc, &m_page, nullptr, nullptr);
  }
  // The entry gets one count, taken from the points, so types needs an entry for each point. A
  // matrix passed here is written to by the call.
  unsigned char Freeform(std::vector<tagPDPoint16> points, std::vector<unsigned char> types,
                         tagPDSize size = {150, 150}, CPDStrokeLineFormat* line = nullptr,
                         tagDMatrix* matrix = nullptr) {
    return RenderPDShapeAutoFreeform(&m_target, static_cast<unsigned short>(points.size()), points.data(),
                                     types.data(), 0, {0, 0}, {0, 0}, size, 0, 0, nullptr, line, nullptr,
                                     nullptr, &m_doc, &m_page, matrix, 0);
  }

  // The order of these members matters: the graphic context takes the address of the recording
  // context and the page that of the document, so each must be built before and destroyed after
  // the one that points to it.
  platform::gfx::RecordingContext m_ctx;
  GraphicContext m_gc{&m_ctx, nullptr, 0};
  // The drawing target: a record whose first member is the context.
  struct {
    GraphicContext* gc;
  } m_target{&m_gc};
  CPDDocument m_doc;
  CPDWbPage m_page{&m_doc};
};

// A negative side means the box extends back from its position. It is turned into a positive one
// by moving the corner and toggling the flip: 300 with width -150 starts at 150 twips, which is
// pixel 10, and is 10 pixels wide.
TEST_F(PptEntryTest, AutoShapeInDeviceUnitsWithNegativeSidesMirrored) {
  ASSERT_EQ(AutoShape({300, 150}, {-150, 450}), 1);
  ASSERT_EQ(Calls().size(), 1u);
  const fakeplay::Call& c = Calls()[0];
  EXPECT_EQ(c.kind, Kind::kAutoShape);
  EXPECT_EQ(c.position.x, 10);  // (300 - 150) / 15
  EXPECT_EQ(c.position.y, 10);
  EXPECT_EQ(c.size.cx, 10);
  EXPECT_EQ(c.size.cy, 30);
  EXPECT_EQ(c.flipH, 1);
  EXPECT_EQ(c.flipV, 0);
  EXPECT_EQ(c.version, 100);
  EXPECT_EQ(c.mapMode, GraphicContext::kMapPixels);
  EXPECT_EQ(c.fill.kind, kPptNone);
  EXPECT_EQ(c.line.dashStyle, kPptNone);
  EXPECT_EQ(c.shadow.type, kPptNone);
  EXPECT_FALSE(c.text);
  // A flipped shape of negative width plays unflipped; the map mode is
  // left as found.
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
  fakeplay::Reset();
  // Any nonzero flip counts as set, so 7 toggles to 0 rather than to another nonzero value. The
  // corner moves to -150 twips, or pixel -10.
  ASSERT_EQ(AutoShape({0, 0}, {-150, 150}, 7), 1);
  EXPECT_EQ(Calls().at(0).flipH, 0);
  EXPECT_EQ(Calls().at(0).position.x, -10);
}

// Two outcomes are told apart: a box with nothing to paint still answers 1, while a missing
// context or document answers 0. Neither may reach the playback layer.
TEST_F(PptEntryTest, AutoShapesThatDrawNothing) {
  struct Case {
    tagPDPoint position;
    tagPDSize size;
  };
  // Zero logical or device sides; a mirrored box outside 32 bits.
  for (const Case& c : {Case{{0, 0}, {0, 150}}, Case{{0, 0}, {150, 0}}, Case{{0, 0}, {7, 150}},
                        Case{{0, 0}, {150, -7}}, Case{{INT32_MIN, 0}, {-1, 15}},
                        Case{{0, 0}, {INT32_MIN, 15}}}) {
    // A side of 7 twips is under half a pixel and converts to 0, with either sign. In the last two
    // boxes INT32_MIN - 1 and the negation of INT32_MIN do not fit in 32 bits, so they must be
    // caught before the mirroring arithmetic.
    EXPECT_EQ(AutoShape(c.position, c.size), 1);
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
  // Without a context or a document nothing is drawn either.
  struct {
    GraphicContext* gc;
  } none{nullptr};
  EXPECT_EQ(RenderPDShapeAutoShape(&none, 1, 0, nullptr, 0, {}, {}, {15, 15}, 0, 0, nullptr, nullptr, nullptr,
                                   nullptr, &m_doc, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(RenderPDShapeAutoShape(&m_target, 1, 0, nullptr, 0, {}, {}, {15, 15}, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PptEntryTest, AdjustValuesRotationTextAndMapModeAlreadyInPixels) {
  // With the context already in pixels, lengths pass through undivided: centre 7 and height 4
  // arrive as given. The mode found must also be the mode left, so pixels and not twips are
  // expected at the end.
  m_gc.SetMapMode(GraphicContext::kMapPixels);
  // Adjust values are stored in ten-millionths: 5000000 becomes 0.5 and -20000000 becomes -2.
  const int32_t adjust[2] = {5000000, -20000000};
  CPDTextBox text;
  ASSERT_EQ(RenderPDShapeAutoShape(&m_target, 5, 2, adjust, static_cast<unsigned short>(-900), {7, 8}, {1, 2},
                                   {3, 4}, 0, 1, nullptr, nullptr, nullptr, nullptr, &m_doc, &m_page, &text,
                                   nullptr),
            1);
  const fakeplay::Call& c = Calls().at(0);
  EXPECT_EQ(c.type, 5u);
  EXPECT_EQ(c.adjust, std::vector<float>({0.5f, -2.0f}));
  // The angle travels as an unsigned short but is read as signed, so -900 tenths of a degree stays
  // a quarter turn backwards, about -1.571 radians. Read as unsigned it would be 64636.
  EXPECT_EQ(c.rotation, static_cast<float>(-900 * 0.00174533));
  EXPECT_EQ(c.centre.x, 7);
  EXPECT_EQ(c.size.cy, 4);
  EXPECT_EQ(c.flipV, 1);
  ASSERT_TRUE(c.text);
  // An empty text box: its shadow had no paragraph to draw.
  EXPECT_EQ(c.textShadow, 0);
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapPixels);
  // The text's shadow runs inside its own saved state.
  EXPECT_EQ(m_ctx.OpsOfKind(platform::gfx::RecordingContext::OpKind::kSave).size(), 1u);
  EXPECT_EQ(m_ctx.OpsOfKind(platform::gfx::RecordingContext::OpKind::kRestore).size(), 1u);
}

TEST_F(PptEntryTest, AdjustValuesThatCannotBeAllocatedAnswer0) {
  const int32_t adjust[1] = {1};
  // The failure switch is global to the allocator, so it is on for this one call and off again
  // before anything else can allocate.
  PDAllocMemSetFailing(true);
  const unsigned char r = RenderPDShapeAutoShape(&m_target, 5, 1, adjust, 0, {}, {}, {15, 15}, 0, 0, nullptr,
                                                 nullptr, nullptr, nullptr, &m_doc, &m_page, nullptr, nullptr);
  PDAllocMemSetFailing(false);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(Calls().empty());
  // The early exit must not leave the context in pixels, or the next shape drawn would take its
  // twips for pixels.
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
}

// A stop-list gradient of the given path kind.
void SetPathGradient(CPDFillFormat& fill, unsigned char pathKind) {
  // The record is raw bytes: Set takes an offset, a width in bytes and a value, so the four sides
  // lie one after another from offset 24.
  tagPDFillFormat rec;
  rec.fillType = 13;
  rec.payload[1] = pathKind;
  rec.Set(24, 4, 10);  // fill-to left, top, right, bottom
  rec.Set(28, 4, 20);
  rec.Set(32, 4, 30);
  rec.Set(36, 4, 40);
  fill.SetPDFillFormatStru(rec);
}

// Stored kind 23 depends on the shape: type 5 turns it into 22 and moves left and top to 50, type
// 9 turns it into 19, and type 7 keeps it. Right and bottom are untouched in each case.
TEST_F(PptEntryTest, PathGradientsFollowTheShapeType) {
  struct Case {
    unsigned char type;
    unsigned char pathKind;
    int32_t expectedKind;
    int32_t left, top;
  };
  for (const Case& c : {Case{5, 23, 22, 50, 50}, Case{9, 23, 19, 10, 20}, Case{7, 23, 23, 10, 20},
                        Case{5, 19, 19, 10, 20}}) {
    fakeplay::Reset();
    CPDFillFormat fill;
    SetPathGradient(fill, c.pathKind);
    ASSERT_EQ(AutoShape({0, 0}, {150, 150}, 0, &fill, c.type), 1);
    const tagPDPptXMLGradFill& g = Calls().at(0).fill.xmlGrad;
    EXPECT_EQ(g.pathKind, c.expectedKind) << int(c.type);
    EXPECT_EQ(g.path.fillToRect.left, c.left) << int(c.type);
    EXPECT_EQ(g.path.fillToRect.top, c.top) << int(c.type);
    EXPECT_EQ(g.path.fillToRect.right, 30);
    EXPECT_EQ(g.path.fillToRect.bottom, 40);
    // This follows the stored kind, not the converted one: type 9 with 23 and type 5 with 19 both
    // end as kind 19, but only the first rotates with the shape.
    EXPECT_EQ(g.rotateWithShape, c.pathKind == 23 ? 1 : 0) << int(c.type);
  }
}

TEST_F(PptEntryTest, HatchDeviceWidthLandsInTheDocumentRecord) {
  CPDFillFormat fill;
  tagPDFillFormat rec;
  rec.fillType = 7;
  rec.Set(8, 2, 45);
  fill.SetPDFillFormatStru(rec);
  ASSERT_EQ(AutoShape({0, 0}, {150, 150}, 0, &fill), 1);
  // Drawing writes to the caller's fill: the logical width of 45 twips at offset 8 becomes 3
  // pixels, stored beside it at offset 12.
  EXPECT_EQ(fill.GetPDFillFormatStru().Get(12, 4), 3u);
  EXPECT_EQ(fill.GetPDFillFormatStru().Get(8, 2), 45u);  // the logical width stays
  EXPECT_EQ(Calls().at(0).fill.hatch.deviceWidth, 3);
}

TEST_F(PptEntryTest, FreeformTypesByVersionAndSidesOfAtLeastOne) {
  struct Case {
    unsigned char version;
    std::vector<int> types;
  };
  // Below version 100 the conversion depends on a point's place as well as its type: of the two
  // equal 1s, the middle one becomes 0 and the last stays 1. From version 100 the types pass
  // through as stored.
  for (const Case& c : {Case{99, {2, 0, 1}}, Case{100, {0, 1, 1}}}) {
    fakeplay::Reset();
    m_doc.SetOriginalDocVersion(c.version);
    // Unlike an auto shape, a freeform whose side converts to 0 pixels is still drawn, with that
    // side raised to 1.
    ASSERT_EQ(Freeform({{0, 0}, {150, 0}, {150, 300}}, {0, 1, 1}, {7, 150}), 1);
    const fakeplay::Call& call = Calls().at(0);
    EXPECT_EQ(call.kind, Kind::kFreeform);
    EXPECT_EQ(call.types, c.types) << int(c.version);
    EXPECT_EQ(call.size.cx, 1);  // 7 twips convert to 0 pixels
    EXPECT_EQ(call.size.cy, 10);
    ASSERT_EQ(call.points.size(), 3u);
    EXPECT_EQ(call.points[2].x, 10);
    EXPECT_EQ(call.points[2].y, 20);
  }
  // An extended line keeps the stored types below version 100 too.
  fakeplay::Reset();
  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat rec{};
  rec.fillKind = 1;
  rec.lineStyle = 6;
  line.SetPDStrokeLineFormatStru(rec);
  ASSERT_EQ(Freeform({{0, 0}, {15, 15}}, {0, 1}, {150, 150}, &line), 1);
  EXPECT_EQ(Calls().at(0).types, std::vector<int>({0, 1}));
  EXPECT_EQ(Calls().at(0).line.lineStyle, 6);  // the plain conversion of the same line
  // No points at all is a failure and answers 0, not an empty drawing that answers 1.
  EXPECT_EQ(Freeform({}, {}), 0);
}

TEST_F(PptEntryTest, FreeformMatrixIsRewrittenInDeviceUnits) {
  // In order: offsets, scales, centre and rotation. The call replaces lengths with pixels and the
  // angle with radians in the caller's own record, so the record must be filled again before
  // another draw; the scales have no unit to convert.
  tagDMatrix m{30, 15, 2.0f, 1.0f, 150, 300, 900};
  ASSERT_EQ(Freeform({{150, 150}}, {0}, {150, 150}, nullptr, &m), 1);
  EXPECT_EQ(m.xOffset, 2);
  EXPECT_EQ(m.yOffset, 1);
  EXPECT_EQ(m.xCentre, 10);
  EXPECT_EQ(m.yCentre, 20);
  EXPECT_EQ(m.rotation, static_cast<float>(900 * 0.00174533));
  const fakeplay::Call& c = Calls().at(0);
  EXPECT_EQ(c.centre.x, 10);  // the matrix centre
  EXPECT_EQ(c.centre.y, 20);
  EXPECT_EQ(c.points[0].x, 14);  // 10 + (10 + 2 - 10) x 2 + 0.5
  // 20 + (10 + 1 - 20) x 1 + 0.5 is 11.5, truncated to 11.
  EXPECT_EQ(c.points[0].y, 11);
}

TEST_F(PptEntryTest, PolylineFlipsAreDropped) {
  const tagPDPoint16 points[2] = {{0, 0}, {30, 45}};
  // Both flips are passed as 1 so that the zeros recorded below show they were dropped, not merely
  // absent.
  ASSERT_EQ(RenderPDShapeAutoPolyline(&m_target, 2, points, 0, {}, {}, {150, 150}, 1, 1, nullptr, nullptr,
                                      nullptr, &m_doc, nullptr),
            1);
  const fakeplay::Call& c = Calls().at(0);
  EXPECT_EQ(c.kind, Kind::kPolyline);
  EXPECT_EQ(c.flipH, 0);
  EXPECT_EQ(c.flipV, 0);
  EXPECT_EQ(c.points[1].x, 2);
  EXPECT_EQ(c.points[1].y, 3);
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
}

class PptPictureTest : public PptEntryTest {
 protected:
  // The bitmap goes to the page and its bits to the bitmap, and nothing is freed here. The
  // returned id is what a stored picture or texture uses to find the bitmap again.
  unsigned long AddBitmap(unsigned char compression) {
    auto* bitmap = new CPDBitmap;
    bitmap->SetPDBitmapStru(tagPDBitmap{1, 1, 24, compression, 0, 4});
    auto* bits = static_cast<unsigned char*>(PDAllocMem(4));
    std::memcpy(bits, "\xFF\xD8\xFF\xD9", 4);
    bitmap->SetPDBitmapExtraData(nullptr, 0, bits, 4);
    return m_page.AddObject(bitmap, PDOBJSET_SHAPE_DRAWING, 0);
  }
  // The height is 0 on purpose, to reach the rule that raises an empty side to one pixel.
  unsigned char Picture(CPDShapePicture& picture, float transparency = 0.25f) {
    return RenderPDShapePicture(&m_target, &picture, {150, 300}, {150, 0}, nullptr, nullptr, nullptr, &m_doc,
                                &m_page, transparency, 0, nullptr, 1, 0);
  }
  static tagPDShapePicture Stored(int32_t id) {
    // The crops stand as left, top, right, bottom: 15, 30, 45 and 60 twips arrive as 1, 2, 3 and 4
    // pixels. The 80 and 20 are percentages, for brightness 0.8 and contrast 0.2.
    return tagPDShapePicture{{1, 2, 3}, 0, 0, 15, 30, 45, 60, 0x13, 80, 20, static_cast<uint32_t>(id)};
  }
};

TEST_F(PptPictureTest, PictureRecordFromTheStoredShape) {
  CPDShapePicture picture;
  picture.SetPDShapePictureStru(Stored(static_cast<int32_t>(AddBitmap(8))));
  ASSERT_EQ(Picture(picture), 1);
  const fakeplay::Call& c = Calls().at(0);
  EXPECT_EQ(c.kind, Kind::kPicture);
  EXPECT_EQ(c.picture.colorMode, 3);
  EXPECT_TRUE(c.picture.hasTransparentColor);
  // The first colour byte lands in the lowest byte, so 1, 2, 3 reads as 0x030201.
  EXPECT_EQ(c.picture.transparentColor, 0x030201u);
  EXPECT_FLOAT_EQ(c.picture.brightness, 0.8f);
  EXPECT_FLOAT_EQ(c.picture.contrast, 0.2f);
  EXPECT_EQ(c.picture.cropLeft, 1);
  EXPECT_EQ(c.picture.cropRight, 3);
  EXPECT_EQ(c.picture.cropTop, 2);
  EXPECT_EQ(c.picture.cropBottom, 4);
  EXPECT_EQ(c.picture.picture.dataKind, kPptJpeg);
  EXPECT_EQ(c.pictureData.size(), 4u);
  EXPECT_EQ(c.position.x, 10);
  EXPECT_EQ(c.position.y, 20);
  EXPECT_EQ(c.size.cx, 10);
  EXPECT_EQ(c.size.cy, 1);  // a zero side becomes 1
  // The centre comes from the converted box: 10 + 10 / 2 is 15, and 20 + 1 / 2 is 20 in whole
  // numbers.
  EXPECT_EQ(c.centre.x, 15);
  EXPECT_EQ(c.centre.y, 20);
  EXPECT_EQ(c.flipH, 1);
  EXPECT_FLOAT_EQ(c.transparency, 0.25f);
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
  EXPECT_EQ(DvGetCurrentGC(), &m_gc);

  // A running contrast animation gives the contrast.
  fakeplay::Reset();
  // The value set here wins over the stored 20 percent, and the stored record is not changed by
  // the test.
  picture.SetPictureContrast(0.7f);
  ASSERT_EQ(Picture(picture), 1);
  EXPECT_FLOAT_EQ(Calls().at(0).picture.contrast, 0.7f);
}

TEST_F(PptPictureTest, OlderDocumentsDrawEncodedFilesWithNeutralSettings) {
  m_doc.SetOriginalDocVersion(99);
  CPDShapePicture jpeg;
  jpeg.SetPDShapePictureStru(Stored(static_cast<int32_t>(AddBitmap(8))));
  ASSERT_EQ(Picture(jpeg), 1);
  const fakeplay::Call& c = Calls().at(0);
  // One half is the neutral value for both settings. The stored 80, 20 and crops, and the
  // transparency of 0.25 passed by the helper, are all ignored for this version.
  EXPECT_EQ(c.picture.brightness, 0.5f);
  EXPECT_EQ(c.picture.contrast, 0.5f);
  EXPECT_EQ(c.picture.cropLeft, 0);
  EXPECT_EQ(c.picture.cropBottom, 0);
  EXPECT_EQ(c.picture.colorMode, 1);
  EXPECT_EQ(c.transparency, 0);

  // A stored bitmap goes to the older painter, which draws nothing.
  fakeplay::Reset();
  auto* dib = new CPDBitmap;
  dib->SetPDBitmapStru(tagPDBitmap{1, 1, 24, 0, 0, 4});
  dib->SetPDBitmapExtraData(nullptr, 0, static_cast<unsigned char*>(PDAllocMem0(4)), 4);
  CPDShapePicture stored;
  stored.SetPDShapePictureStru(Stored(static_cast<int32_t>(m_page.AddObject(dib, PDOBJSET_SHAPE_DRAWING, 0))));
  ASSERT_EQ(Picture(stored), 1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
}

// A texture's average colour, for the emboss of text on it, is that of the
// bitmap as the renderer converts it; other fills have none.
TEST_F(PptPictureTest, ATexturesAverageColourIsItsBitmapsAsDrawn) {
  auto* dib = new CPDBitmap;
  // Two pixels of three bytes make 6, and rows are padded to a multiple of four, hence 8 bytes.
  dib->SetPDBitmapStru(tagPDBitmap{2, 1, 24, 0, 0, 8});
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(8));
  // Bytes run blue, green, red. The averages are (30 + 90) / 2 = 60 red, (20 + 60) / 2 = 40 green
  // and (10 + 50) / 2 = 30 blue; the two padding bytes must not count.
  const unsigned char pixels[8] = {10, 20, 30, 50, 60, 90, 0, 0};
  std::memcpy(bits, pixels, sizeof pixels);
  dib->SetPDBitmapExtraData(nullptr, 0, bits, 8);
  const uint32_t id = m_page.AddObject(dib, PDOBJSET_SHAPE_DRAWING, 0);
  CPDFillFormat texture;
  tagPDFillFormat rec{};
  rec.fillType = 4;
  // For a texture the payload begins with the id of its bitmap in the page's object table.
  std::memcpy(rec.payload, &id, 4);
  texture.SetPDFillFormatStru(rec);
  tagPDColor c{};
  ASSERT_TRUE(PDTextureFillAverageColor(&texture, &m_doc, &m_page, &c));
  EXPECT_EQ(std::vector<int>({c.red, c.green, c.blue}), std::vector<int>({60, 40, 30}));

  rec.fillType = 1;
  texture.SetPDFillFormatStru(rec);
  EXPECT_FALSE(PDTextureFillAverageColor(&texture, &m_doc, &m_page, &c));
  rec.fillType = 4;
  // An id that the page does not hold must answer false, just as a fill that is no texture does.
  const uint32_t missing = 0x7777;
  std::memcpy(rec.payload, &missing, 4);
  texture.SetPDFillFormatStru(rec);
  EXPECT_FALSE(PDTextureFillAverageColor(&texture, &m_doc, &m_page, &c));
}

TEST_F(PptPictureTest, PicturesWithoutABitmapAnswer0) {
  CPDShapePicture none;
  // The id of -1 matches no bitmap. The call fails, yet the map mode must still be back in twips.
  none.SetPDShapePictureStru(Stored(-1));
  EXPECT_EQ(Picture(none), 0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
}

TEST_F(PptEntryTest, MediaDrawsNothingAndLeavesTwips) {
  CPDShapeMedia media;
  EXPECT_EQ(RenderPDShapeMedia(&m_target, &media, {}, {}, nullptr, nullptr, nullptr, &m_doc, &m_page), 0);
  // Kinds 1, 2 and 4 are accepted without drawing; 3 and a record that was never set answer 0.
  for (unsigned char kind : {1, 2, 4}) {
    media.SetPDShapeMediaStru({kind, 5});
    // Starting in pixels shows that media always ends in twips, whereas an auto shape puts back
    // the mode it found.
    m_gc.SetMapMode(GraphicContext::kMapPixels);
    EXPECT_EQ(RenderPDShapeMedia(&m_target, &media, {}, {}, nullptr, nullptr, nullptr, &m_doc, &m_page), 1);
    EXPECT_EQ(m_gc.GetMapMode(), GraphicContext::kMapTwips);
  }
  media.SetPDShapeMediaStru({3, 5});
  EXPECT_EQ(RenderPDShapeMedia(&m_target, &media, {}, {}, nullptr, nullptr, nullptr, &m_doc, &m_page), 0);
  CPDStrokeLineFormat line;
  tagPDStrokeLineFormat rec{};
  rec.lineStyle = 6;
  line.SetPDStrokeLineFormatStru(rec);
  media.SetPDShapeMediaStru({4, 0});
  EXPECT_EQ(RenderPDShapeMedia(&m_target, &media, {}, {}, nullptr, &line, nullptr, &m_doc, &m_page), 1);
  EXPECT_TRUE(Calls().empty());
}

// The facade turns the entries' answer into a bool. A null argument is not always a failure: a
// missing fill or group answers true, while a freeform without points answers false.
TEST_F(PptEntryTest, FacadeAnswersTrueOnlyForOne) {
  EXPECT_EQ(IPDPPT::NewPDPPT(), nullptr);
  EXPECT_TRUE(IPDPPT::RenderPDShapeAutoShape(&m_target, 1, 0, nullptr, 0, {}, {}, {15, 15}, 0, 0, nullptr,
                                             nullptr, nullptr, nullptr, &m_doc, &m_page, nullptr, nullptr));
  EXPECT_FALSE(IPDPPT::RenderPDShapeAutoFreeform(&m_target, 0, nullptr, nullptr, 0, {}, {}, {15, 15}, 0, 0,
                                                 nullptr, nullptr, nullptr, nullptr, &m_doc, &m_page, nullptr,
                                                 0));
  EXPECT_TRUE(IPDPPT::RenderPDFillFormat(nullptr, &m_doc, &m_page, nullptr));
  tagPDPptFillFormat out;
  // The record is filled with a nonzero pattern so that the expected kind can only come from the
  // call writing it.
  std::memset(&out, 0x55, sizeof out);
  EXPECT_TRUE(IPDPPT::RenderPDFillFormat(nullptr, &m_doc, &m_page, &out));
  EXPECT_EQ(out.kind, kPptNone);
  const tagSIZE zero = IPDPPT::PDSizeLPtoDP(&m_gc, nullptr);
  EXPECT_EQ(zero.cx, 0);
  EXPECT_EQ(zero.cy, 0);
  tagPDSize size{30, -45};
  const tagSIZE converted = IPDPPT::PDSizeLPtoDP(&m_gc, &size);
  // The sign survives the conversion, with -45 / 15 giving -3, and the result is returned
  // separately so the caller's size keeps its twips.
  EXPECT_EQ(converted.cx, 2);
  EXPECT_EQ(converted.cy, -3);
  EXPECT_EQ(size.cx, 30);
  EXPECT_FALSE(IPDPPT::TransitSlide(nullptr, nullptr, 0, &m_page, nullptr));
  EXPECT_FALSE(IPDPPT::TransitSlide(&m_target, &m_target, 0, &m_page, nullptr));  // no new-page image
  // The same targets without a new-page image fail for effect 0 but succeed for effect 1.
  EXPECT_TRUE(IPDPPT::TransitSlide(&m_target, &m_target, 1, &m_page, nullptr));
  EXPECT_TRUE(IPDPPT::AnimateShapeGroup(nullptr, 0, nullptr, &m_page, nullptr));
  EXPECT_EQ(IPDPPT::GetTextExtentEx(&m_gc, nullptr, 0, 0, nullptr), 0);
}

}  // namespace
