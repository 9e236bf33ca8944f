#include "embedded/inlayplayer/inlay_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "embedded/inlayplayer/inlay_player_app.h"

namespace {

TEST(InlayHelpersTest, TextsOfSizesDurationsAndAddresses) {
  // One table for the small formatters: what the panel and the status line show.
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {stringFromFileSize(0), "0 byte"},
      {stringFromFileSize(1), "1 byte"},
      {stringFromFileSize(2), "2 bytes"},
      {stringFromFileSize(1022), "1022 bytes"},
      // The kilobyte step starts at 1023, not 1024.
      {stringFromFileSize(1023), "1.0 KB"},
      {stringFromFileSize(1023.0 * 1024), "1.0 MB"},
      {stringFromFileSize(3.0 * 1024 * 1024 * 1024), "3.0 GB"},
      {stringMovieDuration(1), "1 second"},
      {stringMovieDuration(59), "59 seconds"},
      {stringMovieDuration(61), "1 minute1 second"},
      {stringMovieDuration(3600), "1 hour0 minute0 second"},
      {stringMovieDuration(2 * 3600 + 2 * 60 + 5), "2 hours2 minutes5 seconds"},
      {DownloadPercent(50, 80) == 62 ? "62" : "wrong", "62"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  struct UrlCase {
    const char* text;
    bool url;
  };
  const UrlCase urls[] = {
      {"http://a.com", true},  {"ftp://x", true},   {"a:b://x", false}, {"a/b://x", false},
      {"a.com", false},        {"", false},         {nullptr, false},   {"://x", true},
  };
  for (const UrlCase& u : urls) EXPECT_EQ(isURL(u.text), u.url) << (u.text ? u.text : "(null)");

  // "://" past the first 1024 bytes does not count.
  std::string far(1030, 'a');
  far.replace(1022, 3, "://");
  EXPECT_FALSE(isURL(far.c_str()));
  far.assign(1030, 'a');
  far.replace(1021, 3, "://");
  EXPECT_TRUE(isURL(far.c_str()));
}

TEST(InlayHelpersTest, DownloadPercentInSixtyFourBits) {
  EXPECT_EQ(DownloadPercent(50, 80), 62);
  EXPECT_EQ(DownloadPercent(5, 0), 0);
  EXPECT_EQ(DownloadPercent(50, 99), 50);
  // done × 100 overflows 32 bits here.
  EXPECT_EQ(DownloadPercent(0xFFFFFFF0ul, 0xFFFFFFFFul), 99);
}

TEST(InlayHelpersTest, MediaFormats) {
  struct Case {
    const wchar_t* ext;
    bool ok;
  };
  for (const Case& c : {Case{nullptr, true}, Case{L"", true}, Case{L".swf", true}, Case{L".FLV", true},
                        Case{L".mov", true}, Case{L".MP4", true}, Case{L".wav", true}, Case{L".flvx", false},
                        Case{L"mov", false}, Case{L".doc", false}, Case{L".", false}}) {
    EXPECT_EQ(IsSupportMediaFormat(c.ext), c.ok) << (c.ext ? c.ext : L"(null)");
  }
}

TEST(InlayHelpersTest, StringTestsAndConversion) {
  EXPECT_TRUE(isCStringEqual("TandorVdo", "TandorVdo"));
  EXPECT_FALSE(isCStringEqual("TandorVdo", "tandorvdo"));
  EXPECT_FALSE(isCStringEqual(nullptr, "x"));
  EXPECT_TRUE(isCStringHasPrefix("https://x", "https://"));
  EXPECT_FALSE(isCStringHasPrefix("http:/", "http://"));
  EXPECT_FALSE(isCStringHasPrefix("abc", ""));

  const uint16_t text[] = {'a', 0xE9, 0x4E2D, 0};
  char* utf8 = ConvertPDTChar(text);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "a\xC3\xA9\xE4\xB8\xAD");
  delete[] utf8;
  const uint16_t lone[] = {0xD800, 0};
  EXPECT_EQ(ConvertPDTChar(lone), nullptr);
  EXPECT_EQ(ConvertPDTChar(nullptr), nullptr);
}

TEST(InlayHelpersTest, SplitPathParts) {
  wchar_t dir[1025], name[1025], ext[1025];
  SplitPath(L"/m/clip.final.FLV  ", dir, name, ext);
  EXPECT_STREQ(dir, L"/m/");
  EXPECT_STREQ(name, L"clip.final.FLV  ");
  EXPECT_STREQ(ext, L".FLV");
  SplitPath(L"plain", dir, name, ext);
  EXPECT_STREQ(dir, L"");
  EXPECT_STREQ(name, L"plain");
  EXPECT_STREQ(ext, L"");
  SplitPath(L"/a.b/c", nullptr, nullptr, ext);
  EXPECT_STREQ(ext, L".b/c");
  SplitPath(nullptr, dir, name, ext);  // nothing happens
}

TEST(InlayHelpersTest, LocalizedTextComesFromTheTable) {
  char path[] = "/tmp/inlay_strings_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(path);
    out << "# test table\n%d second\t%d Sekunde\nunknown\tunbekannt\n";
  }
  SetInlayLocalizableFileForTesting(path);
  EXPECT_EQ(stringMovieDuration(1), "1 Sekunde");
  EXPECT_EQ(InlayLocalized("unknown"), "unbekannt");
  EXPECT_EQ(InlayLocalized("not in it"), "not in it");
  SetInlayLocalizableFileForTesting("");
  EXPECT_EQ(InlayLocalized("unknown"), "unknown");
  unlink(path);
}

}  // namespace

TEST(InlayHelpersTest, AddressesInMessagesKeepNoCredentialsOrQuery) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/v/clip.flv", "http://127.0.0.1:8080/v/clip.flv"},
      {"https://ann:secret@media.example/talk.flv?token=abc#t=5", "https://media.example/talk.flv"},
      {"http://a@b@media.example", "http://media.example"},
      {"http://media.example/a@b.flv", "http://media.example/a@b.flv"},
      {"file:///talks/one.flv", "file:///talks/one.flv"},
      {"/talks/one.flv?x", "/talks/one.flv"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressForMessages(c.url), c.shown) << c.url;
}
