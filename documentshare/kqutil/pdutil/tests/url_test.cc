/*
 * Checks how a short title is drawn from a web address or file path, together with the parsers and
 * rules beneath it. Table tests run whole addresses, IP hosts and domain endings through one call
 * each. The later tests call the helpers directly and also check what a failed call leaves in its
 * output buffers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/pd_doc_refs.h"
#include "documentshare/include/hmf/kq/pd_string.h"

namespace {

std::wstring Title(const wchar_t* url) {
  // Filled with question marks instead of zeros, so a title left without a terminator could not
  // pass by luck.
  std::vector<wchar_t> out(PDString::kURLPartChars, L'?');
  return PDString::TitleFromURL(url, out.data());
}

TEST(URLTitleTest, Titles) {
  struct Case {
    const wchar_t* url;
    const wchar_t* title;
  };
  const Case cases[] = {
      {L"http://www.example.com/", L"example"},
      {L"http://www.Example.com", L"example"},
      {L"https://news.example.co.uk:8080", L"news.example.co.uk"},
      {L"www.example.net", L"example"},
      {L"ftp://files.example.org/pub/Report.Final.PDF", L"report.final"},
      {L"http://www.example.com/docs/q3.html?id=4", L"q3"},
      {L"http://10.0.0.1/reports/latest", L"latest"},
      {L"http://10.0.0.1/?id=42", L"id=42"},
      {L"http://10.0.0.1", L"10.0.0.1"},
      {L"file:///Users/me/Notes.TXT", L"notes"},
      {L"file:///Users/me/folder", L"folder"},
      {L"C:\\docs\\Budget.xls", L"budget"},
      {L"\\\\server\\share\\report.final.doc", L"report.final"},
      {L"\\\\server/share/.profile", L".profile"},
      {L"http://10.0.0.1/?http://www.a.b", L"Http://www.A.B"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Title(c.url), c.title) << c.url;
  EXPECT_EQ(Title(nullptr), L"");
}

TEST(URLTitleTest, LongURLsAreCutToFit) {
  const std::wstring url = L"http://www." + std::wstring(5000, L'a') + L".com";
  const std::wstring title = Title(url.c_str());
  EXPECT_LE(title.size(), 1024u);
  EXPECT_EQ(title.find_first_not_of(L'a'), std::wstring::npos);
}

TEST(URLTitleTest, HostIsIPAddress) {
  struct Case {
    const wchar_t* host;
    bool ip;
  };
  // An address has exactly four groups of at most 255. The eleven-digit group checks that an
  // oversized number is refused and does not wrap into range.
  const Case cases[] = {
      {L"10.0.0.255", true}, {L"192.168.1.1", true}, {L"10..0.1", true},  // empty group: 0
      {L"10.0.0.256", false}, {L"10.0.0", false},  {L"10.0.0.1.2", false},
      {L"10.0.0.a", false},   {L"a.b.c.d", false}, {L"example.com", false},
      {L"1.2.3.99999999999", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PDString::HostIsIPAddress(c.host), c.ip) << c.host;
  EXPECT_FALSE(PDString::HostIsIPAddress(nullptr));
}

TEST(URLTitleTest, FindPostfix) {
  struct Case {
    const wchar_t* s;
    int at;  // -1: none
  };
  const Case cases[] = {
      {L"example.cc", 7},      {L"example.co", -1},   {L"www.comet.net", 9},
      {L"x.com.org", 5},       {L"a.tv", 1},          {L"a.gov", 1},
      {L"b.edu", 1},           {L".com", 0},          {L"com", -1},
      {L"example.com.au", -1}, {L"", -1},
  };
  for (const Case& c : cases) {
    const wchar_t* p = PDString::FindPostfix(c.s);
    // Turns the returned pointer, which is at the dot, into an index, with -1 for null.
    EXPECT_EQ(p == nullptr ? -1 : static_cast<int>(p - c.s), c.at) << c.s;
  }
}

TEST(URLTitleTest, Parts) {
  wchar_t scheme[PDString::kURLPartChars] = {};
  wchar_t host[PDString::kURLPartChars] = {};
  wchar_t port[PDString::kURLPartChars] = {};
  wchar_t path[PDString::kURLPartChars] = {};
  wchar_t file[PDString::kURLPartChars] = {};
  wchar_t query[PDString::kURLPartChars] = {};
  EXPECT_TRUE(PDString::ParseURL(L"http://host.example.com:81/a/b/c.html?x=1&y=2", scheme, host,
                                 port, path, file, query));
  EXPECT_STREQ(scheme, L"http");
  EXPECT_STREQ(host, L"host.example.com");
  EXPECT_STREQ(port, L"81");
  EXPECT_STREQ(path, L"a/b");
  EXPECT_STREQ(file, L"c.html");
  EXPECT_STREQ(query, L"x=1&y=2");

  // Preset text shows which buffers a call leaves alone: a bare file name does not touch the path
  // buffer.
  wchar_t p2[PDString::kURLPartChars] = L"keep";
  wchar_t f2[PDString::kURLPartChars] = L"keep";
  EXPECT_FALSE(PDString::ParsePathAndFile(L"", p2, f2));
  EXPECT_TRUE(PDString::ParsePathAndFile(L"index.html", p2, f2));
  EXPECT_STREQ(p2, L"keep");
  EXPECT_STREQ(f2, L"index.html");
  // The last part has no extension here, so the whole text counts as path.
  EXPECT_TRUE(PDString::ParsePathAndFile(L"a/b", p2, f2));
  EXPECT_STREQ(p2, L"a/b");
  EXPECT_FALSE(PDString::ParseHostAndPort(nullptr, p2, f2));
}

TEST(URLTitleTest, TitleRules) {
  wchar_t out[PDString::kURLPartChars] = L"keep";
  EXPECT_FALSE(PDString::TitleFromOther(L"u", L"", L"", out));
  EXPECT_STREQ(out, L"keep");
  EXPECT_TRUE(PDString::TitleFromFileURL(L"\\\\srv\\share\\plan.v2.doc", out));
  EXPECT_STREQ(out, L"plan.v2");
  wchar_t kept[PDString::kURLPartChars] = L"keep";
  // A name that is nothing but an extension yields no title from this helper, and the buffer is
  // left as it was.
  EXPECT_FALSE(PDString::TitleFromFileURL(L"\\\\srv\\.x", kept));
  EXPECT_STREQ(kept, L"keep");
  EXPECT_TRUE(PDString::TitleFromHost(L"u", L"www.example.org", out));
  EXPECT_STREQ(out, L"example");
  EXPECT_TRUE(PDString::TitleFromFileName(L"u", L"archive.tar.gz", out));
  EXPECT_STREQ(out, L"archive.tar");
}

TEST(URLTitleTest, ViewerIntegerParse) {
  EXPECT_EQ(mac_wtoi(nullptr), 0);
  EXPECT_EQ(mac_wtoi(L"255.1"), 255);
  EXPECT_EQ(mac_wtoi(L" -12x"), -12);
  EXPECT_EQ(mac_wtoi(L""), 0);
  // A value too large for int stops at the largest int and does not wrap.
  EXPECT_EQ(mac_wtoi(L"99999999999"), 2147483647);
}

}  // namespace
