/*
 * Exercises the share context and the helpers around it: registering and reading back send
 * buffers, initialising and finalising, the remote and local cache sets, and then string copies,
 * bit and raster-operation tests, the global settings and the growing pointer array. AsceTest
 * gives its tests a context that is already initialised, so a test that wants other arguments
 * finalises it first and initialises it again. Cache entries are not written by hand:
 * StoreNewBitmap sends a small PDU through the receive path, and the tests then query the set by
 * index and PDU id. The global control object is shared by the whole process, so both fixtures
 * reset it after each test.
 */
#include "appshare/tshapi/ts_asce.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_receive.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_util.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;

class AsceTest : public ::testing::Test {
 protected:
  // After the registration come four buffer and size pairs, all empty here, then the share id 0,
  // the option flags 8 and the endpoint name. Taking the traces at the end discards what set-up
  // produced, so that a test counts only its own lines.
  void SetUp() override {
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    AsTakeTracesForTesting();
  }
  // Finalises whatever context the test left behind, so a test that finalises early has to
  // initialise again before it ends.
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(AsceTest, WithoutBuffersNothingIsCollectedUntilOneIsSet) {
  // Both outputs start with junk, 1 and 99, so null and 0 afterwards prove that the call wrote
  // them even though no buffer was set.
  uint8_t* address = reinterpret_cast<uint8_t*>(1);
  uint32_t used = 99;
  EXPECT_EQ(TShareGetCommBuffer(context.get(), &address, &used), 0);
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(used, 0u);
  uint8_t buffer[64];
  EXPECT_EQ(TShareSetCommBuffer(context.get(), buffer, sizeof buffer), 0);
  EXPECT_EQ(TShareGetBufferData(context.get(), &address, &used), 0);
  EXPECT_EQ(address, buffer);
  EXPECT_EQ(context->sendBuffer1.capacity, 64u);
  EXPECT_EQ(context->sendStamp, 0xFFFFFFFEu);
  EXPECT_EQ(context->optionFlags, 8);
  EXPECT_STREQ(context->endpointName, "TEMP");
  EXPECT_EQ(TShGetRemoteASCEInfo(context.get(), 5), nullptr);
  context->remoteASCEInfo.asceId = 5;
  // The id asked for is not compared: 77 finds the set that holds id 5. Before an id was put
  // there, the same lookup gave null.
  EXPECT_EQ(TShGetRemoteASCEInfo(context.get(), 77), &context->remoteASCEInfo);
}

// The P0 calls work on sendBuffer2 and its flag inSend2, the Ex calls on sendBuffer4 and inSend4.
// A set flag makes them answer 1 and leave the buffer as it is, while the buffers of the other
// calls stay usable.
TEST_F(AsceTest, AnOpenPacketRefusesEveryBufferCall) {
  uint8_t buffer[16];
  uint8_t* address = nullptr;
  uint32_t used = 0, second = 0;
  context->sendBuffer2.used = 5;
  context->inSend2 = 1;
  EXPECT_EQ(TShareSetCommBufferP0(context.get(), buffer, 16), 1);
  // Set directly because the call above refused to. The null address that follows is therefore due
  // to the open packet, not to an absent buffer.
  context->sendBuffer2.address = buffer;
  EXPECT_EQ(TShareGetCommBufferP0(context.get(), &address, &used), 1);
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(TShareClearBufferP0(context.get(), 0), 1);
  // The refused clear has not touched the count of 5.
  EXPECT_EQ(context->sendBuffer2.used, 5u);
  // The others are not affected.
  EXPECT_EQ(TShareSetCommBufferP1(context.get(), buffer, 16), 0);
  context->sendBuffer4.used = 3;
  // This buffer keeps two counts. Reading reports the second separately, and one clear has to zero
  // both.
  context->sendBuffer4.secondCount = 2;
  EXPECT_EQ(TShareGetCommBufferEx(context.get(), &address, &used, &second), 0);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(TShareClearBufferEx(context.get(), 0), 0);
  EXPECT_EQ(context->sendBuffer4.used + context->sendBuffer4.secondCount, 0u);
  context->inSend4 = 1;
  EXPECT_EQ(TShareGetBufferDataEx(context.get(), &address, &used), 1);
}

// The array has to hold 65 characters and a terminator, since it is read back as a C string. A
// longer name is cut, not refused, and a null name becomes an empty string.
TEST_F(AsceTest, EndpointNameKeepsAtMostSixtyFiveCharacters) {
  const std::string seventy(70, 'n');
  TShareFinalize(context.get());
  TShareInitialize(context.get(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 3, 0, seventy.c_str());
  EXPECT_EQ(std::string(context->endpointName), seventy.substr(0, 65));
  EXPECT_EQ(TSAPI_GetShareID(context.get()), 3u);
  TShareFinalize(context.get());
  TShareInitialize(context.get(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 3, 0, nullptr);
  EXPECT_STREQ(context->endpointName, "");
}

// Only its address matters: it is stored in a registration slot and compared, and no test here
// calls it.
int Noop() { return 0; }

// The context keeps its own copy of the registration, filled slots and null ones alike. Finalising
// zeroes the remote id but leaves the local id, 12, which came in as the share id.
TEST_F(AsceTest, InitializeCopiesTheRegistrationAndFinalizeKeepsTheOwnId) {
  tagTShareRegistration registration;
  registration.slot[58] = TShAsCallback(Noop);
  TShareFinalize(context.get());
  TShareInitialize(context.get(), &registration, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 12, 0, "x");
  EXPECT_EQ(context->registration.slot[58], registration.slot[58]);
  EXPECT_EQ(context->registration.slot[57], nullptr);
  context->remoteASCEInfo.asceId = 4;
  TShareFinalize(context.get());
  EXPECT_EQ(context->remoteASCEInfo.asceId, 0u);
  EXPECT_EQ(context->localASCEInfo.asceId, 12u);
  // TearDown finalises once more, so the context is initialised again before the test ends.
  TShareInitialize(context.get(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
}

// A new-bitmap entry put into a set by its own receive rule.
void StoreNewBitmap(tagTShASCEInfo* set, uint16_t index, uint32_t pduId) {
  // The index at offset 4 and the PDU id at offset 6 are zero here and patched below. The rest is
  // a 3 x 2 bitmap at 8 bits whose declared size, 0x0A, equals the ten data bytes at the end; a
  // larger size or fewer bytes would keep it from being stored.
  std::vector<uint8_t> pdu = Hex("01000000 0000 00000000 05 0300 0200 08 0A000000 02 00112233445566778899");
  std::memcpy(pdu.data() + 4, &index, 2);
  std::memcpy(pdu.data() + 6, &pduId, 4);
  // A failed ASSERT leaves only this helper; the calling test goes on without the entry.
  ASSERT_EQ(TShReceiveCacheUpdate(nullptr, set, 181, pdu), TShReceiveResult::kStored);
}

TEST_F(AsceTest, CacheExistsOnlyWithTheSamePduId) {
  StoreNewBitmap(&context->remoteASCEInfo, 3, 77);
  EXPECT_EQ(TShareCheckCacheExist(context.get(), 77, 3), 1);
  AsTakeTracesForTesting();
  EXPECT_EQ(TShareCheckCacheExist(context.get(), 78, 3), 0);
  // Nothing is stored at index 2000, and asking for PDU id 0 does not turn that into a match. Like
  // the wrong id before it, this leaves one trace line.
  EXPECT_EQ(TShareCheckCacheExist(context.get(), 0, 2000), 0);
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].text, "______________CHECK CACHE FAILED CPDUID=78, && CIDX=3,________Request?_____");
}

TEST_F(AsceTest, CachePduDataNeedsRoomForTheDataAndSixtyFourBytes) {
  context->localASCEInfo.asceId = 0x0A0B0C0D;
  StoreNewBitmap(&context->localASCEInfo, 4, 1);
  // Room is judged as data size plus 64, here 74 bytes, although the finished record takes only
  // 36: 26 bytes of fields and 10 of data.
  std::vector<uint8_t> out(10 + 64, 0xEE);
  // The PDU id written is the one passed in, 0x01020304, not the 1 the entry was stored with. The
  // ASCE id comes from the local set.
  ASSERT_EQ(TShareGetCachePduData(context.get(), 0x01020304, 4, out.data(), uint32_t(out.size())), 36u);
  // type 181, length 36 | ASCE id | index 4 | PDU id | 5 | 3 x 2 | 8 bpp | 10 bytes | zip | data
  out.resize(36);
  EXPECT_EQ(out, Hex("B5 24000000 | 0D0C0B0A | 0400 | 04030201 | 05 | 0300 | 0200 | 08 | 0A000000 | 02 |"
                     "00112233445566778899"));
  // With 73 bytes the call answers 0, even though the 36-byte record would fit.
  std::vector<uint8_t> tight(10 + 63);
  EXPECT_EQ(TShareGetCachePduData(context.get(), 1, 4, tight.data(), uint32_t(tight.size())), 0u);
  // Slot 5 holds nothing, so the answer is 0 whatever room is claimed.
  EXPECT_EQ(TShareGetCachePduData(context.get(), 1, 5, out.data(), 1000), 0u);
}

TEST_F(AsceTest, ClearLocalCacheEmptiesBothSets) {
  StoreNewBitmap(&context->remoteASCEInfo, 3, 77);
  StoreNewBitmap(&context->localASCEInfo, 3, 77);
  context->remoteASCEInfo.asceId = 6;
  // Entries go from both sets, but the set's identity stays: the remote id is still 6 afterwards.
  TShareClearLocalCache(context.get());
  EXPECT_EQ(TShGetNewBitmapCacheItem(&context->remoteASCEInfo, 3), nullptr);
  EXPECT_EQ(TShGetNewBitmapCacheItem(&context->localASCEInfo, 3), nullptr);
  EXPECT_EQ(TShareCheckCacheExist(context.get(), 77, 3), 0);
  EXPECT_EQ(context->remoteASCEInfo.asceId, 6u);
}

// The limit n counts units written, terminator included. With n = 3 the source fills the limit and
// no zero follows; with n = 4 the zero fits, yet the count returned is 3 both times.
TEST(TShStrTest, NCopyWritesTheTerminatorOnlyWhenItStopsEarly) {
  struct Case {
    uint32_t n;
    uint32_t copied;
    std::u16string written;  // what dst holds afterwards, '#' untouched
  } cases[] = {
      {3, 3, u"abc##"},
      {4, 3, std::u16string(u"abc\0#", 5)},
      {0, 0, u"#####"},
      {2, 2, u"ab###"},
  };
  for (const Case& c : cases) {
    char16_t dst[5] = {'#', '#', '#', '#', '#'};
    EXPECT_EQ(TShStrNCopy(reinterpret_cast<uint16_t*>(dst), reinterpret_cast<const uint16_t*>(u"abc"), c.n), c.copied);
    EXPECT_EQ(std::u16string(dst, 5), c.written) << c.n;
  }
  // Four units: unlike the bounded copy, this one writes the terminator after the three
  // characters, and TShStrLen depends on it.
  char16_t copy[4];
  EXPECT_EQ(TShStrCopy(reinterpret_cast<uint16_t*>(copy), reinterpret_cast<const uint16_t*>(u"abc")), 3u);
  EXPECT_EQ(TShStrLen(reinterpret_cast<const uint16_t*>(copy)), 3u);
}

TEST(TSSubTest, BitsAreTakenModuloThirtyTwo) {
  uint32_t v = 0;
  // 33 modulo 32 is bit 1, which gives the value 2; bit 65 reads the same bit.
  TSSub_SetBit(&v, 33, 1);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(TSSub_GetBit(v, 1), 1u);
  EXPECT_EQ(TSSub_GetBit(v, 65), 1u);
  TSSub_SetBit(&v, 1, 0);
  EXPECT_EQ(v, 0u);
}

// A ternary code is a truth table over pattern, source and destination, and an input counts as
// read when changing it alone can change the result. For the pattern this means unlike nibbles:
// 0xF0 and 0x5A read it, 0x66 does not.
TEST(TSSubTest, RasterOperationReferences) {
  struct Case {
    int (*test)(uint8_t);
    uint8_t rop;
    int reads;
  } cases[] = {
      {TSSub_IsRop3ReferencePattern, 0xF0, 1},     {TSSub_IsRop3ReferencePattern, 0x66, 0},
      {TSSub_IsRop3ReferencePattern, 0x24, 1},     {TSSub_IsRop3ReferencePattern, 0x5A, 1},
      {TSSub_IsRop3ReferenceSource, 0xCC, 1},      {TSSub_IsRop3ReferenceSource, 0xF0, 0},
      {TSSub_IsRop3ReferenceSource, 0xB8, 1},      {TSSub_IsRop3ReferenceDestination, 0x55, 1},
      {TSSub_IsRop3ReferenceDestination, 0xCC, 0}, {TSSub_IsRop3ReferenceDestination, 0xC0, 0},
      {TSSub_IsRop2ReferencePattern, 13, 1},       {TSSub_IsRop2ReferencePattern, 11, 0},
      {TSSub_IsRop2ReferencePattern, 17, 1},       {TSSub_IsRop2ReferencePattern, 1, 0},
      {TSSub_IsRop2ReferencePattern, 6, 0},        {TSSub_IsRop2ReferencePattern, 16, 0},
      {TSSub_IsRop2ReferencePattern, 0, 1},        {TSSub_IsRop2ReferencePattern, 7, 1},
  };
  // Binary codes run from 1 to 16. The values 0 and 17 lie outside and answer 1, as if the pattern
  // were read.
  for (const Case& c : cases) EXPECT_EQ(c.test(c.rop), c.reads) << int(c.rop);
}

class GlobalControlTest : public ::testing::Test {
 protected:
  void TearDown() override { TShResetGlobalControlForTesting(); }
};

TEST_F(GlobalControlTest, InitializeRestoresTheSettingsAndEmptiesTheLists) {
  g_GlobalCtrl.dlcquality = 90;
  g_GlobalCtrl.rapBlockCopy = 0;
  g_GlobalCtrl.rapBytesTotal = 500;
  const uint8_t run[6] = {20, 6, 0, 0, 0, 0};
  auto* pending = new CTSharePendingPduList(run, sizeof run, 1, 0);
  ASSERT_NE(pending->data, nullptr);
  // The lists take over what is added, and the test frees nothing itself; Initialize has to
  // release the pending PDU and both raw blocks.
  ASSERT_TRUE(g_GlobalCtrl.m_PendingPduList.Add(pending));
  ASSERT_TRUE(g_GlobalCtrl.rapBlockList.Add(TShAllocMem(13)));
  ASSERT_TRUE(g_GlobalCtrl.keyFrameList.Add(TShAllocMem(8)));
  g_GlobalCtrl.Initialize();  // the leak check sees anything left behind
  EXPECT_EQ(g_GlobalCtrl.dlcquality, 35u);
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.items, nullptr);
  EXPECT_EQ(g_GlobalCtrl.rapBlockList.count, 0);
  EXPECT_EQ(g_GlobalCtrl.rapBytesTotal, 500u);  // a running total
  // rapBlockCopy is set back as well: only initialisation changes it.
  EXPECT_EQ(g_GlobalCtrl.rapBlockCopy, 1u);
  EXPECT_EQ(g_GlobalCtrl.rapBlockWidth, 64);
  EXPECT_EQ(g_GlobalCtrl.keyFrameInterval, 1000u);
}

TEST_F(GlobalControlTest, ScreenSizeMakesAMapOnlyForTransparentRap) {
  g_GlobalCtrl.InitScreenSize(3, 2);
  EXPECT_EQ(g_GlobalCtrl.screenWidth, 3);
  EXPECT_EQ(g_GlobalCtrl.screenHeight, 2);
  EXPECT_EQ(g_GlobalCtrl.screenBits, 32);
  EXPECT_EQ(g_GlobalCtrl.screenMap, nullptr);
  g_GlobalCtrl.bRAPTransparent = 1;
  g_GlobalCtrl.InitScreenSize(3, 2);
  ASSERT_NE(g_GlobalCtrl.screenMap, nullptr);
  // 3 x 2 pixels at 4 bytes each make the 24 bytes compared.
  std::vector<uint8_t> map(g_GlobalCtrl.screenMap, g_GlobalCtrl.screenMap + 24);
  EXPECT_EQ(map, Hex("FF00FF00 FF00FF00 FF00FF00 FF00FF00 FF00FF00 FF00FF00"));
  // A width of zero or less yields no map, and the one made by the call before is gone as well.
  g_GlobalCtrl.InitScreenSize(0, 5);
  EXPECT_EQ(g_GlobalCtrl.screenMap, nullptr);
  g_GlobalCtrl.InitScreenSize(-4, 5);
  EXPECT_EQ(g_GlobalCtrl.screenMap, nullptr);
}

TEST(CTShareArrayTest, ExpandGrowsByThirtyTwoAndKeepsTheEntries) {
  CTShareArray array;
  AsTakeTracesForTesting();
  EXPECT_EQ(array[0], nullptr);  // no storage yet: an assertion line
  EXPECT_EQ(AsTakeTracesForTesting().size(), 1u);
  int values[33];
  // Exactly 32 entries fill the first step of storage without a second growth, so the explicit
  // Expand below is what takes the capacity to 64.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(array.Add(&values[i]));
  EXPECT_EQ(array.capacity, 32);
  EXPECT_EQ(array.Expand(), 1);
  EXPECT_EQ(array.capacity, 64);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(array[i], &values[i]);
  // Slot 32 is within the capacity but past the count, and reads as null.
  EXPECT_EQ(array[32], nullptr);
  EXPECT_EQ(array.RemoveAt(array.count), 0);
  EXPECT_EQ(array.RemoveAt(-1), 0);
  // Removal closes the gap: the later entries move down by one and keep their order, so values[31]
  // ends at index 30.
  EXPECT_EQ(array.RemoveAt(0), 1);
  EXPECT_EQ(array.count, 31);
  EXPECT_EQ(array[0], &values[1]);
  EXPECT_EQ(array[30], &values[31]);
}

}  // namespace
