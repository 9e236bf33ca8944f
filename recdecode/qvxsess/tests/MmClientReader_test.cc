/*
 * Feeds CMmClientReader recorded blocks made with the PDU writers and compares its return code and
 * the sink's calls with what each block should give. The helpers build one PDU kind each, Block
 * puts the type byte in front, and Handle passes the bytes to a reader whose sink stores what
 * arrives. Further tests cover packet runs that end early, trace lines, blocks with no type and a
 * reader without a sink.
 */
#include "recdecode/qvxsess/MmClientReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mediasession/common/h/MmSessionPDU.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "recdecode/qvxsess/IMmSessionReader.h"
#include "recdecode/qvxsess/QvxSessPdu.h"
#include "recdecode/qvxsess/tests/session_test_support.h"

namespace {

using qvxsess_test::Block;
using qvxsess_test::Bytes;
using ::testing::HasSubstr;
using ::testing::Not;

// One sink callback: slot 0 is a command, slot 1 is data. Equality covers all three members, so a
// payload that arrives through the wrong callback fails the comparison.
struct Call {
  int slot;
  unsigned long id;
  std::string payload;
  bool operator==(const Call&) const = default;
};

// Failure messages show the payload's size in place of its bytes, which can be binary.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "{slot " << c.slot << ", id " << c.id << ", " << c.payload.size() << " bytes}";
}

class RecordingSink : public IMmSessionReaderSink {
 public:
  // The bytes are copied during the callback, so later comparisons do not depend on the reader's
  // buffer staying alive.
  void OnMmSessionCommand(unsigned long id, unsigned char* p, unsigned long n) override {
    calls.push_back({0, id, std::string(reinterpret_cast<char*>(p), n)});
  }
  void OnMmSessionData(unsigned long id, unsigned char* p, unsigned long n) override {
    calls.push_back({1, id, std::string(reinterpret_cast<char*>(p), n)});
  }
  std::vector<Call> calls;
};

// Drops the last n bytes. n must not exceed the block's size, or the unsigned subtraction wraps
// and resize throws.
Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

CMmApplicationDataPDUT22 AppDataT22(const std::string& payload) {
  CMmApplicationDataPDUT22 p;
  p.m_byDataType = 1;
  p.m_dwSequence = 77;
  p.m_SessionID = CMmSID(5);
  p.m_Data = payload;
  p.m_SourceID = CMmSID(6);
  return p;
}

CMmApplicationCommandPDUQVX2 Command(const std::string& payload) {
  CMmApplicationCommandPDUQVX2 p;
  p.m_byCommand = 3;
  p.m_TargetID = CMmSID(5);
  p.m_dwValue = 9;
  p.m_wValue = 2;
  p.m_Data = payload;
  p.m_SessionID = CMmSID(6);
  return p;
}

// The count is set apart from the packets, and AddPacket leaves it alone, so a test can make the
// two disagree.
CMmVOIPDataCombinedPDUQVX2 VoipQvx2(std::uint8_t count, const std::vector<std::string>& packets) {
  CMmVOIPDataCombinedPDUQVX2 p;
  p.m_byCount = count;
  p.m_SessionID = CMmSID(5);
  p.m_byCodec = 4;
  for (const auto& packet : packets) p.AddPacket(packet);
  return p;
}

CMmAppDataPduT27 AppDataT27(const std::string& payload, bool encrypted = false) {
  CMmAppDataPduT27 p;
  p.m_byFirst = 2;
  p.m_SessionID = CMmSID(5);
  // The unflagged form still has a nonzero flag word, so a reader that took any set bit for
  // encryption would fail.
  p.m_wFlag = encrypted ? MM_PDU_FLAG_ENCRYPTED : 0x0001;
  p.m_Data = payload;
  p.m_SourceID = CMmSID(6);
  return p;
}

CMmVOIPDataCombinedPDUT27 VoipT27(std::uint8_t count, const std::vector<std::string>& packets, bool encrypted = false) {
  CMmVOIPDataCombinedPDUT27 p;
  p.packet_num = count;
  p.m_ChannelID = CMmSID(5);
  p.m_wFlag = encrypted ? MM_PDU_FLAG_ENCRYPTED : 0;
  for (const auto& packet : packets) qvxsess_test::AddRecordedPacket(p, packet);
  return p;
}

CMmAppDataSvcEngine SvcEngine(const std::string& payload, bool encrypted = false, std::uint8_t version = 0) {
  CMmAppDataSvcEngine p;
  p.m_byDataType = version;
  p.m_wFlag = encrypted ? MM_PDU_FLAG_ENCRYPTED : 0;
  p.m_SessionID = CMmSID(5);
  p.m_recved_data = payload;
  return p;
}

AppMediaStreamingData Streaming(const std::string& payload) {
  AppMediaStreamingData p;
  p.m_SessionID = CMmSID(5);
  p.m_recved_data = payload;
  return p;
}

constexpr unsigned long kId = 0x1234;

class MmClientReaderTest : public qvxsess_test::TracingTest {
 protected:
  void SetUp() override {
    TracingTest::SetUp();
    // Without a sink the reader answers -1 to the types it knows, so the tests cannot go on if
    // this fails.
    ASSERT_EQ(reader.Initlize(&sink), 0);
  }
  // Takes the block by value because the reader wants a writable pointer; the const tables stay
  // unchanged.
  int Handle(Bytes block) { return reader.HandleMmSessionData(kId, block.data(), block.size()); }

  // Declared before the reader, so it is destroyed after it and the reader's sink outlives the
  // reader.
  RecordingSink sink;
  CMmClientReader reader;
};

// Result 2 means an unknown type and -1 a body that did not decode. Combined voice differs: a '4'
// with a cut header gives 0 and no calls. Counts 0x82 and 0x83 deliver two and three packets, so
// the top bit is not part of the number. Count 0 means "to the end" for '4' but nothing for 'H'.
// Version 2 of 'P' is made by patching byte 1, the one after the type.
TEST_F(MmClientReaderTest, EachTypeReachesItsSlotWithItsPayload) {
  const std::string payload = "payload\x00\xff bytes";
  std::vector<std::string> three = {"one", std::string("\x00\x01", 2), "three!"};
  struct Case {
    const char* what;
    Bytes block;
    int result;
    std::vector<Call> calls;
  } const cases[] = {
      {"'%' application data", Block('%', AppDataT22(payload)), 0, {{1, kId, payload}}},
      {"'3' command", Block('3', Command("cmd-3")), 0, {{0, kId, "cmd-3"}}},
      {"'L' command", Block('L', Command("cmd-L")), 0, {{0, kId, "cmd-L"}}},
      {"'4' count 0x82 takes two", Block('4', VoipQvx2(0x82, three)), 0,
       {{1, kId, three[0]}, {1, kId, three[1]}}},
      {"'4' count 3", Block('4', VoipQvx2(3, three)), 0,
       {{1, kId, three[0]}, {1, kId, three[1]}, {1, kId, three[2]}}},
      {"'4' count 0 runs to the end of the data", Block('4', VoipQvx2(0, three)), 0,
       {{1, kId, three[0]}, {1, kId, three[1]}, {1, kId, three[2]}}},
      {"'4' with more packets than its count", Block('4', VoipQvx2(1, three)), 0, {{1, kId, three[0]}}},
      {"'4' without packets", Block('4', VoipQvx2(2, {})), 0, {}},
      {"'G' unflagged, byte for byte", Block('G', AppDataT27(payload)), 0, {{1, kId, payload}}},
      {"'H' unflagged count 2", Block('H', VoipT27(2, three)), 0, {{1, kId, three[0]}, {1, kId, three[1]}}},
      {"'H' count 0x83", Block('H', VoipT27(0x83, three)), 0,
       {{1, kId, three[0]}, {1, kId, three[1]}, {1, kId, three[2]}}},
      {"'H' count 0 delivers nothing", Block('H', VoipT27(0, three)), 0, {}},
      {"'H' count beyond its packets", Block('H', VoipT27(5, three)), 0,
       {{1, kId, three[0]}, {1, kId, three[1]}, {1, kId, three[2]}}},
      {"'P' version 0", Block('P', SvcEngine(payload)), 0, {{1, kId, payload}}},
      {"'P' version 1", Block('P', SvcEngine(payload, false, 1)), 0, {{1, kId, payload}}},
      {"209 streaming data", Block(209, Streaming(payload)), 0, {{1, kId, payload}}},
      {"0x26 is no type", Block(0x26, AppDataT22(payload)), 2, {}},
      {"0x00 is no type", Bytes{0x00, 0x01}, 2, {}},
      {"a type byte alone", Bytes{'%'}, -1, {}},
      {"'%' truncated", Cut(Block('%', AppDataT22(payload)), 1), -1, {}},
      {"'3' truncated", Cut(Block('3', Command("cmd")), 1), -1, {}},
      {"'L' truncated in its payload", Cut(Block('L', Command("cmd")), 5), -1, {}},
      {"'G' truncated", Cut(Block('G', AppDataT27(payload)), 3), -1, {}},
      {"'P' truncated", Cut(Block('P', SvcEngine(payload)), 1), -1, {}},
      {"'P' version 2", qvxsess_test::WithByte(Block('P', SvcEngine(payload)), 1, 2), -1, {}},
      {"209 truncated", Cut(Block(209, Streaming(payload)), 1), -1, {}},
      {"'4' header cut", Cut(Block('4', VoipQvx2(1, {})), 1), 0, {}},
      {"'H' without packets", Block('H', VoipT27(2, {})), 0, {}},
  };
  for (const auto& c : cases) {
    // One sink serves the whole table, so calls left from the previous case would be counted here.
    sink.calls.clear();
    EXPECT_EQ(Handle(c.block), c.result) << c.what;
    EXPECT_EQ(sink.calls, c.calls) << c.what;
  }
}

// GetPacket lowers a one-byte count: from 0 it wraps to 255 and is back at 0 after the 256th
// packet. Of the packets "0" to "299", the last one delivered is therefore "255".
TEST_F(MmClientReaderTest, CombinedVoiceCountZeroTakesAtMost256) {
  std::vector<std::string> packets;
  for (int i = 0; i < 300; ++i) packets.push_back(std::to_string(i));
  EXPECT_EQ(Handle(Block('4', VoipQvx2(0, packets))), 0);
  ASSERT_EQ(sink.calls.size(), 256u);
  EXPECT_EQ(sink.calls.front().payload, "0");
  EXPECT_EQ(sink.calls.back().payload, "255");
}

// The count promises three packets, so it is the data that stops the run after two. Both stay
// delivered and the result is still 0.
TEST_F(MmClientReaderTest, PacketLengthBeyondTheBlockEndsTheRun) {
  for (std::uint8_t type : {std::uint8_t{'4'}, std::uint8_t{'H'}}) {
    sink.calls.clear();
    Bytes block = type == '4' ? Block(type, VoipQvx2(3, {"ab", "cd"})) : Block(type, VoipT27(3, {"ab", "cd"}));
    // A third length that claims more than is there.
    block.insert(block.end(), {0x00, 0x00, 0x01, 0x00, 'x'});
    // The appended length 0x00000100 asks for 256 bytes where one is left.
    EXPECT_EQ(Handle(block), 0) << type;
    EXPECT_EQ(sink.calls, (std::vector<Call>{{1, kId, "ab"}, {1, kId, "cd"}})) << type;
  }
}

// The result is 0 and no callback comes, so the trace line is what shows that taking a packet
// failed.
TEST_F(MmClientReaderTest, FailedPacketOfCombinedVoiceT27IsTraced) {
  EXPECT_EQ(Handle(Block('H', VoipT27(0, {"a"}))), 0);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_TRUE(Traced("[UTIL] ERROR: CMmClientReader::HandleMmSessionData(), GetPacket() failed"));
}

// The two texts differ after the first comma, so neither trace line can satisfy the other's check.
TEST_F(MmClientReaderTest, DecodeFailuresOfServiceAndStreamingDataAreTraced) {
  EXPECT_EQ(Handle(Cut(Block('P', SvcEngine("x")), 1)), -1);
  EXPECT_TRUE(Traced("HandleMmSessionData, Decode Error"));
  EXPECT_EQ(Handle(Cut(Block(209, Streaming("x")), 1)), -1);
  EXPECT_TRUE(Traced("HandleMmSessionData, AppMediaStreamingData, Decode Error"));
}

TEST_F(MmClientReaderTest, EmptyOrNullBlocksHaveNoType) {
  unsigned char byte = 'G';
  // The byte would be a known type, but with length 0 it must not be read.
  EXPECT_EQ(reader.HandleMmSessionData(kId, &byte, 0), 2);
  EXPECT_EQ(reader.HandleMmSessionData(kId, nullptr, 4), 2);
  EXPECT_TRUE(sink.calls.empty());
}

// Uses its own reader, since the fixture's already has a sink. The unknown type still gives 2, not
// -1, so the type is judged before the missing sink matters.
TEST_F(MmClientReaderTest, SinkIsRequired) {
  CMmClientReader fresh;
  EXPECT_EQ(fresh.Initlize(nullptr), 1);
  Bytes block = Block('G', AppDataT27("x"));
  EXPECT_EQ(fresh.HandleMmSessionData(kId, block.data(), block.size()), -1);
  Bytes unknown = {0x26};
  EXPECT_EQ(fresh.HandleMmSessionData(kId, unknown.data(), unknown.size()), 2);
}

}  // namespace
