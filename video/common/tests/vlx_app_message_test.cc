/*
 * Pins down the octet layouts of the feedback messages and the typed application messages by
 * comparing them with hand-written hex. Most tests go one way at a time: set fields and compare
 * what Encode yields, or decode hex and compare the fields. Refusal tests encode a message before
 * and after a failed Decode, so the encoded form serves as a snapshot of its state. The messages
 * share two conventions: integers go out most significant octet first, and a null pointer gives a
 * different error from a wrong length.
 */
#include "video/common/vlx_app_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace_testing.h"

using qvx_testing::Hex;

namespace {

// Encode hands back a pointer and a length through its reference arguments. The range is copied
// into a vector, so a snapshot taken earlier stays as it was when the message is decoded into or
// encoded again.
std::vector<uint8_t> Encoded(CVlxFBMsgBase& m) {
  unsigned char* out = nullptr;
  unsigned long len = 0;
  EXPECT_EQ(m.Encode(out, len), VLX_S_OK);
  return {out, out + len};
}
std::vector<uint8_t> Encoded(CVlxMsgBase& m) {
  unsigned char* out = nullptr;
  unsigned long len = 0;
  EXPECT_EQ(m.Encode(out, len), VLX_S_OK);
  return {out, out + len};
}

// Three 32-bit words, then a 24-bit rate and one loss octet: 0x3E8 = 1000, 0x14 = 20, 0x23 = 35,
// 0x12C = 300 and 0x1A = 26. That is 4 + 4 + 4 + 3 + 1 = 16 octets.
const auto kGcc = Hex("000003E8 | 00000014 | 00000023 | 00012C 1A");

TEST(VlxFBMsgGCC, EncodesTheHandWrittenFci) {
  CVlxFBMsgGCC m;
  m.uiEchoSendTime = 1000;
  m.uiHoldTime = 20;
  m.uiDelay = 35;
  m.uiRecvRate = 300;
  m.ucFractionLost = 26;
  EXPECT_EQ(Encoded(m), kGcc);
}

TEST(VlxFBMsgGCC, DecodesTheHandWrittenFci) {
  // A mutable copy, because data() on the const kGcc would give a pointer to const.
  auto bytes = kGcc;
  CVlxFBMsgGCC m;
  ASSERT_EQ(m.Decode(bytes.data(), bytes.size()), VLX_S_OK);
  EXPECT_EQ(m.uiEchoSendTime, 1000u);
  EXPECT_EQ(m.uiHoldTime, 20u);
  EXPECT_EQ(m.uiDelay, 35u);
  EXPECT_EQ(m.uiRecvRate, 300u);
  EXPECT_EQ(m.ucFractionLost, 26u);
  EXPECT_EQ(m.Length(), 16);
}

TEST(VlxFBMsgGCC, ARateBeyondTwentyFourBitsLosesItsUpperBits) {
  CVlxFBMsgGCC m;
  // This value needs 25 bits. The leading 01 is dropped and AB CD EF is kept, while the loss octet
  // that shares the word stays 7F.
  m.uiRecvRate = 0x01ABCDEF;
  m.ucFractionLost = 0x7F;
  const auto bytes = Encoded(m);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), Hex("AB CD EF 7F"));
}

TEST(VlxFBMsgLTRRequest, EncodesItsFourWordsAndReadsThemBack) {
  CVlxFBMsgLTRRequest m;
  m.m_nFeedbackType = 1;
  m.m_nIDRPicId = 3;
  m.m_nLastCorrectFrameNum = 40;
  m.m_nCurrentFrameNum = 42;
  const auto expected = Hex("00000001 00000003 00000028 0000002A");
  EXPECT_EQ(Encoded(m), expected);

  // FFFFFFFF must come back as -1, which shows that the words are read as signed; 00000100 must
  // come back as 256, which a reversed octet order would not give.
  auto bytes = Hex("00000001 00000007 FFFFFFFF 00000100");
  CVlxFBMsgLTRRequest r;
  ASSERT_EQ(r.Decode(bytes.data(), bytes.size()), VLX_S_OK);
  EXPECT_EQ(r.m_nFeedbackType, 1);
  EXPECT_EQ(r.m_nIDRPicId, 7);
  EXPECT_EQ(r.m_nLastCorrectFrameNum, -1);
  EXPECT_EQ(r.m_nCurrentFrameNum, 256);
}

TEST(VlxFBMsgLTRMark, EncodesItsThreeWords) {
  CVlxFBMsgLTRMark m;
  m.m_nFeedbackType = 5;
  m.m_nIDRPicId = 9;
  m.m_nLTRFrameNum = 17;
  EXPECT_EQ(Encoded(m), Hex("00000005 00000009 00000011"));
}

// The FCI's length alone tells the two LTR messages apart, so each refuses
// the other's size and leaves its values alone.
TEST(VlxFBMsgDecode, RefusesAWrongLengthOrNoData) {
  auto sixteen = Hex("00000004 00000002 00000003 00000004");
  auto twelve = Hex("00000004 00000002 00000006");
  struct Case {
    const char* name;
    // A factory instead of an object, so that each row starts from a fresh message. The
    // captureless lambdas convert to this plain function pointer only because their casts give
    // them the same return type.
    CVlxFBMsgBase* (*make)();
    unsigned char* data;
    unsigned long len;
    int rc;
  };
  // Each row has a single thing wrong. The null rows carry the length their message accepts, 16 or
  // 12, so the pointer alone explains VLX_E_POINTER; the 15-octet row has real data behind it, so
  // the length alone explains VLX_E_INVALIDARG.
  const Case cases[] = {
      {"mark of 16", [] { return static_cast<CVlxFBMsgBase*>(new CVlxFBMsgLTRMark); }, sixteen.data(), 16,
       VLX_E_INVALIDARG},
      {"request of 12", [] { return static_cast<CVlxFBMsgBase*>(new CVlxFBMsgLTRRequest); }, twelve.data(), 12,
       VLX_E_INVALIDARG},
      {"gcc of 15", [] { return static_cast<CVlxFBMsgBase*>(new CVlxFBMsgGCC); }, sixteen.data(), 15,
       VLX_E_INVALIDARG},
      {"gcc null", [] { return static_cast<CVlxFBMsgBase*>(new CVlxFBMsgGCC); }, nullptr, 16, VLX_E_POINTER},
      {"mark null", [] { return static_cast<CVlxFBMsgBase*>(new CVlxFBMsgLTRMark); }, nullptr, 12, VLX_E_POINTER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CVlxFBMsgBase> m(c.make());
    const auto before = Encoded(*m);
    EXPECT_EQ(m->Decode(c.data, c.len), c.rc);
    EXPECT_EQ(Encoded(*m), before);
  }
}

TEST(VlxFBMsgLTRMark, DecodesTwelveOctets) {
  auto twelve = Hex("00000004 00000002 00000006");
  CVlxFBMsgLTRMark m;
  ASSERT_EQ(m.Decode(twelve.data(), twelve.size()), VLX_S_OK);
  EXPECT_EQ(m.Length(), 12);
  EXPECT_EQ(m.m_nFeedbackType, 4);
  EXPECT_EQ(m.m_nIDRPicId, 2);
  EXPECT_EQ(m.m_nLTRFrameNum, 6);
}

TEST(VlxMsgSSST, EncodesItsCountAndItems) {
  // The layout is a type octet, a count octet and four octets per item, so two items make 2 + 2 x
  // 4 = 10 and none leaves the two leading octets.
  const tagSSST items[2] = {{0x11, 0x22, 0x33, 0x44}, {0x55, 0x66, 0x77, 0x88}};
  CVlxMsgSSST two(2, items);
  EXPECT_EQ(two.Length(), 10u);
  EXPECT_EQ(Encoded(two), Hex("01 02 | 11 22 33 44 | 55 66 77 88"));
  CVlxMsgSSST none(0, nullptr);
  EXPECT_EQ(none.Length(), 2u);
  EXPECT_EQ(Encoded(none), Hex("01 00"));
}

TEST(VlxMsgSSST, DecodesAndHandsBackItsItems) {
  auto bytes = Hex("01 03 | 01 02 03 04 | 05 06 07 08 | 09 0A 0B 0C");
  CVlxMsgSSST m(0, nullptr);
  ASSERT_EQ(m.Decode(bytes.data(), bytes.size()), VLX_S_OK);
  EXPECT_EQ(m.Type(), 1u);
  EXPECT_EQ(m.Length(), 14u);
  tagSSST got[MAX_MODE_NUM] = {};
  // Starts at a value no valid count can have, so the 3 checked below must have been written by
  // GetItem.
  int n = -1;
  m.GetItem(n, got);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(got[1].uc0, 5u);
  EXPECT_EQ(got[2].uc3, 0x0Cu);
  EXPECT_EQ(got[3].uc0, 0u);
}

// A count outside 0..4 is traced; the object never holds more than four
// items nor reads more than the caller could have given for them.
TEST(VlxMsgSSST, ACountOutsideTheLimitIsTracedAndHeldToFourItems) {
  std::vector<std::string> lines;
  vlx_set_trace_capture_for_testing([&](unsigned long, std::string_view line) { lines.emplace_back(line); });
  const tagSSST items[4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
  CVlxMsgSSST six(6, items);
  CVlxMsgSSST negative(-1, items);
  // Removed before the first ASSERT, which returns from the test on failure. The capture refers to
  // the local vector and must not stay installed after that vector is gone.
  vlx_set_trace_capture_for_testing(nullptr);

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("common/VlxAppMessage:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" Assert failed: iVideoModeNum <= MAX_MODE_NUM && iVideoModeNum >=0"), std::string::npos)
      << lines[0];
  // Four items are held, so the length is 2 + 4 x 4 = 18, yet the count octet still goes out as
  // the 6 that was passed in.
  EXPECT_EQ(six.Length(), 18u);
  EXPECT_EQ(Encoded(six), Hex("01 06 01010101 02020202 03030303 04040404"));
  // A negative count holds no items, and its low octet, FF, is what gets encoded.
  EXPECT_EQ(negative.Length(), 2u);
  EXPECT_EQ(Encoded(negative), Hex("01 FF"));
  tagSSST got[MAX_MODE_NUM] = {};
  int n = 0;
  six.GetItem(n, got);
  // GetItem reports the count as constructed, not the number of items held. A caller that loops
  // over its array must bound the loop by MAX_MODE_NUM as well as by n.
  EXPECT_EQ(n, 6);
  EXPECT_EQ(got[3].uc0, 4u);
}

TEST(VlxMsgSSST, RefusesShortInputAndACountAboveFour) {
  struct Case {
    const char* bytes;
    unsigned long len;  // how much of the bytes the decoder is given
  };
  // A count of 1 needs 6 octets and gets 5; a count of 2 needs 10 and gets 9. The row with count 5
  // does get its 2 + 5 x 4 = 22 octets, so there the limit of four is the only ground for refusal.
  const Case cases[] = {
      {"01", 1},
      {"01 01 AA BB CC", 5},
      {"01 02 AA BB CC DD 11 22 33", 9},
      {"01 05 z20", 22},
      {"01 FF z40", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto bytes = Hex(c.bytes);
    // Keeps the stated length within the real buffer; otherwise the decoder would be told to read
    // past the end of the vector.
    ASSERT_GE(bytes.size(), c.len);
    const tagSSST item{9, 9, 9, 9};
    CVlxMsgSSST m(1, &item);
    EXPECT_EQ(m.Decode(bytes.data(), c.len), VLX_E_INVALIDARG);
    EXPECT_EQ(Encoded(m), Hex("01 01 09090909"));
  }
  CVlxMsgSSST m(0, nullptr);
  EXPECT_EQ(m.Decode(nullptr, 10), VLX_E_POINTER);
}

TEST(VlxMsgFixed, EncodeTheirLayouts) {
  CVlxMsgKREQ kreq;
  kreq.uiValue1 = 0x01020304;
  kreq.uiValue2 = 0xA0B0C0D0;
  kreq.ucValue3 = 0xEE;
  // The fields follow one another without padding: 1 + 4 + 4 + 1 = 10 octets, fewer than a plain
  // struct of these types would usually take.
  EXPECT_EQ(Encoded(kreq), Hex("02 | 01020304 | A0B0C0D0 | EE"));

  CVlxMsgSSPF sspf;
  sspf.uiValue1 = 7;
  sspf.uiValue2 = 0x10000;
  sspf.ucValue3 = 1;
  sspf.ucValue4 = 2;
  EXPECT_EQ(Encoded(sspf), Hex("03 | 00000007 | 00010000 | 01 | 02"));

  CVlxMsgSAPS saps;
  saps.uiValue1 = 0xDEADBEEF;
  saps.ucValue2 = 0x42;
  EXPECT_EQ(Encoded(saps), Hex("04 | DEADBEEF | 42"));

  CVlxMsgRecvStat stat;
  stat.uiValue1 = 0x11223344;
  stat.usValues[0] = 0x0102;
  stat.usValues[1] = 0x0304;
  stat.usValues[2] = 0xA1A2;
  stat.usValues[3] = 0xFFFE;
  EXPECT_EQ(Encoded(stat), Hex("05 | 11223344 | 0102 | 0304 | A1A2 | FFFE"));
}

TEST(VlxMsgFixed, DecodeTheirLayouts) {
  // The type octet is 09 where this class encodes 02, and two octets follow the layout. Decode
  // accepts both: it takes over the type it finds, and Length becomes the 12 octets given, not the
  // 10 of the layout.
  auto kreqBytes = Hex("09 | 01020304 | A0B0C0D0 | EE | 77 77");
  CVlxMsgKREQ kreq;
  ASSERT_EQ(kreq.Decode(kreqBytes.data(), kreqBytes.size()), VLX_S_OK);
  EXPECT_EQ(kreq.Type(), 9u);
  EXPECT_EQ(kreq.Length(), 12u);
  EXPECT_EQ(kreq.uiValue1, 0x01020304u);
  EXPECT_EQ(kreq.uiValue2, 0xA0B0C0D0u);
  EXPECT_EQ(kreq.ucValue3, 0xEEu);

  auto sspfBytes = Hex("03 | 00000007 | 00010000 | 01 | 02");
  CVlxMsgSSPF sspf;
  ASSERT_EQ(sspf.Decode(sspfBytes.data(), sspfBytes.size()), VLX_S_OK);
  EXPECT_EQ(sspf.uiValue1, 7u);
  EXPECT_EQ(sspf.uiValue2, 0x10000u);
  EXPECT_EQ(sspf.ucValue3, 1u);
  EXPECT_EQ(sspf.ucValue4, 2u);

  auto sapsBytes = Hex("04 | DEADBEEF | 42");
  CVlxMsgSAPS saps;
  ASSERT_EQ(saps.Decode(sapsBytes.data(), sapsBytes.size()), VLX_S_OK);
  EXPECT_EQ(saps.uiValue1, 0xDEADBEEFu);
  EXPECT_EQ(saps.ucValue2, 0x42u);

  auto statBytes = Hex("05 | 11223344 | 0102 | 0304 | A1A2 | FFFE");
  CVlxMsgRecvStat stat;
  ASSERT_EQ(stat.Decode(statBytes.data(), statBytes.size()), VLX_S_OK);
  EXPECT_EQ(stat.uiValue1, 0x11223344u);
  EXPECT_EQ(stat.usValues[0], 0x0102u);
  EXPECT_EQ(stat.usValues[1], 0x0304u);
  EXPECT_EQ(stat.usValues[2], 0xA1A2u);
  EXPECT_EQ(stat.usValues[3], 0xFFFEu);
}

// Input one octet shorter than a layout is refused, read no further than
// given, and changes nothing.
TEST(VlxMsgFixed, RefuseInputShorterThanTheirLayout) {
  // The first octet differs from the types these classes encode, 02 to 05, so a refused Decode
  // that had already stored the type would show up in the comparison with the snapshot.
  auto bytes = Hex("7F z20");
  CVlxMsgKREQ kreq;
  CVlxMsgSSPF sspf;
  CVlxMsgSAPS saps;
  CVlxMsgRecvStat stat;
  struct Case {
    CVlxMsgBase* msg;
    unsigned long layout;
  };
  const Case cases[] = {{&kreq, 10}, {&sspf, 11}, {&saps, 6}, {&stat, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto before = Encoded(*c.msg);
    // The copy is one octet short of the layout and exactly as long as the length passed, so a
    // memory checker can notice a read beyond it.
    std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + c.layout - 1);
    EXPECT_EQ(c.msg->Decode(exact.data(), exact.size()), VLX_E_INVALIDARG);
    EXPECT_EQ(c.msg->Decode(nullptr, c.layout), VLX_E_POINTER);
    EXPECT_EQ(Encoded(*c.msg), before);
    // Since a successful Decode takes its Length from the input, this also checks that neither
    // refused call replaced it.
    EXPECT_EQ(c.msg->Length(), c.layout);
  }
}

TEST(VlxMsgEncode, RefusesALengthBeyondTheBufferAndWritesNothing) {
  std::vector<uint8_t> big(300, 0xAB);
  // With a valid first octet the 300 octets decode, and the message's length grows to match.
  // Encode is where the excess is refused, so a successful Decode does not promise that Encode
  // will work.
  big[0] = 2;
  CVlxMsgKREQ kreq;
  ASSERT_EQ(kreq.Decode(big.data(), big.size()), VLX_S_OK);
  unsigned char* out = nullptr;
  // An arbitrary non-zero mark: finding it unchanged shows that a refused Encode leaves both
  // outputs alone.
  unsigned long len = 7;
  EXPECT_EQ(kreq.Encode(out, len), VLX_E_CREATE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(len, 7u);
}

}  // namespace
