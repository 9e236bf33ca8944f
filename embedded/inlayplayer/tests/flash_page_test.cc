// The page texts, the file kind, and the trust files of Flash videos.
#include "embedded/inlayplayer/flash/flash_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "platform/base/bundle.h"
#include "platform/base/file_io.h"
#include "platform/base/preferences.h"
#include "platform/base/run_loop.h"
#include "platform/base/tests/scratch_env.h"

namespace {

// Replaces any existing content, and binary mode writes the text byte for byte. Callers check the
// result, so a failed preparation is not mistaken for a failure of the code under test.
bool Put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Written out by hand from the page layout, not copied from the code.
const char kExpectedMoviePage[] =
    "<html>\n"
    "<head>\n"
    "<title>HTML Example File</title>\n"
    "<script type=\"text/javascript\" language=\"JavaScript1.4\">\n"
    "<!--\n"
    "function SetFrame(parameterOne, parameterTwo)\n"
    "{\n"
    "  var movie = document.getElementById('movie');\n"
    "  movie.left = 0;\n"
    "  movie.top = 0;\n"
    "  movie.width = parameterOne;\n"
    "  movie.height = parameterTwo;\n"
    "}\n"
    "function StartMovie()\n"
    "{\n"
    "  document.getElementById('movie').Play();\n"
    "}\n"
    "function PauseMovie()\n"
    "{\n"
    "  document.getElementById('movie').StopPlay();\n"
    "}\n"
    "function GotoFrame(parameterOne)\n"
    "{\n"
    "  document.getElementById('movie').GotoFrame(parameterOne);\n"
    "}\n"
    "//-->\n"
    "</script>\n"
    "</head>\n"
    "<body bgcolor=\"#000000\" leftmargin=\"0\" topmargin=\"0\">\n"
    "<object id=\"movie0\" classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" "
    "codebase=\"https://get.example/fp#version=9,0,0,0\" width=\"150\" height=\"100\" align=\"middle\">\n"
    "<param name=\"allowscriptaccess\" value=\"always\" />\n"
    "<embed id=\"movie\" src=\" file:///talks/intro.swf\" menu=\"false\" quality=\"high\" width=\"150\" "
    "height=\"100\" name=\"movie\" align=\"middle\" type=\"application/x-shockwave-flash\" "
    "pluginspage=\"https://get.example/page\" />\n"
    "</object>\n"
    "<br />\n"
    "</body>\n"
    "</html>\n";

// The expected text for settings left empty: the codebase starts right at its # and pluginspage is
// an empty attribute. The space in front of the address in src belongs to the page, as in the
// movie page above.
const char kExpectedVideoPage[] =
    "<html>\n"
    "<head>\n"
    "<title>HTML Example File</title>\n"
    "<script type=\"text/javascript\" language=\"JavaScript1.4\">\n"
    "function SetFrame(parameterOne, parameterTwo)\n"
    "{\n"
    "  var movie = document.getElementById('movie');\n"
    "  movie.left = 0;\n"
    "  movie.top = 0;\n"
    "  movie.width = parameterOne;\n"
    "  movie.height = parameterTwo;\n"
    "}\n"
    "function SetReady()\n"
    "{\n"
    "  document.getElementById('movie').flv_setReady(true);\n"
    "}\n"
    "function StartMovie(strFLVPath)\n"
    "{\n"
    "  document.getElementById('movie').flv_open(strFLVPath, 3);\n"
    "}\n"
    "function PauseMovie()\n"
    "{\n"
    "  document.getElementById('movie').flv_pause();\n"
    "}\n"
    "function StopMovie()\n"
    "{\n"
    "  document.getElementById('movie').flv_stop();\n"
    "}\n"
    "function SeekMovie(nPos)\n"
    "{\n"
    "  document.getElementById('movie').flv_seek(nPos);\n"
    "}\n"
    "function FitSize()\n"
    "{\n"
    "  document.getElementById('movie').flv_setSize();\n"
    "}\n"
    "function GetCurrPos()\n"
    "{\n"
    "  return document.getElementById('movie').flv_getCurrPos();\n"
    "}\n"
    "function GetDuration()\n"
    "{\n"
    "  return document.getElementById('movie').flv_getDuration();\n"
    "}\n"
    "function GetPlayStatus()\n"
    "{\n"
    "  return document.getElementById('movie').flv_getPlayStatus();\n"
    "}\n"
    "</script>\n"
    "</head>\n"
    "<body bgcolor=\"#000000\" leftmargin=\"0\" topmargin=\"0\">\n"
    "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" codebase=\"#version=9,0,0,0\" "
    "width=\"550\" height=\"420\" id=\"movie0\" align=\"middle\">\n"
    "<param name=\"quality\" value=\"high\" />\n"
    "<param name=\"bgcolor\" value=\"#000000\" />\n"
    "<param name=\"allowscriptaccess\" value=\"always\" />\n"
    "<embed id=\"movie\" src=\" file:///res/player.swf\" menu=\"false\" quality=\"high\" width=\"550\" "
    "height=\"420\" name=\"movie\" align=\"middle\" type=\"application/x-shockwave-flash\" pluginspage=\"\" />\n"
    "</object>\n"
    "<br />\n"
    "</body>\n"
    "</html>\n";

TEST(FlashPageTest, MoviePageIsExactForAFixedURL) {
  // Two different addresses, so that swapping them shows: the location goes in front of the
  // version in codebase, the page into pluginspage.
  FlashSettings s;
  s.downloadLocation = "https://get.example/fp";
  s.downloadPage = "https://get.example/page";
  EXPECT_EQ(MakeFlashPage(g_htmlTemplate, "file:///talks/intro.swf", s), kExpectedMoviePage);
}

TEST(FlashPageTest, VideoPageIsExactWithEmptyLocations) {
  EXPECT_EQ(MakeFlashPage(g_htmlFLVTemplate, "file:///res/player.swf", FlashSettings{}), kExpectedVideoPage);
}

TEST(FlashPageTest, URLIsEscapedInsideTheAttribute) {
  // The address holds all five characters that need escaping: double quote, both angle brackets,
  // apostrophe and ampersand. Unescaped, its quote would end the src attribute and the rest would
  // become markup.
  const std::string page =
      MakeFlashPage(g_htmlTemplate, "file:///a\"><script>x('1')</script>&.swf", FlashSettings{});
  // Looks for the whole attribute, quotes included, so the address must also end where it should.
  EXPECT_NE(page.find("src=\" file:///a&quot;&gt;&lt;script&gt;x(&#39;1&#39;)&lt;/script&gt;&amp;.swf\""),
            std::string::npos);
  EXPECT_EQ(page.find("<script>x"), std::string::npos);
  // The only script element is the template's own.
  EXPECT_EQ(page.find("<script"), page.rfind("<script"));
}

TEST(FlashPageTest, KindIsTheFourCharactersFromTheLastDot) {
  // The cases pin down the rule: ".flvx" counts because only four characters are compared, ".fl"
  // is too short, capitals do not matter, and in "a.flv/b.swf" the last dot decides.
  struct Case {
    const char* url;
    bool video;
  } cases[] = {
      {"file:///a/b.flv", true},  {"file:///a/b.FLV", true},   {"file:///a/b.flvx", true},
      {"http://h/v.Flv", true},   {"file:///a/b.swf", false},  {"file:///a.flv/b.swf", false},
      {"file:///a/b.fl", false},  {"file:///a/noext", false},  {"", false},
  };
  // The address is added to the message, since a failure in the loop would otherwise not say which
  // case it was.
  for (const Case& c : cases) EXPECT_EQ(IsFlashVideoURL(c.url), c.video) << c.url;
}

// The preferences file is the bundle's, shared by every process that runs
// under the same XDG folders: each test that sets or clears a value gets
// folders of its own.
using FlashSettingsTest = platform::testing::ScratchEnvTest;

TEST_F(FlashSettingsTest, DefaultToEmptyLocationsAndATrustFolderUnderApplicationSupport) {
  const FlashSettings s = ReadFlashSettings();
  EXPECT_EQ(s.downloadLocation, "");
  EXPECT_EQ(s.downloadPage, "");
  EXPECT_EQ(s.settingsPage, "");
  const char* data = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative data folder, so the prefix is checked only for an absolute
  // one. Calling rfind with position 0 tests whether the path starts with the folder.
  if (data != nullptr && data[0] == '/') {
    EXPECT_EQ(s.trustFolder.rfind(std::string(data), 0), 0u) << s.trustFolder;
  }
  EXPECT_NE(s.trustFolder.find("/FlashPlayerTrust"), std::string::npos);
}

// ---- trust files ------------------------------------------------------------------------

class FlashTrustTest : public platform::testing::ScratchEnvTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp returns only from that function; the wrapper makes
    // this one stop too.
    ASSERT_NO_FATAL_FAILURE(ScratchEnvTest::SetUp());
    prefs.emplace(kInlayBundleIdentifier);
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_trust_XXXXXX";
    // mkdtemp writes the real name over the six X characters in place, so trust can be built from
    // dir only after this call.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The "deep" level does not exist yet, so the control has to create two levels of folders.
    trust = dir + "/deep/FlashPlayerTrust";
    ASSERT_TRUE(prefs->SetString(kFlashTrustFolderKey, trust));
    // The tests expect numbering to start at tandor1, so a count from an earlier test in the same
    // process must not carry over.
    ResetFlashTrustFileCountForTesting();
    // The run loop keeps a pointer to a member of this fixture, which TearDown takes back.
    platform::RunLoop::Current().SetClock(&clock);
    const char* app = std::getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    // The first test compares what is written to a trust file with this bundle's resource folder.
    bundle = platform::Bundle::Open(std::string(app) + "/inlayplayer.bundle");
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(bundle->Load());
  }
  void TearDown() override {
    // Pending work runs first, while the clock and the folders still exist. The clock is then
    // unhooked before the fixture destroys it, and the base class goes last because SetUp began
    // with it.
    platform::RunLoop::Current().RunUntilIdle();
    platform::RunLoop::Current().SetClock(nullptr);
    std::filesystem::remove_all(dir);
    ScratchEnvTest::TearDown();
  }
  std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read gives a text of its own, so it cannot pass for an empty one in a
    // comparison.
    if (!platform::ReadFile(path, 4096, bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(trust + "/" + name); }

  platform::ManualClock clock;
  std::optional<platform::Preferences> prefs;  // opened once the folders are the test's own
  std::unique_ptr<platform::Bundle> bundle;
  std::string dir, trust;
};

TEST_F(FlashTrustTest, TwoControlsWriteTheirOwnNumberedFiles) {
  // Held by pointer so that each control can be destroyed at a chosen point, since the
  // destructor's removal of the file is part of what is tested.
  auto a = std::make_unique<CPDFlashContainerControl>();
  auto b = std::make_unique<CPDFlashContainerControl>();
  a->SetFlashMovieURL("file:///talks/one.flv");
  b->SetFlashMovieURL("file:///talks/two.flv");
  EXPECT_EQ(a->FlashTrustFile(), trust + "/tandor1.cfg");
  EXPECT_EQ(b->FlashTrustFile(), trust + "/tandor2.cfg");

  // The resource folder's path, then exactly CR LF.
  const std::string resources = bundle->ResourcesFolder();
  // An empty path would let the comparisons below succeed on a bare line end.
  ASSERT_FALSE(resources.empty());
  const std::string content = Read(trust + "/tandor1.cfg");
  // Fatal on purpose: the checks below index from the end and need at least two bytes.
  ASSERT_EQ(content.size(), resources.size() + 2);
  EXPECT_EQ(content.substr(0, resources.size()), resources);
  EXPECT_EQ(static_cast<unsigned char>(content[content.size() - 2]), 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(content[content.size() - 1]), 0x0A);

  struct stat st;
  ASSERT_EQ(::stat((trust + "/tandor1.cfg").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. What remains is read and write for the owner
  // alone; the folder adds the search bit, 0700.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(trust.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A second video in the same control rewrites its own file.
  ASSERT_TRUE(Put(trust + "/tandor1.cfg", "x"));
  // The "x" just written is what makes the rewrite visible: with the old content still in place,
  // the check below would pass even if nothing had been written.
  a->SetFlashMovieURL("file:///talks/three.flv");
  EXPECT_EQ(a->FlashTrustFile(), trust + "/tandor1.cfg");
  EXPECT_EQ(Read(trust + "/tandor1.cfg"), resources + "\r\n");
  EXPECT_FALSE(Exists("tandor3.cfg"));

  a.reset();
  // Destroying one control removes its own file and leaves the other's, which goes only with its
  // own control.
  EXPECT_FALSE(Exists("tandor1.cfg"));
  EXPECT_TRUE(Exists("tandor2.cfg"));
  b.reset();
  EXPECT_FALSE(Exists("tandor2.cfg"));
}

TEST_F(FlashTrustTest, AnotherPlayersFileIsPassedOverAndSurvives) {
  // The folder must exist before the control's first write, so that the other player's file
  // already holds number 1.
  ASSERT_TRUE(createOrVerifyDirectoryPath(trust));
  ASSERT_TRUE(Put(trust + "/tandor1.cfg", "other"));
  auto a = std::make_unique<CPDFlashContainerControl>();
  a->SetFlashMovieURL("file:///talks/one.flv");
  // The taken number is skipped, not overwritten, and the next free one is used.
  EXPECT_EQ(a->FlashTrustFile(), trust + "/tandor2.cfg");
  a.reset();
  // Checked after the control is gone, so this covers removal as well as writing.
  EXPECT_EQ(Read(trust + "/tandor1.cfg"), "other");
  EXPECT_FALSE(Exists("tandor2.cfg"));
}

TEST_F(FlashTrustTest, ALinkInTheWayIsNotFollowed) {
  ASSERT_TRUE(createOrVerifyDirectoryPath(trust));
  const std::string victim = dir + "/victim";
  ASSERT_TRUE(Put(victim, "v"));
  // The link points at an existing file, so opening it for writing in the usual way would succeed
  // and change the victim.
  std::filesystem::create_symlink(victim, trust + "/tandor1.cfg");
  auto a = std::make_unique<CPDFlashContainerControl>();
  a->SetFlashMovieURL("file:///talks/one.flv");
  // A link counts as a taken name, just like a plain file.
  EXPECT_EQ(a->FlashTrustFile(), trust + "/tandor2.cfg");
  a.reset();
  // Neither the write nor the cleanup may have touched the link or its target.
  EXPECT_EQ(Read(victim), "v");
  EXPECT_TRUE(std::filesystem::is_symlink(trust + "/tandor1.cfg"));
}

TEST_F(FlashTrustTest, AFlashMovieWritesNoTrustFile) {
  auto a = std::make_unique<CPDFlashContainerControl>();
  a->SetFlashMovieURL("file:///talks/one.swf");
  // Only Flash videos get a trust file; for an .swf address the name stays empty and nothing
  // appears in the folder.
  EXPECT_EQ(a->FlashTrustFile(), "");
  EXPECT_FALSE(Exists("tandor1.cfg"));
}

TEST_F(FlashTrustTest, NoFolderNoFile) {
  // A plain file where the folder should be.
  ASSERT_TRUE(Put(dir + "/deep", "f"));
  auto a = std::make_unique<CPDFlashContainerControl>();
  // The trust path runs through "deep", which is now a plain file, so the folder cannot be
  // created.
  a->SetFlashMovieURL("file:///talks/one.flv");
  EXPECT_EQ(a->FlashTrustFile(), "");
  // The address is kept all the same: a missing trust file does not stop the control from taking
  // the movie.
  EXPECT_FALSE(a->isEmptyFlashPath());
}

TEST(FlashFolderTest, CreateOrVerify) {
  EXPECT_FALSE(createOrVerifyDirectoryPath(""));
  // The root already exists, so there is nothing to create and the answer is yes.
  EXPECT_TRUE(createOrVerifyDirectoryPath("/"));
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_dir_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // Three missing levels and a trailing slash in one call.
  EXPECT_TRUE(createOrVerifyDirectoryPath(dir + "/a/b/c/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b/c"));
  ASSERT_TRUE(Put(dir + "/f", "f"));
  // The path exists but is not a folder; in the next line a plain file stands where a parent
  // folder is needed. Both have to be refused.
  EXPECT_FALSE(createOrVerifyDirectoryPath(dir + "/f"));
  EXPECT_FALSE(createOrVerifyDirectoryPath(dir + "/f/g"));
  std::filesystem::remove_all(dir);
}

}  // namespace
