/*
 * Checks the ticket format from both sides: tickets sealed by hand from a written-out byte layout
 * must open into the right fields, and tickets the writers make must decode to those same bytes.
 * Record and Serial describe one record, as a struct and as bytes, so they must change together.
 * The fixture's base sets the clock to kNow and installs both keys before each test.
 */
#include "mediasession/common/Mediaconfticket/QVXConfTicketFormat.h"

#include <gtest/gtest.h>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/tests/conf_test_support.h"

namespace {

using namespace conftest;

const char kConfig[] = "record-config";

CAuthQVXTicketAttributes Record(std::uint32_t stamp = kNow) {
  CAuthQVXTicketAttributes a;
  a.m_dwAttrib1 = 0x11111111;
  a.m_dwTextALen = 3;
  a.m_pTextA = const_cast<char*>("abc");
  a.m_dwRecordID = 77;
  a.m_dwAttrib2 = 0x22222222;
  a.m_dwUserId = 5;
  a.m_dwAttrib3 = 0x33333333;
  a.m_cAttrib4 = 0x44;
  a.m_dwTimeStamp = stamp;
  a.m_dwLifeTime = 3600;
  a.m_cAttrib5 = 0x55;
  a.m_cTextBLen = 2;
  a.m_pTextB = const_cast<char*>("xy");
  a.m_dwAttrib6 = 0x66666666;
  a.m_dwAttrib7 = 0x77777777;
  a.m_dwTextCLen = 1;
  a.m_pTextC = const_cast<char*>("z");
  return a;
}

// Written by hand: record id before user id, attribute 7 before attribute 6.
std::string UpToAttrib5Hex(std::uint32_t stamp = kNow) {
  // 0x4d is record id 77 and 0xe10 is 3600 seconds. The text stops after 41 bytes so that a test
  // can append a broken text B.
  return "11111111 00000003 616263 00000000 0000004d 00000005 22222222 33333333 44" + Hex32(stamp) + "00000e10 55";
}
Bytes Serial(std::uint32_t stamp = kNow) {
  return FromHex(UpToAttrib5Hex(stamp) + "02 7879 77777777 66666666 00000001 7a");
}

class QVXConfTicketTest : public TicketTest<CQVXConfTicketFormat, CAuthQVXTicketFormat, CAuthQVXTicketAttributes> {
 protected:
  QVXConfTicketTest() : TicketTest(kConfig) {}
};

TEST_F(QVXConfTicketTest, HandWrittenTicketsOpenWithEachValueInItsField) {
  for (const std::string& text : {SealV2(PadV2(Serial()), 3), SealV1(Serial(), kConfig, 1)}) {
    ASSERT_EQ(Open(text), 0);
    const CAuthQVXTicketAttributes& a = *attrib_;
    EXPECT_EQ(a.m_dwAttrib1, 0x11111111u);
    // The serialised texts carry no terminating zero, so the string comparisons also check that
    // opening adds one.
    EXPECT_STREQ(a.m_pTextA, "abc");
    EXPECT_EQ(a.m_dwRecordID, 77u);
    EXPECT_EQ(a.m_dwUserId, 5u);
    EXPECT_EQ(a.m_dwAttrib2, 0x22222222u);
    EXPECT_EQ(a.m_dwAttrib3, 0x33333333u);
    EXPECT_EQ(a.m_cAttrib4, 0x44);
    EXPECT_EQ(a.m_dwTimeStamp, kNow);
    EXPECT_EQ(a.m_dwLifeTime, 3600u);
    EXPECT_EQ(a.m_cAttrib5, 0x55);
    EXPECT_STREQ(a.m_pTextB, "xy");
    EXPECT_EQ(a.m_dwAttrib6, 0x66666666u);
    EXPECT_EQ(a.m_dwAttrib7, 0x77777777u);
    EXPECT_STREQ(a.m_pTextC, "z");
    EXPECT_EQ(header_->m_dwValue1, 0xA1A2A3A4u);
  }
}

TEST_F(QVXConfTicketTest, WritersLayOutTheBytesAndRoundTrip) {
  const std::string v2 = Make(2, Record());
  const Opened o = OpenV2(v2);
  // Make passes no flag, so 3 is what Encrypt chooses by default.
  EXPECT_EQ(o.flag, 3);
  EXPECT_EQ(o.plain, Serial());
  ASSERT_EQ(Open(v2), 0);
  EXPECT_EQ(attrib_->m_dwRecordID, 77u);
  EXPECT_EQ(attrib_->m_dwUserId, 5u);
  EXPECT_EQ(attrib_->m_dwAttrib6, 0x66666666u);
  EXPECT_EQ(attrib_->m_dwAttrib7, 0x77777777u);

  const std::string v1 = Make(1, Record());
  // 57 bytes, their MD5, then 7 bytes of padding.
  EXPECT_EQ(OpenV1(v1, kConfig).plain, Cat(Cat(Serial(), Md5(Serial())), Bytes(7, 7)));
  ASSERT_EQ(Open(v1), 0);
  EXPECT_EQ(attrib_->m_dwRecordID, 77u);
}

TEST_F(QVXConfTicketTest, ExpiryIsCheckedBeforeTextB) {
  // Long expired, and text B's length runs past the data.
  const Bytes plain = FromHex(UpToAttrib5Hex(kNow - 4 * 3600 - 1) + "c8 7879");
  // An age of 14401 seconds answers expired although length 0xc8 claims 200 bytes where 2 follow;
  // at 14400 the ticket still counts as live, and the bad length gives the general failure.
  EXPECT_EQ(Open(SealV2(PadV2(plain), 3)), 30000008);
  EXPECT_EQ(Open(SealV2(PadV2(FromHex(UpToAttrib5Hex(kNow - 4 * 3600) + "c8 7879")), 3)), 30000001);
  EXPECT_TRUE(Traced("Ticket Expired"));
}

TEST_F(QVXConfTicketTest, RecordSizeLimit) {
  // The other fields take 51 bytes: 51 + 2047 + 255 + 1744 = 4097, one over the limit, while 1743
  // gives 4096 and gets as far as the MD5 step. Both answer 30000001, so only the trace tells them
  // apart.
  const std::string a(2047, 'a'), b(255, 'b'), c(1744, 'c');
  struct Case {
    std::uint32_t cLen;
    const char* trace;
  } const cases[] = {{1744, "iSize is too large 4097"}, {1743, "CQVXConfEncrypt::MD5, Error , lpInData"}};
  for (const Case& k : cases) {
    CAuthQVXTicketAttributes r = Record();
    r.m_dwTextALen = 2047;
    r.m_pTextA = const_cast<char*>(a.data());
    r.m_cTextBLen = 255;
    r.m_pTextB = const_cast<char*>(b.data());
    r.m_dwTextCLen = k.cLen;
    r.m_pTextC = const_cast<char*>(c.data());
    int rv = 0;
    lines_.clear();
    Make(1, r, &rv);
    EXPECT_EQ(rv, 30000001) << k.cLen;
    EXPECT_TRUE(Traced(k.trace)) << k.cLen;
  }
}

TEST_F(QVXConfTicketTest, TamperedTicketsAndReservedBlocksAreRefused) {
  const Bytes ticket = SealV2Bytes(PadV2(Serial()), 3);
  // Byte 13 is the flag, the first after the clear header; steps of 7 through the 126 bytes touch
  // IV, ciphertext and MAC, ending on the last byte, 125.
  for (std::size_t i = 13; i < ticket.size(); i += 7) {
    Bytes bad(ticket);
    bad[i] ^= 0x20;
    EXPECT_EQ(Open(ToBase64(bad)), 30000001) << "byte " << i;
  }
  CAuthQVXTicketAttributes r = Record();
  r.m_dwReservedLen = 1;
  r.m_pReserved = const_cast<char*>("r");
  // The writers accept a reserved block; the refusal comes from opening.
  EXPECT_EQ(Open(Make(2, r)), 30000008);
  EXPECT_EQ(Open(Make(1, r)), 30000008);
}

TEST_F(QVXConfTicketTest, VersionOneNeedsTheBuiltInKeyText) {
  g_chHardCodeRN = nullptr;
  // A fresh object is needed, because f_ was initialised while the key text was set.
  CQVXConfTicketFormat f;
  ASSERT_EQ(f.Initialize(kConfig, shared_.c_str()), 0);
  CAuthQVXTicketAttributes r = Record();
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  EXPECT_EQ(f.EncryptV1(1, 1, 2, &r, out, n), 30000002);
  Bytes iv = TestIv();
  EXPECT_EQ(f.EncryptV2(2, 1, 2, &r, out, n, iv.data(), 16, 3), 0);
  EXPECT_EQ(f.Initialize(kConfig, nullptr), 30000002);
}

}  // namespace
