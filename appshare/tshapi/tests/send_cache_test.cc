#include "appshare/tshapi/ts_send_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_key_frame_pdu.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using tstest::operator+;
using Bytes = std::vector<uint8_t>;

class SendCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitJpegEngine();
    InitZipEngine();
    Start(200000);
  }
  void Start(size_t capacity) {
    if (context) TShareFinalize(context.get());
    b1.assign(capacity, 0);
    context = std::make_unique<tagTsAsce>();
    tagTShareRegistration r;
    TShareInitialize(context.get(), &r, b1.data(), uint32_t(b1.size()), nullptr, 0, nullptr, 0, nullptr, 0, 4, 8,
                     "TEMP");
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  Bytes Used() { return tstest::SentBytes(context.get(), 1); }
  Bytes b1;
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(SendCacheTest, TheSameColourTwiceSendsOneRecord) {
  TSColor c;
  c.red = 0x11;
  c.green = 0x22;
  c.blue = 0x33;
  const int first = TSAPI_UpdateColor(context.get(), c);
  EXPECT_NE(first, 0);  // slot 0 is never chosen by a search
  const Bytes once = Used();
  const Bytes want = Hex("FEFFFFFF 22 0D000000 04000000") + Bytes{uint8_t(first), 0x11, 0x22, 0x33};
  EXPECT_EQ(once, want);
  EXPECT_EQ(TSAPI_UpdateColor(context.get(), c), first);
  EXPECT_EQ(Used(), once);
}

struct SentBitmap {
  uint8_t cacheId, bpp, compression;
  uint32_t dataSize;
};

SentBitmap Header(const Bytes& used) {
  // Stamp, type 31, length, then ASCE id, cache id, width, height, bpp,
  // data size, index, compression.
  EXPECT_GE(used.size(), 25u);
  if (used.size() < 25) return {};
  EXPECT_EQ(used[4], 31);
  return {used[13], used[18], used[24],
          uint32_t(used[19]) | uint32_t(used[20]) << 8 | uint32_t(used[21]) << 16 | uint32_t(used[22]) << 24};
}

TEST_F(SendCacheTest, BitmapsChooseTheirCacheAndCompression) {
  const struct {
    int w, h, bits;
    uint8_t cacheId, bpp, compression;
  } cases[] = {
      {48, 48, 8, 1, 8, 0},     // 2304 pixels, 2304 bytes: small and raw
      {48, 49, 8, 0, 8, 0},
      {100, 100, 24, 2, 24, 1},
      {100, 100, 16, 2, 24, 1},  // a 24-bit JPEG
      {800, 1000, 1, 0, 1, 0},   // 100 000 bytes at 1 bit: raw
  };
  for (const auto& c : cases) {
    Start(200000);
    const uint64_t m = uint64_t(c.h) * ((uint64_t(c.w) * uint64_t(c.bits) + 31) / 32 * 4);
    Bytes pixels(m);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7 + i / 300);
    std::vector<TSColorRGB> palette(256);
    int32_t index = -1;
    uint8_t cacheId = 99;
    TSAPI_UpdateBitmap(context.get(), c.w, c.h, c.bits, pixels.data(), palette.data(), &index, &cacheId, 1);
    EXPECT_EQ(cacheId, c.cacheId) << c.w << "x" << c.h << "x" << c.bits;
    const SentBitmap sent = Header(Used());
    EXPECT_EQ(sent.cacheId, c.cacheId);
    EXPECT_EQ(sent.bpp, c.bpp);
    EXPECT_EQ(sent.compression, c.compression);
    if (c.compression == 0) {
      EXPECT_EQ(sent.dataSize, m);
    }
  }
}

TEST_F(SendCacheTest, ABitmapThatCouldNotBeSentIsNotKeptCached) {
  Start(1000);  // too small for 2304 bytes of rows
  Bytes pixels(48 * 48, 7);
  int32_t index = -1;
  uint8_t cacheId = 0;
  TSAPI_UpdateBitmap(context.get(), 48, 48, 8, pixels.data(), nullptr, &index, &cacheId, 1);
  EXPECT_TRUE(Used().empty());
  Bytes bigger(10000);
  ASSERT_EQ(TShareSetCommBuffer(context.get(), bigger.data(), uint32_t(bigger.size())), 0);
  TSAPI_UpdateBitmap(context.get(), 48, 48, 8, pixels.data(), nullptr, &index, &cacheId, 1);
  EXPECT_EQ(Used().size(), 25u + 2304u);  // sent now, rather than found cached
  // Once sent, the same bitmap is found.
  TSAPI_UpdateBitmap(context.get(), 48, 48, 8, pixels.data(), nullptr, &index, &cacheId, 1);
  EXPECT_EQ(Used().size(), 25u + 2304u);
}

TEST_F(SendCacheTest, RapBlocksAreRecordedUpToTheLimit) {
  g_GlobalCtrl.rapBlockWidth = 16;
  g_GlobalCtrl.rapBlockHeight = 16;
  // 30 x 30 blocks of 16 x 16 at 8 bits, every block different.
  const int w = 480, h = 480;
  Bytes pixels(size_t(w) * h);
  uint32_t seed = 1;
  for (uint8_t& p : pixels) {
    seed = seed * 1103515245u + 12345u;
    p = uint8_t(seed >> 16);
  }
  TS_RAPBlockCache(context.get(), 0, 0, w, h, 8, pixels.data());
  EXPECT_EQ(g_GlobalCtrl.rapBlockList.count, 780);
  EXPECT_EQ(g_GlobalCtrl.rapBlockCount, 0u);
  const auto* first = static_cast<const uint8_t*>(g_GlobalCtrl.rapBlockList.items[0]);
  EXPECT_EQ(first[0], 1);  // new
  // Column by column: the second record is the block below the first.
  const auto* second = static_cast<const uint8_t*>(g_GlobalCtrl.rapBlockList.items[1]);
  EXPECT_EQ(Bytes(second + 5, second + 13), Hex("0000 1000 1000 1000"));

  // The same picture again: every block is already at the receiver.
  const Bytes before = pixels;
  TS_RAPBlockCache(context.get(), 0, 0, w, h, 8, pixels.data());
  ASSERT_EQ(g_GlobalCtrl.rapBlockList.count, 780);
  EXPECT_EQ(static_cast<const uint8_t*>(g_GlobalCtrl.rapBlockList.items[5])[0], 2);
  // Found blocks keep their first two columns; the rest goes to zero.
  EXPECT_EQ(pixels[size_t(h - 1) * w + 0], before[size_t(h - 1) * w + 0]);
  EXPECT_EQ(pixels[size_t(h - 1) * w + 1], before[size_t(h - 1) * w + 1]);
  EXPECT_EQ(pixels[size_t(h - 1) * w + 2], 0);
  EXPECT_EQ(g_GlobalCtrl.rapBlockCount, 780u);
}

struct Packet {
  uint8_t type;
  Bytes record;
};

std::vector<Packet> Packets(const Bytes& used) {
  std::vector<Packet> out;
  for (size_t at = 0; at + 9 <= used.size();) {
    const uint32_t len = uint32_t(used[at + 5]) | uint32_t(used[at + 6]) << 8 | uint32_t(used[at + 7]) << 16 |
                         uint32_t(used[at + 8]) << 24;
    if (len < 5 || at + 4 + len > used.size()) break;
    out.push_back({used[at + 4], Bytes(used.begin() + ptrdiff_t(at + 9), used.begin() + ptrdiff_t(at + 4 + len))});
    at += 4 + len;
  }
  return out;
}

int16_t I16(const Bytes& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); }

TEST_F(SendCacheTest, ZipOnlyMemoryBltGoesInBandsTopFirst) {
  Start(2000000);
  context->sendCompression = 9;
  const int w = 1000, h = 500;
  Bytes pixels(size_t(3000) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 3000);  // each row its own value
  TSColor back, fore;
  fore.red = 0xFF;
  TSRect16 clip;
  clip.right = 2000;
  clip.bottom = 2000;
  TSAPI_MemoryBlt(context.get(), 0, 0, 10, 20, w, h, 0xCC, back, fore, 0, 0, w, h, 24, nullptr, pixels.data(), 1,
                  &clip, 0);
  std::vector<int16_t> ys, heights;
  std::vector<uint8_t> firstRows;
  for (const Packet& p : Packets(Used())) {
    if (p.type == 53) {
      ys.push_back(I16(p.record, 12));
      heights.push_back(I16(p.record, 16));
    }
  }
  EXPECT_EQ(ys, (std::vector<int16_t>{20, 120, 220, 320, 420}));
  EXPECT_EQ(heights, (std::vector<int16_t>(5, 100)));
  // The first band is the picture's top: the last 100 rows in memory.
  const std::vector<Packet> packets = Packets(Used());
  const Packet* bitmap = nullptr;
  for (const Packet& p : packets)
    if (p.type == 31 && !bitmap) bitmap = &p;
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->record[15], 2);  // zip
  const uint32_t size = uint32_t(bitmap->record[10]) | uint32_t(bitmap->record[11]) << 8 |
                        uint32_t(bitmap->record[12]) << 16 | uint32_t(bitmap->record[13]) << 24;
  ASSERT_EQ(bitmap->record.size(), 16u + size);
  auto* rows = static_cast<uint8_t*>(ZipDecompress(bitmap->record.data() + 16, size, 300000));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows[0], uint8_t(400));
  EXPECT_EQ(rows[299999], uint8_t(499));
  TShFreeMem(rows);
}

}  // namespace

namespace {

using ExPacket = tstest::SentPacket;

// The newer family in buffer 4, with the key-frame check held back.
class NewSendTest : public ::testing::Test {
 protected:
  static uint32_t NotDue() { return g_GlobalCtrl.lastKeyFrameCheck; }
  void SetUp() override {
    TShSetKeyFrameClockForTesting(&NotDue);
    b4.assign(100000, 0);
    tagTShareRegistration r;
    TShareInitialize(&context, &r, nullptr, 0, nullptr, 0, nullptr, 0, b4.data(), uint32_t(b4.size()), 4, 8, "TEMP");
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(&context);
    TShResetGlobalControlForTesting();
    TShSetKeyFrameClockForTesting(nullptr);
  }
  // The packets written since the last call.
  std::vector<ExPacket> Take() {
    const Bytes used = tstest::SentBytes(&context, 4);
    const Bytes fresh(used.begin() + long(taken), used.end());
    taken = used.size();
    return tstest::SplitPackets(fresh, false);
  }
  static std::vector<uint8_t> Types(const std::vector<ExPacket>& packets) {
    std::vector<uint8_t> t;
    for (const ExPacket& p : packets) t.push_back(p.type);
    return t;
  }
  int Blocks() const {
    int n = 0;
    for (int i = 0; i < g_GlobalCtrl.keyFrameList.count; ++i)
      n += static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[i])->kind == kTShKeyFrameScreenBlock;
    return n;
  }
  Bytes b4;
  size_t taken = 0;
  tagTsAsce context;
};

}  // namespace

TEST_F(NewSendTest, ARegionInItsFixedSlotIsSentOnlyWhenItChanges) {
  TSRect16 a, b;
  a.right = 10;
  a.bottom = 20;
  b = a;
  b.right = 11;
  int isNew = -1;
  EXPECT_EQ(TSAPI_NewUpdateRegion(&context, 1, &a, 6, &isNew), 6);
  EXPECT_EQ(isNew, 1);
  std::vector<ExPacket> first = Take();
  ASSERT_EQ(Types(first), (std::vector<uint8_t>{30, 199}));
  // ASCE id, slot 6, one rectangle (0, 0, 10, 20); then the option 6, u16 0.
  EXPECT_EQ(first[0].body, Hex("04000000 06 0100 0000 0000 0A00 1400"));
  EXPECT_EQ(Bytes(first[1].body.begin() + 8, first[1].body.end()), Hex("0600 0000"));
  EXPECT_EQ(TSAPI_NewUpdateRegion(&context, 1, &a, 6, &isNew), 6);
  EXPECT_EQ(isNew, 0);
  EXPECT_TRUE(Take().empty());
  TSAPI_NewUpdateRegion(&context, 1, &b, 6, &isNew);
  EXPECT_EQ(isNew, 1);
  EXPECT_EQ(Types(Take()), (std::vector<uint8_t>{30, 199}));
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);  // the second replaced the first
  EXPECT_EQ(static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[0])->kind, 6);
}

// A 32 x 16 area of two 16 x 16 blocks: all sent once; then, with one
// block changed, only that block goes again.
TEST_F(NewSendTest, AGridSendsEachBlockOnceAndLaterOnlyTheBlocksThatChanged) {
  constexpr int kW = 32, kH = 16;
  Bytes pixels(size_t(kW) * kH * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + 7);
  TSRect16 clip;
  clip.right = 800;
  clip.bottom = 600;
  TSAPI_NewMemoryBlt(&context, 0, 0, 64, 32, kW, kH, 0xCC, 0, 0, 16, 16, kW, kH, 32, nullptr, pixels.data(), 1, &clip,
                     0, 0, 0, 0);
  const std::vector<ExPacket> first = Take();
  ASSERT_EQ(Types(first), (std::vector<uint8_t>{30, 199, 183, 199, 181, 199, 182, 199, 181, 199, 182, 199}));
  // The first block's bitmap: slot, PDU id, cache 5, 16 x 16 at 32 bits, raw.
  const Bytes& bitmap = first[4].body;
  ASSERT_EQ(bitmap.size(), 21u + 16 * 16 * 4);
  EXPECT_EQ(Bytes(bitmap.begin() + 10, bitmap.begin() + 21), Hex("05 1000 1000 20 00040000 00"));
  const Bytes index(bitmap.begin() + 4, bitmap.begin() + 6), cached(bitmap.begin() + 6, bitmap.begin() + 10);
  // Its top row is the area's top row, the last rows of the bottom-up
  // source, with the fourth byte of each pixel cleared.
  const size_t top = size_t(kH - 1) * kW * 4;
  EXPECT_EQ(bitmap[21 + 15 * 64 + 0], pixels[top + 0]);
  EXPECT_EQ(bitmap[21 + 15 * 64 + 2], pixels[top + 2]);
  EXPECT_EQ(bitmap[21 + 15 * 64 + 3], 0);
  // Its order: at (64, 32), 16 x 16, rop CC, the cached copy, region slot 6.
  EXPECT_EQ(first[6].body, Hex("04000000 0000 0000 00 05 4000 2000 1000 1000 CC 00 00 0000 0000") + index + cached +
                               Hex("06"));
  // The block's option 0: u16 1, cached PDU id, index, and the grid
  // position on the screen: row 32 / 16, column 64 / 16, so 2 * 100 + 4 + 101.
  EXPECT_EQ(Bytes(first[7].body.begin() + 8, first[7].body.end()),
            Hex("0000 0100") + cached + index + Hex("3101"));
  // The marker's u32 names the last block sent.
  EXPECT_EQ(Bytes(first[3].body.begin() + 12, first[3].body.end()),
            Bytes(first[11].body.begin() + 4, first[11].body.begin() + 8));
  EXPECT_EQ(Blocks(), 2);

  // The right block changes; the same call again.
  for (int y = 0; y < kH; ++y) pixels[size_t(y) * kW * 4 + 20 * 4] ^= 0xFF;
  TSAPI_NewMemoryBlt(&context, 0, 0, 64, 32, kW, kH, 0xCC, 0, 0, 16, 16, kW, kH, 32, nullptr, pixels.data(), 1, &clip,
                     0, 0, 0, 0);
  const std::vector<ExPacket> second = Take();
  ASSERT_EQ(Types(second), (std::vector<uint8_t>{183, 199, 181, 199, 182, 199}));
  EXPECT_EQ(Bytes(second[4].body.begin() + 10, second[4].body.begin() + 14), Hex("5000 2000"));  // x 80, y 32
  EXPECT_EQ(Bytes(second[5].body.end() - 2, second[5].body.end()), Hex("3201"));                // position 306
  EXPECT_EQ(Blocks(), 2);  // the new block replaced the old one at its position
}

TEST_F(NewSendTest, AnAreaReachingPastItsBitmapSendsNothing) {
  Bytes pixels(16 * 16 * 4, 0x55);
  TSAPI_NewMemoryBlt(&context, 0, 0, 0, 0, 16, 16, 0xCC, 1, 0, 16, 16, 16, 16, 32, nullptr, pixels.data(), 0, nullptr,
                     0, 0, 0, 0);
  EXPECT_TRUE(Take().empty());
}

// A RAP bitmap that cannot be sent (its depth has no DLC coding, or the
// buffer cannot take it) sends nothing and leaves none of its blocks cached:
// the next one sends them again instead of naming blocks never received.
TEST_F(SendCacheTest, ARapBitmapThatCannotBeSentLeavesNoBlocksBehind) {
  struct Case {
    int bits;
    size_t buffer;
  };
  for (const Case c : {Case{24, 200000}, Case{32, 300}}) {
    SCOPED_TRACE(c.bits);
    Start(c.buffer);
    constexpr int kW = 128, kH = 64;
    Bytes px(size_t(kW) * kH * size_t(c.bits / 8));
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 509);  // no two blocks alike
    const uint32_t referenced = g_GlobalCtrl.rapBlockCount;
    for (int round = 0; round < 2; ++round) {
      Bytes copy = px;
      int32_t index = -1;
      uint8_t cacheId = 0;
      EXPECT_EQ(TSAPI_UpdateBitmapRAP(context.get(), 64, 64, kW, kH, c.bits, copy.data(), nullptr, &index, &cacheId),
                -1);
      EXPECT_EQ(g_GlobalCtrl.rapBlockList.count, 0);
    }
    EXPECT_EQ(g_GlobalCtrl.rapBlockCount, referenced);
    EXPECT_TRUE(Used().empty());
  }
}

// An opaque rectangle: its region, then its colour, then the order naming
// both slots; the same rectangle again sends only the order.
TEST_F(SendCacheTest, AnOpaqueRectangleSendsItsRegionAndColourFirstAndOnlyOnce) {
  TSRect16 clip;
  clip.left = 1;
  clip.top = 2;
  clip.right = 3;
  clip.bottom = 4;
  TSColor fill;
  fill.red = 0xFF;
  TSAPI_OpaqueRectangle(context.get(), 7, 8, 10, 20, 30, 40, fill, 1, &clip);
  const Bytes used = Used();
  ASSERT_EQ(used.size(), 24u + 17 + 27);
  const uint8_t region = used[13], colour = used[24 + 13];
  const Bytes order = Hex("FEFFFFFF 39 17000000 04000000 0700 0800 0A00 1400 1E00 2800") + Bytes{colour, region};
  EXPECT_EQ(used, Hex("FEFFFFFF 1E 14000000 04000000") + Bytes{region} + Hex("0100 0100 0200 0300 0400") +
                      Hex("FEFFFFFF 22 0D000000 04000000") + Bytes{colour} + Hex("FF0000") + order);
  TSAPI_OpaqueRectangle(context.get(), 7, 8, 10, 20, 30, 40, fill, 1, &clip);
  EXPECT_EQ(Used(), used + order);
}

TEST_F(SendCacheTest, ALineSendsItsPenOnce) {
  TSPen pen;
  pen.style = 0;
  pen.width = 3;
  pen.color.blue = 0x40;
  TSColor back, fore;
  fore.green = 1;
  TSAPI_Line(context.get(), 0, 0, 1, 5, 6, 50, 60, back, fore, 13, &pen, 0, nullptr);
  const size_t first = Used().size();
  TSAPI_Line(context.get(), 0, 0, 1, 5, 6, 50, 60, back, fore, 13, &pen, 0, nullptr);
  const Bytes used = Used();
  ASSERT_EQ(used.size() - first, 4u + 5 + 22);  // the order alone
  // The pen's record among the first: type 33, then its index, style, width and colour.
  bool seen = false;
  for (size_t at = 0; at + 4 + 5 + 10 <= first; at += 4 + size_t(used[at + 5] | used[at + 6] << 8)) {
    if (used[at + 4] != 33) continue;
    seen = true;
    EXPECT_EQ(Bytes(used.begin() + at + 14, used.begin() + at + 19), Hex("00 03 000040"));
    EXPECT_EQ(used[at + 13], used[used.size() - 2]);  // the order names the pen's slot
  }
  EXPECT_TRUE(seen);
}

// A hatched pattern in buffer 4: the region in slot 8 with its option 8,
// then the order with brush and colours inline and its option 10.
TEST_F(NewSendTest, AHatchedPatternGoesWithItsRegionInSlotEight) {
  TSRect16 clip;
  clip.right = 100;
  clip.bottom = 50;
  TSColor back, fore;
  back.green = 0xFF;
  TSBrush brush;
  brush.style = 2;
  brush.hatch = 1;
  brush.color.blue = 0xFF;
  TSAPI_NewPatternBlt(&context, 0, 0, 200, 10, 40, 20, 0xF0, back, fore, &brush, 1, &clip, 0);
  const std::vector<ExPacket> p = Take();
  ASSERT_EQ(Types(p), (std::vector<uint8_t>{30, 199, 184, 199}));
  EXPECT_EQ(p[0].body[4], 8);
  EXPECT_EQ(Bytes(p[1].body.begin() + 8, p[1].body.end()), Hex("0800 0000"));
  EXPECT_EQ(p[2].body, Hex("04000000 0000 0000 C800 0A00 2800 1400 F0 00FF00 000000 "
                           "00 00 02 01 0000FF 0000000000000000 000000 08 00"));
  EXPECT_EQ(Bytes(p[3].body.begin() + 8, p[3].body.end()), Hex("0A00 0000"));
  TSAPI_NewPatternBlt(&context, 0, 0, 200, 10, 40, 20, 0xF0, back, fore, &brush, 1, &clip, 0);
  EXPECT_EQ(Types(Take()), (std::vector<uint8_t>{184, 199}));  // the region is held
}

// An 8 x 8 mono pointer shown twice goes once: its shape, then the show
// naming its slot. The buffer-4 form sends both every time.
TEST_F(SendCacheTest, AMonoPointerShownTwiceIsSentOnce) {
  Bytes andMask(32, 0), xorMask(32, 0);
  for (int row = 0; row < 8; ++row) xorMask[size_t(row) * 4] = 0xF0;
  TSPoint16 hot;
  hot.x = 1;
  hot.y = 2;
  TSAPI_ChangeToMonoPointer(context.get(), 4, hot, 8, 8, andMask.data(), xorMask.data());
  const Bytes once = Used();
  ASSERT_EQ(once.size(), 4u + 5 + 13 + 64 + 4 + 5 + 5);
  const uint8_t slot = once[13];
  EXPECT_EQ(Bytes(once.begin(), once.begin() + 22), Hex("FEFFFFFF 24 52000000 04000000") + Bytes{slot} +
                                                        Hex("0100 0200 0800 0800"));
  EXPECT_EQ(Bytes(once.begin() + 22, once.begin() + 86), andMask + xorMask);
  EXPECT_EQ(Bytes(once.begin() + 86, once.end()), Hex("FEFFFFFF 1A 0A000000 04000000") + Bytes{slot});
  TSAPI_ChangeToMonoPointer(context.get(), 4, hot, 8, 8, andMask.data(), xorMask.data());
  EXPECT_EQ(Used(), once);
  xorMask[0] = 0x0F;  // another shape
  TSAPI_ChangeToMonoPointer(context.get(), 4, hot, 8, 8, andMask.data(), xorMask.data());
  EXPECT_EQ(Used().size(), 2 * once.size());
}

TEST_F(NewSendTest, TheNewerPointerShapeGoesEveryTimeToSlotZero) {
  Bytes andMask(32, 0xFF), image(size_t(8) * 8 * 3, 0x80);
  TSPoint16 hot;
  for (int i = 0; i < 2; ++i) {
    TSAPI_NewChangeToColorPointer(&context, 4, hot, 8, 8, andMask.data(), image.data());
    const std::vector<ExPacket> p = Take();
    ASSERT_EQ(Types(p), (std::vector<uint8_t>{37, 27, 199}));
    EXPECT_EQ(p[0].body.size(), 13u + 32 + 8 * 24);
    EXPECT_EQ(p[0].body[4], 0);  // slot 0
    EXPECT_EQ(p[1].body, Hex("04000000 00"));
  }
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);
  EXPECT_EQ(static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[0])->kind, kTShKeyFramePointerShape);
}

TEST_F(SendCacheTest, AStringIsSentOnceAsLittleEndianUnits) {
  const uint16_t hi[2] = {'H', 0x263A};
  const int index = TSAPI_UpdateString(context.get(), 2, hi);
  const Bytes once = Used();
  EXPECT_EQ(once, Hex("FEFFFFFF 27 10000000 04000000") + Bytes{uint8_t(index)} + Hex("0200 4800 3A26"));
  EXPECT_EQ(TSAPI_UpdateString(context.get(), 2, hi), index);
  EXPECT_EQ(Used(), once);
  const uint16_t other[2] = {'H', 'o'};
  EXPECT_NE(TSAPI_UpdateString(context.get(), 2, other), index);
}

// A rectangle's objects go first, each once; the order names their slots.
TEST_F(SendCacheTest, ARectangleSendsItsObjectsFirstAndNamesTheirSlots) {
  TSColor back, fore;
  back.blue = 0x10;  // black needs no record: empty slots of value caches hold it
  fore.red = 0x80;
  TSPen pen;
  pen.width = 2;
  TSBrush brush;
  brush.style = 0;
  brush.color.green = 0x40;
  TSAPI_Rectangle(context.get(), 0, 0, 2, 10, 20, 110, 70, back, fore, &brush, nullptr, 13, &pen, 0, nullptr);
  const Bytes first = Used();
  std::vector<uint8_t> types;
  for (size_t at = 0; at + 9 <= first.size(); at += 4 + size_t(first[at + 5] | first[at + 6] << 8))
    types.push_back(first[at + 4]);
  EXPECT_EQ(types, (std::vector<uint8_t>{30, 34, 34, 33, 32, 56}));
  TSAPI_Rectangle(context.get(), 0, 0, 2, 10, 20, 110, 70, back, fore, &brush, nullptr, 13, &pen, 0, nullptr);
  const Bytes all = Used();
  const Bytes order(all.begin() + long(first.size()), all.end());
  // Mode 2, (10, 20)-(110, 70), then back, fore, brush, table, brush cache
  // id and index, rop2 13, pen, region: the slots of the first call.
  auto slot = [&](size_t packet) {
    size_t at = 0;
    for (size_t i = 0; i < packet; ++i) at += 4 + size_t(first[at + 5] | first[at + 6] << 8);
    return first[at + 13];
  };
  const Bytes slots = {slot(1), slot(2), slot(4), 0, 0, 0, 13, slot(3), slot(0)};
  EXPECT_EQ(order, Hex("FEFFFFFF 38 1F000000 04000000 0000 0000 02 0A00 1400 6E00 4600") + slots);
}

TEST_F(SendCacheTest, ADesktopSaveIsItsOrderAlone) {
  TSAPI_DesktopSave(context.get(), 1, 2, 1, 0x0A0B0C0D, 1, 2, 3, 4);
  EXPECT_EQ(Used(), Hex("FEFFFFFF 3B 1A000000 04000000 0100 0200 01 0D0C0B0A 0100 0200 0300 0400"));
}

TEST_F(SendCacheTest, AFrameSendsItsOwnRectanglesAndItsClipAsTwoRegions) {
  TSRect16 frame, clip;
  frame.right = 50;
  frame.bottom = 40;
  clip.right = 640;
  clip.bottom = 480;
  TSColor back, fore;
  TSBrush brush;
  TSAPI_Frame(context.get(), 0, 0, 1, &frame, 2, 3, 0xF0, back, fore, &brush, nullptr, 1, &clip);
  const Bytes used = Used();
  // Two region records (20 bytes each with the stamp's 4), the brush is the
  // all-zero one empty slots hold, then the order.
  ASSERT_EQ(used.size(), 2u * 24 + 4 + 5 + 21);
  EXPECT_EQ(Bytes(used.begin() + 14, used.begin() + 24), Hex("0100 0000 0000 3200 2800"));
  EXPECT_EQ(Bytes(used.begin() + 38, used.begin() + 48), Hex("0100 0000 0000 8002 E001"));
  const Bytes order(used.begin() + 48, used.end());
  EXPECT_EQ(order[4], 55);
  EXPECT_EQ(order[17], used[13]);  // the frame's region
  EXPECT_EQ(order[order.size() - 1], used[24 + 13]);  // the clip
  EXPECT_EQ(Bytes(order.begin() + 18, order.begin() + 23), Hex("0200 0300 F0"));
}

TEST_F(SendCacheTest, AColourBitsPointerCarriesItsMaskAndImage) {
  Bytes andMask(4 * 2, 0xAA), image(size_t(4) * 2 * 2, 0x55);  // 2 x 2 at 32 bits
  TSPoint16 hot;
  hot.x = 1;
  TSAPI_ChangeToColorBitsPointer(context.get(), 4, hot, 2, 2, 32, andMask.data(), image.data());
  EXPECT_EQ(Used(), Hex("FEFFFFFF B9 2B000000 04000000 0100 0000 0200 0200 2000") + andMask + image);
  TShareClearBuffer(context.get(), 0);
  TSAPI_ChangeToColorBitsPointer(context.get(), 4, hot, 2, 2, 33, andMask.data(), image.data());
  EXPECT_TRUE(Used().empty());  // no such depth
}
