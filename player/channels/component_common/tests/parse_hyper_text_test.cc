/*
 * Runs the link parser over short texts and compares every link it finds, by position, shown word
 * and address, with a table of expected ones. The cases fix which prefixes start a link and how
 * the address is made from the shown word. Further tests reuse one parser for a second text, take
 * its links over, trim a closing sign and ask whether a text holds a link at all.
 */
#include "player/channels/component_common/parse_hyper_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Found {
  int start, end;
  std::string shown, address;
  friend bool operator==(const Found&, const Found&) = default;
};

std::vector<Found> Parse(const std::string& text) {
  TNDString t(text);
  CParseHyperText p(t);
  std::vector<Found> out;
  for (int i = 0; i < p.GetLinkCount(); ++i) {
    const CHyperLink* l = p.GetLink(i);
    EXPECT_TRUE(l->extra.IsEmpty());
    out.push_back({l->start, l->end, l->shown.Str(), l->address.Str()});
  }
  return out;
}

struct Case {
  const char* text;
  std::vector<Found> links;
};

TEST(CParseHyperText, FindsTheFiveFormsAtWordStarts) {
  const std::vector<Case> cases = {
      {"see www.ab, now", {{4, 10, "www.ab,", "http://www.ab"}}},
      {"ftp://ab/cd.", {{0, 11, "ftp://ab/cd.", "ftp://ab/cd"}}},
      {"HTTP://X", {{0, 7, "HTTP://X", "HTTP://X"}}},
      {"http://a", {{0, 7, "http://a", "http://a"}}},
      {"http:// x", {}},
      {"xhttp://ab (http://ab", {}},
      {"ftp:/ab", {}},
      {"ftp.ab", {{0, 5, "ftp.ab", "ftp://ftp.ab"}}},
      {"https:ab www", {}},
      {"http://ab),", {{0, 10, "http://ab),", "http://ab)"}}},
      {"https://x.y/p?q=1 and Www.Z.org;", {{0, 16, "https://x.y/p?q=1", "https://x.y/p?q=1"},
                                            {22, 31, "Www.Z.org;", "http://Www.Z.org"}}},
      {"a\thttp://t\nhttp://u\r\n", {{2, 9, "http://t", "http://t"}, {11, 18, "http://u", "http://u"}}},
      {"www.", {}},
      {"www. x", {}},
      {"", {}},
      // Signs a shell would act on are just bytes of the word.
      {"http://x;rm${IFS}-rf|$(id)`id`", {{0, 29, "http://x;rm${IFS}-rf|$(id)`id`",
                                           "http://x;rm${IFS}-rf|$(id)`id`"}}},
      // Bytes from 0x80 up are word bytes, never blanks.
      {"http://\xc3\xa9t\xc3\xa9 x", {{0, 11, "http://\xc3\xa9t\xc3\xa9", "http://\xc3\xa9t\xc3\xa9"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.links) << c.text;
}

TEST(CParseHyperText, ClearAndReparse) {
  TNDString t("www.a www.b");
  CParseHyperText p(t);
  EXPECT_EQ(p.GetLinkCount(), 2);
  EXPECT_EQ(p.GetLink(2), nullptr);
  EXPECT_EQ(p.GetLink(-1), nullptr);
  TNDString none("plain");
  p.ParseText(none);
  EXPECT_EQ(p.GetLinkCount(), 0);
  EXPECT_EQ(p.GetText(), "plain");
  p.Clear();
  EXPECT_TRUE(p.GetText().IsEmpty());

  p.ParseText(t);
  TNDPtrArr taken;
  p.DetachLinks(taken);
  EXPECT_EQ(p.GetLinkCount(), 0);
  ASSERT_EQ(taken.GetSize(), 2);
  // The detached links belong to the caller now, so they are deleted here, after a cast back to
  // their own type.
  for (int i = 0; i < taken.GetSize(); ++i) delete static_cast<CHyperLink*>(taken.GetAt(i));
}

TEST(CParseHyperText, RemoveLastSignTakesOneSignAtMost) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\"", "a"}, {"a'", "a"}, {"a(", "a"}, {"a)", "a"}, {"a,", "a"}, {"a.", "a"},
      {"a;", "a"}, {"a[", "a"}, {"a]", "a"}, {"a{", "a"}, {"a}", "a"}, {"a.,", "a."},
      {"a!", "a!"}, {"a", "a"}, {"", ""}, {"a/", "a/"},
  };
  for (const auto& [in, out] : cases) {
    TNDString s(in);
    CParseHyperText::RemoveLastSign(s);
    EXPECT_EQ(s.Str(), out) << in;
  }
}

TEST(IsUrl, OneWordAndTexts) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"http://a", true}, {"https://a", true}, {"ftp://a", true}, {"ftp.a", true},
      {"www.a", true},    {"WWW.A", true},     {"www.", false},   {"http://", false},
      {"ftp:/a", false},  {"(http://a", false}, {"xwww.a", false}, {"", false},
      {"hello www.a", true}, {nullptr, false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(IsUrl(text), want) << (text ? text : "null");
}

}  // namespace
