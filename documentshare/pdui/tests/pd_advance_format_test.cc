#include "documentshare/pdui/pd_advance_format.h"

#include <gtest/gtest.h>

namespace {

TEST(AdvanceTimeFormatterTest, ValuesShowAsMinutesAndSecondsAndTextReadsBack) {
  CPDAdvanceTimeFormatter f;
  const std::pair<long, const char*> shown[] = {{75, "01:15"}, {60, "01:00"}, {3599, "59:59"}, {0, "00:00"},
                                                {6000, "100:00"}};
  for (const auto& [n, text] : shown) EXPECT_EQ(f.stringForObjectValue(n), text) << n;
  EXPECT_EQ(f.stringForObjectValue(std::nullopt), "");

  const std::pair<const char*, long> read[] = {
      {"1:5", 65}, {"59:59", 3599}, {"60:00", 3600}, {"00:00", 0}, {"01:x", 60}, {":30", 30}};
  for (const auto& [text, n] : read) {
    long v = -1;
    EXPECT_TRUE(f.getObjectValue(&v, text)) << text;
    EXPECT_EQ(v, n) << text;
  }
  long v = -1;
  EXPECT_FALSE(f.getObjectValue(&v, "75"));
  EXPECT_EQ(v, -1);
}

TEST(AdvanceTimeFormatterTest, PartialTextKeepsTheColonInPlace) {
  CPDAdvanceTimeFormatter f;
  struct Case {
    const char* text;
    bool ok;
    const char* offered;
  };
  const Case cases[] = {
      {"1:5", true, "01:05"}, {"12:34", true, "12:34"}, {"12:", true, "12:00"}, {"123:4", false, ""},
      {":12", false, ""},     {"12:345", false, ""},    {"1a:2", false, ""},    {"1:2:", false, ""},
      {"1234", false, ""},    {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string offered;
    EXPECT_EQ(f.isPartialStringValid(c.text, &offered), c.ok) << c.text;
    EXPECT_EQ(offered, c.offered) << c.text;
  }
}

TEST(AdvanceStepTest, StepsWrapBetweenOneAnd3599) {
  struct Case {
    long spare;
    double value, previous;
    long next;
  };
  const Case cases[] = {{1, 4, 5, 3599}, {3599, 6, 5, 1}, {60, 6, 5, 61}, {60, 5, 5, 59}};
  for (const Case& c : cases) EXPECT_EQ(PDAdvanceStep(c.spare, c.value, c.previous), c.next) << c.spare;
}

TEST(FileTypePictureTest, ExtensionPicksThePictureIgnoringCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/Report.PPTX", "ppt"}, {"a.key", "keynote"}, {"notes.TXT", "rtf&text"}, {"clip.flv", "flash"},
      {"b.docx", "word"},             {"c.xlw", "xls"},     {"d.pdf", "pdf"},          {"e.hmf", "hmf"},
      {"f.png", "png"},               {"g.xyz", "unknow"},  {"noext", "unknow"},       {"dir.ppt/file", "unknow"},
  };
  for (const auto& [path, picture] : cases) EXPECT_EQ(PDFileTypePictureName(path), picture) << path;
}

}  // namespace
