/*
 * Plays hand-built share records through the playback entry points and checks what they leave
 * behind: the pointer, the off-screen image, the caches and the changed indicator. Small helpers
 * nest the bytes, packet in run, run in block, block in record, and the fixture's Play hands the
 * result to AsHandleData on a controller made anew for each test. Later tests capture a drawing
 * callback's arguments, or write orders through the send side and compare the pixels with the
 * expected picture or with the same orders written directly. Controller and caches are
 * process-wide, so they must be torn down between tests.
 */
#include "appshare/playback/as_playback_exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appshare/dlc/tests/dlc_test_streams.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_option_layer.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/util/as_trace.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;
using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Block sizes and packet fields are little-endian; only the block lengths that follow the FFFFFFFF
// marker of a record are big-endian, hence the second helper.
Bytes Little32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Big32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// A pointer move of ASCE 4 to (x, 7).
Bytes Move(uint8_t x) { return Cat({Hex("14 0D000000 04000000"), {x, 0}, Hex("0700")}); }
// An uncompressed PDU block of the packets.
Bytes Block(const Bytes& run) { return Cat({Little32(0), run}); }
// A share record of version 1 holding one block.
Bytes Record(const Bytes& block) { return Cat({Hex("0000 0001"), block}); }

// Gives each test its own controller and clears the process-wide playback state afterwards. The
// ctrl member is a plain copy of the global pointer and goes stale when a test deletes the
// instance itself.
class PlaybackCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KQNewInstance(nullptr), 1);
    ctrl = g_sharePlayBackCtrl;
    // Drops the traces left from making the instance, so a test that counts traces sees just its
    // own.
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    // The instance goes first, then the state that outlives it. The entry point test at the end
    // relies on finding no controller.
    KQDeleteInstance();
    ResetSharePlayBackForTesting();
    TShResetGlobalControlForTesting();
  }
  uint8_t Play(const Bytes& record, const Bytes& companion = {}) {
    // 0xEE is a value the tests never expect, so a returned 0 means that the call wrote 0 and did
    // not merely leave the indicator alone. An empty companion is passed as null with length 0.
    uint8_t changed = 0xEE;
    AsHandleData(record.data(), uint32_t(record.size()), companion.empty() ? nullptr : companion.data(),
                 uint32_t(companion.size()), &changed);
    return changed;
  }
  int16_t PointerX() const { return ctrl->pointer.GetPointerPosition().x; }
  CSharePlayBackCtrl* ctrl = nullptr;
};

TEST_F(PlaybackCtrlTest, ANewInstanceHasADarkCyanImageAndNoPointer) {
  int w = 0, h = 0;
  ASOffScreen* image = AsGetOffScreenData(&w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1200);
  EXPECT_EQ(image->bits.At(0, 0) & 0xFFFFFF, 0x007F7Fu);
  // The opposite corner is checked too, to show that the background fills the full 1920 x 1200.
  EXPECT_EQ(image->bits.At(1919, 1199) & 0xFFFFFF, 0x007F7Fu);
  EXPECT_EQ(AsGetCursorData(nullptr, nullptr), -1);
  // A second instance is refused with 0, and the first one stays in place.
  EXPECT_EQ(KQNewInstance(nullptr), 0);
  EXPECT_EQ(g_sharePlayBackCtrl, ctrl);
  EXPECT_STREQ(ctrl->context.endpointName, "TEMP");
  EXPECT_EQ(ctrl->context.optionFlags, 8);
}

TEST_F(PlaybackCtrlTest, ShareRecordFraming) {
  // A move is 13 bytes: type 1, length 4, ASCE id 4, x 2, y 2. Its block adds a 4-byte size, which
  // makes the 17 of the marker case below; 18 would run one byte past the record.
  const Bytes move = Move(9);
  // A few numbers behind the cases: the 20-byte block is 4 + 13 + 3 bytes, type C8 is 200, and
  // length 0E claims 14 bytes where the run has 13. The type 10 packet is 11 bytes long and is
  // stepped over by that length, so the move after it still plays.
  struct Case {
    const char* name;
    Bytes record;
    int16_t x;  // the pointer's x afterwards: -1 when nothing played
    uint8_t changed;
  } cases[] = {
      {"one block", Record(Block(move)), 9, 1},
      {"version 2", Cat({Hex("0000 0002"), Block(move)}), -1, 0},
      {"seven bytes", Hex("0000 0001 000000"), -1, 0},
      {"marker, blocks of 7 and 20", Cat({Hex("0000 0001 FFFFFFFF"), Big32(7), Hex("00000000 000000"), Big32(20),
                                          Block(Cat({move, Hex("00 00 00")}))}),
       -1, 0},
      {"marker, last block ends at the end", Cat({Hex("0000 0001 FFFFFFFF"), Big32(17), Block(move)}), 9, 1},
      {"marker, block past the end", Cat({Hex("0000 0001 FFFFFFFF"), Big32(18), Block(move)}), -1, 0},
      {"size 0xFFFFFFFF", Record(Cat({Little32(0xFFFFFFFF), move})), -1, 0},
      {"a five-byte run", Record(Block(Hex("14 05000000"))), -1, 0},
      {"a type above 199", Record(Block(Cat({Hex("C8 0D000000 04000000 0100 0100"), move}))), -1, 0},
      {"a packet longer than the run", Record(Block(Hex("14 0E000000 04000000 0900 0700"))), -1, 0},
      {"an unplayed type is skipped", Record(Block(Cat({Hex("10 0B000000 04000000 0000"), move}))), 9, 1},
  };
  for (const Case& c : cases) {
    // The cases share one controller. Without this reset, the 9 from a case that played would
    // still be there in a case where nothing should.
    ctrl->pointer.m_position.x = -1;
    EXPECT_EQ(Play(c.record), c.changed) << c.name;
    EXPECT_EQ(PointerX(), c.x) << c.name;
  }
}

TEST_F(PlaybackCtrlTest, ASixByteRunPlaysItsOnePacket) {
  Play(Record(Block(Hex("14 06000000 04"))));  // reaches the dispatcher, which finds it short
  auto traces = AsTakeTracesForTesting();
  // One byte more than the five-byte run of the framing cases, which is dropped earlier. The
  // single trace proves that this packet got as far as the dispatcher.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, "TS_POINTERMOVE_PDU Invalid Pdu ");
}

TEST_F(PlaybackCtrlTest, CompressedBlocksMustInflateToTheirSize) {
  Bytes run;
  // 41 moves of 13 bytes make 533 bytes, repetitive enough to compress well. Only the last has x =
  // 5, so a pointer at 5 shows that the run was played to its end.
  for (int i = 0; i < 40; ++i) run = Cat({run, Move(3)});
  run = Cat({run, Move(5)});
  uint32_t memberLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(run.data(), uint32_t(run.size()), &memberLength));
  ASSERT_NE(packed, nullptr);
  // The compressed bytes are copied out first, because the block belongs to the share's allocator
  // and is given back on the next line.
  const Bytes member(packed, packed + memberLength);
  TShFreeMem(packed);
  // A nonzero size in front of the block is the length after inflating, here 533; zero, as Block
  // writes it, means the run is not compressed.
  EXPECT_EQ(Play(Record(Cat({Little32(uint32_t(run.size())), member}))), 1);
  EXPECT_EQ(PointerX(), 5);
  ctrl->pointer.m_position.x = -1;
  const Bytes offByOne = Cat({Little32(uint32_t(run.size() + 1)), member});
  uint8_t changed = 7;
  // Through Play a dropped block reads as 0, so the controller is called directly, without the
  // record's four leading bytes, to show that it does not touch the indicator itself. The block
  // claims 534 bytes and inflates to 533.
  ctrl->HandleASPduData(offByOne.data(), uint32_t(offByOne.size()), nullptr, 0, &changed);
  EXPECT_EQ(changed, 7);  // dropped before anything was said
  EXPECT_EQ(PointerX(), -1);
}

TEST_F(PlaybackCtrlTest, CompanionBuffers) {
  // Five bytes do not count: the packet goes straight to the dispatcher.
  EXPECT_EQ(Play(Record(Block(Move(2))), Hex("0100000006")), 1);
  EXPECT_EQ(PointerX(), 2);
  // Still zero: a companion of five bytes did not bring the option layer into play.
  EXPECT_EQ(g_GlobalCtrl.checkCachePduId, 0u);
  // Option type 3 drops the block.
  EXPECT_EQ(Play(Record(Block(Move(4))), Hex("01000000 0300")), 0);
  // The pointer keeps the 2 of the first move, so the move to 4 was dropped and not just left
  // unreported.
  EXPECT_EQ(PointerX(), 2);
  // Option type 6 plays at once, through the option layer.
  EXPECT_EQ(Play(Record(Block(Move(6))), Hex("02000000 0600")), 1);
  EXPECT_EQ(PointerX(), 6);
  EXPECT_EQ(g_GlobalCtrl.checkCachePduId, 1u);
}

// What every drawing callback does first: take the image for drawing.
int DrawsSomething(tagTsAsce* context, uint32_t, uint16_t, uint16_t, int16_t, int16_t, int16_t, int16_t, TSColor,
                   int16_t, const TSRect16*) {
  // Asking for the image is by itself enough to mark it changed. No pixel is written here, and yet
  // the indicator below becomes 2.
  TShOwnerOf(context)->GetOffscreenForPlaybackDraw();
  return 0;
}

TEST_F(PlaybackCtrlTest, TheImageOutranksThePointerInTheChangedIndicator) {
  ctrl->context.registration.slot[kTShOpaqueRectangleSlot] = TShAsCallback(DrawsSomething);
  // 23 bytes: the 9-byte header, six 16-bit fields and two single bytes. The fill is the same in
  // both records; only what comes before it differs.
  const Bytes fill = Hex("39 17000000 04000000 0000 0000 0000 0000 0400 0400 00 00");
  EXPECT_EQ(Play(Record(Block(Cat({Move(1), fill})))), 1);  // no sender known yet: the order is dropped
  const Bytes adopt = Hex("0C 0A000000 04000000 00");
  // The first packet makes ASCE 4 the known sender, so the fill now reaches its callback. The move
  // alone would give 1; the image's 2 wins.
  EXPECT_EQ(Play(Record(Block(Cat({adopt, Move(1), fill})))), 2);
  // The indicator is worked out for each record, so the 2 from the record before does not linger.
  EXPECT_EQ(Play(Record(Block(Move(1)))), 1);
}

TEST_F(PlaybackCtrlTest, LocalInformationRecreatesTheImageOnlyForANewSize) {
  ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
  // A marked pixel tells a kept image from a repainted one, which the pointer comparison alone
  // could not do.
  image->bits.Set(5, 5, 0x123456);
  // The fields are little-endian: 80 07 is 0x0780 = 1920 and B0 04 is 0x04B0 = 1200, the size the
  // image already has.
  Play(Record(Block(Hex("02 0D000000 04000000 8007 B004"))));  // 1920 x 1200
  EXPECT_EQ(AsGetOffScreenData(nullptr, nullptr), image);
  EXPECT_EQ(image->bits.At(5, 5) & 0xFFFFFF, 0x123456u);
  Play(Record(Block(Hex("02 0D000000 04000000 0004 0003"))));  // 1024 x 768
  int w = 0, h = 0;
  image = AsGetOffScreenData(&w, &h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  // The mark is gone, because a new size brings a new image that starts in the background colour.
  EXPECT_EQ(image->bits.At(5, 5) & 0xFFFFFF, 0x007F7Fu);
  // Beyond the desktop limit: refused, the image kept.
  Play(Record(Block(Hex("02 0D000000 04000000 0120 0003"))));
  // The width bytes 01 20 are 0x2001 = 8193. The refusal must come before the old image is let go,
  // or there would be nothing left to draw on.
  EXPECT_EQ(AsGetOffScreenData(&w, &h), image);
  EXPECT_EQ(w, 1024);
}

TEST_F(PlaybackCtrlTest, ANewImageNeverLeavesTheOldOneCurrent) {
  ASOffScreen* old = AsGetOffScreenData(nullptr, nullptr);
  // Makes the image's own port current, as it would be during drawing. Replacing the image
  // destroys that port, so the current port has to be cleared or it would dangle.
  SetPort(&old->port);
  ctrl->OnUpdateLocalInfo(1024, 768);
  EXPECT_NE(AsGetOffScreenData(nullptr, nullptr), nullptr);
  EXPECT_EQ(GetPort(), nullptr);
  // A port that does not belong to the image must survive the replacement untouched.
  GrafPort mine;
  SetPort(&mine);
  ctrl->OnUpdateLocalInfo(800, 600);
  EXPECT_EQ(GetPort(), &mine);
  // The port is a local and is about to go out of scope, so it is taken out of use first.
  SetPort(nullptr);
}

TEST_F(PlaybackCtrlTest, ThePointerIsReportedOnceItHasAShapeAndAPosition) {
  // The remote sender, a mono pointer 16 x 16 at hot spot (2, 3), selected, then moved.
  Bytes shape = Hex("24 92000000 04000000 01 0200 0300 1000 1000");
  // The declared length 0x92 is 146: 18 bytes of header and fields plus these 128 bytes of shape
  // data. The count here and the length in the packet must change together.
  shape.resize(shape.size() + 2 * 64, 0);
  Play(Record(Block(Cat({Hex("0C 0A000000 04000000 00"), shape, Hex("1A 0A000000 04000000 01")}))));
  // A shape has been selected but no move has come yet, so there is still nothing to report.
  EXPECT_EQ(AsGetCursorData(nullptr, nullptr), -1);
  Play(Record(Block(Move(10))));
  const PixMap* first = nullptr;
  const PixMap* second = nullptr;
  // The result is the picture's top left, x in the high half and y in the low: position (10, 7)
  // less hot spot (2, 3) is (8, 4).
  EXPECT_EQ(AsGetCursorData(&first, &second), int32_t((8 << 16) | 4));
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
}

TEST_F(PlaybackCtrlTest, ClearingForgetsTheCachesAndTheHeldPdus) {
  Play(Record(Block(Cat({Hex("0C 0A000000 04000000 00"), Hex("22 0D000000 04000000 05 112233")}))));
  // Proves that the colour reached the cache, so that the zero after clearing means something.
  ASSERT_EQ(TShGetColorCacheItem(&ctrl->context.remoteASCEInfo, 5)->red, 0x11);
  // Held back: a type 0 record naming cache data that is not there.
  Play(Record(Block(Move(3))), Hex("14000000 0000 0100 64000000 0300"));
  // The move waits in the pending list because the cache data its companion names has not come.
  // The clearing below needs at least one held PDU to be a real test.
  ASSERT_GT(g_GlobalCtrl.m_PendingPduList.count, 0);
  AsQvx2Clear();
  EXPECT_EQ(TShGetColorCacheItem(&ctrl->context.remoteASCEInfo, 5)->red, 0);
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
  // Clearing empties the caches and the pending list but keeps the image.
  EXPECT_NE(AsGetOffScreenData(nullptr, nullptr), nullptr);
}

// A packet written by the record's own writer, then its variable part.
template <class R>
Bytes Written(const R& record, const Bytes& variable = {}) {
  // The length in the header counts the whole packet: header, fixed part and variable part. The
  // receiver steps from packet to packet by it, so leaving out the variable part would make the
  // next packet start in the wrong place.
  Bytes out(TSDataPacket::kSize + R::kSize);
  TSDataPacket header;
  header.type = R::kType;
  header.length = uint32_t(out.size() + variable.size());
  TSMemArchive archive(out.data(), uint32_t(out.size()));
  header.SerializeTo(archive);
  record.SerializeTo(archive);
  return Cat({out, variable});
}

// What CountBlt saw on its last call. The callback is a plain function with no context of its own
// to write to, so it leaves its findings in these globals, and it copies the data behind the
// pointers because the test looks at it only after Play has returned.
int g_blts = 0;
Bytes g_bits, g_table, g_clip;
int16_t g_x = 0, g_bitmapWidth = 0;
uint8_t g_backRed = 0;
int CountBlt(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t x, int16_t, int16_t, int16_t, uint8_t, int16_t,
             int16_t, TSColor back, TSColor, int16_t bw, int16_t bh, uint8_t, const TSColorRGB* table, uint32_t,
             const uint8_t* bits, int16_t clipCount, const TSRect16* clip, TSColor) {
  ++g_blts;
  g_x = x;
  g_bitmapWidth = bw;
  g_backRed = back.red;
  // One byte per pixel with no row padding, which suits just the 8-bit, 32-wide bitmap of the test
  // below. The colour table copy likewise takes 6 bytes, two entries of three.
  g_bits.assign(bits, bits + size_t(bw) * size_t(bh));
  g_table.assign(reinterpret_cast<const uint8_t*>(table), reinterpret_cast<const uint8_t*>(table) + 6);
  g_clip.assign(reinterpret_cast<const uint8_t*>(clip), reinterpret_cast<const uint8_t*>(clip) + 8 * clipCount);
  return 0;
}

TEST_F(PlaybackCtrlTest, ABlockOfCacheUpdatesAndAMemoryBltReachesItsSlotOnce) {
  ctrl->context.registration.slot[kTShMemoryBltSlot] = TShAsCallback(CountBlt);
  // The counter outlives a test, so it starts again from zero here; the other captures are
  // overwritten by the call.
  g_blts = 0;
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.regionIndex = 2;
  region.rectCount = 1;
  TSRect16 rect;
  rect.left = 1;
  rect.top = 2;
  rect.right = 30;
  rect.bottom = 40;
  Bytes rectBytes(8);
  TSMemArchive rectArchive(rectBytes.data(), 8);
  rect.SerializeTo(rectArchive);
  TSCacheColorTableOrder table;
  table.asceId = 4;
  table.colorTableIndex = 1;
  table.entryCount = 2;
  TSCacheColorOrder colour;
  colour.asceId = 4;
  colour.colorIndex = 6;
  colour.color.red = 0x55;
  Bytes raw(32 * 8, 1);  // 32 x 8 at 8 bits
  // One pixel unlike the rest, so that bitmap data arriving shifted or in another row order would
  // not compare equal.
  raw[0] = 7;
  uint32_t packedLength = 0;
  auto* packed = static_cast<uint8_t*>(ZipCompress(raw.data(), uint32_t(raw.size()), &packedLength));
  ASSERT_NE(packed, nullptr);
  TSCacheBitmapOrder bitmap;
  bitmap.asceId = 4;
  bitmap.cacheId = 2;
  bitmap.width = 32;
  bitmap.height = 8;
  bitmap.bitsPerPixel = 8;
  // The size of the compressed data, not of the 256 raw bytes. Compression 2 goes with data from
  // ZipCompress.
  bitmap.dataSize = packedLength;
  bitmap.cacheIndex = 3;
  bitmap.compression = 2;
  const Bytes bitmapPacket = Written(bitmap, Bytes(packed, packed + packedLength));
  TShFreeMem(packed);
  // The blit carries no pixels or colours itself, only slots: bitmap 3 of cache 2, colour table 1,
  // back colour 6 and clip region 2. Each must match the slot filled by one of the orders above.
  TSMemoryBltOrder blt;
  blt.asceId = 4;
  blt.colorTableIndex = 1;
  blt.cacheId = 2;
  blt.x = 12;
  blt.width = 32;
  blt.height = 8;
  blt.rop3 = 0xCC;
  blt.backColorIndex = 6;
  blt.cacheIndex = 3;
  blt.regionIndex = 2;
  // The order matters: the region comes first because the receiver takes its sender from it, and
  // the blit comes last because the slots it names must be filled by then.
  const Bytes run = Cat({Written(region, rectBytes), Written(table, Hex("010203 040506")), Written(colour),
                         bitmapPacket, Written(blt)});
  Play(Record(Block(run)));
  EXPECT_EQ(g_blts, 1);
  EXPECT_EQ(g_x, 12);
  EXPECT_EQ(g_bitmapWidth, 32);
  EXPECT_EQ(g_backRed, 0x55);
  EXPECT_EQ(g_bits, raw);
  EXPECT_EQ(g_table, Hex("010203 040506"));
  // The rectangle as little-endian 16-bit values: left 1, top 2, right 30 (1E), bottom 40 (28).
  EXPECT_EQ(g_clip, Hex("0100 0200 1E00 2800"));
}

// A recorded share whose cached bitmap is DLC-coded: a lossless section
// for the text and an xpeg section under the key colour, drawn by the
// renderer into the off-screen image.
TEST_F(PlaybackCtrlTest, ADlcCachedBitmapDrawsThroughMemoryBlt) {
  // The key colour is one step away from the black of the text row. It must not equal any true
  // text colour, or those pixels would show the photo.
  constexpr uint32_t kW = 16, kH = 8, kKey = 0x000001;
  std::vector<uint32_t> text(kW * kH, 0xFFFFFF), photo(kW * kH, 0x20A040);
  for (uint32_t x = 0; x < kW; ++x) text[x] = 0x000000;       // bottom row: black
  // Only columns 8 to 15 of rows 3 and 4 carry the key; everywhere else the lossless text covers
  // the photo.
  for (uint32_t x = 8; x < kW; ++x) text[3 * kW + x] = kKey;  // photographic patch
  for (uint32_t x = 8; x < kW; ++x) text[4 * kW + x] = kKey;
  const Bytes stream = dlctest::Stream(kW, kH, kKey, {10, dlctest::LosslessSection(kW, kH, text.data(), kKey)},
                                       {1, dlctest::XpegSection(kW, kH, photo.data())});
  ASSERT_GT(stream.size(), 23u);

  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.regionIndex = 2;
  region.rectCount = 1;
  TSRect16 rect;
  rect.left = 0;
  rect.top = 0;
  rect.right = 200;
  rect.bottom = 200;
  Bytes rectBytes(8);
  TSMemArchive rectArchive(rectBytes.data(), 8);
  rect.SerializeTo(rectArchive);
  TSCacheBitmapOrder bitmap;
  bitmap.asceId = 4;
  bitmap.cacheId = 2;
  bitmap.width = kW;
  bitmap.height = kH;
  bitmap.bitsPerPixel = 32;
  bitmap.dataSize = uint32_t(stream.size());
  bitmap.cacheIndex = 3;
  // 16 marks the cached data as a DLC stream, in place of the 2 used for ZipCompress data above.
  bitmap.compression = 16;
  TSMemoryBltOrder blt;
  blt.asceId = 4;
  blt.cacheId = 2;
  blt.x = 40;
  blt.y = 50;
  blt.width = kW;
  blt.height = kH;
  blt.rop3 = 0xCC;
  blt.cacheIndex = 3;
  blt.regionIndex = 2;
  Play(Record(Block(Cat({Written(region, rectBytes), Written(bitmap, stream), Written(blt)}))));

  ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  // The first row in memory is the picture's bottom row.
  for (uint32_t x = 0; x < kW; ++x) {
    // The blit covers y 50 to 57, so memory row 0, the black one, is at y = 57 and the white row 7
    // at y = 50.
    EXPECT_EQ(image->bits.At(int(40 + x), 50 + int(kH) - 1) & 0xFFFFFF, 0x000000u) << x;
    EXPECT_EQ(image->bits.At(int(40 + x), 50) & 0xFFFFFF, 0xFFFFFFu) << x;
  }
  for (uint32_t x = 8; x < kW; ++x) {
    // Memory row 3 lies at y = 57 - 3 = 54. The photo section is lossy, so each component may be
    // off by 8; the text pixels above must match exactly.
    const uint32_t c = image->bits.At(int(40 + x), 50 + int(kH) - 1 - 3) & 0xFFFFFF;
    EXPECT_NEAR(int(c >> 16 & 0xFF), 0x20, 8) << x;
    EXPECT_NEAR(int(c >> 8 & 0xFF), 0xA0, 8) << x;
    EXPECT_NEAR(int(c & 0xFF), 0x40, 8) << x;
  }
  EXPECT_EQ(image->bits.At(39, 50) & 0xFFFFFF, 0x007F7Fu);  // nothing outside the bitmap
}

// RAP orders over DLC-coded pictures: action 1 keeps a block of the first
// picture, action 2 puts it into the second before the second is drawn.
TEST_F(PlaybackCtrlTest, ADlcPictureTakesARapBlockBack) {
  constexpr uint32_t kW = 16, kH = 8;
  std::vector<uint32_t> first(kW * kH, 0x0000FF), second(kW * kH, 0x00FF00);
  // Rows lie bottom-up in memory, so rows 4 to 7 are the upper half on the screen. The block is
  // red and the rest of the first picture blue.
  for (uint32_t y = 4; y < kH; ++y)  // the picture's top four rows, left half
    for (uint32_t x = 0; x < 8; ++x) first[y * kW + x] = 0xFF0000;
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.regionIndex = 2;
  region.rectCount = 1;
  TSRect16 rect;
  rect.right = 200;
  rect.bottom = 200;
  Bytes rectBytes(8);
  TSMemArchive rectArchive(rectBytes.data(), 8);
  rect.SerializeTo(rectArchive);
  // Both pictures go into the same slot, bitmap 3 of cache 2. The second overwrites the first
  // there, so red in the final image can come only from the kept RAP block.
  auto cached = [&](const std::vector<uint32_t>& px) {
    const Bytes stream = dlctest::LosslessStream(kW, kH, px.data());
    TSCacheBitmapOrder bitmap;
    bitmap.asceId = 4;
    bitmap.cacheId = 2;
    bitmap.width = kW;
    bitmap.height = kH;
    bitmap.bitsPerPixel = 32;
    bitmap.dataSize = uint32_t(stream.size());
    bitmap.cacheIndex = 3;
    bitmap.compression = 16;
    return Written(bitmap, stream);
  };
  auto rap = [&](uint8_t action, uint16_t x) {
    TSMemoryBltOrderRAP r;
    r.order.asceId = 4;
    r.order.cacheId = 2;
    r.order.x = 40;
    r.order.y = 50;
    r.order.width = kW;
    r.order.height = kH;
    r.order.rop3 = 0xCC;
    r.order.cacheIndex = 3;
    r.order.regionIndex = 2;
    r.blockCount = 1;
    TSRAPBlockCache block;
    block.action = action;
    // Both orders name block 5: action 1 fills it from the first picture and action 2 reads it for
    // the second.
    block.cacheIndex = 5;
    block.x = uint16_t(40 + x);  // blocks are placed on the screen
    block.y = 50;
    block.width = 8;
    block.height = 4;
    Bytes blockBytes(TSRAPBlockCache::kSize);
    TSMemArchive archive(blockBytes.data(), uint32_t(blockBytes.size()));
    block.SerializeTo(archive);
    return Written(r, blockBytes);
  };
  Play(Record(Block(Cat({Written(region, rectBytes), cached(first), rap(1, 0)}))));
  // The region is not sent again, since slot 2 still holds it from the first record. The block was
  // taken at offset 0 and is put back at offset 8, which shows that it moves with its new place.
  Play(Record(Block(Cat({cached(second), rap(2, 8)}))));

  ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  for (int y = 0; y < int(kH); ++y)
    for (int x = 0; x < int(kW); ++x) {
      // The red block now covers the top four rows of the right half, screen x 48 to 55 and y 50
      // to 53; the second picture's green is everywhere else.
      const uint32_t want = y < 4 && x >= 8 ? 0xFF0000 : 0x00FF00;
      ASSERT_EQ(image->bits.At(40 + x, 50 + y) & 0xFFFFFF, want) << x << "," << y;
    }
}

// A memory blit written through the send side, its buffer framed as a share
// record, plays into the same pixels as the orders written directly.
TEST_F(PlaybackCtrlTest, ASentMemoryBltPlaysLikeTheSameOrdersWrittenDirectly) {
  constexpr int kW = 16, kH = 8;
  Bytes pixels(size_t(kW) * kH * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 + 11);
  TSRect16 clip;
  clip.left = 2;
  clip.top = 3;
  clip.right = 40;
  clip.bottom = 45;  // cuts the bitmap's last rows and columns off
  TSColor back, fore;
  back.green = 0x80;

  // Through the send side, with its stamps taken off.
  Bytes buffer(4096);
  tagTsAsce sender;
  tagTShareRegistration registration;
  TShareInitialize(&sender, &registration, buffer.data(), uint32_t(buffer.size()), nullptr, 0, nullptr, 0, nullptr, 0,
                   4, 8, "SEND");
  TSAPI_MemoryBlt(&sender, 0, 0, 30, 40, kW, kH, 0xCC, back, fore, 0, 0, kW, kH, 32, nullptr, pixels.data(), 1, &clip,
                  0);
  uint8_t* address = nullptr;
  uint32_t used = 0;
  TShareGetCommBuffer(&sender, &address, &used);
  Bytes run;
  // In this buffer each packet has a 4-byte stamp in front, so its type is at offset 4 and its
  // length at 5 to 8; the loop condition keeps those nine bytes inside the used part. The length
  // leaves out the stamp, hence the step of 4 + length. The stamps have to go, because a block's
  // run holds packets back to back.
  for (uint32_t at = 0; at + 9 <= used;) {
    const uint32_t length = uint32_t(address[at + 5]) | uint32_t(address[at + 6]) << 8 |
                            uint32_t(address[at + 7]) << 16 | uint32_t(address[at + 8]) << 24;
    ASSERT_EQ(Bytes(address + at, address + at + 4), Hex("FEFFFFFF"));
    run.insert(run.end(), address + at + 4, address + at + 4 + length);
    at += 4 + length;
  }
  TShareFinalize(&sender);
  // The receiver takes its sender from the first region it hears.
  TSUpdateRegionOrder hello;
  hello.asceId = 4;
  hello.regionIndex = 1;
  // Needed in both halves: the direct run below starts with its bitmap, which would come before
  // any sender was known.
  const Bytes prelude = Record(Block(Written(hello)));
  Play(prelude);
  Play(Record(Block(run)));
  ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  std::vector<uint32_t> sent;
  // A window of 25 x 20 pixels from (25, 35). It is larger than the blit, so drawing outside the
  // clip would show up as well.
  for (int y = 35; y < 55; ++y)
    for (int x = 25; x < 50; ++x) sent.push_back(image->bits.At(x, y) & 0xFFFFFF);

  // The same orders from the record writers, in slots of our own choosing.
  KQDeleteInstance();
  // A full reset, so the direct orders cannot lean on anything the sent ones left in the caches.
  // The fixture's ctrl points to a deleted controller from here on, and the rest of the test uses
  // only the entry points.
  ResetSharePlayBackForTesting();
  TShResetGlobalControlForTesting();
  ASSERT_EQ(KQNewInstance(nullptr), 1);
  Play(prelude);
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.regionIndex = 9;
  region.rectCount = 1;
  Bytes rectBytes(8);
  TSMemArchive rectArchive(rectBytes.data(), 8);
  clip.SerializeTo(rectArchive);
  TSCacheColorOrder backOrder, foreOrder;
  backOrder.asceId = foreOrder.asceId = 4;
  backOrder.colorIndex = 5;
  backOrder.color = back;
  foreOrder.colorIndex = 6;
  foreOrder.color = fore;
  TSCacheBitmapOrder bitmap;
  bitmap.asceId = 4;
  bitmap.cacheId = 3;
  bitmap.width = kW;
  bitmap.height = kH;
  bitmap.bitsPerPixel = 32;
  bitmap.dataSize = uint32_t(pixels.size());
  bitmap.cacheIndex = 12;
  TSMemoryBltOrder blt;
  blt.asceId = 4;
  blt.cacheId = 3;
  blt.cacheIndex = 12;
  blt.x = 30;
  blt.y = 40;
  blt.width = kW;
  blt.height = kH;
  blt.rop3 = 0xCC;
  blt.backColorIndex = 5;
  blt.foreColorIndex = 6;
  blt.regionIndex = 9;
  // The three kinds of slot numbers differ from each other on purpose; what counts is that the
  // blit names the ones filled here.
  Play(Record(Block(Cat({Written(bitmap, pixels), Written(region, rectBytes), Written(backOrder), Written(foreOrder),
                         Written(blt)}))));
  image = AsGetOffScreenData(nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  std::vector<uint32_t> direct;
  for (int y = 35; y < 55; ++y)
    for (int x = 25; x < 50; ++x) direct.push_back(image->bits.At(x, y) & 0xFFFFFF);
  EXPECT_EQ(sent, direct);
  // Equal windows would also result if both halves drew nothing. The index is row times 25 plus
  // column: (35, 43) is row 8, column 10 of the window.
  EXPECT_NE(direct[size_t(8) * 25 + 10], 0x007F7Fu);  // (35, 43) was drawn
  EXPECT_EQ(direct[size_t(12) * 25 + 18], 0x007F7Fu);  // (43, 47) is outside the clip
}

// A grid memory blit of the newer protocol, written through the send side's
// fourth buffer, plays into the same pixels as one classic memory blit of
// the whole bitmap written directly.
TEST_F(PlaybackCtrlTest, ASentGridMemoryBltPlaysLikeTheWholeBitmapWrittenDirectly) {
  constexpr int kW = 40, kH = 24;  // blocks of 16 x 16: the last column and row are cut short
  Bytes pixels(size_t(kW) * kH * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 29 + 5);
  TSRect16 clip;
  clip.right = 800;
  clip.bottom = 600;

  Bytes buffer(65536);
  tagTsAsce sender;
  tagTShareRegistration registration;
  // Only the fourth buffer is given, as the newer protocol writes there; the three classic ones
  // are null.
  TShareInitialize(&sender, &registration, nullptr, 0, nullptr, 0, nullptr, 0, buffer.data(), uint32_t(buffer.size()),
                   4, 8, "SEND");
  TSAPI_NewMemoryBlt(&sender, 0, 0, 30, 40, kW, kH, 0xCC, 0, 0, 16, 16, kW, kH, 32, nullptr, pixels.data(), 1, &clip,
                     0, 0, 0, 0);
  uint8_t* address = nullptr;
  uint32_t used = 0, second = 0;
  TShareGetCommBufferEx(&sender, &address, &used, &second);
  // Unlike the classic buffer there are no stamps to take off, so the used bytes are played as
  // they are.
  const Bytes run(address, address + used);
  TShareFinalize(&sender);
  // The bitmap alone is 40 x 24 x 4 = 3840 bytes. A longer run shows that the blocks were written
  // in full and not just some of them.
  ASSERT_GT(run.size(), size_t(kW) * kH * 4);
  TSUpdateRegionOrder hello;
  hello.asceId = 4;
  hello.regionIndex = 1;
  const Bytes prelude = Record(Block(Written(hello)));
  Play(prelude);
  Play(Record(Block(run)));
  // Reads a window 50 wide and 35 high from (25, 35). Without an image it returns an empty list,
  // and two empty lists compare equal, so the size is asserted before the comparison.
  auto area = [] {
    std::vector<uint32_t> out;
    ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
    if (image == nullptr) return out;
    for (int y = 35; y < 70; ++y)
      for (int x = 25; x < 75; ++x) out.push_back(image->bits.At(x, y) & 0xFFFFFF);
    return out;
  };
  const std::vector<uint32_t> sent = area();

  // Starts over with empty caches, so the whole-bitmap orders cannot use anything from the grid
  // blit.
  KQDeleteInstance();
  ResetSharePlayBackForTesting();
  TShResetGlobalControlForTesting();
  ASSERT_EQ(KQNewInstance(nullptr), 1);
  Play(prelude);
  TSUpdateRegionOrder region;
  region.asceId = 4;
  region.regionIndex = 9;
  region.rectCount = 1;
  Bytes rectBytes(8);
  TSMemArchive rectArchive(rectBytes.data(), 8);
  clip.SerializeTo(rectArchive);
  TSCacheBitmapOrder bitmap;
  bitmap.asceId = 4;
  bitmap.cacheId = 3;
  bitmap.width = kW;
  bitmap.height = kH;
  bitmap.bitsPerPixel = 32;
  bitmap.dataSize = uint32_t(pixels.size());
  bitmap.cacheIndex = 12;
  TSMemoryBltOrder blt;
  blt.asceId = 4;
  blt.cacheId = 3;
  blt.cacheIndex = 12;
  blt.x = 30;
  blt.y = 40;
  blt.width = kW;
  blt.height = kH;
  blt.rop3 = 0xCC;
  blt.regionIndex = 9;
  Play(Record(Block(Cat({Written(bitmap, pixels), Written(region, rectBytes), Written(blt)}))));
  const std::vector<uint32_t> direct = area();
  ASSERT_EQ(direct.size(), size_t(35) * 50);
  EXPECT_EQ(sent, direct);
  // The first entry is (25, 35), outside the blit and so background. (30, 40) is the blit's first
  // pixel, row 5 and column 5 of the window.
  EXPECT_NE(direct[size_t(5) * 50 + 5], direct[0]);    // (30, 40) was drawn
  EXPECT_NE(direct[size_t(28) * 50 + 44], direct[0]);  // (69, 63), in the last cut-short block
}

// Two RAP memory blits written through the send side: the second repeats
// the first one's right block, which goes as a reference and is blanked in
// the bitmap; the screen still shows the second bitmap whole.
TEST_F(PlaybackCtrlTest, ASentRapBlitTakesItsRepeatedBlockBackFromTheFirst) {
  constexpr int kW = 128, kH = 64;
  auto picture = [](uint32_t a, uint32_t b) {
    Bytes px(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // A checkerboard of 8 x 8 squares. The left half gets 0x30 more in its lowest byte, so the
        // two 64 x 64 blocks differ and neither can be taken for a repeat of the other.
        const uint32_t c = ((x / 8 + y / 8) % 2 ? a : b) + uint32_t(x >= 64 ? 0 : 0x000030);
        for (int k = 0; k < 4; ++k) px[(size_t(y) * kW + x) * 4 + k] = uint8_t(c >> (8 * k));
      }
    return px;
  };
  const Bytes first = picture(0x00C02010, 0x00102040);
  Bytes second = picture(0x00C02010, 0x00102040);
  for (int y = 0; y < kH; ++y)  // a new left block
    for (int x = 0; x < 64; ++x) second[(size_t(y) * kW + x) * 4 + 1] ^= 0x80;
  TSRect16 clip;
  clip.right = 800;
  clip.bottom = 600;
  TSColor back, fore;

  Bytes buffer(1 << 20);
  tagTsAsce sender;
  tagTShareRegistration registration;
  TShareInitialize(&sender, &registration, buffer.data(), uint32_t(buffer.size()), nullptr, 0, nullptr, 0, nullptr, 0,
                   4, 8, "SEND");
  // Collects the packets written so far without their stamps, then empties the buffer, so that the
  // second run holds only what the second blit wrote.
  auto take = [&] {
    uint8_t* address = nullptr;
    uint32_t used = 0;
    TShareGetCommBuffer(&sender, &address, &used);
    Bytes run;
    for (uint32_t at = 0; at + 9 <= used;) {
      const uint32_t length = uint32_t(address[at + 5]) | uint32_t(address[at + 6]) << 8 |
                              uint32_t(address[at + 7]) << 16 | uint32_t(address[at + 8]) << 24;
      run.insert(run.end(), address + at + 4, address + at + 4 + length);
      at += 4 + length;
    }
    TShareClearBuffer(&sender, 0);
    return run;
  };
  // The counter is process-wide and may not start at zero, so only its growth over the two blits
  // is checked.
  const uint32_t referencedBefore = g_GlobalCtrl.rapBlockCount;
  TSAPI_MemoryBltRAP(&sender, 0, 0, 64, 64, kW, kH, 0xCC, back, fore, 0, 0, kW, kH, 32, nullptr, first.data(), 1,
                     &clip, 0);
  const Bytes run1 = take();
  TSAPI_MemoryBltRAP(&sender, 0, 0, 64, 64, kW, kH, 0xCC, back, fore, 0, 0, kW, kH, 32, nullptr, second.data(), 1,
                     &clip, 0);
  const Bytes run2 = take();
  EXPECT_EQ(g_GlobalCtrl.rapBlockCount - referencedBefore, 1u);  // the right block, the second time
  TShareFinalize(&sender);
  ASSERT_FALSE(run1.empty());
  ASSERT_FALSE(run2.empty());

  TSUpdateRegionOrder hello;
  hello.asceId = 4;
  hello.regionIndex = 1;
  Play(Record(Block(Written(hello))));
  // The first run has to play before the second, which only refers to the right block and relies
  // on the receiver having kept it.
  Play(Record(Block(run1)));
  Play(Record(Block(run2)));
  ASOffScreen* image = AsGetOffScreenData(nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Screen row y is memory row 63 - y. The comparison is with the picture as it was handed to
      // the sender, so a block left blank on the receiving side would fail here.
      const uint8_t* p = second.data() + (size_t(kH - 1 - y) * kW + x) * 4;  // bottom-up
      const uint32_t want = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      ASSERT_EQ(image->bits.At(64 + x, 64 + y) & 0xFFFFFF, want) << x << "," << y;
    }
}

// Runs without the fixture, since it needs the state in which no instance exists.
TEST(PlaybackEntryPointsTest, WithoutAControllerNothingHappens) {
  ASSERT_EQ(g_sharePlayBackCtrl, nullptr);
  const Bytes record = Record(Block(Move(1)));
  // 9 is a value no call is expected to write. AsHandleData must leave the indicator alone,
  // whereas AsHandlePdu sets handled to 0.
  uint8_t changed = 9, handled = 9;
  EXPECT_EQ(AsHandleData(record.data(), uint32_t(record.size()), nullptr, 0, &changed), 0);
  EXPECT_EQ(changed, 9);
  // Skips the record's 4 leading bytes and the block's 4-byte size, which leaves the 13 bytes of
  // the move itself.
  EXPECT_EQ(AsHandlePdu(record.data() + 8, 13, nullptr, 0, &handled, &changed), 0);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(AsGetOffScreenData(nullptr, nullptr), nullptr);
  EXPECT_EQ(AsGetCursorData(nullptr, nullptr), -1);
  AsQvx2Clear();
  // With nothing to delete the result is 0.
  EXPECT_EQ(KQDeleteInstance(), 0);
}

}  // namespace
