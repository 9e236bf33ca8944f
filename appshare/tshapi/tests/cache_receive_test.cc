/*
 * Sends hand-written cache-update PDUs through the receive function and checks the result code,
 * the trace text and the bytes of the entry that lands in the cache set. In the byte strings
 * spaces and bars only separate fields, and z followed by a number means that many zero bytes.
 * Colour-bits pointers take another path: they go to a registered callback and are not cached.
 * RapTest builds on the same fixture and applies lists of picture blocks, which save pixels into
 * the new-bitmap cache or copy them back from it.
 */
#include "appshare/tshapi/ts_cache_receive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using Result = TShReceiveResult;

class CacheReceiveTest : public ::testing::Test {
 protected:
  // The global settings are reset before each test because RAP copying depends on one of them, and
  // a test here switches it off. Old traces are dropped so that Traces starts empty.
  void SetUp() override {
    TShInitASCEInfo(&set);
    TShResetGlobalControlForTesting();
    AsTakeTracesForTesting();
  }
  // Releases the entries a test left in the set.
  void TearDown() override { TShFinalASCEInfo(&set); }

  // Passes no context, which is enough for the record types that only fill the set; the test with
  // a pointer callback calls the receive function itself.
  Result Receive(uint8_t type, const std::vector<uint8_t>& pdu) {
    return TShReceiveCacheUpdate(nullptr, &set, type, pdu);
  }
  // The texts traced since the last call.
  static std::vector<std::string> Traces() {
    std::vector<std::string> out;
    for (auto& line : AsTakeTracesForTesting()) out.push_back(line.text);
    return out;
  }
  // Copies n raw bytes of a record, so a comparison fixes its exact memory layout: field order,
  // packing and sums included. The caller must keep n within the entry.
  static std::vector<uint8_t> Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  }

  tagTShASCEInfo set;
};

TEST_F(CacheReceiveTest, RegionBecomesItsEntryInHostOrder) {
  // ASCE id | index 5 | 2 rectangles | (1,2,3,4) | (-1,16,32,48)
  const auto pdu = Hex("01000000 | 05 | 0200 | 0100 0200 0300 0400 | FFFF 1000 2000 3000");
  EXPECT_EQ(Receive(30, pdu), Result::kStored);
  const TSRegionCacheStruct* entry = TShGetRegionCacheItem(&set, 5);
  ASSERT_NE(entry, nullptr);
  // count, byte sum 0, then the rectangles as they lie in memory
  EXPECT_EQ(Bytes(entry, 6 + 16), Hex("0200 00000000 | 0100 0200 0300 0400 | FFFF 1000 2000 3000"));
  EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATEREGION_ORDER_PDU regionIdx =5, numOfRect=2"});
}

// The count is signed: FDFF is -3. It is stored as received, but no rectangles are expected after
// it, so seven bytes make a complete record.
TEST_F(CacheReceiveTest, RegionCountsBelowOneCarryNoRectangles) {
  struct Case {
    const char* pdu;
    int16_t count;
  } cases[] = {{"01000000 07 0000", 0}, {"01000000 07 FDFF", -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Receive(30, Hex(c.pdu)), Result::kStored) << c.pdu;
    const TSRegionCacheStruct* entry = TShGetRegionCacheItem(&set, 7);
    ASSERT_NE(entry, nullptr);
    // The casts copy the values first, because gtest takes its arguments by reference and the
    // field belongs to a packed record.
    EXPECT_EQ(int(entry->rectCount), int(c.count));
  }
}

// The first record ends inside the count, the second one byte before its only rectangle is
// complete. Both are refused and leave slot 5 empty.
TEST_F(CacheReceiveTest, ShortRegionIsRefusedWithItsMessage) {
  for (const char* pdu : {"01000000 05 01", "01000000 05 0100 01000200030004"}) {
    EXPECT_EQ(Receive(30, Hex(pdu)), Result::kRefused) << pdu;
    EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATEREGION_ORDER_PDU Invalid Pdu"});
  }
  EXPECT_EQ(TShGetRegionCacheItem(&set, 5), nullptr);
}

// ASCE id | cache id 3 | width 2 | height 1 | 8 bpp | 8 bytes | index 9 | raw | data
const char* kBitmap = "01000000 | 03 | 0200 | 0100 | 08 | 08000000 | 09 | 00 | 1122334455667788";

TEST_F(CacheReceiveTest, BitmapReplacesItsSlotAndKeepsTheDataAsItCame) {
  ASSERT_EQ(Receive(31, Hex("01000000 03 0100 0100 08 04000000 09 02 AABBCCDD")), Result::kStored);
  // The old entry is freed (the leak check would see it otherwise).
  ASSERT_EQ(Receive(31, Hex(kBitmap)), Result::kStored);
  const TSBitmapCacheStruct* entry = TShGetBitmapCacheItem(&set, 3, 9);
  ASSERT_NE(entry, nullptr);
  // width, height, bpp, size, byte sum, compression, digest, data at 34
  EXPECT_EQ(Bytes(entry, 42), Hex("0200 0100 08 08000000 00000000 00 z20 1122334455667788"));
  // The slot is found by cache id and index together: id 2 has nothing at index 9, and id 5 is no
  // cache at all, which reads as null too.
  EXPECT_EQ(TShGetBitmapCacheItem(&set, 2, 9), nullptr);
  EXPECT_EQ(TShGetBitmapCacheItem(&set, 5, 9), nullptr);
}

TEST_F(CacheReceiveTest, BitmapOneByteShortChangesNothingAndSaysNothing) {
  ASSERT_EQ(Receive(31, Hex(kBitmap)), Result::kStored);
  const TSBitmapCacheStruct* before = TShGetBitmapCacheItem(&set, 3, 9);
  // Drops the traces of the store above so that the silence checked at the end belongs to the
  // short record alone.
  Traces();
  // Declares 8 data bytes and carries 7. The size 4 x 4 differs from the stored 2 x 1, so a partly
  // applied header would show.
  auto shortPdu = Hex("01000000 03 0400 0400 08 08000000 09 00 11223344556677");
  EXPECT_EQ(Receive(31, shortPdu), Result::kIgnored);
  // The same pointer means the old entry was neither freed nor replaced. The length therefore has
  // to be checked before the slot is touched.
  EXPECT_EQ(TShGetBitmapCacheItem(&set, 3, 9), before);
  EXPECT_EQ(int(before->width), 2);
  EXPECT_TRUE(Traces().empty());
}

// A depth of 0x21, 33 bits, is refused with a message, whereas a record that ends before its
// compression byte is refused without one. This differs from missing bitmap data, which is
// ignored.
TEST_F(CacheReceiveTest, BitmapRefusals) {
  struct Case {
    const char* pdu;
    std::vector<std::string> traces;
  } cases[] = {
      {"01000000 03 0200 0100 21 00000000 09 00", {"TS_UPDATEBITMAP_ORDER_PDU invalid BPS"}},
      {"01000000 03 0200 0100 08 00000000 09", {}},  // fixed part short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Receive(31, Hex(c.pdu)), Result::kRefused) << c.pdu;
    EXPECT_EQ(Traces(), c.traces) << c.pdu;
  }
  // Cache id 5 names no cache: nothing is stored anywhere.
  EXPECT_EQ(Receive(31, Hex("01000000 05 0200 0100 08 00000000 09 00")), Result::kRefused);
  for (uint8_t id = 0; id < 5; ++id) EXPECT_EQ(TShGetBitmapCacheItem(&set, id, 9), nullptr);
}

TEST_F(CacheReceiveTest, InlineValuesAndTheirDefaults) {
  // Colour 200 reads black until an update grows the 128-slot cache.
  const TSColor* black = TShGetColorCacheItem(&set, 200);
  EXPECT_EQ(Bytes(black, 3), Hex("000000"));
  ASSERT_EQ(Receive(34, Hex("01000000 C8 112233")), Result::kStored);
  // The cache grows just far enough for the index: 0xC8 is 200, so it has 201 entries.
  EXPECT_EQ(set.caches[kTShColorCache].entryCount, 201);
  const TSColor* colour = TShGetColorCacheItem(&set, 200);
  EXPECT_EQ(colour->red, 0x11);
  EXPECT_EQ(colour->blue, 0x33);

  // A brush never written is style 0 (solid) in black.
  const TSBrush* unset = TShGetBrushCacheItem(&set, 40);
  ASSERT_NE(unset, nullptr);
  EXPECT_EQ(Bytes(unset, 15), Hex("z15"));
  // origin 1,2 | style 3 | hatch 4 | colour | pattern
  ASSERT_EQ(Receive(32, Hex("01000000 28 01 02 03 04 A0B0C0 0102030405060708")), Result::kStored);
  const TSBrush* brush = TShGetBrushCacheItem(&set, 40);
  EXPECT_EQ(brush->style, 3);
  EXPECT_EQ(brush->color.green, 0xB0);
  EXPECT_EQ(brush->pattern[7], 0x08);

  // A pen never written also reads as zeros, not as null.
  EXPECT_EQ(Bytes(TShGetPenCacheItem(&set, 100), 5), Hex("z5"));
  ASSERT_EQ(Receive(33, Hex("01000000 03 02 05 102030")), Result::kStored);
  EXPECT_EQ(TShGetPenCacheItem(&set, 3)->width, 5);
  // The colour lacks its last byte.
  EXPECT_EQ(Receive(33, Hex("01000000 03 02 05 1020")), Result::kRefused);
}

TEST_F(CacheReceiveTest, ColorTableHoldsItsEntriesInOrder) {
  ASSERT_EQ(Receive(35, Hex("01000000 04 0200 112233 445566")), Result::kStored);
  const TSColorTableCacheStruct* entry = TShGetColorTableCacheItem(&set, 4);
  ASSERT_NE(entry, nullptr);
  // A count, a zero byte sum and two colours of three bytes: 2 + 4 + 6 = 12.
  EXPECT_EQ(Bytes(entry, 12), Hex("0200 00000000 112233 445566"));
  // One colour byte is missing. The record is ignored without a trace, as with bitmap data and
  // unlike a short region, which is refused with a message.
  EXPECT_EQ(Receive(35, Hex("01000000 05 0200 112233 4455")), Result::kIgnored);
  EXPECT_EQ(TShGetColorTableCacheItem(&set, 5), nullptr);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(CacheReceiveTest, MonoPointerEntryHoldsBothMasks) {
  // index 2 | hot spot (3,4) | 8 x 2 | AND rows of 4 bytes, then XOR rows
  const auto pdu = Hex("01000000 02 0300 0400 0800 0200 | F0000000 0F000000 | 01000000 02000000");
  ASSERT_EQ(Receive(36, pdu), Result::kStored);
  const TSPointerCacheStruct* entry = TShGetMonoPointerCacheItem(&set, 2);
  ASSERT_NE(entry, nullptr);
  // Sixteen bytes of fields come before the masks. The data size 0x10 covers both: each has two
  // rows of 4 bytes, since a row of 8 pixels needs one byte and is padded to four.
  EXPECT_EQ(Bytes(entry, 32), Hex("0300 0400 0800 0200 10000000 00000000 F0000000 0F000000 01000000 02000000"));
  // Losing only the last XOR byte is enough to refuse the whole record.
  std::vector<uint8_t> shortPdu(pdu.begin(), pdu.end() - 1);
  EXPECT_EQ(Receive(36, shortPdu), Result::kRefused);
  EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu"});
}

TEST_F(CacheReceiveTest, ColorPointerEntryHoldsMaskAndImage) {
  std::vector<uint8_t> pdu = Hex("01000000 01 0000 0000 0800 0200");
  pdu.resize(pdu.size() + 8 + 48, 0x5A);  // AND mask, then two 24-byte rows
  ASSERT_EQ(Receive(37, pdu), Result::kStored);
  const TSPointerCacheStruct* entry = TShGetColorPointerCacheItem(&set, 1);
  ASSERT_NE(entry, nullptr);
  // 8 bytes of AND mask and 48 of image.
  EXPECT_EQ(uint32_t(entry->dataSize), 56u);
  pdu.pop_back();
  // With its fields complete and only image data missing, the record is ignored silently. The next
  // one breaks off inside the fields and is refused with a message.
  EXPECT_EQ(Receive(37, pdu), Result::kIgnored);
  EXPECT_TRUE(Traces().empty());
  EXPECT_EQ(Receive(37, Hex("01000000 01 0000 0000 0800")), Result::kRefused);
  EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu"});
}

TEST_F(CacheReceiveTest, OversizedPointersAreRefusedBeforeAnythingIsAllocated) {
  // 65535 x 65535: both masks far beyond the record, computed without wrapping.
  EXPECT_EQ(Receive(36, Hex("01000000 02 0000 0000 FFFF FFFF z64")), Result::kRefused);
  // The colour image alone needs at least 65535 * 3 bytes a row for 65535 rows, about 12.9
  // billion. In 32 bits this would wrap to a smaller number that might seem to fit.
  EXPECT_EQ(Receive(37, Hex("01000000 02 0000 0000 FFFF FFFF z64")), Result::kIgnored);
  // 300 x 300, every byte there: beyond what the pointer can show.
  std::vector<uint8_t> big = Hex("01000000 02 0000 0000 2C01 2C01");
  // 300 pixels take 38 bytes a row, padded to 40; two masks of 300 rows make 24000 bytes. Nothing
  // is missing, so the refusal comes from the dimensions.
  big.resize(big.size() + 2 * 40 * 300, 0);
  EXPECT_EQ(Receive(36, big), Result::kRefused);
  EXPECT_EQ(TShGetMonoPointerCacheItem(&set, 2), nullptr);
}

TEST_F(CacheReceiveTest, FontEntryIsTheEighteenBytesAfterTheIndex) {
  // index 6 | face-name length 5 | face-name index 3 | five i16 | five u8
  const auto pdu = Hex("01000000 06 | 0500 03 | 0C00 0100 0200 0300 BC02 | 01 02 03 04 05");
  ASSERT_EQ(Receive(38, pdu), Result::kStored);
  const TSFontCacheStruct* font = TShGetFontCacheItem(&set, 6);
  ASSERT_NE(font, nullptr);
  // The 18 bytes are 2 + 1 for the face name, 10 for the words and 5 single bytes. They are stored
  // in the order they arrive.
  EXPECT_EQ(Bytes(font, 18), std::vector<uint8_t>(pdu.begin() + 5, pdu.end()));
  EXPECT_EQ(int(font->faceNameIndex), 3);
  EXPECT_EQ(int(font->words[0]), 12);
  EXPECT_EQ(int(font->words[4]), 700);
  std::vector<uint8_t> shortPdu(pdu.begin(), pdu.end() - 1);
  EXPECT_EQ(Receive(38, shortPdu), Result::kRefused);
  EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATEFONT_PDU Invalid Pdu"});
}

// The three types share one layout, a count and then that many 16-bit units, and differ only in
// the cache they fill and the message they trace.
TEST_F(CacheReceiveTest, WordRecordsStoreTheirUnits) {
  struct Case {
    uint8_t type;
    int cache;
    // Null for a type that refuses without a trace.
    const char* message;
  } cases[] = {
      {39, kTShStringCache, "TS_UPDATESTRING_PDU Invalid Pdu"},
      {40, kTShFontFaceNameCache, "TS_UPDATEFONTFACENAME_PDU Invalid Pdu"},
      {41, kTShDeltaXCache, nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Receive(c.type, Hex("01000000 0A 0300 6100 6200 FFFF")), Result::kStored) << int(c.type);
    auto* entry = static_cast<TSWordsCacheStruct*>(TShGetRecordEntry(&set, c.cache, 10));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Bytes(entry, 8), Hex("0300 6100 6200 FFFF"));
    // n = 0 stores an entry with no units.
    ASSERT_EQ(Receive(c.type, Hex("01000000 0B 0000")), Result::kStored);
    entry = static_cast<TSWordsCacheStruct*>(TShGetRecordEntry(&set, c.cache, 11));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(int(entry->count), 0);
    Traces();
    // The third unit is cut in half. Nothing may be stored, not even the two whole units before
    // it.
    EXPECT_EQ(Receive(c.type, Hex("01000000 0C 0300 6100 6200 FF")), Result::kRefused);
    EXPECT_EQ(Traces(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(TShGetRecordEntry(&set, c.cache, 12), nullptr);
  }
}

TEST_F(CacheReceiveTest, NewBitmapGrowsTheCacheAndKeepsItsPduId) {
  // index 900 | PDU id | cache id 5 | 1 x 1 | 32 bpp | 4 bytes | raw | data
  const auto pdu = Hex("01000000 | 8403 | 78563412 | 05 | 0100 | 0100 | 20 | 04000000 | 00 | 01020304");
  ASSERT_EQ(Receive(181, pdu), Result::kStored);
  // Index 0x0384 is 900, so the cache grows to 901 entries.
  EXPECT_EQ(set.caches[kTShNewBitmapCache].entryCount, 901);
  const TSBitmapCacheStruct* entry = TShGetNewBitmapCacheItem(&set, 900);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Bytes(entry, 9), Hex("0100 0100 20 04000000"));
  // The PDU id is kept by the cache beside the entry and is not among the record's own bytes
  // compared above.
  EXPECT_EQ(CacheGetItemPduId(&set.caches[kTShNewBitmapCache], 900), 0x12345678u);
  // Beyond what the cache can grow to: nothing stored, nothing leaked.
  EXPECT_EQ(Receive(181, Hex("01000000 8813 01000000 05 0100 0100 20 04000000 00 01020304")), Result::kRefused);
  // Index 0x1388 is 5000. The refused growth leaves the cache at its former size.
  EXPECT_EQ(set.caches[kTShNewBitmapCache].entryCount, 901);
  EXPECT_EQ(Receive(181, Hex("01000000 0100 01000000 05 0100 0100 21 00000000 00")), Result::kRefused);
  Traces();
  // Three of four data bytes: ignored and silent, the same as for the older bitmap record.
  EXPECT_EQ(Receive(181, Hex("01000000 0100 01000000 05 0100 0100 20 04000000 00 010203")), Result::kIgnored);
  EXPECT_TRUE(Traces().empty());
}

// Holds what the last callback received. Mask and image are copied, so comparing them later does
// not depend on the caller's buffers.
struct PointerCall {
  int calls = 0;
  uint32_t asceId = 0;
  TSPoint16 hotSpot;
  uint16_t width = 0, height = 0, bits = 0;
  std::vector<uint8_t> mask, image;
};
// Global because the callback is a plain function without a state argument; the test clears it
// before use.
PointerCall g_pointer;

int RecordColorPointer(tagTsAsce*, uint32_t asceId, TSPoint16 hotSpot, uint16_t w, uint16_t h, uint16_t bits, const uint8_t* mask,
                       const uint8_t* image) {
  ++g_pointer.calls;
  g_pointer.asceId = asceId;
  g_pointer.hotSpot = hotSpot;
  g_pointer.width = w;
  g_pointer.height = h;
  g_pointer.bits = bits;
  // The lengths are fixed for the one picture sent here: one mask row of 4 bytes and two 32-bit
  // pixels. A PDU of another size would need other lengths.
  g_pointer.mask.assign(mask, mask + 4);
  g_pointer.image.assign(image, image + 8);
  return 0;
}

TEST_F(CacheReceiveTest, ColorBitsPointerGoesToItsHandlerAndIsNotCached) {
  // Never goes through TShareInitialize: the test fills only the one callback slot.
  static tagTsAsce context;
  context.registration.slot[kTShColorPointerSlot] = TShAsCallback(RecordColorPointer);
  g_pointer = PointerCall{};
  // hot spot (1,2) | 2 x 1 | 32 bpp | AND mask row | two B,G,R,X pixels
  const auto pdu = Hex("05000000 0100 0200 0200 0100 2000 | 80000000 | 01020300 04050600");
  // kShown, not kStored: the record was passed to the callback.
  EXPECT_EQ(TShReceiveCacheUpdate(&context, &set, 185, pdu), Result::kShown);
  ASSERT_EQ(g_pointer.calls, 1);
  EXPECT_EQ(g_pointer.asceId, 5u);
  EXPECT_EQ(g_pointer.hotSpot.x, 1);
  EXPECT_EQ(g_pointer.hotSpot.y, 2);
  EXPECT_EQ(g_pointer.width, 2);
  EXPECT_EQ(g_pointer.height, 1);
  EXPECT_EQ(g_pointer.bits, 32);
  EXPECT_EQ(g_pointer.mask, Hex("80000000"));
  EXPECT_EQ(g_pointer.image, Hex("01020300 04050600"));

  // The cases are a depth of 33 bits, an image one byte short, fields cut off inside the depth,
  // and 65535 x 65535 pixels with 32 bytes present. The spelling tells two checks apart: Pdu for
  // incomplete fields, PDU for missing mask or image bytes.
  struct Case {
    const char* pdu;
    const char* message;
  } refused[] = {
      {"01000000 0100 0200 0200 0100 2100 80000000 01020300 04050600", "TS_CHANGECOLORBITSPOINTER_PDU Invalid BPS"},
      {"01000000 0100 0200 0200 0100 2000 80000000 01020300 040506", "TS_CHANGECOLORBITSPOINTER_PDU Invalid PDU"},
      {"01000000 0100 0200 0200 0100 20", "TS_CHANGECOLORBITSPOINTER_PDU Invalid Pdu"},
      {"01000000 0000 0000 FFFF FFFF 2000 z32", "TS_CHANGECOLORBITSPOINTER_PDU Invalid PDU"},
  };
  Traces();
  for (const Case& c : refused) {
    EXPECT_EQ(TShReceiveCacheUpdate(&context, &set, 185, Hex(c.pdu)), Result::kRefused) << c.pdu;
    EXPECT_EQ(Traces(), std::vector<std::string>{c.message});
  }
  // None of the refused records reached the callback.
  EXPECT_EQ(g_pointer.calls, 1);
}

// RAP blocks: an 8 x 4 picture at 32 bits drawn at (100, 50).
class RapTest : public CacheReceiveTest {
 protected:
  static constexpr int kW = 8, kH = 4;
  // Pixel (column, row from the top) of a bottom-up picture.
  static uint32_t& At(std::vector<uint32_t>& bits, int column, int row) { return bits[(kH - 1 - row) * kW + column]; }
  // The picture covers the rectangle from (100, 50) to (108, 54). Block positions use the same
  // coordinates, so x = 102 means column 2 and y = 51 means row 1.
  bool Apply(std::vector<uint32_t>& bits, std::vector<TSRAPBlockCache> blocks) {
    TShRAPBitmap bitmap{reinterpret_cast<uint8_t*>(bits.data()), bits.size() * 4, kW, kH, 32};
    return TShApplyRAPBlocks(&set, {100, 50, kW, kH}, bitmap, blocks);
  }
  // Action 1 saves the block's pixels from the picture into the cache slot; action 2 copies the
  // slot back into the picture.
  static TSRAPBlockCache Block(uint8_t action, uint32_t index, uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    TSRAPBlockCache b;
    b.action = action;
    b.cacheIndex = index;
    b.x = x;
    b.y = y;
    b.width = w;
    b.height = h;
    return b;
  }
};

TEST_F(RapTest, StoredBlocksComeBackWithExactPixels) {
  std::vector<uint32_t> first(kW * kH);
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c) At(first, c, r) = 0x1000 * r + c;
  // Columns 2-3, rows 1-2 of the first picture go to slot 7.
  ASSERT_TRUE(Apply(first, {Block(1, 7, 102, 51, 2, 2)}));
  const TSBitmapCacheStruct* entry = TShGetNewBitmapCacheItem(&set, 7);
  ASSERT_NE(entry, nullptr);
  // 2 x 2 pixels at 4 bytes.
  EXPECT_EQ(uint32_t(entry->dataSize), 16u);
  // Blocks saved from a picture get PDU id 0.
  EXPECT_EQ(CacheGetItemPduId(&set.caches[kTShNewBitmapCache], 7), 0u);

  // The next picture gets them back at columns 4-5, rows 2-3.
  std::vector<uint32_t> second(kW * kH, 0);
  ASSERT_TRUE(Apply(second, {Block(2, 7, 104, 52, 2, 2)}));
  std::vector<uint32_t> expected(kW * kH, 0);
  // 0x1002 was row 1, column 2 of the first picture. The block's top row lands on top again,
  // although the picture is stored bottom row first.
  At(expected, 4, 2) = 0x1002;
  At(expected, 5, 2) = 0x1003;
  At(expected, 4, 3) = 0x2002;
  At(expected, 5, 3) = 0x2003;
  EXPECT_EQ(second, expected);
}

// Below 32 bits a row of the picture and of a block are padded to whole
// words: a 7-pixel picture and 3-pixel blocks, at 8, 16 and 24 bits.
TEST_F(RapTest, BlockRowsKeepTheirWordPaddingAtEveryDepth) {
  constexpr int kPw = 7, kPh = 4;
  const struct {
    uint8_t bpp;
    // Row lengths in bytes. Seven pixels take 7, 14 and 21 bytes, padded to 8, 16 and 24; three
    // pixels take 3, 6 and 9, padded to 4, 8 and 12.
    uint64_t pictureStride, blockStride;
  } depths[] = {{8, 8, 4}, {16, 16, 8}, {24, 24, 12}};
  for (const auto& d : depths) {
    SCOPED_TRACE(int(d.bpp));
    const uint64_t px = d.bpp / 8;
    // Byte k of pixel (column, row from the top) of the bottom-up picture.
    const auto at = [&](int column, int row, uint64_t k) { return (kPh - 1 - row) * d.pictureStride + column * px + k; };
    std::vector<uint8_t> first(d.pictureStride * kPh);
    // The largest buffer has 96 bytes, so every value is distinct and not zero; a misplaced byte
    // cannot pass for the right one.
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i + 1);
    TShRAPBitmap picture{first.data(), first.size(), kPw, kPh, d.bpp};
    // Columns 2-4, rows 1-2 go to slot 7.
    ASSERT_TRUE(TShApplyRAPBlocks(&set, {100, 50, kPw, kPh}, picture, std::vector{Block(1, 7, 102, 51, 3, 2)}));
    const TSBitmapCacheStruct* entry = TShGetNewBitmapCacheItem(&set, 7);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(uint32_t(entry->dataSize), d.blockStride * 2);
    // Entry row 0 is picture row 2 and entry row 1 is picture row 1. Only the 3 * px pixel bytes
    // are compared; the padding of the entry is left open.
    for (int j = 0; j < 2; ++j)  // the entry's rows bottom-up too
      for (uint64_t b = 0; b < 3 * px; ++b)
        EXPECT_EQ(entry->Data()[j * d.blockStride + b], first[at(2, 2 - j, 0) + b]) << j << " " << b;

    // Back into a clear picture at columns 4-6, rows 2-3.
    std::vector<uint8_t> second(first.size(), 0);
    // Only the target changes; size and depth stay those of the first picture.
    picture.bits = second.data();
    ASSERT_TRUE(TShApplyRAPBlocks(&set, {100, 50, kPw, kPh}, picture, std::vector{Block(2, 7, 104, 52, 3, 2)}));
    std::vector<uint8_t> expected(first.size(), 0);
    for (int r = 0; r < 2; ++r)
      for (uint64_t b = 0; b < 3 * px; ++b) expected[at(4, 2 + r, 0) + b] = first[at(2, 1 + r, 0) + b];
    // Comparing the whole buffer covers the picture's padding too. At 8 bits the block ends at
    // byte 6 of a row, and byte 7 has to stay 0 although the cached row is 4 bytes long.
    EXPECT_EQ(second, expected);
  }
}

TEST_F(RapTest, BlocksThatCannotBeUsedAreTracedAndSkipped) {
  std::vector<uint32_t> bits(kW * kH, 0x11);
  ASSERT_TRUE(Apply(bits, {Block(1, 7, 102, 51, 2, 2)}));
  Traces();
  std::vector<uint32_t> second(kW * kH, 0);
  // The answer is still true: an unusable block is traced and passed over, and the ones after it
  // are handled. The first would end at 107 + 2 = 109, past the edge at 108.
  ASSERT_TRUE(Apply(second, {
                                Block(2, 7, 107, 50, 2, 2),  // one column past the right edge
                                Block(2, 7, 100, 50, 4, 2),  // another size than slot 7 holds
                                Block(2, 8, 100, 50, 2, 2),  // nothing in slot 8
                                Block(1, 9, 99, 50, 2, 2),   // left of the rectangle
                            }));
  EXPECT_EQ(second, std::vector<uint32_t>(kW * kH, 0));
  EXPECT_EQ(Traces(), (std::vector<std::string>{"The cache data is corrupted: 107, 50, 109, 52", "  CIDX=7 NOT FOUND!!!",
                                                " CIDX=8 NOT FOUND!!!", "The cache data is corrupted: 99, 50, 101, 52"}));
  // The block outside the rectangle was not saved either.
  EXPECT_EQ(TShGetNewBitmapCacheItem(&set, 9), nullptr);
}

TEST_F(RapTest, CopyingBackWaitsForTheSwitch) {
  std::vector<uint32_t> bits(kW * kH, 0x11);
  ASSERT_TRUE(Apply(bits, {Block(1, 7, 100, 50, 2, 2)}));
  // Cleared only after the block was saved, so the slot does hold pixels. With the switch at 0 the
  // copy is left out, yet the call succeeds.
  g_GlobalCtrl.rapBlockCopy = 0;
  std::vector<uint32_t> second(kW * kH, 0);
  ASSERT_TRUE(Apply(second, {Block(2, 7, 100, 50, 2, 2)}));
  EXPECT_EQ(second, std::vector<uint32_t>(kW * kH, 0));
}

TEST_F(RapTest, ABlockWhoseSizeOverflowsDropsTheOrder) {
  std::vector<uint32_t> bits(kW * kH, 0);
  // 65535 x 65535 pixels at 4 bytes are about 17 billion bytes, too many for 32 bits. Unlike a
  // misplaced block, this fails the whole call. The block also reaches far past the rectangle, but
  // the only trace is the overflow, so the size is judged first.
  EXPECT_FALSE(Apply(bits, {Block(1, 7, 100, 50, 0xFFFF, 0xFFFF)}));
  EXPECT_EQ(Traces(), std::vector<std::string>{"The cache data is corrupted: Data Overflow! 2 "});
  EXPECT_EQ(TShGetNewBitmapCacheItem(&set, 7), nullptr);
}

}  // namespace
