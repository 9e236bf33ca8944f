/*
 * Checks how TNDString tells null from empty, how it converts incoming bytes, and how it formats,
 * searches, replaces and cuts text. The comparisons with literals look at the text alone, so
 * IsNull() is asked separately where the difference matters.
 */
#include "outside/tndbase/tnd_string.h"

#include <gtest/gtest.h>

TEST(TNDString, NullAndEmptyDiffer) {
  TNDString null_string;
  EXPECT_TRUE(null_string.IsNull());
  EXPECT_TRUE(null_string.IsEmpty());
  EXPECT_STREQ(null_string.GetCString(), "");
  TNDString empty("");
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(TNDString(static_cast<const char*>(nullptr)).IsNull());
}

TEST(TNDString, InitWithStopsAtLengthAndTerminator) {
  TNDString s;
  EXPECT_TRUE(s.InitWith("abcdef", 0, 3));
  EXPECT_EQ(s, "abc");
  const char with_zero[] = {'a', 'b', '\0', 'c', 'd'};
  // All five bytes are offered, but the zero at index 2 ends the text.
  EXPECT_TRUE(s.InitWith(with_zero, 0, sizeof with_zero));
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(s.InitWith("whole", 0, TNDString::kWhole));
  EXPECT_EQ(s, "whole");
  EXPECT_TRUE(s.InitWith(nullptr, 0, 3));
  EXPECT_TRUE(s.IsNull());
}

TEST(TNDString, PlatformEncodingFallsBackToMacRoman) {
  TNDString s;
  s.InitWith("caf\xc3\xa9", TNDString::kPlatform, TNDString::kWhole);
  EXPECT_EQ(s, "caf\xc3\xa9");  // valid UTF-8 unchanged
  s.InitWith("caf\x8e", TNDString::kPlatform, TNDString::kWhole);
  EXPECT_EQ(s, "caf\xc3\xa9");  // Mac Roman e-acute
  // kUtf8 has no fallback: the bytes accepted just above are refused here, and the earlier text is
  // dropped as well.
  EXPECT_FALSE(s.InitWith("caf\x8e", TNDString::kUtf8, TNDString::kWhole));
  EXPECT_TRUE(s.IsNull());
}

TEST(TNDString, FormatFindReplace) {
  TNDString s;
  EXPECT_EQ(s.Format("%s-%d", "x", 42), 4);
  EXPECT_EQ(s, "x-42");

  TNDString path("C:\\docs\\a.txt");
  // The backslashes stand at 2 and 7; a nonzero second argument searches from the end.
  EXPECT_EQ(path.Find("\\", 1), 7);
  EXPECT_EQ(path.Find("\\", 0), 2);
  EXPECT_EQ(path.Find("/", 1), -1);
  EXPECT_EQ(path.Find("", 0), -1);

  TNDString text("a\r\nb\r\nc");
  EXPECT_EQ(text.Replace("\r\n", " \n", 1), 2);
  EXPECT_EQ(text, "a \nb \nc");
  TNDString once("xx");
  EXPECT_EQ(once.Replace("x", "yy", 0), 1);
  EXPECT_EQ(once, "yyx");
  // A replacement that contains the pattern does not loop.
  TNDString grow("aa");
  // The search resumes behind each inserted "aa", at 2 and then at 4, so just the two original
  // letters are replaced.
  EXPECT_EQ(grow.Replace("a", "aa", 1), 2);
  EXPECT_EQ(grow, "aaaa");
}

TEST(TNDString, Pieces) {
  TNDString s("hello");
  EXPECT_EQ(s.Left(2), "he");
  EXPECT_EQ(s.Mid(1, 3), "ell");
  EXPECT_EQ(s.Mid(9), "");
  EXPECT_EQ(s.Right(3), "llo");
  EXPECT_EQ(s.Right(10), "hello");
  EXPECT_EQ(s + " world", "hello world");
  EXPECT_EQ(s.GetAt(99), '\0');
}
