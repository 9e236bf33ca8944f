/*
 * Checks how the context and module objects store the text they are given: as copies, cut to a
 * length, and with null accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "documentshare/dvsrc/dv_arm_context.h"

namespace {

TEST(DvArmContextTest, StringsAreOwnCopies) {
  CDvArmContext c;
  EXPECT_EQ(c.GetUserName(), nullptr);
  wchar_t name[] = L"alice";
  c.SetUserName(name);
  // Changing the caller's buffer after the set must not reach the stored name.
  name[0] = L'X';
  EXPECT_STREQ(c.GetUserName(), L"alice");
  c.SetUserName(nullptr);
  EXPECT_EQ(c.GetUserName(), nullptr);
  EXPECT_EQ(CDvArmContext::DuplicateString(L""), nullptr);
  EXPECT_EQ(c.GetNodeName(), nullptr);
}

TEST(DvArmContextTest, ConferenceIdText) {
  CDvArmContext c;
  EXPECT_EQ(c.SetConfIDStr(nullptr, 3), 0);
  EXPECT_EQ(c.SetConfIDStr(u"123", 0), 0);
  EXPECT_TRUE(c.GetConfIDStr().empty());
  // The count decides, not the terminator: 3 of the 5 characters are kept.
  EXPECT_EQ(c.SetConfIDStr(u"12345", 3), 1);
  EXPECT_EQ(c.GetConfIDStr(), u"123");
}

TEST(DvArmContextTest, ModulePathIsCutAt255Characters) {
  CDvArmModule m;
  EXPECT_TRUE(!m);
  m.SetArmPath(nullptr);
  EXPECT_STREQ(m.GetArmPath(), L"");
  // 300 characters go in and the first 255 come back.
  std::wstring longPath(300, L'p');
  m.SetArmPath(longPath.c_str());
  EXPECT_EQ(std::wstring(m.GetArmPath()), std::wstring(255, L'p'));
  void* out = nullptr;
  EXPECT_EQ(m.GetArmNodeController(L"x", &out), 0);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
