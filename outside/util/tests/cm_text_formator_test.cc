/*
 * Checks how the formatter turns mixed values into text in a caller's buffer, and how it behaves
 * when that buffer is full, absent or one byte long.
 */
#include "outside/util/cm_text_formator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CmTextFormatorTest, FormatsEachKind) {
  char buf[1024];
  CCmTextFormator f(buf, sizeof buf);
  f << "len:" << 12 << " u:" << 4000000000u << " l:" << -5L << " ul:" << 7UL
    << " s:" << static_cast<unsigned short>(65535) << " f:" << 1.5f;
  EXPECT_STREQ(static_cast<char*>(f), "len:12 u:4000000000 l:-5 ul:7 s:65535 f:1.5");
  EXPECT_EQ(f.tell(), static_cast<int>(std::strlen(buf)));

  char pbuf[64];
  CCmTextFormator p(pbuf, sizeof pbuf);
  p << static_cast<const void*>(nullptr) << " " << static_cast<const char*>(nullptr);
  EXPECT_EQ(std::string(pbuf).find("(null)") != std::string::npos, true);
}

TEST(CmTextFormatorTest, CutsAtCapacity) {
  char buf[8];
  // Filled with a non-zero byte, so a missing terminator would show.
  std::memset(buf, 'x', sizeof buf);
  CCmTextFormator f(buf, sizeof buf);
  f << "abcdef" << 12345 << "more";
  // Six letters and the first digit fill seven of the eight bytes; the last holds the terminator,
  // which tell() leaves out.
  EXPECT_STREQ(buf, "abcdef1");
  EXPECT_EQ(f.tell(), 7);

  CCmTextFormator none(nullptr, 16);
  none << "x";
  EXPECT_EQ(none.tell(), 0);
  char one[1] = {'z'};
  CCmTextFormator tiny(one, 1);
  tiny << "abc";
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(tiny.tell(), 0);
}
