/*
 * Checks that drawing orders reach the registered callback with their cache indexes replaced by
 * the cached values. Receive passes a PDU body and its type straight to the receive function,
 * without the packet header or an option record. The recorders turn the arguments they are given
 * into one line of text in g_calls, and the tests compare those lines. SetUp first fills the
 * caches with a region, a colour, a pen, brushes, a bitmap and a colour table, so the indexes in
 * the orders below only make sense together with it. TearDown also resets the global control,
 * which outlives a single context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using Bytes = std::vector<uint8_t>;

// The callbacks have no access to the fixture, so what they record is global. Only g_calls is
// cleared in SetUp; g_font and g_chars keep the values of the last text call.
std::vector<std::string> g_calls;
Bytes g_font;
std::u16string g_chars;

std::string S(int v) { return std::to_string(v); }
// The rectangles are read only for a positive count, so a count of -1 may come with any pointer.
// Region 1 from SetUp gives " clip 1@10", an unknown region " clip -1".
std::string Clip(int16_t n, const TSRect16* r) { return " clip " + S(n) + (n > 0 ? "@" + S(r[0].left) : ""); }
// A null brush is written as "-". Bits and colour table are recorded only as present or absent, so
// these tests do not notice wrong brush pixels, just a missing pointer or a wrong size.
std::string Brush(const TShBrushValues* b) {
  return " brush " + (b->brush ? S(b->brush->style) : std::string("-")) + " " + S(b->width) + "x" + S(b->height) +
         (b->bits ? "+bits" : "") + (b->colorTable ? "+table" : "");
}

int DestBlt(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, int16_t, int16_t, uint8_t rop3, int16_t n,
            const TSRect16* r) {
  g_calls.push_back("dest " + S(x) + " " + S(rop3) + Clip(n, r));
  return 0;
}
int PatBlt(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, int16_t, int16_t, uint8_t, TSColor back,
           TSColor, const TShBrushValues* b, int16_t n, const TSRect16* r, uint8_t fill) {
  g_calls.push_back("pattern " + S(x) + " " + S(back.red) + Brush(b) + Clip(n, r) + " fill " + S(fill));
  return 0;
}
int ScrBlt(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, int16_t, int16_t, uint8_t, int16_t sx,
           int16_t, int16_t n, const TSRect16* r) {
  g_calls.push_back("screen " + S(x) + " " + S(sx) + Clip(n, r));
  return 0;
}
int FrameRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t fn, const TSRect16*, int16_t fw, int16_t, uint8_t,
             TSColor, TSColor, const TShBrushValues* b, int16_t n, const TSRect16* r) {
  g_calls.push_back("frame " + S(fn) + " " + S(fw) + Brush(b) + Clip(n, r));
  return 0;
}
int RectRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t mode, int16_t left, int16_t, int16_t, int16_t, TSColor,
            TSColor, uint8_t rop2, const TSPen* pen, const TShBrushValues* b, int16_t n, const TSRect16* r) {
  // The pen width stands for the whole pen: pen index 3 in an order shows up as "pen 2", the width
  // SetUp gave it, which proves that the index was looked up.
  g_calls.push_back("rect " + S(mode) + " " + S(left) + " " + S(rop2) + " pen " + S(pen->width) + Brush(b) + Clip(n, r));
  return 0;
}
int LineRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t, int16_t sx, int16_t, int16_t ex, int16_t, TSColor,
            TSColor fore, uint8_t, const TSPen* pen, int16_t n, const TSRect16* r) {
  g_calls.push_back("line " + S(sx) + "-" + S(ex) + " " + S(fore.red) + " pen " + S(pen->width) + Clip(n, r));
  return 0;
}
int SaveRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t action, uint32_t id, int16_t left, int16_t, int16_t,
            int16_t) {
  g_calls.push_back("save " + S(action) + " " + S(int(id)) + " " + S(left));
  return 0;
}
// Serves both text slots and tells them apart by the rectangle, which is expected to be null for a
// plain text order. The advances are optional too and are read only when the pointer is set.
int TextRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t, int16_t x, int16_t, TSColor, TSColor, int16_t,
            uint32_t, const uint8_t* font, uint16_t count, const uint16_t* chars, const TSRect16* rect,
            const int16_t* advances, int16_t n, const TSRect16* r, uint16_t e1, uint16_t e2) {
  // The fixed part of the font takes 15 bytes, five 16-bit values and five single bytes, and the
  // face name follows as 16-bit characters. The scan needs a zero character at the end of the name
  // and steps by two, so that a zero high byte next to a zero low byte of another character is not
  // taken for it.
  size_t end = 15;
  while (font[end] != 0 || font[end + 1] != 0) end += 2;
  // The copy includes the terminator. For the name "Ari" the scan stops at 15 + 6 = 21 and 23
  // bytes are kept.
  g_font.assign(font, font + end + 2);
  g_chars.assign(reinterpret_cast<const char16_t*>(chars), count);
  g_calls.push_back(std::string(rect ? "exttext " : "text ") + S(x) + " " + S(count) +
                    (advances ? " adv " + S(advances[0]) : "") + Clip(n, r) + " " + S(e1) + "," + S(e2));
  return 0;
}
int PathRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t, int8_t action, int8_t, TSColor, TSColor, uint8_t,
            const TSPen*, uint8_t, const TShBrushValues* b, uint16_t count, const TSPoint16* points,
            const uint8_t* types, int16_t n, const TSRect16* r) {
  // Reads the second point and the second type, so an order sent to this recorder must carry at
  // least two points. Looking at the second element shows that the arrays are walked with the
  // right stride.
  g_calls.push_back("path " + S(action) + " " + S(count) + " " + S(points[1].x) + "," + S(points[1].y) + " t" +
                    S(types[1]) + Brush(b) + Clip(n, r));
  return 0;
}
int FloodRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, TSColor boundary, uint8_t type, TSColor,
             TSColor, const TShBrushValues*, int16_t n, const TSRect16* r) {
  g_calls.push_back("flood " + S(x) + " " + S(boundary.red) + " " + S(type) + Clip(n, r));
  return 0;
}
int PieRec(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t kind, TSRect16 bound, TSPoint16 first, TSPoint16,
           uint8_t dir, uint8_t, uint8_t, TSColor, TSColor, const TSPen*, const TShBrushValues*, int16_t n,
           const TSRect16* r) {
  g_calls.push_back("pie " + S(kind) + " " + S(bound.right) + " " + S(first.y) + " " + S(dir) + Clip(n, r));
  return 0;
}
int MemDCRec(tagTsAsce*, uint32_t, uint16_t app, uint16_t bmp, uint8_t action, int16_t w, int16_t, uint8_t bits) {
  g_calls.push_back("memdc " + S(app) + "/" + S(bmp) + " " + S(action) + " " + S(w) + " " + S(bits));
  return 0;
}
int IE5BltRec(tagTsAsce*, uint32_t, uint16_t app, uint16_t, int16_t x, int16_t, int16_t, int16_t, int16_t sx,
              int16_t, uint8_t, TSColor, TSColor, int16_t n, const TSRect16* r, uint16_t) {
  g_calls.push_back("ie5blt " + S(app) + " " + S(x) + " " + S(sx) + Clip(n, r));
  return 0;
}

class ReceiveDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slots not filled here belong to orders that these tests do not send. Text and extended text
    // share one recorder on purpose, see TextRec.
    tagTShareRegistration r;
    r.slot[kTShDestinationBltSlot] = TShAsCallback(DestBlt);
    r.slot[kTShPatternBltSlot] = TShAsCallback(PatBlt);
    r.slot[kTShScreenBltSlot] = TShAsCallback(ScrBlt);
    r.slot[kTShFrameSlot] = TShAsCallback(FrameRec);
    r.slot[kTShRectangleSlot] = TShAsCallback(RectRec);
    r.slot[kTShLineSlot] = TShAsCallback(LineRec);
    r.slot[kTShDesktopSaveSlot] = TShAsCallback(SaveRec);
    r.slot[kTShTextSlot] = TShAsCallback(TextRec);
    r.slot[kTShExtTextSlot] = TShAsCallback(TextRec);
    r.slot[kTShPathSlot] = TShAsCallback(PathRec);
    r.slot[kTShFloodFillSlot] = TShAsCallback(FloodRec);
    r.slot[kTShPieSlot] = TShAsCallback(PieRec);
    r.slot[kTShIE5MemoryDCSlot] = TShAsCallback(MemDCRec);
    r.slot[kTShIE5BitBltSlot] = TShAsCallback(IE5BltRec);
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    // The PDUs below name ASCE 4 as their sender in the first four bytes, so the id is set before
    // the first of them is received.
    context->remoteASCEInfo.asceId = 4;
    // Region 1 at left 10; colour 2 red 0x20; pen 3 of width 2; a solid
    // brush 4; a bitmap brush 5 on bitmap cache 4, index 6 (8 x 8 at 1 bit).
    Receive(30, Hex("04000000 01 0100 0A00 0B00 0C00 0D00"));
    Receive(34, Hex("04000000 02 204060"));
    Receive(33, Hex("04000000 03 00 02 707070"));
    Receive(32, Hex("04000000 04 00 00 00 00 010101 z8"));
    Receive(32, Hex("04000000 05 00 00 04 00 010101 z8"));
    Receive(31, Hex("04000000 04 0800 0800 01 20000000 06 00 z32"));
    Receive(35, Hex("04000000 00 0200 000000 FFFFFF"));  // colour table 0: black and white
    // Clears what the set-up itself may have left behind; the trace test below expects exactly one
    // trace after its own order.
    g_calls.clear();
    AsTakeTracesForTesting();
  }
  // The context is finalized before the global control is reset, while the fixture still owns it.
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  void Receive(uint8_t type, const Bytes& pdu) {
    TShReceiveDataCallBack(context.get(), type, pdu.data(), int(pdu.size()), 0);
  }
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(ReceiveDrawingTest, EachOrderReachesItsSlotWithItsIndexesResolved) {
  struct Case {
    uint8_t type;
    const char* pdu;
    // The expected log line, or null when the order must be dropped without a call.
    const char* call;
  } cases[] = {
      {50, "04000000 0000 0000 0700 0000 0100 0100 55 01", "dest 7 85 clip 1@10"},
      {50, "04000000 0000 0000 0700 0000 0100 0100 55 09", "dest 7 85 clip -1"},
      {51, "04000000 0000 0000 0700 0000 0100 0100 F0 02 00 04 00 00 00 01 01",
       "pattern 7 32 brush 0 0x0 clip 1@10 fill 1"},
      {51, "04000000 0000 0000 0700 0000 0100 0100 F0 02 00 05 00 04 06 01 00",
       "pattern 7 32 brush 4 8x8+bits+table clip 1@10 fill 0"},
      {52, "04000000 0000 0000 0700 0000 0100 0100 CC 0300 0000 01", "screen 7 3 clip 1@10"},
      {55, "04000000 0000 0000 01 0200 0200 F0 00 00 04 00 00 00 01", "frame 1 2 brush 0 0x0 clip 1@10"},
      {56, "04000000 0000 0000 01 0500 0000 0900 0900 00 02 04 00 00 00 0D 03 01",
       "rect 1 5 13 pen 2 brush 0 0x0 clip 1@10"},
      {58, "04000000 0000 0000 02 0100 0000 0900 0000 00 02 0D 03 01", "line 1-9 32 pen 2 clip 1@10"},
      {59, "04000000 0000 0000 01 07000000 0500 0000 0900 0900", "save 1 7 5"},
      {128, "04000000 0000 0000 01 02 00 00 02 0D 03 00 04 00 00 00 01 0200 0100 0200 0300 0400 06 03",
       "path 2 2 3,4 t3 brush 0 0x0 clip 1@10"},
      {129, "04000000 0000 0000 0400 0000 02 00 00 01 04 00 00 00 01", "flood 4 32 1 clip 1@10"},
      {130, "04000000 0000 0000 02 0000 0000 0900 0900 0100 0200 0300 0400 01 02 0D 00 02 03 04 00 00 00 01",
       "pie 2 9 2 1 clip 1@10"},
      {42, "04000000 0100 0200 01 4000 2000 20", "memdc 1/2 1 64 32"},
      {62, "04000000 0100 0200 0700 0000 0100 0100 0300 0000 CC 02 00 01 0000", "ie5blt 1 7 3 clip 1@10"},
      {62, "04000000 0100 0200 0700 0000 0100 0100 0300 0000 CC 02 00 09 0000", nullptr},  // no region
      {184, "04000000 0000 0000 0700 0000 0100 0100 F0 200000 000000 00 00 03 00 000000 z8 000000 01 02",
       "pattern 7 32 brush 3 0x0 clip 1@10 fill 2"},
  };
  // All cases run in one context, so they share the caches from SetUp and only the log is cleared
  // between them. As an example, type 50 carries x as 0700, the raster operation as 55 and the
  // region as 01, which gives "dest 7 85 clip 1@10". With region 09 the same order is still drawn
  // with a clip count of -1, whereas type 62 with an unknown region makes no call.
  for (const Case& c : cases) {
    g_calls.clear();
    Receive(c.type, Hex(c.pdu));
    EXPECT_EQ(g_calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << int(c.type) << " "
                                                                                                 << c.pdu;
  }
}

TEST_F(ReceiveDrawingTest, ABitmapBrushWithoutUsableBitsDropsTheOrder) {
  // The same order draws with "8x8+bits+table" in the table test above. Its bytes 05, 04 and 06
  // name the bitmap brush and the cached bitmap 4/6, so here only the stored bits make the
  // difference.
  const char* order = "04000000 0000 0000 0700 0000 0100 0100 F0 02 00 05 00 04 06 01 00";
  // 8 x 8 at 1 bit needs 32 bytes; 31 are stored.
  Receive(31, Hex("04000000 04 0800 0800 01 1F000000 06 00 z31"));
  // Rows are padded to 4 bytes, so 8 rows of 8 one-bit pixels take 8 x 4 = 32 bytes although the
  // pixels alone would fit in 8.
  Receive(51, Hex(order));
  // This entry states a depth of 0x21, or 33, bits for the same cache id and index.
  Receive(31, Hex("04000000 04 0800 0800 21 00000000 06 00"));  // refused: the old entry stays short
  Receive(51, Hex(order));
  EXPECT_TRUE(g_calls.empty());
  // A rectangle with that brush is dropped as well.
  Receive(56, Hex("04000000 0000 0000 01 0500 0000 0900 0900 00 02 05 00 04 06 0D 03 01"));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ReceiveDrawingTest, ANewPatternBltWithoutItsRegionIsTracedAndClipsEverything) {
  // The last two bytes are region 9, which is not cached, and fill 0. The colours stand in the
  // order itself here, 200000 being red 32, so no colour entry is involved.
  Receive(184, Hex("04000000 0000 0000 0700 0000 0100 0100 F0 200000 000000 00 00 00 00 000000 z8 000000 09 00"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"pattern 7 32 brush 0 0x0 clip -1 fill 0"});
  auto traces = AsTakeTracesForTesting();
  // An assertion rather than an expectation, because the next line reads the first element.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, "__TS_PATTERNBLT_ORDER_NEWPDU___MISSED REGION CACHED index pdu->regionIndex=9");
}

TEST_F(ReceiveDrawingTest, TextOrdersGetTheFontWithItsFaceNameAndTheCharacters) {
  // Face name 2 "Arial"; font 1: name length 3, face name 2, height 12, weight 700, five bytes.
  Receive(40, Hex("04000000 02 0500 4100 7200 6900 6100 6C00"));
  // The name length of 3 cuts the cached "Arial" to "Ari", and BC02 is 0x02BC, or 700, in
  // little-endian order.
  Receive(38, Hex("04000000 01 0300 02 0C00 0000 0000 0000 BC02 01 02 03 04 05"));
  Receive(39, Hex("04000000 07 0300 6800 6900 2100"));
  // background 1 | (5, 6) | colours | extra 0 | options 0 | font 1 | 9 characters | string 7 | region 1 | 8, 9
  Receive(60, Hex("04000000 0000 0000 01 0500 0600 02 02 0000 00000000 01 0900 07 01 0800 0900"));
  // The order asks for 9 characters but string 7 holds 3, so the callback gets a count of 3.
  ASSERT_EQ(g_calls, std::vector<std::string>{"text 5 3 clip 1@10 8,9"});
  EXPECT_EQ(g_font, Hex("0C00 0000 0000 0000 BC02 0102030405 4100 7200 6900 0000"));
  EXPECT_EQ(g_chars, u"hi!");
  // Without the string entry the order is dropped.
  Receive(60, Hex("04000000 0000 0000 01 0500 0600 02 02 0000 00000000 01 0900 08 01 0800 0900"));
  // The count is still 1 because string 8 was never cached; a missing string drops the order,
  // unlike a count that is merely too large.
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ReceiveDrawingTest, ExtTextUsesAdvancesOnlyWhenItsOptionSaysSo) {
  Receive(40, Hex("04000000 02 0100 4100"));
  Receive(38, Hex("04000000 01 0100 02 0C00 0000 0000 0000 9001 00 00 00 00 00"));
  Receive(39, Hex("04000000 07 0200 6800 6900"));
  // ... | options with bit 18 | font 1 | rect | 2 characters | string 7 | delta X 3 | region 1 | 0, 0
  const char* withAdvances = "04000000 0000 0000 01 0500 0600 02 02 0000 00000400 01 0000 0000 0900 0900 0200 07 03 01 0000 0000";
  // The option bytes 00000400 are 0x00040000 in little-endian order, which is bit 18. With that
  // bit set, a missing delta-X entry drops the whole order instead of drawing the text without
  // advances.
  Receive(61, Hex(withAdvances));
  EXPECT_TRUE(g_calls.empty());  // no delta-X entry 3 yet
  Receive(41, Hex("04000000 03 0200 0700 0800"));
  Receive(61, Hex(withAdvances));
  // Names the same delta-X entry 3, which is cached by now, but with the option bit clear. The
  // entry is ignored and the callback gets a null pointer.
  Receive(61, Hex("04000000 0000 0000 01 0500 0600 02 02 0000 00000000 01 0000 0000 0900 0900 0200 07 03 01 0000 0000"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exttext 5 2 adv 7 clip 1@10 0,0", "exttext 5 2 clip 1@10 0,0"}));
}

TEST_F(ReceiveDrawingTest, AnEmptyDeltaXEntryGivesTextWithoutAdvances) {
  Receive(40, Hex("04000000 02 0100 4100"));
  Receive(38, Hex("04000000 01 0100 02 0C00 0000 0000 0000 9001 00 00 00 00 00"));
  Receive(39, Hex("04000000 07 0200 6800 6900"));
  // Entry 3 exists with a count of 0. That differs from a missing entry: the order is drawn, and
  // only the advances are left out.
  Receive(41, Hex("04000000 03 0000"));
  Receive(61, Hex("04000000 0000 0000 01 0500 0600 02 02 0000 00000400 01 0000 0000 0900 0900 0200 07 03 01 0000 0000"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"exttext 5 2 clip 1@10 0,0"});
}

}  // namespace
