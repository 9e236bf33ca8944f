// The send side's later orders and records: hand-written bytes of what they
// write, and a receiving context that plays the packets back.
#include "appshare/tshapi/ts_send_orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/tshapi/ts_send_annotations.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using tstest::operator+;
using Bytes = std::vector<uint8_t>;

// What the receiver's drawing procedures were handed.
struct Brushed {
  std::string what;
  TSColor back, fore;
  uint8_t style = 0;
  int16_t brushWidth = 0, brushHeight = 0;
  uint8_t brushBits = 0;
  Bytes brushPixels, brushTable;
  Bytes bitmap;
  Bytes points, types;
};
std::vector<Brushed> g_drawn;

Bytes Copy(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  return p ? Bytes(b, b + n) : Bytes{};
}
size_t PlaneBytes(int w, int bits, int h) { return size_t(h) * ((size_t(w) * size_t(bits) + 31) / 32 * 4); }

void Note(std::string what, TSColor back = {}, TSColor fore = {}) {
  Brushed d;
  d.what = std::move(what);
  d.back = back;
  d.fore = fore;
  g_drawn.push_back(d);
}

void Keep(const char* what, TSColor back, TSColor fore, const TShBrushValues* b) {
  Brushed d;
  d.what = what;
  d.back = back;
  d.fore = fore;
  if (b && b->brush) d.style = b->brush->style;
  if (b && b->bits) {
    d.brushWidth = b->width;
    d.brushHeight = b->height;
    d.brushBits = b->bitsPerPixel;
    d.brushPixels = Copy(b->bits, PlaneBytes(b->width, b->bitsPerPixel, b->height));
    d.brushTable = Copy(b->colorTable, b->colorTable ? 3u << b->bitsPerPixel : 0);
  }
  g_drawn.push_back(d);
}

int OnPattern(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, uint8_t, TSColor back,
              TSColor fore, const TShBrushValues* brush, int16_t, const TSRect16*, uint8_t) {
  Keep("pattern", back, fore, brush);
  return 0;
}
int OnPath(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t, int8_t, int8_t, TSColor back, TSColor fore, uint8_t,
           const TSPen*, uint8_t, const TShBrushValues* brush, uint16_t count, const TSPoint16* points,
           const uint8_t* types, int16_t, const TSRect16*) {
  Keep("path", back, fore, brush);
  for (uint16_t i = 0; i < count; ++i)
    g_drawn.back().points.insert(g_drawn.back().points.end(), {uint8_t(points[i].x), uint8_t(points[i].y)});
  g_drawn.back().types = Copy(types, count);
  return 0;
}
int OnFill(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, TSColor boundary, uint8_t, TSColor back,
           TSColor fore, const TShBrushValues* brush, int16_t, const TSRect16*) {
  Keep("fill", back, fore, brush);
  g_drawn.back().what += " boundary " + std::to_string(boundary.blue);
  return 0;
}
int OnPie(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t kind, TSRect16 bound, TSPoint16, TSPoint16, uint8_t,
          uint8_t, uint8_t, TSColor back, TSColor fore, const TSPen* pen, const TShBrushValues* brush, int16_t,
          const TSRect16*) {
  Keep("pie", back, fore, brush);
  g_drawn.back().what += " " + std::to_string(kind) + " " + std::to_string(bound.right) + " pen " +
                         std::to_string(pen ? pen->width : -1);
  return 0;
}
int On3Way(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, uint8_t, int16_t, int16_t,
           TSColor back, TSColor fore, const TSBrush* brush, int16_t bw, int16_t bh, uint8_t bbits,
           const uint8_t* bbitsData, int16_t w, int16_t h, uint8_t bits, const TSColorRGB*, const uint8_t* data,
           int16_t, const TSRect16*) {
  const TShBrushValues values{brush, bw, bh, bbits, nullptr, bbitsData};
  Keep("3way", back, fore, &values);
  g_drawn.back().bitmap = Copy(data, PlaneBytes(w, bits, h));
  return 0;
}
int OnIE5Blt(tagTsAsce*, uint32_t, uint16_t app, uint16_t bitmap, int16_t x, int16_t, int16_t, int16_t, int16_t,
             int16_t, uint8_t, TSColor back, TSColor fore, int16_t clipCount, const TSRect16*, uint16_t) {
  Note("ie5 " + std::to_string(app) + "/" + std::to_string(bitmap) + " x" + std::to_string(x) + " clip " +
           std::to_string(clipCount),
       back, fore);
  return 0;
}
int OnLocalInfoEx(tagTsAsce*, uint32_t, const TSLocalInfoEx* info, const TSMonitorInfo* monitors) {
  std::string s = "monitors " + std::to_string(info->monitorCount);
  for (uint32_t i = 0; monitors && i < info->monitorCount; ++i) s += " " + std::to_string(monitors[i].bitsPerPixel);
  Note(s);
  return 0;
}
int OnHost(tagTsAsce*, uint32_t, uint16_t app, uint8_t n, const uint8_t* name) {
  Note("host " + std::to_string(app) + " " + std::string(reinterpret_cast<const char*>(name), n));
  return 0;
}
int OnUnhost(tagTsAsce*, uint32_t, uint16_t app) {
  Note("unhost " + std::to_string(app));
  return 0;
}

class SendOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitJpegEngine();
    InitZipEngine();
    tagTShareRegistration none;
    TShareInitialize(&sender, &none, b[0].data(), uint32_t(b[0].size()), b[1].data(), uint32_t(b[1].size()),
                     b[2].data(), uint32_t(b[2].size()), b[3].data(), uint32_t(b[3].size()), 4, 8, "TEMP");
    tagTShareRegistration r;
    r.slot[kTShPatternBltSlot] = TShAsCallback(OnPattern);
    r.slot[kTShPathSlot] = TShAsCallback(OnPath);
    r.slot[kTShFloodFillSlot] = TShAsCallback(OnFill);
    r.slot[kTShPieSlot] = TShAsCallback(OnPie);
    r.slot[kTShMemory3WayBltSlot] = TShAsCallback(On3Way);
    r.slot[kTShIE5BitBltSlot] = TShAsCallback(OnIE5Blt);
    r.slot[kTShLocalInfoExSlot] = TShAsCallback(OnLocalInfoEx);
    r.slot[kTShHostSlot] = TShAsCallback(OnHost);
    r.slot[kTShUnhostSlot] = TShAsCallback(OnUnhost);
    TShareInitialize(&receiver, &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    receiver.remoteASCEInfo.asceId = 4;
    g_drawn.clear();
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(&sender);
    TShareFinalize(&receiver);
    TShResetGlobalControlForTesting();
  }
  Bytes Used(int buffer) { return tstest::SentBytes(&sender, buffer); }
  void Clear() {
    TShareClearBuffer(&sender, 0);
    TShareClearBufferP0(&sender, 0);
    TShareClearBufferP1(&sender, 0);
    TShareClearBufferEx(&sender, 0);
  }
  // The packet types of a buffer, in order.
  std::vector<uint8_t> Types(int buffer) {
    std::vector<uint8_t> types;
    for (const tstest::SentPacket& p : tstest::SplitPackets(Used(buffer), buffer != 4)) types.push_back(p.type);
    return types;
  }
  // Every packet of the buffer handed to the receiver, as the player would.
  void Deliver(int buffer) {
    for (const tstest::SentPacket& p : tstest::SplitPackets(Used(buffer), buffer != 4))
      TShReceiveDataCallBack(&receiver, p.type, p.body.data(), int(p.body.size()), 0);
  }
  std::vector<Bytes> b{Bytes(200000), Bytes(20000), Bytes(4000), Bytes(4000)};
  tagTsAsce sender, receiver;
};

TSColor Rgb(uint8_t r, uint8_t g, uint8_t bl) {
  TSColor c;
  c.red = r;
  c.green = g;
  c.blue = bl;
  return c;
}

// An 8 x 8 pattern at 8 bits per pixel with a palette of 256 entries.
struct Pattern8 {
  Pattern8() {
    for (int i = 0; i < 64; ++i) pixels[size_t(i)] = uint8_t(i % 3);
    palette[1].red = 0xFF;
    palette[2].blue = 0xFF;
    pattern.width = 8;
    pattern.height = 8;
    pattern.bits = 8;
    pattern.pixels = pixels.data();
    pattern.palette = palette.data();
    brush.style = 4;
  }
  Bytes pixels = Bytes(64);
  std::vector<TSColorRGB> palette = std::vector<TSColorRGB>(256);
  tagTSBrushBitmap pattern;
  TSBrush brush;
};

TEST_F(SendOrdersTest, ABitmapBrushSendsItsTableAndPatternOnceAndTheReceiverDrawsWithThem) {
  Pattern8 p;
  TSRect16 clip;
  clip.right = 100;
  clip.bottom = 100;
  TSAPI_PatternBlt(&sender, 0, 0, 1, 2, 30, 40, 0xF0, Rgb(1, 0, 0), Rgb(2, 0, 0), &p.brush, &p.pattern, 1, &clip, 0);
  // Region, two colours, the brush, its colour table and its pattern
  // (bitmap cache 4, raw), then the order.
  EXPECT_EQ(Types(1), (std::vector<uint8_t>{30, 34, 34, 32, 35, 31, 51}));
  const Bytes first = Used(1);
  // The bitmap record: cache id 4, 8 x 8 at 8 bits, 64 bytes, slot, raw.
  const size_t bitmapAt = first.size() - (4 + 5 + 25) - (4 + 5 + 16 + 64);
  EXPECT_EQ(Bytes(first.begin() + long(bitmapAt), first.begin() + long(bitmapAt) + 25),
            Hex("FEFFFFFF 1F 55000000 04000000 04 0800 0800 08 40000000") +
                (Bytes{first[bitmapAt + 23], 0}));
  Deliver(1);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].style, 4);
  EXPECT_EQ(g_drawn[0].brushWidth, 8);
  EXPECT_EQ(g_drawn[0].brushBits, 8);
  EXPECT_EQ(g_drawn[0].brushPixels, p.pixels);
  ASSERT_EQ(g_drawn[0].brushTable.size(), 768u);
  EXPECT_EQ(Bytes(g_drawn[0].brushTable.begin(), g_drawn[0].brushTable.begin() + 9), Hex("000000 FF0000 0000FF"));

  // The second time only the order goes.
  Clear();
  TSAPI_PatternBlt(&sender, 0, 0, 1, 2, 30, 40, 0xF0, Rgb(1, 0, 0), Rgb(2, 0, 0), &p.brush, &p.pattern, 1, &clip, 0);
  EXPECT_EQ(Types(1), (std::vector<uint8_t>{51}));
  Deliver(1);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[1].brushPixels, p.pixels);
}

TEST_F(SendOrdersTest, ABitmapBrushWithoutItsPatternSendsNothing) {
  Pattern8 p;
  TSAPI_PatternBlt(&sender, 0, 0, 1, 2, 30, 40, 0xF0, Rgb(1, 0, 0), Rgb(2, 0, 0), &p.brush, nullptr, 0, nullptr, 0);
  p.pattern.palette = nullptr;  // an 8-bit pattern cannot go without its table
  TSAPI_FloodFill(&sender, 0, 0, 1, 2, Rgb(0, 0, 9), 1, Rgb(1, 0, 0), Rgb(2, 0, 0), &p.brush, &p.pattern, 0, nullptr);
  for (uint8_t t : Types(1)) EXPECT_TRUE(t != 51 && t != 129 && t != 32 && t != 31) << int(t);
}

TEST_F(SendOrdersTest, ABigBrushPatternGoesAsAnOrdinaryBitmap) {
  Bytes pixels(PlaneBytes(151, 24, 151), 0x11);
  int32_t index = -1;
  uint8_t cacheId = 0xEE;
  TSAPI_UpdateBrushBitmap(&sender, 151, 151, 24, pixels.data(), nullptr, &index, &cacheId);
  EXPECT_EQ(cacheId, 2);  // 24 bits, not small
  TSAPI_UpdateBrushBitmap(&sender, 151, 150, 24, pixels.data(), nullptr, &index, &cacheId);
  EXPECT_EQ(cacheId, 4);  // one side of 150: the brush cache, raw
  const Bytes used = Used(1);
  const Bytes tail(used.end() - long(PlaneBytes(151, 24, 150)) - 16 - 5, used.end() - long(PlaneBytes(151, 24, 150)));
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 10), Hex("1F 450B0100 04000000 04"));
  EXPECT_EQ(tail.back(), 0);  // raw
}

TEST_F(SendOrdersTest, PathsCarryTheirPointsThenTheirTypes) {
  TSPoint16 pts[2];
  pts[0].x = 1;
  pts[0].y = 2;
  pts[1].x = 0x0304;
  pts[1].y = -1;
  const uint8_t types[2] = {6, 2};
  TSPen pen;
  pen.width = 3;
  TSBrush solid;
  TSAPI_Path(&sender, 7, 8, 1, 2, -3, Rgb(0, 0, 0), Rgb(0, 0, 0), 13, &pen, 5, &solid, nullptr, 2, pts, types, 0,
             nullptr);
  const Bytes used = Used(1);
  // The order after its objects: ids, mode 1, action 2, option -3,
  // colours, rop2 13, pen, brush option 5, brush, table, brush cache,
  // region, two points, then their types.
  const Bytes order(used.end() - (4 + 5 + 23 + 10), used.end());
  EXPECT_EQ(Bytes(order.begin(), order.begin() + 20), Hex("FEFFFFFF 80 26000000 04000000 0700 0800 01 02 FD"));
  EXPECT_EQ(order[22], 13);
  EXPECT_EQ(order[24], 5);
  EXPECT_EQ(Bytes(order.begin() + 30, order.end()), Hex("0200 0100 0200 0403 FFFF 06 02"));
  Deliver(1);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].points, Hex("01 02 04 FF"));
  EXPECT_EQ(g_drawn[0].types, Hex("06 02"));
}

TEST_F(SendOrdersTest, FloodFillsPiesAndThreeWayBlitsPlayBackWithTheirObjects) {
  Pattern8 p;
  TSAPI_FloodFill(&sender, 0, 0, 5, 6, Rgb(0, 0, 9), 1, Rgb(1, 0, 0), Rgb(2, 0, 0), &p.brush, &p.pattern, 0, nullptr);
  TSRect16 bound;
  bound.right = 77;
  TSPen pen;
  pen.width = 4;
  TSAPI_Pie(&sender, 0, 0, 2, bound, {}, {}, 1, 1, 13, Rgb(3, 0, 0), Rgb(4, 0, 0), &pen, nullptr, nullptr, 0, nullptr);
  Bytes picture(PlaneBytes(3, 32, 2));
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
  TSAPI_Memory3WayBlt(&sender, 0, 0, 0, 0, 3, 2, 0xB8, Rgb(5, 0, 0), Rgb(6, 0, 0), &p.brush, &p.pattern, 0, 0, 3, 2,
                      32, nullptr, picture.data(), 0, nullptr);
  Deliver(1);
  ASSERT_EQ(g_drawn.size(), 3u);
  EXPECT_EQ(g_drawn[0].what, "fill boundary 9");
  EXPECT_EQ(g_drawn[0].back.red, 1);
  EXPECT_EQ(g_drawn[0].brushPixels, p.pixels);
  EXPECT_EQ(g_drawn[1].what, "pie 2 77 pen 4");
  EXPECT_EQ(g_drawn[1].fore.red, 4);
  EXPECT_EQ(g_drawn[2].what, "3way");
  EXPECT_EQ(g_drawn[2].fore.red, 6);
  EXPECT_EQ(g_drawn[2].bitmap, picture);
  EXPECT_EQ(g_drawn[2].brushPixels, p.pixels);
}

TEST_F(SendOrdersTest, TheOffScreenSurfaceOrders) {
  TSAPI_IE5MemoryDC(&sender, 0x0102, 0x0304, 1, 640, 480, 32);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 2A 13000000 04000000 0201 0403 01 8002 E001 20"));
  Clear();
  TSRect16 clip;
  clip.right = 10;
  clip.bottom = 10;
  TSAPI_IE5BitBlt(&sender, 1, 2, 3, 4, 5, 6, 7, 8, 0xCC, Rgb(1, 0, 0), Rgb(2, 0, 0), 1, &clip);
  EXPECT_EQ(Types(1), (std::vector<uint8_t>{34, 34, 30, 62}));
  const Bytes used = Used(1);
  const Bytes order(used.end() - (4 + 5 + 26), used.end());
  EXPECT_EQ(Bytes(order.begin(), order.begin() + 30),
            Hex("FEFFFFFF 3E 1F000000 04000000 0100 0200 0300 0400 0500 0600 0700 0800 CC"));
  Deliver(1);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].what, "ie5 1/2 x3 clip 1");
  EXPECT_EQ(g_drawn[0].fore.red, 2);
}

TEST_F(SendOrdersTest, TheDesktopWithItsMonitors) {
  TSLocalInfoEx info;
  info.screenRect.right = 0x0780;
  info.monitorCount = 2;
  TSMonitorInfo monitors[2];
  monitors[0].bitsPerPixel = 32;
  monitors[1].monitorIndex = 1;
  monitors[1].bitsPerPixel = 16;
  monitors[1].monitorRect.left = 0x0400;
  TSAPI_UpdateLocalInfoEx(&sender, 4, info, monitors);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 03 49000000 04000000 0000 0000 8007 0000 0000 0000 0000 0000 02000000 00000000"
                         "0000 2000 0000 0000 0000 0000 0000 0000 0000 0000"
                         "0100 1000 0004 0000 0000 0000 0000 0000 0000 0000"));
  Deliver(1);
  info.monitorCount = 17;  // more than a record may carry: none go
  TSAPI_NewUpdateLocalInfoEx(&sender, 4, info, monitors);
  EXPECT_EQ(Types(4), (std::vector<uint8_t>{3, 199}));
  EXPECT_EQ(Used(4).size(), 5u + 28 + 17);
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);
  EXPECT_EQ(static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[0])->kind, kTShKeyFrameLocalInfoEx);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].what, "monitors 2 32 16");
}

TEST_F(SendOrdersTest, HostedApplicationsGoToBufferThree) {
  TSAPI_HostApplication(&sender, 0x0102, 3, "abc");
  TSAPI_UnhostApplication(&sender, 0x0102);
  EXPECT_EQ(Used(3), Hex("FEFFFFFF 05 10000000 04000000 00 0201 03 616263 | FEFFFFFF 05 0D000000 04000000 01 0201 00"));
  Deliver(3);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].what, "host 258 abc");
  EXPECT_EQ(g_drawn[1].what, "unhost 258");
  TSAPI_SendUpdatedBitmap(&sender, 1, 1, 8, nullptr);
  EXPECT_EQ(Used(1).size() + Used(2).size() + Used(4).size(), 0u);
}

TEST_F(SendOrdersTest, AnnotationsGoToBufferTwoWithTheirSizeFirst) {
  TSPen pen;
  pen.style = 1;
  pen.width = 2;
  pen.color = Rgb(0xA, 0xB, 0xC);
  TSAPI_LineAnnotation(&sender, 4, 0x01020304, 5, pen, 1, 2, 3, -4);
  EXPECT_EQ(Used(2), Hex("FEFFFFFF 73 1F000000 1A000000 04000000 04030201 05 01020A0B0C 0100 0200 0300 FCFF"));
  Clear();
  TSAPI_UndoRedoAnnotation(&sender, 4, 1, 2, 3, 4, 5);
  EXPECT_EQ(Used(2), Hex("FEFFFFFF 9B 1B000000 16000000 04000000 01 02 03000000 04000000 05000000"));
  Clear();
  TSAPI_PointerAnnotation(&sender, 4, 1, 2, 3, Rgb(4, 5, 6), 7, 8, 9, 2, "hi");
  EXPECT_EQ(Used(2), Hex("FEFFFFFF 7C 22000000 1B000000 04000000 01 02000000 03000000 040506 0700 0800 09 0200 6869"));
}

TEST_F(SendOrdersTest, PointAnnotationsStopAtTwoThousandPoints) {
  std::vector<TSPoint16> points(2000);
  points[0].x = 0x0102;
  TSPen pen;
  TSAPI_HilightAnnotation(&sender, 4, 9, pen, 2, points.data());
  EXPECT_EQ(Used(2), Hex("FEFFFFFF 71 1C000000 04000000 09000000 0000000000 0200 0201 0000 0000 0000"));
  Clear();
  TSAPI_FreehandAnnotation(&sender, 4, 9, 1, pen, 1999, points.data());
  EXPECT_EQ(Used(2).size(), 4u + 5 + 20 + 4 * 1999);
  Clear();
  AsTakeTracesForTesting();
  TSAPI_HilightAnnotation(&sender, 4, 9, pen, 2000, points.data());
  TSAPI_FreehandAnnotation(&sender, 4, 9, 1, pen, 2000, points.data());
  TSAPI_NewHilightAnnotation(&sender, 4, 9, 1, pen, 2000, points.data());
  EXPECT_TRUE(Used(2).empty());
  bool warned = false;
  for (const auto& t : AsTakeTracesForTesting())
    warned = warned || t.text == "TSAPI_NewHilightAnnotation:annotation object canceled, to much points 2000,Max=2000";
  EXPECT_TRUE(warned);
}

TEST_F(SendOrdersTest, ATextAnnotationShufflesItsFontOnTheWire) {
  tagTSAnnotFontAttribute font;
  font.a = 0x0101;
  font.b = 0x0202;
  font.c = 0x0303;
  font.d = 0x04;
  font.e0 = 0x1010;
  font.e1 = 0x1111;
  font.e2 = 0x1212;
  font.e3 = 0x1313;
  font.e4 = 0x1414;
  font.f = 0x05;
  font.g = 0x0606;
  TSAPI_TextAnnotation(&sender, 4, 1, 2, Rgb(3, 4, 5), 6, 7, &font, 2, "Ab", 3, "xyz");
  EXPECT_EQ(Used(2), Hex("FEFFFFFF 76 38000000 2E000000 04000000 01000000 02 030405 0600 0700"
                         "0101 1111 04 0202 0303 1010 1313 0606 1212 05 1414 0000 0200 0300 4162 78797A"));
}

TEST_F(SendOrdersTest, TheClipboardAnnouncesItsNameAndDataTogether) {
  const uint8_t data[3] = {0xD1, 0xD2, 0xD3};
  TSAPI_TransferClipboard(&sender, 4, 0x0102, 2, "tx", 3, data, 9);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 99 1A000000 04000000 0201 02 05000000 03000000 09 7478 D1D2D3"));
}

TEST_F(SendOrdersTest, ACursorImageGoesAsTopDown32BitRows) {
  // 2 x 2 at 24 bits, bottom-up rows of 8 bytes.
  const Bytes dib = Hex("010203 040506 0000 | 0A0B0C 0D0E0F 0000");
  TSColorRGB colour;
  colour.green = 0x77;
  TSAPI_SendCursorImage(&sender, 2, 2, 24, nullptr, dib.data(), 1, 0, colour, 3);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 97 25000000 04000000 03 02 02 01 00 007700 10000000"
                         "0A0B0CFF 0D0E0FFF 010203FF 040506FF"));
  Clear();
  TSAPI_SendCursorImage(&sender, 256, 2, 24, nullptr, dib.data(), 1, 0, colour, 3);
  TSAPI_SendCursorImage(&sender, 2, 2, 7, nullptr, dib.data(), 1, 0, colour, 3);  // no such depth
  EXPECT_TRUE(Used(1).empty());
}

}  // namespace
