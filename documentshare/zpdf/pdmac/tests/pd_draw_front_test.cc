/*
 * Checks the drawing front by giving it path, brush, region and bitmap records and looking at what
 * reaches the platform layer. A test wraps a target in a GraphicContext, calls a Draw function and
 * reads the result back: a RecordingContext lists the operations issued, a BitmapContext yields
 * pixels. The return value is tested apart from the output, since 1 can also mean that there was
 * nothing to draw, while 0 means the call was refused. The front, the current context and the
 * object lookup are process-wide, so they are set before drawing and reset afterwards.
 */
#include "documentshare/zpdf/pdmac/pd_draw_front.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using K = RecordingContext::OpKind;

// Installs the front before each test and removes it afterwards, together with the current
// context, so that no test draws through state left by the one before. The object lookup is not
// reset here; a test that sets it must clear it itself.
class DrawFrontTest : public ::testing::Test {
 protected:
  void SetUp() override { PDInstallDrawingFront(); }
  void TearDown() override {
    PDSetDrawFront(nullptr);
    DvSetCurrentGC(nullptr);
  }
};

// A path record: a 10 x 6 rectangle at (2, 3), its brush an inline colour.
void FillRectangleRecord(CPDPath& path, unsigned char mode, unsigned char rop, uint32_t brush) {
  // Zero-initialised, so members not named below are 0. With kPDNoObjectID as the pen there is no
  // outline to stroke, and the interior comes from the brush alone.
  tagPDPath s{};
  s.kind = 11;
  s.mode = mode;
  s.rop = rop;
  s.penId = kPDNoObjectID;
  s.brushId = brush;
  s.pointCount = 4;
  path.SetPDPathStru(s);
  unsigned char types[4] = {2, 2, 2, 2};
  tagPDPoint points[4] = {{2, 3}, {12, 3}, {12, 9}, {2, 9}};
  path.SetPDPathExtraData(types, points, 0);
}

// The low byte is red: 0xFF there reads back as r = 1.0, and the zero byte above it as g = 0.0.
constexpr uint32_t kInlineRed = 0xFE0000FF;

TEST_F(DrawFrontTest, PathRecordWithAnInlineRedBrushPaintsItsRectangle) {
  CPDPath path;
  FillRectangleRecord(path, 0x31, 13, kInlineRed);

  RecordingContext log;
  // The last argument, 0, leaves ownership of the target with the test. The targets here are stack
  // objects, so a context that owned a bitmap target would free it a second time.
  GraphicContext logged(&log, PDFloatRect{0, 0, 20, 20}, 0);
  path.Draw(&logged, nullptr);
  const auto fills = log.OpsOfKind(K::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color.r, 1.0);
  EXPECT_EQ(fills[0].color.g, 0.0);
  const auto fillColours = log.OpsOfKind(K::kSetFillColor);
  ASSERT_EQ(fillColours.size(), 1u);
  EXPECT_EQ(fillColours[0].color.r, 1.0);  // (65535, 0, 0)
  EXPECT_TRUE(log.OpsOfKind(K::kStrokePath).empty());  // no pen
  std::vector<double> outline;
  for (const auto& op : log.ops()) {
    if (op.kind == K::kMoveTo || op.kind == K::kLineTo) {
      outline.insert(outline.end(), {op.points[0].x, op.points[0].y});
    }
  }
  // Four points and eight numbers: the start, then three lines. The closing edge back to (2, 3)
  // does not appear as a line of its own.
  EXPECT_EQ(outline, (std::vector<double>{2, 3, 12, 3, 12, 9, 2, 9}));

  BitmapContext pixels(20, 20, BitmapContext::Origin::kTopLeft);
  // Without antialiasing a pixel is either fully painted or untouched, so the edges can be
  // compared exactly. The rectangle spans x 2 to 12 and y 3 to 9 with the far edges excluded: (2,
  // 3) and (11, 8) are its corner pixels, while (12, 8) and (1, 3) lie just outside.
  pixels.SetAntialias(false);
  GraphicContext painted(&pixels, PDFloatRect{0, 0, 20, 20}, 0);
  path.Draw(&painted, nullptr);
  const Image img = pixels.ToImage();
  EXPECT_EQ(img.PixelAt(2, 3), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(11, 8), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(12, 8).a, 0);
  EXPECT_EQ(img.PixelAt(1, 3).a, 0);

  // The no-operation raster code paints nothing.
  CPDPath nop;
  FillRectangleRecord(nop, 0x31, 11, kInlineRed);
  BitmapContext untouched(20, 20, BitmapContext::Origin::kTopLeft);
  GraphicContext quiet(&untouched, PDFloatRect{0, 0, 20, 20}, 0);
  nop.Draw(&quiet, nullptr);
  EXPECT_EQ(untouched.ToImage().PixelAt(5, 5).a, 0);
}

TEST_F(DrawFrontTest, ModeByteAndBrushObjects) {
  RecordingContext log;
  GraphicContext gc(&log, PDFloatRect{0, 0, 20, 20}, 0);
  // In this mode record coordinates are used as device pixels. In a fresh context's mode, twips
  // are converted instead, 15 to a pixel at zoom 1, and the small shapes here would shrink to
  // almost nothing.
  gc.SetMapMode(GraphicContext::kMapPixels);
  const unsigned char types[4] = {6, 2, 2, 3};
  const tagPDPoint points[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // Typed path, operation 3: filled and stroked; a hatched brush fills
  // nothing, so only the pen's stroke shows.
  CPDPen pen;
  tagPDPen stru{};
  stru.width = 1;
  pen.SetPDPenStru(stru);
  CPDBrush hatched;
  tagPDBrush b{};
  b.style = 2;
  b.hatch = 9;  // does not convert: no brush record
  hatched.SetPDBrushStru(b);
  // A brush that does not convert costs a path only its fill: the stroke is still made and the
  // answer is 1. DrawPattern, which has nothing but the brush to paint with, answers 0 for the
  // same object further down.
  EXPECT_EQ(DrawPath(&gc, 10, 4, types, points, 3, 1, 0, {}, {}, 13, &pen, &hatched, 0, nullptr),
            1);
  EXPECT_EQ(log.OpsOfKind(K::kFillPath).size(), 0u);
  EXPECT_EQ(log.OpsOfKind(K::kStrokePath).size(), 1u);

  // Operation 4 clips; 5 draws nothing (the front still answers 1).
  log.Clear();
  EXPECT_EQ(DrawPath(&gc, 10, 4, types, points, 4, 0, 0, {}, {}, 13, &pen, nullptr, 0, nullptr), 1);
  EXPECT_EQ(log.OpsOfKind(K::kClipToPath).size(), 1u);
  log.Clear();
  EXPECT_EQ(DrawPath(&gc, 10, 4, types, points, 5, 0, 0, {}, {}, 13, &pen, nullptr, 0, nullptr), 1);
  EXPECT_TRUE(log.OpsOfKind(K::kStrokePath).empty());

  // A pattern with a brush that does not convert draws nothing and fails.
  log.Clear();
  EXPECT_EQ(DrawPattern(&gc, tagPDPoint{1, 1}, tagPDSize{3, 3}, {}, {}, 0xF0, &hatched, nullptr), 0);
  EXPECT_TRUE(log.OpsOfKind(K::kFillPath).empty());
  // A null brush pointer is not the failure that an unconvertible brush is: the call answers 1,
  // and the blue passed as a colour argument does not cause a fill either.
  EXPECT_EQ(DrawPattern(&gc, tagPDPoint{1, 1}, tagPDSize{3, 3}, {}, {0, 0, 255}, 0xF0, nullptr,
                        nullptr),
            1);
  EXPECT_TRUE(log.OpsOfKind(K::kFillPath).empty());  // no brush: the null brush
}

TEST_F(DrawFrontTest, RegionsAndClips) {
  RecordingContext log(platform::gfx::Rect(0, 0, 100, 100));
  GraphicContext gc(&log, PDFloatRect{0, 0, 100, 100}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  CPDRegion region;
  // Room for two rectangles of 16 bytes each. The block is handed to the region with its size in
  // bytes, not a count of rectangles, and is not freed here.
  auto* rects = static_cast<tagPDRect*>(PDAllocMem0(32));
  rects[0] = {10, 10, 20, 20};
  rects[1] = {30, 30, 40, 50};
  region.SetPDRegionExtraData(rects, 32);
  CPDBrush solid;
  tagPDBrush b{};
  b.style = 0;
  b.color = {0, 0, 255};
  solid.SetPDBrushStru(b);

  EXPECT_EQ(DrawRegion(&gc, 0, 0, 0, {}, {}, 13, &solid, &region, nullptr), 1);
  // Both rectangles go into a single path, so there is one fill and not two.
  ASSERT_EQ(log.OpsOfKind(K::kFillPath).size(), 1u);
  EXPECT_EQ(log.OpsOfKind(K::kFillPath)[0].color.b, 1.0);

  // The no-region marker and a null region both clip with no outline.
  EXPECT_EQ(DrawClip(&gc, 0, &region, true, nullptr), 1);
  // These two calls come before the real clip because they must leave GetClipRgn() null; after a
  // real clip, that check would no longer show that they set nothing.
  EXPECT_EQ(DrawClip(&gc, 8, nullptr, false, nullptr), 1);
  EXPECT_TRUE(log.OpsOfKind(K::kClipToPath).empty());
  EXPECT_EQ(gc.GetClipRgn(), nullptr);
  EXPECT_EQ(DrawClip(&gc, 0, &region, false, nullptr), 1);
  ASSERT_NE(gc.GetClipRgn(), nullptr);
  // The box encloses both rectangles: its left edge, 10, comes from the first and its bottom, 50,
  // from the second.
  const auto box = log.ClipBoundingBox();
  EXPECT_NEAR(box.x(), 10, 1e-6);
  EXPECT_NEAR(box.max_y(), 50, 1e-6);
}

// A 24-bit bitmap of the given rows (red, green, blue; bottom row first).
void SetBitmap(CPDBitmap& bitmap, uint16_t width, uint16_t height,
               const std::vector<unsigned char>& data) {
  // The caller supplies rows already padded to a multiple of four bytes: two pixels take 6 bytes
  // and are passed as 8, one pixel takes 3 and is passed as 4. Within a pixel the first byte is
  // blue, so 1, 0, 0 reads back as (0, 0, 1).
  bitmap.SetPDBitmapStru(tagPDBitmap{width, height, 24, 0, 0, static_cast<uint32_t>(data.size())});
  // Copied to a block of its own, so the bitmap never points into the caller's vector, which is a
  // temporary in the calls below.
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(data.size()));
  std::memcpy(bits, data.data(), data.size());
  bitmap.SetPDBitmapExtraData(nullptr, 0, bits, data.size());
}

TEST_F(DrawFrontTest, BitmapTransferMasksBlackWith0xEE) {
  BitmapContext target(4, 4, BitmapContext::Origin::kTopLeft);
  // A green ground tells a masked pixel, which stays green, from one painted black.
  target.SetFillColor(platform::gfx::Color::FromRgba8(0, 255, 0));
  target.FillRect(platform::gfx::Rect(0, 0, 4, 4));
  GraphicContext gc(&target, PDFloatRect{0, 0, 4, 4}, 0);
  // Stored rows are blue, green, red: (0, 0, 0) and (0, 0, 1) on the one row.
  CPDBitmap bitmap;
  SetBitmap(bitmap, 2, 1, {0, 0, 0, 1, 0, 0, 0, 0});
  // Two source pixels stretch over four columns: columns 0 and 1 show the black one, columns 2 and
  // 3 the (0, 0, 1) one. The second differs from black by a single step and is still drawn, so the
  // mask for raw rows needs an exact match.
  EXPECT_EQ(DrawBitmap(&gc, tagPDPoint{0, 0}, tagPDPoint{0, 0}, tagPDSize{4, 4}, tagPDSize{2, 1},
                       {}, {}, 0xEE, nullptr, &bitmap, nullptr),
            1);
  const Image img = target.ToImage();
  EXPECT_EQ(img.PixelAt(0, 0), (Image::Pixel{0, 255, 0, 255}));  // black: see-through
  EXPECT_EQ(img.PixelAt(3, 3), (Image::Pixel{0, 0, 1, 255}));    // drawn

  // Any other operation copies the bitmap, black included.
  EXPECT_EQ(DrawBitmap(&gc, tagPDPoint{0, 0}, tagPDPoint{0, 0}, tagPDSize{4, 4}, tagPDSize{2, 1},
                       {}, {}, 0xCC, nullptr, &bitmap, nullptr),
            1);
  EXPECT_EQ(target.ToImage().PixelAt(0, 0), (Image::Pixel{0, 0, 0, 255}));
}

TEST_F(DrawFrontTest, BitmapTransferExtentsAndDepths) {
  RecordingContext log;
  GraphicContext gc(&log, PDFloatRect{0, 0, 10, 10}, 0);
  CPDBitmap bitmap;
  SetBitmap(bitmap, 1, 1, {1, 2, 3, 0});
  struct Case {
    const char* name;
    tagPDSize dest, src;
    int result;
  };
  // One zero extent, in the destination or in the source, is enough for the call to answer 0 and
  // draw no image.
  const Case cases[] = {
      {"destination width 0", {0, 4}, {1, 1}, 0},
      {"source size (0, 5)", {4, 4}, {0, 5}, 0},
      {"drawn", {4, 4}, {1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_EQ(DrawBitmap(&gc, tagPDPoint{0, 0}, tagPDPoint{0, 0}, c.dest, c.src, {}, {}, 0xCC,
                         nullptr, &bitmap, nullptr),
              c.result);
    EXPECT_EQ(log.OpsOfKind(K::kDrawImage).size(), c.result == 1 ? 1u : 0u);
  }
  // A missing bitmap counts as nothing to draw, not as an error, unlike the zero extents above.
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{1, 1}, tagPDSize{1, 1}, {}, {}, 0xCC, nullptr,
                       nullptr, nullptr),
            1);  // no bitmap

  // A 4-bit bitmap without a colour table is not drawn; that is no failure.
  CPDBitmap fourBit;
  fourBit.SetPDBitmapStru(tagPDBitmap{1, 1, 4, 0, 0, 4});
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(4));
  fourBit.SetPDBitmapExtraData(nullptr, 0, bits, 4);
  log.Clear();
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{1, 1}, tagPDSize{1, 1}, {}, {}, 0xCC, nullptr,
                       &fourBit, nullptr),
            1);
  EXPECT_TRUE(log.OpsOfKind(K::kDrawImage).empty());
}

// Written by hand from the bitmap record's layout: 2 x 2, 24 bits, raw,
// but it states a height of 3 over the bytes of two rows.
TEST_F(DrawFrontTest, BitmapTransferRecordTallerThanItsDataIsRefused) {
  // A 24-bit row of two pixels takes 6 bytes, padded to 8. Three rows would need 24 bytes but only
  // 16 are given, so drawing at the stated height would read past the buffer.
  const unsigned char fixture[] = {
      0x02, 0x00,              // width 2
      0x03, 0x00,              // height 3 (the data holds 2 rows)
      0x18,                    // 24 bits a pixel
      0x00,                    // raw
      0x00,                    // zero byte
      0x10, 0x00, 0x00, 0x00,  // data length 16
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,  // row 0: red, green
      0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,  // row 1: blue, white
  };
  tagPDBitmap record{};
  // Put together byte by byte, low byte first, so the result depends neither on the host's byte
  // order nor on padding inside tagPDBitmap.
  record.width = static_cast<uint16_t>(fixture[0] | fixture[1] << 8);
  record.height = static_cast<uint16_t>(fixture[2] | fixture[3] << 8);
  record.bitsPerPixel = fixture[4];
  record.compression = fixture[5];
  record.reserved = fixture[6];
  record.pixelDataSize = uint32_t(fixture[7]) | uint32_t(fixture[8]) << 8 |
                         uint32_t(fixture[9]) << 16 | uint32_t(fixture[10]) << 24;
  // The header fields take 11 bytes and the fixture 27, which leaves the 16 bytes of rows. A
  // mismatch must stop the test, because the copy below trusts this length.
  ASSERT_EQ(record.pixelDataSize, sizeof fixture - 11);
  CPDBitmap bitmap;
  bitmap.SetPDBitmapStru(record);
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(record.pixelDataSize));
  std::memcpy(bits, fixture + 11, record.pixelDataSize);
  bitmap.SetPDBitmapExtraData(nullptr, 0, bits, record.pixelDataSize);

  RecordingContext log;
  GraphicContext gc(&log, PDFloatRect{0, 0, 10, 10}, 0);
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{2, 2}, tagPDSize{2, 2}, {}, {}, 0xCC, nullptr,
                       &bitmap, nullptr),
            0);
  EXPECT_TRUE(log.OpsOfKind(K::kDrawImage).empty());

  // The same bytes stating their true height draw.
  bitmap.GetPDBitmapStru().height = 2;
  // Two rows of 8 bytes match the 16 supplied. The log needs no clearing first: the refused call
  // recorded no image, so the one counted below belongs to this call.
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{2, 2}, tagPDSize{2, 2}, {}, {}, 0xCC, nullptr,
                       &bitmap, nullptr),
            1);
  EXPECT_EQ(log.OpsOfKind(K::kDrawImage).size(), 1u);
}

TEST_F(DrawFrontTest, JpegTransfersMaskNearWhiteWith0x88) {
  // Two 8 x 8 blocks: near-white and blue, encoded by the platform layer.
  Image picture(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      picture.SetPixel(x, y, x < 8 ? Image::Pixel{250, 250, 250, 255} : Image::Pixel{40, 40, 200, 255});
    }
  }
  const auto jpeg = picture.EncodeJpeg(100);
  ASSERT_TRUE(jpeg.has_value());
  CPDBitmap bitmap;
  // The fourth value, compression 8, goes with JPEG data; the raw bitmaps in the other tests have
  // 0 there. The data size is then the length of the encoded stream, not rows times height.
  bitmap.SetPDBitmapStru(tagPDBitmap{16, 8, 24, 8, 0, static_cast<uint32_t>(jpeg->size())});
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(jpeg->size()));
  std::memcpy(bits, jpeg->data(), jpeg->size());
  bitmap.SetPDBitmapExtraData(nullptr, 0, bits, jpeg->size());

  // Each call paints a fresh green target, so the masked and the copied results cannot mix. The
  // check inside is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  auto draw = [&](unsigned char rop) {
    BitmapContext target(16, 8, BitmapContext::Origin::kTopLeft);
    target.SetFillColor(platform::gfx::Color::FromRgba8(0, 255, 0));
    target.FillRect(platform::gfx::Rect(0, 0, 16, 8));
    GraphicContext gc(&target, PDFloatRect{0, 0, 16, 8}, 0);
    EXPECT_EQ(DrawBitmap(&gc, tagPDPoint{0, 0}, tagPDPoint{0, 0}, tagPDSize{16, 8},
                         tagPDSize{16, 8}, {}, {}, rop, nullptr, &bitmap, nullptr),
              1);
    return target.ToImage();
  };
  Image masked = draw(0x88);
  EXPECT_EQ(masked.PixelAt(3, 3), (Image::Pixel{0, 255, 0, 255}));  // near-white: see-through
  // JPEG is lossy, so the decoded colours are tested against limits. The blue block was encoded
  // with green 40 and the ground has 255, so a value below 100 shows that the picture covered it.
  EXPECT_LT(masked.PixelAt(12, 3).g, 100);                          // blue drawn
  Image copied = draw(0xCC);
  EXPECT_GT(copied.PixelAt(3, 3).r, 240);

  // The same near-white as raw rows is masked only when exactly white.
  CPDBitmap rows;
  SetBitmap(rows, 1, 1, {250, 250, 250, 0});
  BitmapContext target(1, 1, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&target, PDFloatRect{0, 0, 1, 1}, 0);
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{1, 1}, tagPDSize{1, 1}, {}, {}, 0x88, nullptr, &rows,
                       nullptr),
            1);
  EXPECT_EQ(target.ToImage().PixelAt(0, 0), (Image::Pixel{250, 250, 250, 255}));

  // Bytes that are no JPEG, or a length past the buffer, are refused.
  bitmap.GetPDBitmapStru().pixelDataSize = static_cast<uint32_t>(jpeg->size() + 1);
  // The record now claims one byte more than the buffer handed over with it. These edits spoil the
  // bitmap for drawing, so they come after the calls that need it whole.
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{1, 1}, tagPDSize{1, 1}, {}, {}, 0x88, nullptr,
                       &bitmap, nullptr),
            0);
  // Ten bytes do lie within the buffer, but they are only the start of the stream and cannot be
  // decoded to a picture.
  bitmap.GetPDBitmapStru().pixelDataSize = 10;
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{1, 1}, tagPDSize{1, 1}, {}, {}, 0x88, nullptr,
                       &bitmap, nullptr),
            0);
}

TEST_F(DrawFrontTest, Rop0xB8PaintsTheBrushThroughTheFirstColour) {
  // A 1-bit, 2 x 1 bitmap with the table (black, white): index 0 then 1.
  CPDBitmap bitmap;
  bitmap.SetPDBitmapStru(tagPDBitmap{2, 1, 1, 0, 0, 4});
  // Two colours of three bytes each. Only the second is written; the first relies on the allocated
  // block being zeroed to be black.
  auto* table = static_cast<unsigned char*>(PDAllocMem0(6));
  table[3] = table[4] = table[5] = 255;
  auto* bits = static_cast<unsigned char*>(PDAllocMem0(4));
  // The highest bit is the leftmost pixel: 0x40 is 0100 0000, so pixel 0 reads 0 and pixel 1 reads
  // 1.
  bits[0] = 0x40;  // pixel 0: index 0, pixel 1: index 1
  bitmap.SetPDBitmapExtraData(table, 6, bits, 4);
  CPDBrush brush;
  tagPDBrush b{};
  b.color = {200, 10, 20};
  brush.SetPDBrushStru(b);

  BitmapContext target(2, 1, BitmapContext::Origin::kTopLeft);
  target.SetFillColor(platform::gfx::Color::FromRgba8(0, 255, 0));
  target.FillRect(platform::gfx::Rect(0, 0, 2, 1));
  GraphicContext gc(&target, PDFloatRect{0, 0, 2, 1}, 0);
  EXPECT_EQ(DrawBitmap(&gc, {}, {}, tagPDSize{2, 1}, tagPDSize{2, 1}, {}, {}, 0xB8, &brush,
                       &bitmap, nullptr),
            1);
  const Image img = target.ToImage();
  EXPECT_EQ(img.PixelAt(0, 0), (Image::Pixel{200, 10, 20, 255}));  // the brush colour
  EXPECT_EQ(img.PixelAt(1, 0), (Image::Pixel{0, 255, 0, 255}));    // transparent
}

// The page a record draws, and the bitmap that lies on it.
int g_pageToken = 0;
CPDBitmap* g_onPage = nullptr;
CPDWbPage* const kDrawnPage = reinterpret_cast<CPDWbPage*>(&g_pageToken);
// Answers only when page, id and type all match, so a front that passed on the wrong page would
// get null and the brush would lose its bitmap.
CPDIDObject* OnDrawnPage(CPDDocument*, CPDWbPage* page, unsigned long id, long type) {
  return page == kDrawnPage && id == 0x42 && type == CPDBitmap::GetType() ? g_onPage : nullptr;
}

TEST_F(DrawFrontTest, BitmapBrushesFindTheirBitmapOnThePageDrawn) {
  CPDBitmap bitmap;
  SetBitmap(bitmap, 1, 1, {0, 0, 255, 0});
  g_onPage = &bitmap;
  CPDDrawLookup::Set(&OnDrawnPage);
  CPDBrush brush;
  tagPDBrush b{};
  b.style = 5;
  // For this brush style, extra holds the id of the bitmap object, the same 0x42 that OnDrawnPage
  // accepts.
  b.extra = 0x42;
  brush.SetPDBrushStru(b);
  RecordingContext log;
  GraphicContext gc(&log, PDFloatRect{0, 0, 20, 20}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  const unsigned char types[4] = {2, 2, 2, 2};
  const tagPDPoint points[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  for (CPDWbPage* page : {kDrawnPage, static_cast<CPDWbPage*>(nullptr)}) {
    log.Clear();
    // The answer is 1 for both pages, so a bitmap that is not found is no failure; only the
    // recorded fill pattern tells the two cases apart.
    EXPECT_EQ(DrawPath(&gc, 11, 4, types, points, 2, 0, 0, {}, {}, 13, nullptr, &brush, 0, page), 1);
    // Found on the page drawn: a tiled fill; elsewhere no bitmap, no fill.
    EXPECT_EQ(log.OpsOfKind(K::kSetFillPattern).size(), page == kDrawnPage ? 1u : 0u);
    // The rows the brush took are freed after the call (ASan) and cleared.
    EXPECT_EQ(DvGetBrush()->bits, nullptr);
    EXPECT_EQ(DvGetBrush()->header, nullptr);
  }
  // TearDown leaves these two alone, and g_onPage points to a bitmap local to this test, so a
  // later lookup would reach a destroyed object if they stayed set.
  CPDDrawLookup::Set(nullptr);
  g_onPage = nullptr;
}

}  // namespace
