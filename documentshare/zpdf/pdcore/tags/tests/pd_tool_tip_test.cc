// The quick-start tool tip: the text it keeps, its UTF-8 form and the two
// messages it sends the host.
#include "documentshare/zpdf/pdcore/tags/pd_tool_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {

struct Sent {
  int group, message;
  std::string text;
  bool operator==(const Sent&) const = default;
};
std::vector<Sent>& Host() {
  static std::vector<Sent> sent;
  return sent;
}
// Copies the text during the call, because Show's string is gone once it returns. A zero value1,
// as Hide sends it, is recorded as an empty text.
void Receive(int group, int message, long value1, long, void*) {
  Host().push_back({group, message, value1 != 0 ? std::string(reinterpret_cast<const char*>(value1)) : ""});
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned loop variable keeps bytes from 0x80 up from turning into negative indexes: 0xC3
  // gives the digits 12 and 3, written C3.
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Leads SetTipText into its out-of-memory branch without using up any memory.
void* FailingAllocator(std::size_t) { return nullptr; }

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host().clear();
    CPDDoc::SetGlobalCallback(&Receive);
  }
  // The callback is global and would go on recording for later tests if it stayed.
  void TearDown() override { CPDDoc::SetGlobalCallback(nullptr); }
};

TEST_F(ToolTipTest, ShowSendsTheTextAsUtf8AndHideItsOwnMessage) {
  CPDToolTip tip;
  EXPECT_EQ(tip.SetTipText(L"R\u00e9sum\u00e9 \u2713"), 1);
  tip.Show();
  tip.Hide();
  ASSERT_EQ(Host().size(), 2u);
  EXPECT_EQ(Host()[0].group, 7);
  EXPECT_EQ(Host()[0].message, 1506);
  // U+00E9 becomes two bytes and U+2713 three, E2 9C 93.
  EXPECT_EQ(Hex(Host()[0].text), "52 C3 A9 73 75 6D C3 A9 20 E2 9C 93");
  EXPECT_EQ(Host()[1], (Sent{7, 1507, ""}));
}

TEST_F(ToolTipTest, NullTextDropsTheOldOneAndShowsNothing) {
  CPDToolTip tip;
  // A tip that was never given a text must be as silent as one whose text was dropped.
  tip.Show();
  EXPECT_TRUE(Host().empty());
  ASSERT_EQ(tip.SetTipText(L"old"), 1);
  EXPECT_EQ(tip.SetTipText(nullptr), 0);
  EXPECT_EQ(tip.GetTipText(), nullptr);
  tip.Show();
  EXPECT_TRUE(Host().empty());
}

TEST_F(ToolTipTest, FailedCopyAnswersZeroAndLeavesNoText) {
  CPDToolTip tip(&FailingAllocator);
  EXPECT_EQ(tip.SetTipText(L"text"), 0);
  EXPECT_EQ(tip.GetTipText(), nullptr);
  tip.Show();
  EXPECT_TRUE(Host().empty());
}

// 0x1F600 and 0x110000 fit into one element only where wchar_t has 32 bits. The pair and the
// single character must give the same four bytes, and each half of a reversed pair is replaced on
// its own.
TEST_F(ToolTipTest, CharactersUtf8CannotCarryBecomeReplacementCharacters) {
  struct Case {
    std::wstring text;
    const char* utf8;
  } cases[] = {
      {std::wstring{L'a', wchar_t(0xD800), L'b'}, "61 EF BF BD 62"},          // lone high surrogate
      {std::wstring{L'a', wchar_t(0xDC00)}, "61 EF BF BD"},                   // lone low surrogate at the end
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "F0 9F 98 80"},        // a pair as two units
      {std::wstring{wchar_t(0x1F600)}, "F0 9F 98 80"},                        // one wide character
      {std::wstring{wchar_t(0x110000), L'z'}, "EF BF BD 7A"},                 // past the last plane
      {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "EF BF BD EF BF BD"},  // reversed pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // Emptied for each case, since exactly one message is expected below.
    Host().clear();
    CPDToolTip tip;
    ASSERT_EQ(tip.SetTipText(c.text.c_str()), 1);
    tip.Show();
    ASSERT_EQ(Host().size(), 1u);
    EXPECT_EQ(Hex(Host()[0].text), c.utf8);
  }
}

}  // namespace
