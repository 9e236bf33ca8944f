/*
 * Checks the byte stream's wire format and its error handling by writing to and reading from
 * message blocks. Writes are compared with literal bytes, so a mistake shared by writer and reader
 * cannot cancel out in a round trip. Writing and reading keep separate results, where 0 means
 * success. Once a result is nonzero, later operations on that stream must leave the data alone.
 */
#include "mediasession/common/cm_byte_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Stream = CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>;

Bytes Readable(const CCmMessageBlock& b) { return Bytes(b.m_pReadPtr, b.m_pWritePtr); }

// 65534 is the longest text accepted, with its length sent as FF FE; 65535 is refused and nothing
// is written, not even the length. The 70000-byte block has room for both, so the refusal comes
// from the length and not from the capacity.
TEST(ByteStream, StringsTravelWithABigEndianLength) {
  struct Case {
    std::string text;
    Bytes head;  // the first bytes written
    int result;
  } const cases[] = {
      {"abc", {0x00, 0x03, 0x61, 0x62, 0x63}, 0},
      {"", {0x00, 0x00}, 0},
      {std::string(65534, 'x'), {0xFF, 0xFE, 'x'}, 0},
      {std::string(65535, 'x'), {}, static_cast<int>(CM_RESULT_STREAM_ERROR)},
  };
  for (const auto& c : cases) {
    CCmMessageBlock block(70000);
    Stream s(block);
    s << CCmString(c.text);
    EXPECT_EQ(s.m_ResultWrite, c.result) << c.text.size();
    const Bytes out = Readable(block);
    ASSERT_GE(out.size(), c.head.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.head.size()), c.head) << c.text.size();
    if (c.result == 0) {
      EXPECT_EQ(out.size(), c.text.size() + 2);
      Stream r(block);
      // A length of zero leaves the target as it was, so the empty case must still read "old".
      CCmString back("old");
      r >> back;
      EXPECT_EQ(r.m_ResultRead, 0);
      EXPECT_EQ(back, c.text.empty() ? CCmString("old") : CCmString(c.text));
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(ByteStream, IntegersTravelInNetworkOrder) {
  const Bytes fixture = {0x7F, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF};
  CCmMessageBlock block(16);
  Stream w(block);
  w << std::uint8_t{0x7F} << std::uint16_t{0x1234} << std::uint32_t{0xDEADBEEF};
  EXPECT_EQ(Readable(block), fixture);

  CCmMessageBlock in(fixture.data(), static_cast<std::uint32_t>(fixture.size()));
  Stream r(in);
  std::uint8_t a = 0;
  std::uint16_t b = 0;
  std::uint32_t c = 0;
  r >> a >> b >> c;
  EXPECT_EQ(r.m_ResultRead, 0);
  EXPECT_EQ(a, 0x7F);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, 0xDEADBEEFu);
}

TEST(ByteStream, BadLengthsAndShortDataFailAndStayFailed) {
  struct Case {
    const char* name;
    Bytes bytes;
  } const cases[] = {
      {"length FF FF", {0xFF, 0xFF, 'a', 'b'}},
      {"length beyond the data", {0x00, 0x05, 'a', 'b'}},
      {"half a length", {0x00}},
  };
  for (const auto& c : cases) {
    CCmMessageBlock block(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    Stream r(block);
    CCmString s("keep");
    r >> s;
    EXPECT_NE(r.m_ResultRead, 0) << c.name;
    EXPECT_EQ(s, "keep") << c.name;
    // A later read does not touch the block.
    const std::uint8_t* before = block.m_pReadPtr;
    std::uint8_t x = 0x55;
    r >> x;
    EXPECT_EQ(x, 0x55) << c.name;
    EXPECT_EQ(block.m_pReadPtr, before) << c.name;
  }
  // The loop above accepts any nonzero result; here FF FF must give the stream error itself.
  const Bytes ff = {0xFF, 0xFF};
  CCmMessageBlock block(ff.data(), 2);
  Stream r(block);
  CCmString s;
  r >> s;
  EXPECT_EQ(r.m_ResultRead, static_cast<int>(CM_RESULT_STREAM_ERROR));
}

TEST(ByteStream, WritesPastTheCapacityFailAndStayFailed) {
  CCmMessageBlock block(3);
  Stream w(block);
  w << std::uint32_t{1};
  EXPECT_NE(w.m_ResultWrite, 0);
  // One byte would fit in the 3-byte block, but the failed 4-byte write has already stopped the
  // stream, so the length stays 0.
  w << std::uint8_t{1};
  EXPECT_EQ(block.GetTopLevelLength(), 0u);
}

}  // namespace
