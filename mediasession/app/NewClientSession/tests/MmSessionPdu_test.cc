#include "mediasession/common/h/MmSessionPDU.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

using qvx_testing::Hex;

Bytes Readable(const CCmMessageBlock& b) { return Bytes(b.m_pReadPtr, b.m_pWritePtr); }

// Decodes the hand-written body, checks the fields, and has the writer give
// back the same bytes (with the type byte first for a PDU).
template <class Pdu>
void ExpectFixture(const std::string& hex, const std::function<void(const Pdu&)>& check) {
  const Bytes body = Hex(hex);
  CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
  Pdu pdu;
  ASSERT_EQ(pdu.Decode(in), CM_RESULT_OK) << hex;
  EXPECT_EQ(in.GetTopLevelLength(), 0u) << hex;
  check(pdu);
  Bytes expected = body;
  if constexpr (std::is_base_of_v<CMmSessionPDUBase, Pdu>) expected.insert(expected.begin(), pdu.m_byType);
  CCmMessageBlock out(static_cast<std::uint32_t>(expected.size()));
  Pdu copy = pdu;
  ASSERT_EQ(copy.Encode(out), CM_RESULT_OK) << hex;
  EXPECT_EQ(Readable(out), expected) << hex;
}

// Every strict prefix of the body is refused.
template <class Pdu>
void ExpectPrefixesRefused(const std::string& hex, size_t from = 0) {
  const Bytes body = Hex(hex);
  for (size_t n = from; n < body.size(); ++n) {
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(n));
    Pdu pdu;
    EXPECT_EQ(pdu.Decode(in), CM_RESULT_FAILURE) << hex << " cut at " << n;
  }
}

const char kAppDataT27[] = "01 00000002 00000003 04 05 0006 0100 0007 00000008 00000009 0003 616263";
const char kVoipT27[] = "02 0000000a 0b 0100 000c 000d 000e 0000000f 00000000 00000002 aabb 00000001 cc";
const char kSvcEngineV1[] = "01 0100 00000011 00000012 13 00000014 0015 00000016 17 18 0002 dddd";
const char kSvcEngineV0[] = "00 0000 00000021 00000022 23 00000024 0001 ee";
const char kStreaming[] = "31 32 0033 00000034 00000035 00000036 37 0038 00000039 3a 0003 010203";
const char kCommandQvx2[] = "41 00000042 00000043 0044 0002 6869 00000045";

class MmSessionPduRecordedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { util_reset_for_testing(); }
  std::vector<std::string> lines;
};

TEST_F(MmSessionPduRecordedTest, HandWrittenBodiesReadFieldByFieldAndWriteBack) {
  ExpectFixture<CMmSID>("cafebabe", [](const CMmSID& p) { EXPECT_EQ(p.m_dwSessionID, 0xCAFEBABEu); });
  ExpectFixture<IntelNetFeedInfo>("0102 03040506 07", [](const IntelNetFeedInfo& p) {
    EXPECT_EQ(p.m_wFeedType, 0x0102);
    EXPECT_EQ(p.m_dwFeedID, 0x03040506u);
    EXPECT_EQ(p.m_byFeedFlag, 7);
  });
  ExpectFixture<CMmAppDataPduT27>(kAppDataT27, [](const CMmAppDataPduT27& p) {
    EXPECT_EQ(p.m_byFirst, 1);
    EXPECT_EQ(p.m_dwValue, 2u);
    EXPECT_EQ(p.m_SourceID.m_dwSessionID, 3u);
    EXPECT_EQ(p.m_byA, 4);
    EXPECT_EQ(p.m_byB, 5);
    EXPECT_EQ(p.m_wValue, 6);
    EXPECT_EQ(p.m_wFlag, 0x0100);
    EXPECT_TRUE(p.IsEncrypted());
    EXPECT_EQ(p.m_wValue2, 7);
    EXPECT_EQ(p.m_dwValue2, 8u);
    EXPECT_EQ(p.m_SessionID.m_dwSessionID, 9u);
    EXPECT_EQ(p.m_Data, "abc");
  });
  ExpectFixture<CMmVOIPDataCombinedPDUT27>(kVoipT27, [](const CMmVOIPDataCombinedPDUT27& p) {
    EXPECT_EQ(p.packet_num, 2);
    EXPECT_EQ(p.m_ChannelID.m_dwSessionID, 10u);
    EXPECT_EQ(p.m_byReserved, 11);
    EXPECT_TRUE(p.IsEncrypted());
    EXPECT_EQ(p.m_wValue2, 12);
    EXPECT_EQ(p.m_wValue3, 13);
    EXPECT_EQ(p.m_wValue4, 14);
    EXPECT_EQ(p.m_dwValue, 15u);
    EXPECT_EQ(p.m_strPacketArea.size(), 4u + 6u + 5u);
    EXPECT_EQ(p.m_dwIndex, 4u);
  });
  ExpectFixture<CMmAppDataSvcEngine>(kSvcEngineV1, [](const CMmAppDataSvcEngine& p) {
    EXPECT_EQ(p.m_byDataType, 1);
    EXPECT_TRUE(p.IsEncrypted());
    EXPECT_EQ(p.m_SourceID.m_dwSessionID, 0x11u);
    EXPECT_EQ(p.m_TargetID.m_dwSessionID, 0x12u);
    EXPECT_EQ(p.m_byDataKind, 0x13);
    EXPECT_EQ(p.m_SessionID.m_dwSessionID, 0x14u);
    EXPECT_EQ(p.m_FeedInfo.m_wFeedType, 0x15);
    EXPECT_EQ(p.m_FeedInfo.m_dwFeedID, 0x16u);
    EXPECT_EQ(p.m_FeedInfo.m_byFeedFlag, 0x17);
    EXPECT_EQ(p.m_byFlowType, 0x18);
    EXPECT_EQ(p.m_wDataLen, 2);
    EXPECT_EQ(p.m_recved_data, "\xdd\xdd");
  });
  ExpectFixture<CMmAppDataSvcEngine>(kSvcEngineV0, [](const CMmAppDataSvcEngine& p) {
    EXPECT_EQ(p.m_byDataType, 0);
    EXPECT_FALSE(p.IsEncrypted());
    EXPECT_EQ(p.m_SessionID.m_dwSessionID, 0x24u);
    EXPECT_EQ(p.m_recved_data, "\xee");
  });
  ExpectFixture<AppMediaStreamingData>(kStreaming, [](const AppMediaStreamingData& p) {
    EXPECT_EQ(p.m_byVersion, 0x31);
    EXPECT_EQ(p.m_byFlowType, 0x32);
    EXPECT_EQ(p.m_wFlag, 0x33);
    EXPECT_EQ(p.m_SessionID.m_dwSessionID, 0x34u);
    EXPECT_EQ(p.m_SourceID.m_dwSessionID, 0x35u);
    EXPECT_EQ(p.m_TargetID.m_dwSessionID, 0x36u);
    EXPECT_EQ(p.m_byDataKind, 0x37);
    EXPECT_EQ(p.m_FeedInfo.m_wFeedType, 0x38);
    EXPECT_EQ(p.m_FeedInfo.m_dwFeedID, 0x39u);
    EXPECT_EQ(p.m_FeedInfo.m_byFeedFlag, 0x3a);
    EXPECT_EQ(p.m_recved_data, std::string("\x01\x02\x03"));
  });
  ExpectFixture<CMmApplicationCommandPDUQVX2>(kCommandQvx2, [](const CMmApplicationCommandPDUQVX2& p) {
    EXPECT_EQ(p.m_byCommand, 0x41);
    EXPECT_EQ(p.m_TargetID.m_dwSessionID, 0x42u);
    EXPECT_EQ(p.m_dwValue, 0x43u);
    EXPECT_EQ(p.m_wValue, 0x44);
    EXPECT_EQ(p.m_Data, "hi");
    EXPECT_EQ(p.m_wDataLen, 2);
    EXPECT_EQ(p.m_SessionID.m_dwSessionID, 0x45u);
  });
}

TEST_F(MmSessionPduRecordedTest, ABorrowedEnginePayloadIsWrittenTheSameIntoAnyBlock) {
  // The bytes of kSvcEngineV1 (type byte first) from fields and a borrowed
  // payload: into a block with room, one a byte short, and a chain.
  const Bytes expected = Hex(std::string("50 ") + kSvcEngineV1);
  const std::uint8_t payload[] = {0xdd, 0xdd};
  const auto make = [&] {
    CMmAppDataSvcEngine p;
    p.m_byDataType = 1;
    p.m_wFlag = 0x0100;
    p.m_SourceID = CMmSID(0x11);
    p.m_TargetID = CMmSID(0x12);
    p.m_byDataKind = 0x13;
    p.m_SessionID = CMmSID(0x14);
    p.m_FeedInfo.m_wFeedType = 0x15;
    p.m_FeedInfo.m_dwFeedID = 0x16;
    p.m_FeedInfo.m_byFeedFlag = 0x17;
    p.m_byFlowType = 0x18;
    p.m_wDataLen = 2;
    p.m_pData = payload;
    return p;
  };
  ASSERT_EQ(make().GetLength(), expected.size());
  CCmMessageBlock roomy(64);
  roomy.Write("\x99", 1);  // written after what the block holds
  ASSERT_EQ(make().Encode(roomy), CM_RESULT_OK);
  Bytes withLead = expected;
  withLead.insert(withLead.begin(), 0x99);
  EXPECT_EQ(Readable(roomy), withLead);

  CCmMessageBlock tight(static_cast<std::uint32_t>(expected.size() - 1));
  EXPECT_EQ(make().Encode(tight), CM_RESULT_FAILURE);

  auto* chain = new CCmMessageBlock(4);
  chain->Append(new CCmMessageBlock(64));
  EXPECT_EQ(make().Encode(*chain), CM_RESULT_FAILURE);  // the first block is full after 4 bytes
  chain->DestroyChained();

  CCmMessageBlock locked(64);
  locked.m_Flag = CCmMessageBlock::WRITE_LOCKED;
  EXPECT_EQ(make().Encode(locked), CM_RESULT_FAILURE);
  EXPECT_EQ(locked.GetTopLevelLength(), 0u);
}

TEST_F(MmSessionPduRecordedTest, ShortBodiesAreRefused) {
  ExpectPrefixesRefused<CMmAppDataPduT27>(kAppDataT27);
  ExpectPrefixesRefused<CMmAppDataSvcEngine>(kSvcEngineV1);
  ExpectPrefixesRefused<CMmAppDataSvcEngine>(kSvcEngineV0);
  ExpectPrefixesRefused<AppMediaStreamingData>(kStreaming);
  ExpectPrefixesRefused<CMmApplicationCommandPDUQVX2>(kCommandQvx2);
  // The voice PDU keeps whatever follows its header, once that is more
  // than the 4 lead bytes: header 18 bytes, lead 4.
  const Bytes body = Hex(kVoipT27);
  for (size_t n = 0; n <= 18 + 4; ++n) {
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(n));
    CMmVOIPDataCombinedPDUT27 pdu;
    EXPECT_EQ(pdu.Decode(in), CM_RESULT_FAILURE) << n;
  }
  CCmMessageBlock in(body.data(), 18 + 5);
  CMmVOIPDataCombinedPDUT27 pdu;
  EXPECT_EQ(pdu.Decode(in), CM_RESULT_OK);
}

TEST_F(MmSessionPduRecordedTest, RefusedFieldsAndLengths) {
  struct Case {
    const char* what;
    std::function<CmResult(CCmMessageBlock&)> decode;
    std::string hex;
    const char* trace;  // a line that names the refusal, or ""
  } const cases[] = {
      {"service engine version 2", [](CCmMessageBlock& b) { CMmAppDataSvcEngine p; return p.Decode(b); },
       "02 0000 00000021 00000022 23 00000024 0001 ee", "CMmAppDataSvcEngine, Decode, Data Type Errror, 2"},
      {"service engine length one short", [](CCmMessageBlock& b) { CMmAppDataSvcEngine p; return p.Decode(b); },
       "00 0000 00000021 00000022 23 00000024 0001 eeff", ""},
      {"streaming length one long", [](CCmMessageBlock& b) { AppMediaStreamingData p; return p.Decode(b); },
       "31 32 0033 00000034 00000035 00000036 37 0038 00000039 3a 0004 010203",
       "m_wDataLen == msg_block.GetChainedLength()"},
      {"string of length 0xFFFF", [](CCmMessageBlock& b) { CMmApplicationCommandPDUQVX2 p; return p.Decode(b); },
       "41 00000042 00000043 0044 ffff 6869 00000045", "too long"},
      {"service engine already holding a payload",
       [](CCmMessageBlock& b) {
         CMmAppDataSvcEngine p;
         p.m_recved_data = "x";
         return p.Decode(b);
       },
       kSvcEngineV0, "m_recved_data.empty()"},
      {"streaming already holding a payload",
       [](CCmMessageBlock& b) {
         AppMediaStreamingData p;
         p.m_recved_data = "x";
         return p.Decode(b);
       },
       kStreaming, ""},
  };
  for (const auto& c : cases) {
    lines.clear();
    const Bytes body = Hex(c.hex);
    CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
    EXPECT_EQ(c.decode(in), CM_RESULT_FAILURE) << c.what;
    if (*c.trace != '\0') {
      ASSERT_FALSE(lines.empty()) << c.what;
      EXPECT_THAT(lines.front(), HasSubstr(c.trace)) << c.what;
      EXPECT_THAT(lines.front(), HasSubstr("[UTIL] ERROR: ")) << c.what;
    }
  }
}

TEST_F(MmSessionPduRecordedTest, PacketsAreTakenWhileCountAndBytesLast) {
  const Bytes body = Hex(kVoipT27);
  CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
  CMmVOIPDataCombinedPDUT27 pdu;
  ASSERT_EQ(pdu.Decode(in), CM_RESULT_OK);
  CCmString packet;
  std::uint8_t remaining = 9;
  ASSERT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_OK);
  EXPECT_EQ(packet, "\xaa\xbb");
  EXPECT_EQ(remaining, 1);
  ASSERT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_OK);
  EXPECT_EQ(packet, "\xcc");
  EXPECT_EQ(remaining, 0);
  // The count is used up.
  EXPECT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_FAILURE);

  // A length beyond the bytes there ends the run and leaves the packet as it was.
  const Bytes cut = Hex("05 0000000a 0b 0000 000c 000d 000e 0000000f 00000000 00000001 aa 00000009 bbcc");
  CCmMessageBlock in2(cut.data(), static_cast<std::uint32_t>(cut.size()));
  CMmVOIPDataCombinedPDUT27 pdu2;
  ASSERT_EQ(pdu2.Decode(in2), CM_RESULT_OK);
  ASSERT_EQ(pdu2.GetPacket(packet, &remaining), CM_RESULT_OK);
  EXPECT_EQ(packet, "\xaa");
  EXPECT_EQ(pdu2.GetPacket(packet, &remaining), CM_RESULT_FAILURE);
  EXPECT_EQ(packet, "\xaa");
  EXPECT_EQ(remaining, 4);
}

TEST_F(MmSessionPduRecordedTest, WritersBuildTheBodiesTheReadersTake) {
  CMmVOIPDataCombinedPDUT27 voip;
  voip.packet_num = 2;
  voip.m_ChannelID = CMmSID(10);
  voip.m_byReserved = 11;
  voip.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  voip.m_wValue2 = 12;
  voip.m_wValue3 = 13;
  voip.m_wValue4 = 14;
  voip.m_dwValue = 15;
  // The recorded form: 4 lead bytes before the packets.
  voip.m_strPacketArea.assign(4, '\0');
  MmAppendLengthPrefixed(voip.m_strPacketArea, "\xaa\xbb");
  MmAppendLengthPrefixed(voip.m_strPacketArea, "\xcc");
  CCmMessageBlock out(64);
  ASSERT_EQ(voip.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), Hex(std::string("48 ") + kVoipT27));

  // A payload the u16 length cannot carry is refused by the writer.
  CMmAppDataSvcEngine big;
  big.m_recved_data.assign(0x10000, 'x');
  CCmMessageBlock room(0x20000);
  EXPECT_EQ(big.Encode(room), CM_RESULT_FAILURE);
  // And a block without room.
  CMmApplicationCommandPDUQVX2 cmd;
  cmd.m_Data = "hello";
  CCmMessageBlock tight(8);
  EXPECT_EQ(cmd.Encode(tight), CM_RESULT_FAILURE);
}

}  // namespace
