/*
 * Checks the helper between the framework and its client: the calls it passes to the client's
 * delegate, the trace functions, the cached component list and the settings file. A test gets an
 * empty folder, prepares files, digests and delegate answers in it, builds a helper or a settings
 * object, and reads back answers, files and trace lines. The preparation must come first, because
 * the helper decides in its constructor whether the cache is valid and deletes other builds'
 * caches there. The trace delegate and the settings folder's environment variable belong to the
 * whole process, so teardown puts them back.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_config.h"
#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"

namespace fs = std::filesystem;

namespace {

// A client delegate with fixed answers that keeps every trace line.
class RecordingDelegate : public IGpcFuzzyWindowDelegate {
 public:
  void stopGpc() override {}
  std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY) override { return "t"; }
  std::string getFakeClientAppVersion() override { return version; }
  std::string getAppPListPath() override { return ""; }
  std::string getAppLastPositionFile() override { return ""; }
  std::string getDefInstallPath() override { return install; }
  std::string getGpcWindowTitle() override { return ""; }
  bool isGpcSupportSSL() override { return false; }
  // A letter for the level is put before the line, so a test can tell an error from an information
  // line with the same text.
  void traceInfo(const std::string& l) override { lines.push_back("I " + l); }
  void traceWarning(const std::string& l) override { lines.push_back("W " + l); }
  void traceError(const std::string& l) override { lines.push_back("E " + l); }
  // The digest is the file's content behind "digest:", so expected values can be written by hand:
  // a file holding "list" gives "digest:list". A missing or empty file gives an empty digest.
  std::string sha256(const char* path) override {
    std::ifstream in(path, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), {});
    return body.empty() ? "" : "digest:" + body;
  }
  // The whole line must match, with its level letter and its prefix.
  bool Traced(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  std::string version, install;
  std::vector<std::string> lines;
};

class FuzzyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and neighbouring tests out of one
    // another's files.
    root_ = fs::temp_directory_path() /
            ("pwp_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same name may have left; a leftover cache or settings
    // file would change the outcome.
    fs::remove_all(root_);
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "install");
    // The value is copied because the pointer from getenv may not survive the setenv that follows.
    // An unset variable and an empty one both become "", and teardown then unsets it.
    old_config_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    config_ = (root_ / "fuzzy.plist").string();
  }
  void TearDown() override {
    // The delegates are local to the tests and already gone here, so a trace line must not find
    // its way to one of them.
    SetFuzzyWindowTraceDelegate(nullptr);
    if (old_config_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    }
    fs::remove_all(root_);
  }
  void Write(const fs::path& p, const std::string& body) { std::ofstream(p, std::ios::binary) << body; }
  std::string install() const { return (root_ / "install").string(); }

  fs::path root_;
  std::string old_config_;
  std::string config_;
};

// ---- The contract across binaries ----

std::vector<std::pair<int, std::string>>* g_calls = nullptr;
// The bundle takes a plain function pointer, which cannot carry a captured vector, so the calls go
// through g_calls. It must point to a vector for as long as the delegate can be called.
void RecordSlot(int slot, const char* text) { g_calls->push_back({slot, text}); }

// The delegate is compiled in a separate bundle and reports the number of the slot that was
// entered. The caller reaches virtual methods by their position in the class, so moving or
// inserting one in the interface shows up here as a wrong number, although both sides still
// compile.
TEST_F(FuzzyWindowTest, DelegateBuiltApartIsCalledSlotForSlot) {
  auto bundle = platform::Bundle::OpenNamed(PWP_TEST_BUNDLES, "plugwaitpane_slot_delegate");
  ASSERT_TRUE(bundle);
  auto create = bundle->GetFunctionAs<void* (*)(void (*)(int, const char*))>("CreateSlotDelegate");
  auto destroy = bundle->GetFunctionAs<void (*)(void*)>("DestroySlotDelegate");
  ASSERT_NE(create, nullptr);
  ASSERT_NE(destroy, nullptr);
  std::vector<std::pair<int, std::string>> calls;
  g_calls = &calls;
  void* raw = create(&RecordSlot);
  // A cast from void* does not adjust the address, so it is right only if the bundle hands out a
  // pointer to this very interface.
  auto* delegate = static_cast<IGpcFuzzyWindowDelegate*>(raw);
  {
    // The inner block ends the helper's life before the delegate it points to is destroyed.
    GpcFuzzyWindowHelper helper(delegate, config_);
    // The constructor asks for the build identifier (3) and the install
    // folder (6), and traces through slot 9.
    bool asked3 = false, asked6 = false;
    for (auto& [slot, text] : calls) {
      asked3 |= slot == 3;
      asked6 |= slot == 6;
      if (slot == 9) {
        EXPECT_TRUE(text.starts_with("Fuzzy Window ")) << text;
      }
    }
    EXPECT_TRUE(asked3);
    EXPECT_TRUE(asked6);
    // Drops the constructor's own calls, so that the list below holds exactly the calls made by
    // the test.
    calls.clear();

    // The calls run in slot order, from 0 to 13. Those made on the helper pass straight through,
    // while the last one is made on the delegate itself.
    helper.stopGpc();
    EXPECT_EQ(helper.getLocalizedLanguageId(), "lang-1");
    EXPECT_EQ(helper.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME), "text-2");
    EXPECT_EQ(helper.getFakeClientAppVersion(), "T33_33_1_2");
    EXPECT_EQ(helper.getAppPListPath(), "/plist-4");
    EXPECT_EQ(helper.getAppLastPositionFile(), "/position-5");
    EXPECT_EQ(helper.getDefInstallPath(), "/install-6");
    EXPECT_EQ(helper.getGpcWindowTitle(), "title-7");
    EXPECT_TRUE(helper.isGpcSupportSSL());
    // Lines handed to the helper arrive as they are, "i" and not "Fuzzy Window i"; the prefix is
    // added by the trace functions.
    helper.traceInfo("i");
    helper.traceWarning("w");
    helper.traceError("e");
    EXPECT_EQ(helper.sha256("/f"), "sha-/f");
    delegate->onWindowDisappear();
    const std::vector<std::pair<int, std::string>> want = {
        {0, ""}, {1, "lang-1"}, {2, "2"}, {3, "T33_33_1_2"}, {4, "/plist-4"}, {5, "/position-5"},
        {6, "/install-6"}, {7, "title-7"}, {8, ""}, {9, "i"}, {10, "w"}, {11, "e"}, {12, "sha-/f"}, {13, ""}};
    EXPECT_EQ(calls, want);

    // Keys the contract does not list have no text.
    calls.clear();
    EXPECT_EQ(helper.getLocailizedStringValueByKey(static_cast<FUZZY_WINDOW_STRING_KEY>(5)), "");
    EXPECT_EQ(helper.getLocailizedStringValueByKey(static_cast<FUZZY_WINDOW_STRING_KEY>(-1)), "");
    // The last and the first listed key, 4 and 0, still reach the delegate, so the range check
    // cuts off neither end.
    EXPECT_EQ(helper.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_CONNECTING), "text-4");
    EXPECT_EQ(helper.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_MEETING_TOPIC), "text-0");
  }
  // The trace functions let go of the delegate before it is destroyed, as a later line would
  // otherwise call into a dead object. g_calls is cleared last, so that it is valid for as long as
  // the delegate exists.
  SetFuzzyWindowTraceDelegate(nullptr);
  destroy(raw);
  g_calls = nullptr;
}

// Implements only what it must: the class's own defaults answer the rest.
class BareDelegate : public IGpcFuzzyWindowDelegate {
 public:
  void stopGpc() override {}
  std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY) override { return ""; }
  std::string getFakeClientAppVersion() override { return ""; }
  std::string getAppPListPath() override { return ""; }
  std::string getAppLastPositionFile() override { return ""; }
  std::string getDefInstallPath() override { return ""; }
  std::string getGpcWindowTitle() override { return ""; }
  bool isGpcSupportSSL() override { return false; }
  void traceInfo(const std::string&) override {}
  void traceWarning(const std::string&) override {}
  void traceError(const std::string&) override {}
  std::string sha256(const char*) override { return ""; }
};

TEST_F(FuzzyWindowTest, DelegateWithoutOverridesSpeaksEnglishAndIgnoresTheWindowGoing) {
  BareDelegate bare;
  GpcFuzzyWindowHelper helper(&bare, config_);
  EXPECT_EQ(helper.getLocalizedLanguageId(), "English");
  bare.onWindowDisappear();  // nothing to see, and nothing breaks

  // Without a delegate the helper answers by itself: English, empty texts and no SSL. It has no
  // build identifier either, so there is no cache path and a fresh list is needed.
  GpcFuzzyWindowHelper none(nullptr, config_);
  EXPECT_EQ(none.getLocalizedLanguageId(), "English");
  EXPECT_EQ(none.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_PREPARING), "");
  EXPECT_EQ(none.sha256("/x"), "");
  EXPECT_FALSE(none.isGpcSupportSSL());
  EXPECT_TRUE(none.isNeedUpdateGpcIni());
  EXPECT_EQ(none.getSavedGpcIniPath(), "");
}

// ---- The trace front ----

TEST_F(FuzzyWindowTest, TraceLinesAreCutAt4095CharactersAndNeverReadAsFormats) {
  RecordingDelegate d;
  SetFuzzyWindowTraceDelegate(&d);
  // 5000 characters are more than a line may hold. The limit counts the formatted text alone, as
  // the prefix comes on top of the 4095.
  const std::string long_text(5000, 'x');
  trace_info("%s", long_text.c_str());
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0], "I Fuzzy Window " + std::string(4095, 'x'));
  // A line with a percent sign in its text reaches the delegate unchanged.
  trace_warning("name=%s", "100%s %n");
  trace_error("code %d", 7);
  ASSERT_EQ(d.lines.size(), 3u);
  EXPECT_EQ(d.lines[1], "W Fuzzy Window name=100%s %n");
  EXPECT_EQ(d.lines[2], "E Fuzzy Window code 7");
  SetFuzzyWindowTraceDelegate(nullptr);
  // With no delegate set the line is lost without harm, and the count stays at 3.
  trace_info("dropped");
  EXPECT_EQ(d.lines.size(), 3u);
}

// ---- The cached component list ----

TEST_F(FuzzyWindowTest, CachePathIsTheInstallFolderAndTheIdentifier) {
  RecordingDelegate d;
  d.version = "T33_33_1_2";
  d.install = "/Users/u/Library/Application Support/Tandor Folder/T33";
  GpcFuzzyWindowHelper helper(&d, config_);
  EXPECT_EQ(helper.getSavedGpcIniPath(), "/Users/u/Library/Application Support/Tandor Folder/T33/GPCINI_T33_33_1_2");
  // No such file exists, so the check ends at the missing file and a list has to be fetched.
  EXPECT_TRUE(helper.isNeedUpdateGpcIni());
  EXPECT_TRUE(d.Traced("I Fuzzy Window GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni isFileExist=false"));
}

TEST_F(FuzzyWindowTest, ValidCacheIsUsedAndOtherBuildsCachesStay) {
  Write(root_ / "install" / "GPCINI_T33_33_1_2", "list");
  Write(root_ / "install" / "GPCINI_T32_32_0_1", "old");
  {
    FuzzyWindowConfig config(config_);
    // The digest is stored under the build identifier and equals what the delegate computes for a
    // file holding "list", so the cache counts as valid. The block closes the settings before the
    // helper opens the same file.
    config.setObject(FuzzyConfigObject::String("digest:list"), "T33_33_1_2");
  }
  RecordingDelegate d;
  d.version = "T33_33_1_2";
  d.install = install();
  GpcFuzzyWindowHelper helper(&d, config_);
  EXPECT_FALSE(helper.isNeedUpdateGpcIni());
  // Other builds' caches are cleared away only when the current one is not valid, so this one
  // stays.
  EXPECT_TRUE(fs::exists(root_ / "install" / "GPCINI_T32_32_0_1"));
  EXPECT_TRUE(fs::exists(root_ / "install" / "GPCINI_T33_33_1_2"));
  EXPECT_TRUE(d.Traced(
      "I Fuzzy Window GpcFuzzyWindowHelper::checkIsNeedUpdateGpcIni strHashFromPlist=digest:list, hashValue=digest:list"));
  // A valid cache takes no fresh list.
  Write(root_ / "fresh", "new list");
  // The helper refuses the copy and returns false, and the content read below is still the old
  // one.
  EXPECT_FALSE(helper.saveGpcIniFile((root_ / "fresh").c_str()));
  std::ifstream in(root_ / "install" / "GPCINI_T33_33_1_2");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "list");
}

TEST_F(FuzzyWindowTest, CacheStaleOrUnknownDeletesOtherCachesAndKeepsTheCurrent) {
  struct Case {
    const char* name;
    const char* stored;  // null: nothing stored
  } cases[] = {{"no digest", nullptr}, {"empty digest", ""}, {"other digest", "digest:else"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case would find the digest stored by the one before it; "no digest" needs a
    // settings file that does not exist.
    fs::remove(config_);
    Write(root_ / "install" / "GPCINI_T33_33_1_2", "list");
    Write(root_ / "install" / "GPCINI_T32_32_0_1", "old");
    // The prefix alone, with no identifier behind it, also counts as a cache of another build and
    // goes. keep.txt lacks the prefix and stays.
    Write(root_ / "install" / "GPCINI_", "bare prefix");
    Write(root_ / "install" / "keep.txt", "not a cache");
    if (c.stored) FuzzyWindowConfig(config_).setObject(FuzzyConfigObject::String(c.stored), "T33_33_1_2");
    RecordingDelegate d;
    d.version = "T33_33_1_2";
    d.install = install();
    GpcFuzzyWindowHelper helper(&d, config_);
    EXPECT_TRUE(helper.isNeedUpdateGpcIni());
    // The current file stays although its digest does not match: being stale asks for a fresh list
    // and does not remove the old one.
    EXPECT_TRUE(fs::exists(root_ / "install" / "GPCINI_T33_33_1_2"));
    EXPECT_FALSE(fs::exists(root_ / "install" / "GPCINI_T32_32_0_1"));
    EXPECT_FALSE(fs::exists(root_ / "install" / "GPCINI_"));
    EXPECT_TRUE(fs::exists(root_ / "install" / "keep.txt"));
  }
}

TEST_F(FuzzyWindowTest, IdentifierThatIsNoPlainNameNamesNoFileAndDeletesNothing) {
  // Names that would point outside the install folder, or at it.
  const std::string ids[] = {"", ".", "..", "../GPCINI_T32", "a/b", std::string("T33\0x", 5)};
  fs::create_directories(root_ / "GPCINI_T32");
  // The last identifier has a NUL byte inside, kept by the explicit length of 5. A file call that
  // takes a C string would stop there and see T33.
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    Write(root_ / "install" / "GPCINI_T32_32_0_1", "old");
    RecordingDelegate d;
    d.version = id;
    d.install = install();
    GpcFuzzyWindowHelper helper(&d, config_);
    EXPECT_EQ(helper.getSavedGpcIniPath(), "");
    EXPECT_TRUE(helper.isNeedUpdateGpcIni());
    // With no valid name for the current cache the clearing does not run at all, so even an
    // ordinary cache of another build survives.
    EXPECT_TRUE(fs::exists(root_ / "install" / "GPCINI_T32_32_0_1"));
    EXPECT_TRUE(fs::exists(root_ / "GPCINI_T32"));
  }
  // A relative install folder names no cache either.
  RecordingDelegate d;
  d.version = "T33_33_1_2";
  d.install = "relative/folder";
  GpcFuzzyWindowHelper helper(&d, config_);
  EXPECT_EQ(helper.getSavedGpcIniPath(), "");
}

TEST_F(FuzzyWindowTest, FreshListReplacesAReadOnlyCacheAndIsKeptReadOnlyWithItsDigest) {
  // The old cache is made read-only, as a saved one is, so that opening it for writing would fail
  // for an ordinary user. Saving has to replace the file and not write into it.
  const fs::path cache = root_ / "install" / "GPCINI_T33_33_1_2";
  Write(cache, "stale");
  ::chmod(cache.c_str(), 0444);
  RecordingDelegate d;
  d.version = "T33_33_1_2";
  d.install = install();
  GpcFuzzyWindowHelper helper(&d, config_);
  ASSERT_TRUE(helper.isNeedUpdateGpcIni());
  Write(root_ / "fresh", "fresh list");
  ASSERT_TRUE(helper.saveGpcIniFile((root_ / "fresh").c_str()));
  std::ifstream in(cache, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "fresh list");
  struct stat st;
  ASSERT_EQ(::stat(cache.c_str(), &st), 0);
  // Nobody may write the new cache, its owner included.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // The digest of the new content is stored under the build identifier, where a helper built later
  // will look it up and find the cache valid.
  auto stored = FuzzyWindowConfig(config_).objectForKey("T33_33_1_2");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, FuzzyConfigObject::String("digest:fresh list"));
  // The need-update answer was decided at construction and stays.
  EXPECT_TRUE(helper.isNeedUpdateGpcIni());
  // A missing source is reported and keeps the cache.
  EXPECT_FALSE(helper.saveGpcIniFile((root_ / "missing").c_str()));
  // 2 is ENOENT, the system's code for a file that does not exist.
  EXPECT_TRUE(d.Traced("E Fuzzy Window GpcFuzzyWindowManager::saveGpcIniFile,errorcode = 2"));
}

// ---- Settings ----

TEST_F(FuzzyWindowTest, SettingsFileWrittenByHandIsRead) {
  // A settings file as another writer leaves it.
  Write(config_,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "<key>TANDOR_ANIMATION_DELAY_TIME</key><real>2.25</real>\n"
        "<key>TANDOR_TOTAL_JOIN_MEETING_COUNT</key><integer>3</integer>\n"
        "<key>T33_33_1_2</key><string>ab01</string>\n"
        "</dict></plist>\n");
  // The file holds the three kinds that the settings use, real, integer and string, once each.
  FuzzyWindowConfig config(config_);
  EXPECT_EQ(*config.objectForKey("TANDOR_ANIMATION_DELAY_TIME"), FuzzyConfigObject::Real(2.25));
  EXPECT_EQ(*config.objectForKey("TANDOR_TOTAL_JOIN_MEETING_COUNT"), FuzzyConfigObject::Unsigned(3));
  EXPECT_EQ(*config.objectForKey("T33_33_1_2"), FuzzyConfigObject::String("ab01"));
  // Not stored: the built-in default.
  EXPECT_DOUBLE_EQ(config.objectForKey("TANDOR_ANIMATION_DURATION")->doubleValue(), 0.6);
}

TEST_F(FuzzyWindowTest, SettingsAreSavedAtOnceWithTheirKinds) {
  {
    FuzzyWindowConfig config(config_);
    config.setObject(FuzzyConfigObject::Real(12.5), "TANDOR_TOTAL_JOIN_MEETING_TIME");
    config.setObject(FuzzyConfigObject::Unsigned(4), "TANDOR_TOTAL_JOIN_MEETING_COUNT");
  }
  // No save was asked for; the file is read straight after the setters, so they must have written
  // it.
  std::ifstream in(config_, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  // The real is matched without its closing tag, because a writer may add zeros behind 12.5. The
  // integer has one spelling and is matched whole.
  EXPECT_NE(xml.find("<key>TANDOR_TOTAL_JOIN_MEETING_TIME</key>\n\t<real>12.5"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<key>TANDOR_TOTAL_JOIN_MEETING_COUNT</key>\n\t<integer>4</integer>"), std::string::npos) << xml;
  struct stat st;
  ASSERT_EQ(::stat(config_.c_str(), &st), 0);
  // Group and others get no rights at all on the settings file.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(FuzzyWindowTest, FreshSystemGivesTheDefaultsAndSaysSo) {
  RecordingDelegate d;
  SetFuzzyWindowTraceDelegate(&d);
  {
    // The file in the preferences folder, created empty.
    FuzzyWindowConfig config;
    // The preferences folder lies under XDG_CONFIG_HOME, which the fixture points into the test's
    // own folder, so the user's real settings are not touched.
    EXPECT_EQ(config.path(), platform::paths::PreferencesFolder(false) + "/com.brantel.tandor.fuzzyWindowConfig.plist");
    EXPECT_TRUE(fs::exists(config.path()));
    auto duration = config.objectForKey("TANDOR_ANIMATION_DURATION");
    ASSERT_TRUE(duration);
    EXPECT_EQ(*duration, FuzzyConfigObject::Real(0.6));
    EXPECT_DOUBLE_EQ(config.objectForKey("TANDOR_ANIMATION_DELAY_TIME")->doubleValue(), 1.5);
    // The total joining time has no built-in default, so asking for it before it was stored gives
    // null, and callers have to allow for that.
    EXPECT_EQ(config.objectForKey("TANDOR_TOTAL_JOIN_MEETING_TIME"), nullptr);
  }
  // The two lines differ in level: a key that falls back to a default is traced as information,
  // one without a default as an error.
  EXPECT_TRUE(d.Traced("I Fuzzy Window FuzzyWindowConfig: Not find key=TANDOR_ANIMATION_DURATION in Info.plist"));
  EXPECT_TRUE(d.Traced("E Fuzzy Window FuzzyWindowConfig: Not find key=TANDOR_TOTAL_JOIN_MEETING_TIME in _defaultDict"));
}

TEST_F(FuzzyWindowTest, StoredDigestWithNulBytesIsReadAndMatchesNothing) {
  // Found by the settings fuzz target: raw NUL bytes inside a string.
  const std::string xml = std::string(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>T33_33_1_2</key><string>digest:list") + std::string("\x00\x00\x00", 3) + "</string></dict></plist>\n";
  Write(config_, xml);
  Write(root_ / "install" / "GPCINI_T33_33_1_2", "list");
  FuzzyWindowConfig config(config_);
  auto stored = config.objectForKey("T33_33_1_2");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, FuzzyConfigObject::Kind::kString);
  // How much survives behind the NUL bytes is left to the property list reader, so only the start
  // is checked.
  EXPECT_TRUE(stored->text.starts_with("digest:list"));
  RecordingDelegate d;
  d.version = "T33_33_1_2";
  d.install = install();
  GpcFuzzyWindowHelper helper(&d, config_);
  // Follows from the text that was read: if any NUL byte was kept, the digest differs from
  // "digest:list" and a fresh list is needed; if the reader cut the text there, the two match.
  EXPECT_EQ(helper.isNeedUpdateGpcIni(), stored->text != "digest:list");
}

TEST_F(FuzzyWindowTest, UnreadableSettingsFallBackToDefaultsAndWriteNothing) {
  Write(config_, "not a property list");
  FuzzyWindowConfig config(config_);
  EXPECT_FALSE(config.readable());
  // On an unreadable file the setter does nothing: the value is neither kept in memory, as the
  // null below shows, nor written. The broken file keeps its content, while the built-in defaults
  // still answer.
  config.setObject(FuzzyConfigObject::Unsigned(1), "TANDOR_TOTAL_JOIN_MEETING_COUNT");
  EXPECT_EQ(config.objectForKey("TANDOR_TOTAL_JOIN_MEETING_COUNT"), nullptr);
  EXPECT_DOUBLE_EQ(config.objectForKey("TANDOR_ANIMATION_DURATION")->doubleValue(), 0.6);
  std::ifstream in(config_);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "not a property list");
}

}  // namespace
