/*
 * Tests loading texts by number from a table on disk, then the text conversions and the byte
 * buffer. The fixture writes its own small table into a temporary folder, while the shipped-table
 * test reads the real one from the folder named in QVX_APP_DIR. Both change global path and module
 * state, so they reset it when done.
 */
#include "player/channels/common/qvx_res_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"
#include "player/channels/common/tnd_buffer.h"

namespace {

class ResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("qvxres-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "Resources");
    // Each entry is an id, a tab and the text. The lines also cover a comment, a CRLF ending,
    // backslash escapes, a two-byte character and an id that is no number.
    std::ofstream(dir_ / "Resources" / "qvxplayeren.strings")
        << "# comment\n2001\tmorning\n3600\t%s - %s\r\n42\tline\\none\\ttab\\\\\n4000\tcaf\xc3\xa9 au lait\n"
        << "x12\tbad id\n";
    platform::paths::SetApplicationFolderForTesting(dir_.string());
    CQVXResModule::ResetForTesting();
  }
  void TearDown() override {
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ResTest, LoadsByIdWithLimitsAndFallbacks) {
  TNDString s("keep");
  // A limit of 0 returns 0 and leaves the old text in place.
  EXPECT_EQ(QVXLoadString(2001, s, 0), 0);
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(QVXLoadString(2001, s, 30), 7);
  EXPECT_EQ(s, "morning");
  EXPECT_EQ(QVXLoadString(2001, s, 4), 3);  // at most max - 1 bytes
  EXPECT_EQ(s, "mor");
  QVXLoadString(3600, s, 100);
  EXPECT_EQ(s, "%s - %s");
  QVXLoadString(42, s, 100);
  EXPECT_EQ(s, "line\none\ttab\\");
  // A limit of 5 leaves room for 4 bytes, but the fourth is just the first half of the two-byte
  // character, so the text ends after 3.
  QVXLoadString(4000, s, 5);  // never cuts a character in two
  EXPECT_EQ(s, "caf");
  // An unknown id yields its own number as text. The shipped-table test relies on this to notice
  // missing entries.
  QVXLoadString(9999, s, 100);
  EXPECT_EQ(s, "9999");
}

TEST(ResShipped, EveryIdTheChannelsLoadIsInTheTable) {
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  CQVXResModule::ResetForTesting();
  const uint32_t ids[] = {2000, 2001, 2002, 3001, 3002, 3003, 3004, 3005, 3006, 3008, 3400, 3401, 3402,
                          3403, 3404, 3405, 3600, 3601, 3602, 3603, 3604, 3605, 3611, 3612, 3800, 3801,
                          3802, 3803, 3804, 3805, 3806};
  for (uint32_t id : ids) {
    TNDString s;
    QVXLoadString(id, s, 1024);
    EXPECT_NE(s, std::to_string(id).c_str()) << id;
  }
  TNDString f;
  QVXLoadString(3008, f, 60);
  TNDString out;
  out.Format(f.GetCString(), 1, 4, 25);
  EXPECT_EQ(out, "1 of 4 (25%)");
  platform::paths::ResetForTesting();
  CQVXResModule::ResetForTesting();
}

TEST(Conversions, AnsiAndUtf8) {
  EXPECT_TRUE(Ansi2TNDString(nullptr, 5).IsEmpty());
  EXPECT_EQ(Ansi2TNDString("abcdef", 3), "abc");
  EXPECT_EQ(Utf82TNDString("caf\xc3\xa9", 1), "caf\xc3\xa9");
  wchar_t dest[4] = {};
  // The result is 5, the source length passed in, although the target limit is 3. The comparison
  // below looks at raw bytes: the text is stored one byte per character, not widened to wchar_t.
  EXPECT_EQ(utf8_2_unicode(dest, 3, "abcdef", 5), 5u);
  EXPECT_EQ(memcmp(dest, "abc", 3), 0);
}

// A text buffer counts its terminating NUL in the size, so "abc" takes 4; a binary buffer holds
// just its bytes.
TEST(Buffer, TextsAndBytes) {
  TNDBuffer text(TNDString("abc"));
  EXPECT_EQ(text.GetSize(), 4u);
  EXPECT_EQ(text.GetKind(), TNDBuffer::kText);
  EXPECT_EQ(text.GetString(), "abc");
  EXPECT_EQ(text.GetBuffer()[3], 0);

  TNDBuffer emptyText(TNDString(""));
  EXPECT_EQ(emptyText.GetSize(), 1u);
  EXPECT_EQ(emptyText.GetKind(), TNDBuffer::kText);
  // The extra parentheses keep this from being parsed as a function declaration. A null string
  // gives an empty buffer, unlike "" above, which gives a text of size 1.
  TNDBuffer none((TNDString()));
  EXPECT_EQ(none.GetKind(), TNDBuffer::kEmpty);
  EXPECT_EQ(none.GetBuffer(), nullptr);

  TNDBuffer bytes;
  EXPECT_EQ(bytes.CopyBuffer(nullptr, 3), 0);
  EXPECT_EQ(bytes.CopyBuffer("xyz", 3), 1);
  EXPECT_EQ(bytes.GetSize(), 3u);
  EXPECT_EQ(bytes.GetKind(), TNDBuffer::kBinary);
  EXPECT_EQ(bytes.GetString(), "xyz");

  // Copying an empty string in succeeds but leaves no memory and size 0, while the constructor
  // gives size 1 for the same text.
  EXPECT_EQ(bytes.CopyString(TNDString("")), 1);
  EXPECT_EQ(bytes.GetBuffer(), nullptr);
  EXPECT_EQ(bytes.GetSize(), 0u);
  EXPECT_EQ(bytes.GetKind(), TNDBuffer::kText);

  TNDBuffer copy(text);
  EXPECT_EQ(copy.GetString(), "abc");
  // Assign and Clear return 0 when there is nothing to do, here for self-assignment and below for
  // clearing an empty buffer.
  EXPECT_EQ(copy.Assign(copy), 0);
  EXPECT_EQ(copy.Assign(TNDBuffer()), 1);
  EXPECT_EQ(copy.GetKind(), TNDBuffer::kEmpty);
  EXPECT_EQ(copy.Clear(), 0);
  EXPECT_EQ(text.Clear(), 1);
  EXPECT_EQ(text.GetKind(), TNDBuffer::kEmpty);

  TNDBuffer joined(TNDString("ab"));
  // The operator changes its left operand, so the result can be dropped. The old terminator is
  // replaced: 4 characters and one NUL make 5.
  joined + TNDString("cd");
  EXPECT_EQ(joined.GetString(), "abcd");
  EXPECT_EQ(joined.GetSize(), 5u);
  TNDBuffer raw(reinterpret_cast<const unsigned char*>("12"), 2);
  raw + TNDString("3");
  EXPECT_EQ(raw.GetKind(), TNDBuffer::kBinary);
  EXPECT_EQ(raw.GetSize(), 3u);
}
