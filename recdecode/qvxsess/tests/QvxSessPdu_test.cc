/*
 * Checks the two recorded PDUs against hand-written hex, so a mistake shared by Decode and Encode
 * cannot hide in a round trip. Each test decodes the bytes, writes the same body back and
 * compares, then decodes shortened copies. The field values differ from one another, so swapped
 * fields show.
 */
#include "recdecode/qvxsess/QvxSessPdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/util/util_testing.h"
#include "recdecode/qvxsess/tests/session_test_support.h"

namespace {

using qvxsess_test::Bytes;
using qvxsess_test::Hex;
using qvxsess_test::Readable;

class QvxSessPduTest : public ::testing::Test {
 protected:
  void SetUp() override { util_reset_for_testing(); }
  void TearDown() override { util_reset_for_testing(); }
};

TEST_F(QvxSessPduTest, ApplicationDataT22FromHandWrittenBytes) {
  // 0002 is the payload's 16-bit length and 6f6b its text "ok"; the source id ends the 23 bytes.
  const Bytes body = Hex("51 00000052 00000053 54 55 0056 0057 0002 6f6b 00000058");
  CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
  CMmApplicationDataPDUT22 pdu;
  ASSERT_EQ(pdu.Decode(in), CM_RESULT_OK);
  EXPECT_EQ(pdu.m_byDataType, 0x51);
  EXPECT_EQ(pdu.m_dwSequence, 0x52u);
  EXPECT_EQ(pdu.m_SessionID.m_dwSessionID, 0x53u);
  EXPECT_EQ(pdu.m_bySubType, 0x54);
  EXPECT_EQ(pdu.m_byPriority, 0x55);
  EXPECT_EQ(pdu.m_wAppType, 0x56);
  EXPECT_EQ(pdu.m_wFlag, 0x57);
  EXPECT_EQ(pdu.m_Data, "ok");
  EXPECT_EQ(pdu.m_SourceID.m_dwSessionID, 0x58u);
  CCmMessageBlock out(64);
  ASSERT_EQ(pdu.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), body);
  // The source id comes last and is required, so each cut from 0 to 22 bytes has to fail.
  for (size_t n = 0; n < body.size(); ++n) {
    CCmMessageBlock cut(body.data(), static_cast<std::uint32_t>(n));
    CMmApplicationDataPDUT22 short_pdu;
    EXPECT_EQ(short_pdu.Decode(cut), CM_RESULT_FAILURE) << n;
  }
}

TEST_F(QvxSessPduTest, CombinedVoiceQvx2FromHandWrittenBytes) {
  const Bytes body = Hex("82 00000061 62 0063 00000001 aa 00000002 bbcc");
  CCmMessageBlock in(body.data(), static_cast<std::uint32_t>(body.size()));
  CMmVOIPDataCombinedPDUQVX2 pdu;
  ASSERT_EQ(pdu.Decode(in), CM_RESULT_OK);
  EXPECT_EQ(pdu.m_byCount, 0x82);
  EXPECT_EQ(pdu.m_SessionID.m_dwSessionID, 0x61u);
  EXPECT_EQ(pdu.m_byCodec, 0x62);
  EXPECT_EQ(pdu.m_wSequence, 0x63);

  CMmVOIPDataCombinedPDUQVX2 written;
  // Set by hand, since AddPacket does not count.
  written.m_byCount = 0x82;
  written.m_SessionID = CMmSID(0x61);
  written.m_byCodec = 0x62;
  written.m_wSequence = 0x63;
  written.AddPacket("\xaa");
  written.AddPacket("\xbb\xcc");
  CCmMessageBlock out(64);
  ASSERT_EQ(written.Encode(out), CM_RESULT_OK);
  EXPECT_EQ(Readable(out), body);

  CCmString packet;
  std::uint8_t remaining = 0;
  ASSERT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_OK);
  EXPECT_EQ(packet, "\xaa");
  // The whole byte is lowered, so 0x82 becomes 0x81 and the top bit stays.
  EXPECT_EQ(remaining, 0x81);
  ASSERT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_OK);
  EXPECT_EQ(packet, "\xbb\xcc");
  // The count is still 0x80 here; the call fails because the packet bytes are used up.
  EXPECT_EQ(pdu.GetPacket(packet, &remaining), CM_RESULT_FAILURE);

  // A short header is refused; packets may be absent.
  for (size_t n = 0; n < 8; ++n) {
    CCmMessageBlock cut(body.data(), static_cast<std::uint32_t>(n));
    CMmVOIPDataCombinedPDUQVX2 short_pdu;
    EXPECT_EQ(short_pdu.Decode(cut), CM_RESULT_FAILURE) << n;
  }
  // Eight bytes are exactly the header: count 1, session id 4, codec 1, sequence 2. Decode accepts
  // it with an empty packet area.
  CCmMessageBlock bare(body.data(), 8);
  CMmVOIPDataCombinedPDUQVX2 bare_pdu;
  EXPECT_EQ(bare_pdu.Decode(bare), CM_RESULT_OK);
  EXPECT_EQ(bare_pdu.GetPacket(packet, &remaining), CM_RESULT_FAILURE);
}

}  // namespace
