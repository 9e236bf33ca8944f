#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/util/cm_message_block.h"

namespace {

std::string Hex(const CCmMessageBlock* b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b->FlattenChained()) {
    out += d[c >> 4];
    out += d[c & 15];
    out += ' ';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(StreamingUdpConnection, EncodesTagThenBothValuesBigEndian) {
  struct Row {
    unsigned first, second;
    const char* bytes;
  };
  for (const Row& r : {Row{1, 2, "64 00 00 00 01 00 00 00 02"},
                       Row{0, 0x0A0B0C0D, "64 00 00 00 00 0a 0b 0c 0d"},
                       Row{0xFFFFFFFE, 0x01020304, "64 ff ff ff fe 01 02 03 04"}}) {
    CStreamingClientUdpConnection p(r.first, r.second);
    ASSERT_NE(p.m_pBlock, nullptr);
    EXPECT_EQ(Hex(p.m_pBlock), r.bytes);
    EXPECT_EQ(p.m_dwPacketLen, 9u);
    EXPECT_EQ(p.m_byValue, 0u);
  }
}

CJitterStatusInfo Filled(std::uint32_t entries) {
  CJitterStatusInfo s;
  s.m_byValue1 = 7;
  s.m_byValue2 = 9;
  for (int i = 0; i < 4; ++i) s.m_dwValues1[i] = 100 + i;
  for (int i = 0; i < 14; ++i) s.m_dwValues2[i] = 200 + i;
  s.m_strText = "jitter";
  s.m_dwEntryCount = entries;
  if (entries) {
    s.m_pEntries = new std::uint8_t[entries * CJitterStatusInfo::kEntrySize];
    for (std::uint32_t i = 0; i < entries * CJitterStatusInfo::kEntrySize; ++i)
      s.m_pEntries[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  return s;
}

TEST(JitterStatusInfo, CopyOwnsItsOwnEntriesAndEveryValue) {
  CJitterStatusInfo src = Filled(3);
  CJitterStatusInfo copy(src);
  ASSERT_EQ(copy.m_dwEntryCount, 3u);
  ASSERT_NE(copy.m_pEntries, nullptr);
  EXPECT_NE(copy.m_pEntries, src.m_pEntries);
  EXPECT_EQ(std::memcmp(copy.m_pEntries, src.m_pEntries, 36), 0);
  EXPECT_EQ(copy.m_pEntries[35], src.m_pEntries[35]);
  EXPECT_EQ(copy.m_byValue1, 7);
  EXPECT_EQ(copy.m_byValue2, 9);
  EXPECT_EQ(copy.m_dwValues1[3], 103u);
  EXPECT_EQ(copy.m_dwValues2[0], 200u);
  EXPECT_EQ(copy.m_dwValues2[13], 213u);
  EXPECT_EQ(copy.m_strText, "jitter");
  // Changing the source leaves the copy alone.
  src.m_pEntries[0] ^= 0xFF;
  EXPECT_NE(copy.m_pEntries[0], src.m_pEntries[0]);
}

TEST(JitterStatusInfo, NoEntriesCopyWithoutAnArray) {
  CJitterStatusInfo src = Filled(0);
  CJitterStatusInfo copy(src);
  EXPECT_EQ(copy.m_dwEntryCount, 0u);
  EXPECT_EQ(copy.m_pEntries, nullptr);
  EXPECT_EQ(copy.m_dwValues2[5], 205u);
}

TEST(JitterStatusInfo, DeepCopyOverAnEarlierCopyReplacesItsEntries) {
  CJitterStatusInfo a = Filled(3);
  CJitterStatusInfo b(Filled(1));
  b.DeepCopy(a);
  ASSERT_EQ(b.m_dwEntryCount, 3u);
  EXPECT_EQ(std::memcmp(b.m_pEntries, a.m_pEntries, 36), 0);
  b.DeepCopy(b);  // itself: unchanged
  EXPECT_EQ(std::memcmp(b.m_pEntries, a.m_pEntries, 36), 0);
}

}  // namespace
