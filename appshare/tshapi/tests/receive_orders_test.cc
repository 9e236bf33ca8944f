/*
 * Checks the bitmap orders, the opaque rectangle and the text order down to the bytes that the
 * callbacks receive. CacheBitmap stores a picture as raw, zip or DLC data, a later order names it
 * by index, and the recorders copy what arrives into g_blts or g_other. An order whose bitmap
 * cannot be turned into rows of the expected size must not reach a callback, so several tests look
 * for an empty log. SetUp provides region 1 and colours 2 and 3, which the orders refer to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/dlc/tests/dlc_test_streams.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using Bytes = std::vector<uint8_t>;

// Holds copies of the arrays, not the pointers the callback was given, so a test can compare them
// after the receive call has returned.
struct BltCall {
  int16_t x, y, width, height;
  uint8_t rop3;
  int16_t sourceX, sourceY;
  uint8_t backRed, foreRed;
  int16_t bitmapWidth, bitmapHeight;
  uint8_t bpp;
  Bytes colorTable;
  uint32_t tableCount;
  Bytes bits;
  int16_t clipCount;
  Bytes clip;
};
std::vector<BltCall> g_blts;
std::vector<std::string> g_other;

// A null pointer gives an empty vector, so an empty field in BltCall can mean that no array was
// passed.
Bytes Copy(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  return p ? Bytes(b, b + n) : Bytes{};
}

int RecordBlt(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t rop3,
              int16_t sx, int16_t sy, TSColor back, TSColor fore, int16_t bw, int16_t bh, uint8_t bpp,
              const TSColorRGB* table, uint32_t tableCount, const uint8_t* bits, int16_t clipCount,
              const TSRect16* clip, TSColor) {
  // Each row is rounded up to a multiple of 4 bytes. For 2 x 2 at 16 bits that is (32 + 31) / 32 *
  // 4 = 4 bytes a row and 8 in all. The size comes from the bitmap, not from the drawn area, which
  // may be smaller.
  const size_t rows = size_t(bh) * ((size_t(bw) * bpp + 31) / 32 * 4);
  // The first four table entries of 3 bytes are copied whatever tableCount says, because the zip
  // test sees a count of 0 together with a filled table. An order that passes a table therefore
  // needs at least four entries behind the pointer.
  g_blts.push_back({x, y, w, h, rop3, sx, sy, back.red, fore.red, bw, bh, bpp, Copy(table, table ? 3 * 4 : 0),
                    tableCount, Copy(bits, bits ? rows : 0), clipCount,
                    Copy(clip, clipCount > 0 ? size_t(clipCount) * 8 : 0)});
  return 0;
}
int Record3Way(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, uint8_t rop3, int16_t,
               int16_t, TSColor, TSColor, const TSBrush*, int16_t, int16_t, uint8_t, const uint8_t*, int16_t bw,
               int16_t bh, uint8_t, const TSColorRGB*, const uint8_t* bits, int16_t, const TSRect16*) {
  // The recorded size and bits are those of the source bitmap; the brush bitmap comes earlier in
  // the argument list and is left unnamed.
  g_other.push_back("3way " + std::to_string(rop3) + " " + std::to_string(bw) + "x" + std::to_string(bh) +
                    (bits ? " bits" : " none"));
  return 0;
}
int RecordFill(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, int16_t, int16_t, TSColor fill,
               int16_t clipCount, const TSRect16*) {
  g_other.push_back("fill " + std::to_string(x) + " " + std::to_string(fill.green) + " " + std::to_string(clipCount));
  return 0;
}
int RecordText(tagTsAsce*, uint32_t, uint16_t, uint16_t, uint8_t, int16_t x, int16_t, TSColor, TSColor, int16_t,
               uint32_t, const uint8_t* font, uint16_t count, const uint16_t* chars, const TSRect16*,
               const int16_t*, int16_t, const TSRect16*, uint16_t, uint16_t) {
  std::string text;
  // Narrowing each 16-bit character is enough here because the test strings are plain ASCII. The
  // loop trusts count alone and looks for no terminator.
  for (uint16_t i = 0; i < count; ++i) text += char(chars[i]);
  g_other.push_back("text " + std::to_string(x) + " h" + std::to_string(font[0]) + " [" + text + "]");
  return 0;
}

class ReceiveOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Started before the tests because one of them packs its bitmap with ZipCompress and has the
    // receiver inflate it.
    InitZipEngine();
    tagTShareRegistration r;
    r.slot[kTShMemoryBltSlot] = TShAsCallback(RecordBlt);
    r.slot[kTShMemory3WayBltSlot] = TShAsCallback(Record3Way);
    r.slot[kTShOpaqueRectangleSlot] = TShAsCallback(RecordFill);
    r.slot[kTShTextSlot] = TShAsCallback(RecordText);
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    context->remoteASCEInfo.asceId = 4;
    g_blts.clear();
    g_other.clear();
    AsTakeTracesForTesting();
    // Region 1: one rectangle; colours 2 (red 0x20) and 3 (red 0x30).
    Receive(30, Hex("04000000 01 0100 0A00 0B00 0C00 0D00"));
    Receive(34, Hex("04000000 02 204060"));
    Receive(34, Hex("04000000 03 304060"));
  }
  void TearDown() override {
    TShareFinalize(context.get());
    // The memory blt test changes checkCachePduId in the global control, so the state is reset for
    // whichever test runs next.
    TShResetGlobalControlForTesting();
  }
  void Receive(uint8_t type, const Bytes& pdu, uint32_t pduId = 0) {
    TShReceiveDataCallBack(context.get(), type, pdu.data(), int(pdu.size()), pduId);
  }
  // A cached bitmap of cache id 1 at index; data as stored.
  void CacheBitmap(uint8_t index, uint16_t w, uint16_t h, uint8_t bpp, uint8_t compression, const Bytes& data) {
    Bytes pdu = Hex("04000000 01");
    // Multi-byte fields are written low byte first. The length is taken from data itself, so a
    // test makes an entry too short or too long for its picture by passing fewer or more bytes,
    // never by a false length.
    pdu.insert(pdu.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), bpp});
    const uint32_t n = uint32_t(data.size());
    pdu.insert(pdu.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), index, compression});
    pdu.insert(pdu.end(), data.begin(), data.end());
    Receive(31, pdu);
  }
  std::unique_ptr<tagTsAsce> context;
};

// ASCE | app 0 | bitmap 0 | table 0 | cache id 1 | (5, 6) 2 x 2 | rop3 CC | back 2 | fore 3 | source (1, 0)
// | cache index 7 | region 1
const char* kMemoryBlt = "04000000 0000 0000 00 01 0500 0600 0200 0200 CC 02 03 0100 0000 07 01";

// The order draws from the cached bitmap at index 7 and carries only indexes. Back colour 2 and
// fore colour 3 must arrive as red 0x20 and 0x30, and region 1 as its rectangle.
TEST_F(ReceiveOrdersTest, MemoryBltResolvesItsIndexes) {
  const Bytes raw = Hex("01020304 05060708");  // 2 x 2 at 16 bits, rows of 4
  CacheBitmap(7, 2, 2, 16, 0, raw);
  Receive(53, Hex(kMemoryBlt));
  ASSERT_EQ(g_blts.size(), 1u);
  const BltCall& c = g_blts[0];
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.y, 6);
  EXPECT_EQ(c.rop3, 0xCC);
  EXPECT_EQ(c.sourceX, 1);
  EXPECT_EQ(c.backRed, 0x20);
  EXPECT_EQ(c.foreRed, 0x30);
  EXPECT_EQ(c.bitmapWidth, 2);
  EXPECT_EQ(c.bpp, 16);
  EXPECT_TRUE(c.colorTable.empty());  // 16 bits have none
  EXPECT_EQ(c.bits, raw);
  EXPECT_EQ(c.clipCount, 1);
  EXPECT_EQ(c.clip, Hex("0A00 0B00 0C00 0D00"));
}

TEST_F(ReceiveOrdersTest, MemoryBltIsDroppedForEntriesItCannotUse) {
  struct Case {
    const char* name;
    uint8_t compression;
    Bytes data;
  } cases[] = {
      {"raw one byte short", 0, Hex("01020304 050607")},
      {"raw one byte long", 0, Hex("01020304 05060708 09")},
      {"DLC", 16, Hex("01020304 05060708")},
      {"zip that does not inflate", 2, Hex("1F8B0800 0007 0000")},
  };
  for (const Case& c : cases) {
    // Every case overwrites the entry at index 7. A 2 x 2 picture at 16 bits needs exactly 8 raw
    // bytes, so both 7 and 9 are refused; the zip data begins like a gzip header but ends after 8
    // bytes.
    CacheBitmap(7, 2, 2, 16, c.compression, c.data);
    Receive(53, Hex(kMemoryBlt));
    EXPECT_TRUE(g_blts.empty()) << c.name;
  }
  // No region 9.
  CacheBitmap(7, 2, 2, 16, 0, Hex("01020304 05060708"));
  // The bitmap is usable this time, so the missing region alone drops the order. An opaque
  // rectangle is treated differently, as its own test shows.
  Receive(53, Hex("04000000 0000 0000 00 01 0500 0600 0200 0200 CC 02 03 0100 0000 07 09"));
  EXPECT_TRUE(g_blts.empty());
}

TEST_F(ReceiveOrdersTest, ZipBitmapsAreInflatedForTheCall) {
  // 64 pixels at 8 bits make rows of 64 bytes, which need no padding, so the raw picture is 512
  // bytes.
  Bytes raw(64 * 8, 0);  // 64 x 8 at 8 bits
  raw[5] = 9;
  uint32_t packedLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(raw.data(), uint32_t(raw.size()), &packedLength));
  ASSERT_NE(packed, nullptr);
  // The vector copies the packed bytes, so the buffer from ZipCompress can be freed right after
  // this call.
  CacheBitmap(7, 64, 8, 8, 2, Bytes(packed, packed + packedLength));
  TShFreeMem(packed);
  Receive(35, Hex("04000000 00 0400 010203 040506 070809 0A0B0C"));
  Receive(53, Hex(kMemoryBlt));
  ASSERT_EQ(g_blts.size(), 1u);
  // The order draws just 2 x 2, yet the callback gets the whole inflated picture and selects the
  // area itself by the source position.
  EXPECT_EQ(g_blts[0].bits, raw);
  EXPECT_EQ(g_blts[0].colorTable, Hex("010203 040506 070809 0A0B0C"));
  EXPECT_EQ(g_blts[0].tableCount, 0u);
}

TEST_F(ReceiveOrdersTest, AShortRawThreeWayBltIsDropped) {
  // ASCE | ids | table 0 | cache id 1 | index 7 | (0,0) 2 x 2 | rop3 B8 | source | back 2 | fore 3 | brush 0
  // | brush cache id 0 | index 0 | region 1
  const Bytes order = Hex("04000000 0000 0000 00 01 07 0000 0000 0200 0200 B8 0000 0000 02 03 00 00 00 01");
  CacheBitmap(7, 2, 2, 16, 0, Hex("01020304 050607"));
  Receive(54, order);
  EXPECT_TRUE(g_other.empty());
  CacheBitmap(7, 2, 2, 16, 0, Hex("01020304 05060708"));
  Receive(54, order);
  // Without its last byte, the region index, the order is too short. The log below therefore holds
  // one call from three orders: the short bitmap and the short order add nothing.
  Receive(54, Bytes(order.begin(), order.end() - 1));
  EXPECT_EQ(g_other, std::vector<std::string>{"3way 184 2x2 bits"});
}

TEST_F(ReceiveOrdersTest, AnOpaqueRectangleWithoutItsRegionClipsEverything) {
  Receive(57, Hex("04000000 0000 0000 0700 0000 0100 0100 02 01"));
  Receive(57, Hex("04000000 0000 0000 0800 0000 0100 0100 02 09"));
  // The 64 is 0x40, the green part of colour 2. The second order is still drawn, but with a clip
  // count of -1 in place of region 9.
  EXPECT_EQ(g_other, (std::vector<std::string>{"fill 7 64 1", "fill 8 64 -1"}));
}

TEST_F(ReceiveOrdersTest, NewMemoryBltChecksThePduIdOfItsEntryWhenAsked) {
  // New bitmap 3 with PDU id 100: 1 x 1 at 32 bits.
  Receive(181, Hex("04000000 0300 64000000 05 0100 0100 20 04000000 00 01020304"));
  // as MemoryBlt up to offset 24 | new-bitmap index 3 | PDU id 101 | region 1
  const Bytes order = Hex("04000000 0000 0000 00 05 0000 0000 0100 0100 CC 02 03 0000 0000 0300 65000000 01");
  // With the check on, index 3 is not enough: the entry was stored with PDU id 100 and the order
  // asks for 0x65, or 101, so it is dropped with a trace.
  g_GlobalCtrl.checkCachePduId = 1;
  AsTakeTracesForTesting();
  Receive(182, order, 77);
  EXPECT_TRUE(g_blts.empty());
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, "______________CACHE MISSED! PDUID=77, depend on: CPDUID=101, CIDX=3 ___________");
  // With the check off, the same order is drawn from whatever entry stands at index 3, in spite of
  // the different PDU id.
  g_GlobalCtrl.checkCachePduId = 0;
  Receive(182, order, 77);
  ASSERT_EQ(g_blts.size(), 1u);
  EXPECT_EQ(g_blts[0].bits, Hex("01020304"));
}

TEST_F(ReceiveOrdersTest, RapOrdersPatchTheirBitmapBeforeItIsDrawn) {
  // A 4 x 2 picture at 32 bits at (0, 0): rows bottom-up.
  const Bytes first = Hex("10000000 11000000 12000000 13000000 | 00000000 01000000 02000000 03000000");
  CacheBitmap(7, 4, 2, 32, 0, first);
  // MemoryBlt part (4 x 2 at (0,0)) | 1 block | no transparent colour | action 1, slot 5, (0,0) 2 x 1
  const char* head = "04000000 0000 0000 00 01 0000 0000 0400 0200 CC 02 03 0000 0000 07 01 | 0100 00000000 |";
  // Action 1 only stores a block, so this picture is drawn unchanged. Position (0, 0) is the top
  // left, which is the second half of the data because the rows are bottom-up: the block holds the
  // pixels 00 and 01.
  Receive(187, Hex(std::string(head) + "01 05000000 0000 0000 0200 0100"));
  ASSERT_EQ(g_blts.size(), 1u);
  EXPECT_EQ(g_blts[0].bits, first);
  // The next picture is blank where the block goes back: columns 2-3 of the top row.
  CacheBitmap(7, 4, 2, 32, 0, Bytes(32, 0));
  // Slot 5 must survive from the previous order, since action 2 puts back what was stored there
  // even though the bitmap at index 7 has been replaced.
  Receive(187, Hex(std::string(head) + "02 05000000 0200 0000 0200 0100"));
  ASSERT_EQ(g_blts.size(), 2u);
  // Columns 2 and 3 of the top row become 00 and 01, so the only visible change is at byte 16 + 3
  // * 4 = 28. The check after this one reads the same byte in the cache entry and finds it still
  // 0.
  EXPECT_EQ(g_blts[1].bits, Hex("00000000 00000000 00000000 00000000 | 00000000 00000000 00000000 01000000"));
  // The cached entry itself is not patched.
  EXPECT_EQ(TShGetBitmapCacheItem(&context->remoteASCEInfo, 1, 7)->Data()[28], 0);
}

// Face name 1 "A"; font 2 of height 12 naming it; string 3 "Hi"; string 4
// empty.
TEST_F(ReceiveOrdersTest, TextOrdersTakeNoMoreCharactersThanTheStringHolds) {
  Receive(40, Hex("04000000 01 0100 4100"));
  Receive(38, Hex("04000000 02 0100 01 0C00 0000 0000 0000 9001 00 00 00 00 00"));
  Receive(39, Hex("04000000 03 0200 4800 6900"));
  // A cached string of length 0, as opposed to a string index that was never filled.
  Receive(39, Hex("04000000 04 0000"));
  // ASCE | app 0 | bitmap 0 | mode 1 | (x, 6) | back 2 | fore 3 | extra 0 | options 0 | font 2
  // | characters | string | region 1 | extras 0
  const struct {
    const char* order;
    const char* drawn;
  } cases[] = {
      {"04000000 0000 0000 01 0500 0600 02 03 0000 00000000 02 0200 03 01 0000 0000", "text 5 h12 [Hi]"},
      {"04000000 0000 0000 01 0600 0600 02 03 0000 00000000 02 0500 03 01 0000 0000", "text 6 h12 [Hi]"},
      {"04000000 0000 0000 01 0700 0600 02 03 0000 00000000 02 0100 03 01 0000 0000", "text 7 h12 [H]"},
      {"04000000 0000 0000 01 0800 0600 02 03 0000 00000000 02 0000 03 01 0000 0000", "text 8 h12 []"},
      {"04000000 0000 0000 01 0900 0600 02 03 0000 00000000 02 0200 04 01 0000 0000", "text 9 h12 []"},
  };
  // The count passed on is the smaller of the requested count and the string length: 5 against
  // "Hi" gives 2, and 1 gives "H". A result of 0 characters still makes a call, with empty text.
  for (const auto& c : cases) {
    g_other.clear();
    Receive(60, Hex(c.order));
    EXPECT_EQ(g_other, std::vector<std::string>{c.drawn}) << c.order;
  }
}

TEST_F(ReceiveOrdersTest, DlcBitmapsAreDecodedAtTheEntrysDepth) {
  // 8 x 2, first row in memory first. (A section longer than the raw rows
  // would be left undecoded, so the picture is one that codes small.)
  std::vector<uint32_t> px(16, 0x778899);
  for (int x = 0; x < 4; ++x) px[size_t(x)] = 0x112233;
  for (int x = 4; x < 8; ++x) px[size_t(x)] = 0x445566;
  // One stream serves both depths below. A pixel 0x112233 is stored as 33 22 11, with a zero byte
  // added at 32 bits; at 24 bits a row is 8 * 3 = 24 bytes and needs no padding.
  const Bytes stream = dlctest::LosslessStream(8, 2, px.data());
  const struct {
    uint8_t bpp;
    Bytes bits;
  } cases[] = {
      {32, Hex("33221100 33221100 33221100 33221100 66554400 66554400 66554400 66554400"
               "99887700 99887700 99887700 99887700 99887700 99887700 99887700 99887700")},
      {24, Hex("332211 332211 332211 332211 665544 665544 665544 665544"
               "998877 998877 998877 998877 998877 998877 998877 998877")},
  };
  for (const auto& c : cases) {
    g_blts.clear();
    CacheBitmap(7, 8, 2, c.bpp, 16, stream);
    Receive(53, Hex(kMemoryBlt));
    ASSERT_EQ(g_blts.size(), 1u) << int(c.bpp);
    EXPECT_EQ(g_blts[0].bpp, c.bpp);
    EXPECT_EQ(g_blts[0].bits, c.bits) << int(c.bpp);
  }
  // Another depth, another size than the stream's, or a damaged stream: dropped.
  g_blts.clear();
  CacheBitmap(7, 8, 2, 16, 16, stream);
  Receive(53, Hex(kMemoryBlt));
  // The entry states a height of 1 while the stream was coded with 2 rows. No clearing is needed
  // between these three orders, as none may be drawn.
  CacheBitmap(7, 8, 1, 32, 16, stream);
  Receive(53, Hex(kMemoryBlt));
  Bytes cut = stream;
  cut.resize(cut.size() - 6);
  // Writes the new size into the first byte, so that this byte agrees with the shortened data.
  cut[0] = uint8_t(cut.size());
  CacheBitmap(7, 8, 2, 32, 16, cut);
  Receive(53, Hex(kMemoryBlt));
  EXPECT_TRUE(g_blts.empty());
}

TEST_F(ReceiveOrdersTest, RapOrdersPatchADlcPicture) {
  // The RAP test above with both pictures DLC-coded.
  const std::vector<uint32_t> first = {0x10, 0x11, 0x12, 0x13, 0x00, 0x01, 0x02, 0x03};
  // The values and their order match the raw test: 0x10 becomes 10000000 in memory, and the first
  // four pixels are the bottom row. Equal results show that blocks are stored from and put back
  // into decoded pixels.
  CacheBitmap(7, 4, 2, 32, 16, dlctest::LosslessStream(4, 2, first.data()));
  const char* head = "04000000 0000 0000 00 01 0000 0000 0400 0200 CC 02 03 0000 0000 07 01 | 0100 00000000 |";
  Receive(187, Hex(std::string(head) + "01 05000000 0000 0000 0200 0100"));
  ASSERT_EQ(g_blts.size(), 1u);
  EXPECT_EQ(g_blts[0].bits, Hex("10000000 11000000 12000000 13000000 | 00000000 01000000 02000000 03000000"));
  const std::vector<uint32_t> blank(8, 0);
  CacheBitmap(7, 4, 2, 32, 16, dlctest::LosslessStream(4, 2, blank.data()));
  Receive(187, Hex(std::string(head) + "02 05000000 0200 0000 0200 0100"));
  ASSERT_EQ(g_blts.size(), 2u);
  EXPECT_EQ(g_blts[1].bits, Hex("00000000 00000000 00000000 00000000 | 00000000 00000000 00000000 01000000"));
}

}  // namespace

