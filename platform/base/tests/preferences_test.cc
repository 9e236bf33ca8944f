/*
 * Exercises a string and string-array store kept as an XML property list, one file per id, in a
 * scratch folder. Values are written through one Preferences object, then read through another on
 * the same id or from the raw file text, so a value held only in memory cannot pass as stored.
 * Objects on one id meet only in the file: each answers from the values it holds until Synchronize
 * rereads them, and a write keeps what others have stored.
 */
#include "platform/base/preferences.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/tests/scratch_env.h"

namespace platform {
namespace {

class PreferencesTest : public platform::testing::ScratchEnvTest {
 protected:
  // A file that cannot be opened gives an empty string, so the searches for stored text then fail.
  std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string PrefsFile() { return root_ + "/config/qvxplayer/com.qvx.player.plist"; }
};

TEST_F(PreferencesTest, SetValueIsReadBackAndStoredAsXml) {
  {
    Preferences prefs("com.qvx.player");
    EXPECT_EQ(prefs.FilePath(), PrefsFile());
    EXPECT_FALSE(prefs.GetString("ClientBuildVersion"));
    ASSERT_TRUE(prefs.SetString("ClientBuildVersion", "31.4.2"));
    EXPECT_EQ(prefs.GetString("ClientBuildVersion"), "31.4.2");
  }
  // The first object is destroyed by now, so the value must come from what it left on disk.
  Preferences again("com.qvx.player");
  EXPECT_EQ(again.GetString("ClientBuildVersion"), "31.4.2");

  const std::string text = FileText(PrefsFile());
  EXPECT_NE(text.find("<?xml"), std::string::npos);
  EXPECT_NE(text.find("<key>ClientBuildVersion</key>"), std::string::npos);
  EXPECT_NE(text.find("<string>31.4.2</string>"), std::string::npos);

  struct stat st {};
  ASSERT_EQ(stat(PrefsFile().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode; 0600 lets the owner alone read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  // The iterator leaves out the dot entries, so a leftover temporary file would raise the count to
  // 2.
  for (const auto& e : std::filesystem::directory_iterator(root_ + "/config/qvxplayer")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(PreferencesTest, OneValueLeavesTheOthersAlone) {
  Preferences a("com.qvx.player");
  Preferences b("com.qvx.player");  // opened before a writes anything
  ASSERT_TRUE(a.SetString("ClientBuildVersion", "1"));
  ASSERT_TRUE(b.SetString("ClientServiceVersion", "2"));
  // Here a has not reread the file since b wrote. If it stored just the values it holds,
  // ClientServiceVersion would be lost.
  ASSERT_TRUE(a.SetString("ClientBuildVersion", "3"));

  Preferences c("com.qvx.player");
  EXPECT_EQ(c.GetString("ClientBuildVersion"), "3");
  EXPECT_EQ(c.GetString("ClientServiceVersion"), "2");

  ASSERT_TRUE(c.Remove("ClientBuildVersion"));
  // Removing a key that is not there counts as success.
  EXPECT_TRUE(c.Remove("NeverSet"));
  // Until now a still holds "3" from its own write. Synchronize must drop keys gone from the file,
  // not just add new ones.
  ASSERT_TRUE(a.Synchronize());
  EXPECT_FALSE(a.GetString("ClientBuildVersion"));
  EXPECT_EQ(a.GetString("ClientServiceVersion"), "2");
}

TEST_F(PreferencesTest, TextRoundTripsAndUnstorableTextIsRefused) {
  Preferences prefs("com.qvx.player");
  // Mixes markup characters, both quotes, three-byte and four-byte UTF-8, a tab and a newline. The
  // key below needs escaping as well.
  const std::string tricky = "a<b>&c \"q\" 'x' \xE2\x82\xAC \xF0\x9F\x98\x80\ttab\nline";
  ASSERT_TRUE(prefs.SetString("k&<>", tricky));
  Preferences again("com.qvx.player");
  EXPECT_EQ(again.GetString("k&<>"), tricky);

  // Each refusal has its own cause: a control character XML 1.0 forbids, a two-byte UTF-8 sequence
  // cut after its first byte, the well-formed but forbidden U+FFFF, and a NUL in the key. The
  // explicit length 3 keeps that NUL, where a plain literal would end at "b".
  EXPECT_FALSE(prefs.SetString("bad", std::string("a\x01z")));
  EXPECT_FALSE(prefs.SetString("bad", "\xC3"));
  EXPECT_FALSE(prefs.SetString("bad", "\xEF\xBF\xBF"));
  EXPECT_FALSE(prefs.SetString(std::string("b\0d", 3), "v"));
  Preferences third("com.qvx.player");
  EXPECT_FALSE(third.GetString("bad"));
  EXPECT_EQ(third.GetString("k&<>"), tricky);
}

TEST_F(PreferencesTest, OtherValueTypesInTheFileSurviveAWrite) {
  // Opening an ofstream creates no folders, so the path must exist first.
  std::filesystem::create_directories(root_ + "/config/qvxplayer");
  // The temporary stream closes at the end of this statement, which flushes the text before
  // Preferences reads it.
  std::ofstream(PrefsFile()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Count</key><integer>42</integer>
<key>Name</key><string>old</string>
</dict></plist>)";
  Preferences prefs("com.qvx.player");
  EXPECT_EQ(prefs.GetString("Name"), "old");
  EXPECT_FALSE(prefs.GetString("Count"));  // not a string
  ASSERT_TRUE(prefs.SetString("Name", "new"));
  const std::string text = FileText(PrefsFile());
  EXPECT_NE(text.find("<integer>42</integer>"), std::string::npos);
  EXPECT_NE(text.find("<string>new</string>"), std::string::npos);
}

TEST_F(PreferencesTest, StringArraysAreReadAndWritten) {
  std::filesystem::create_directories(root_ + "/config/qvxplayer");
  std::ofstream(PrefsFile()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Recent</key><array><string>44</string><integer>7</integer><string>1_1</string></array>
<key>Name</key><string>old</string>
</dict></plist>)";
  Preferences prefs("com.qvx.player");
  EXPECT_EQ(prefs.GetStringArray("Recent"), (std::vector<std::string>{"44", "1_1"}));  // the number is skipped
  EXPECT_FALSE(prefs.GetStringArray("Name"));  // not an array
  EXPECT_FALSE(prefs.GetString("Recent"));
  ASSERT_TRUE(prefs.SetStringArray("Recent", {"33", "49"}));
  ASSERT_TRUE(prefs.SetStringArray("Empty", {}));
  // One unstorable element refuses the whole array.
  EXPECT_FALSE(prefs.SetStringArray("Bad", {std::string("a\x01")}));
  const std::string text = FileText(PrefsFile());
  EXPECT_NE(text.find("<string>33</string>"), std::string::npos);
  EXPECT_NE(text.find("<string>old</string>"), std::string::npos);
  Preferences again("com.qvx.player");
  EXPECT_EQ(again.GetStringArray("Recent"), (std::vector<std::string>{"33", "49"}));
  // A stored empty array is a value of its own: a missing key would not compare equal to an empty
  // vector.
  EXPECT_EQ(again.GetStringArray("Empty"), std::vector<std::string>{});
  ASSERT_TRUE(again.SetString("Name", "new"));  // a string change keeps the arrays
  EXPECT_EQ(Preferences("com.qvx.player").GetStringArray("Recent"), (std::vector<std::string>{"33", "49"}));
}

TEST_F(PreferencesTest, SynchronizeSeesOutsideChangesAndReportsBrokenFiles) {
  Preferences prefs("com.qvx.player");
  ASSERT_TRUE(prefs.SetString("A", "1"));

  Preferences writer("com.qvx.player");
  ASSERT_TRUE(writer.SetString("A", "2"));
  EXPECT_EQ(prefs.GetString("A"), "1");
  ASSERT_TRUE(prefs.Synchronize());
  EXPECT_EQ(prefs.GetString("A"), "2");

  // The key A has no value here, and both dict and plist stay open.
  std::ofstream(PrefsFile(), std::ios::trunc) << "<plist><dict><key>A</key>";  // cut short
  EXPECT_FALSE(prefs.Synchronize());
  EXPECT_EQ(prefs.GetString("A"), "2");  // last values kept
  // A write replaces the broken file with what the object knows.
  ASSERT_TRUE(prefs.SetString("B", "3"));
  Preferences again("com.qvx.player");
  // The cut file had no value for A, so this "2" can only be the one prefs kept in memory and
  // wrote out along with B.
  EXPECT_EQ(again.GetString("A"), "2");
  EXPECT_EQ(again.GetString("B"), "3");
}

TEST_F(PreferencesTest, IdMustBeAPlainFileName) {
  for (const char* bad : {"", ".", "..", "../escape", "a/b"}) {
    Preferences prefs(bad);
    // An id that is refused leaves the path empty, and writing and synchronizing then fail.
    EXPECT_EQ(prefs.FilePath(), "") << bad;
    EXPECT_FALSE(prefs.SetString("k", "v")) << bad;
    EXPECT_FALSE(prefs.Synchronize()) << bad;
  }
  // Taken as a path from the qvxplayer folder, "../escape" would have landed here.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/config/escape.plist"));
}

}  // namespace
}  // namespace platform
