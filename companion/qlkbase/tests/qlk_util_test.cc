#include "companion/qlkbase/qlk_util.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "outside/tndrlogger/tndr_logger.h"

namespace {

TEST(QLKUtilTest, IsNewerVersion) {
  struct Case {
    const char *candidate, *local;
    bool newer;
  } cases[] = {
      {"1.2.10", "1.2.9", true}, {"1.2.9", "1.2.10", false}, {"1.2", "1.2.0", true},  {"1.2b", "1.2a", true},
      {"1,2", "1.2", false},     {"1.2", "1.2", false},      {"1. 3", "1.2", true},   {"1.02", "1.2", false},
      {"1..3", "1.0.2", true},   {"99999999999999999999.1", "99999999999999999998.1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(QLKUtil::isNewerVersion(c.candidate, c.local), c.newer) << c.candidate << " " << c.local;
}

TEST(QLKUtilTest, IsTandorBundleNewerVersion) {
  struct Case {
    const char *candidate, *local;
    bool newer;
  } cases[] = {
      {"2.0.5.1", "1.0.6.1", false}, {"1.0.5.2", "1.0.5.1", true}, {"1.2.3", "1.2.3.4", true},
      {"1.0.6.1", "2.0.5.1", true},  {"2.0.5.1", "1.0.5.1", true}, {"1.0.5.01", "1.0.5.1", false},
      {"1.0.5.1", "1.0.5.1", false}, {"1.9.5.1", "1.2.5.1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QLKUtil::isTandorBundleNewerVersion(c.candidate, c.local), c.newer) << c.candidate << " " << c.local;
}

TEST(QLKUtilTest, EncodeURLString) {
  EXPECT_EQ(QLKUtil::encodeURLString("a b&c"), "a+b%26c");
  EXPECT_EQ(QLKUtil::encodeURLString("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(QLKUtil::encodeURLString("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(QLKUtil::encodeURLString("#/=%\n"), "%23%2F%3D%25%0A");
  EXPECT_EQ(QLKUtil::encodeURLString(""), "");
}

TEST(QLKUtilTest, Trim) {
  EXPECT_EQ(QLKUtil::trimLeadingCharactersInSet(" /", " //a b/ "), "a b/ ");
  EXPECT_EQ(QLKUtil::trimTrailingCharactersInSet(" /", " //a b/ "), " //a b");
  EXPECT_EQ(QLKUtil::trimLeadingCharactersInSet(" ", "   "), "");
  EXPECT_EQ(QLKUtil::trimTrailingCharactersInSet(" ", "   "), "");
}

TEST(QLKUtilTest, LanguageNames) {
  struct Case {
    const char *code, *name;
  } cases[] = {{"", "English"}, {"1", "English"}, {"17", "English"}, {"99", "English"}, {"3", "zh_CN"},
               {"7", "French"}, {"8", "French"}, {"12", "es_419"},  {"20", "pl"},      {"16", "ru"}};
  for (const Case& c : cases) EXPECT_EQ(QLKUtil::localizedExtName(c.code), c.name) << c.code;
  QLKUtil::setResourceBundle(nullptr);
  EXPECT_EQ(QLKUtil::localize("Cancel", "7"), "Cancel");
}

TEST(QLKUtilTest, LocalizeReadsTheLanguagesTable) {
  std::string root = (std::filesystem::temp_directory_path() / "qlk_loc_XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  std::filesystem::create_directories(root + "/qlkbase.bundle/Resources");
  const char* plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
  std::ofstream(root + "/qlkbase.bundle/Info.plist") << plist << "</dict></plist>\n";
  std::ofstream(root + "/qlkbase.bundle/Resources/Localizable_French.strings")
      << plist << "<key>Cancel</key><string>Annuler</string></dict></plist>\n";
  std::unique_ptr<platform::Bundle> bundle = platform::Bundle::Open(root + "/qlkbase.bundle");
  ASSERT_TRUE(bundle);
  QLKUtil::setResourceBundle(bundle.get());
  EXPECT_EQ(QLKUtil::localize("Cancel", "8"), "Annuler");
  EXPECT_EQ(QLKUtil::localize("Retry", "7"), "Retry");
  EXPECT_EQ(QLKUtil::localize("Cancel", "1"), "Cancel");
  QLKUtil::setResourceBundle(nullptr);
  std::filesystem::remove_all(root);
}

TEST(QLKUtilTest, JSONReaderValues) {
  TNDRError e;
  QLKValue v = QLKUtil::JSONStringToObject(R"([null, true, 1.5, -2, "s", {"k": []}])", &e);
  ASSERT_TRUE(v.isArray());
  ASSERT_EQ(v.array().size(), 6u);
  EXPECT_TRUE(v.array()[0].isNull());
  EXPECT_TRUE(v.array()[1].boolValue());
  EXPECT_EQ(v.array()[2].number(), 1.5);
  EXPECT_EQ(v.array()[3].number(), -2);
  EXPECT_TRUE(v.array()[5]["k"].isArray());
  EXPECT_TRUE(QLKUtil::JSONStringToObject("\"only\" junk", &e).isText());
  EXPECT_TRUE(QLKUtil::JSONStringToObject("// c\n7", &e).isNumber());
  EXPECT_TRUE(QLKUtil::JSONStringToObject("\xE2\x80\xA8{}", &e).isDictionary());

  e = {};
  EXPECT_TRUE(QLKUtil::JSONStringToObject("nope", &e).isAbsent());
  EXPECT_EQ(e.domain, QLKCommonErrorDomain);
  EXPECT_FALSE(e.localizedDescription.empty());
  EXPECT_TRUE(QLKUtil::JSONStringToObject(std::string(100000, '['), &e).isAbsent());
}

TEST(QLKUtilTest, JSONWriter) {
  std::string json;
  TNDRError e;
  QLKValue d(QLKValue::Dictionary{});
  d.dictionary()["n"] = 1001;
  d.dictionary()["f"] = 0.5;
  d.dictionary()["t"] = "a/\xC3\xA9\"";
  ASSERT_TRUE(QLKUtil::objectToJSONString(d, &json, &e));
  EXPECT_EQ(json, "{\n  \"f\": 0.5,\n  \"n\": 1001,\n  \"t\": \"a\\/\\u00e9\\\"\"\n}");
  EXPECT_FALSE(QLKUtil::objectToJSONString(QLKValue("x"), &json, &e));
  EXPECT_EQ(e.domain, QLKCommonErrorDomain);
  EXPECT_EQ(e.localizedDescription.rfind("Error: Object type incorrect, only dictionary/array/string/number acceptable.", 0), 0u);
}

TEST(QLKUtilTest, BrowserInfoLine) {
  std::vector<std::pair<int, std::string>> lines;
  TNDRLogger::sharedLogger().setSinkForTesting(
      [&](int level, const std::string&, const std::string& text) { lines.emplace_back(level, text); });
  QLKUtil::logBrowserInfo("12%120.0");
  QLKUtil::logBrowserInfo("4%1");
  QLKUtil::logBrowserInfo("");
  TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].second, "Launch info     -     Browser: Chrome, version: 120.0");
  EXPECT_EQ(lines[1].second, "Launch info     -     Browser: unknown (type: 4), version: 1");
  EXPECT_EQ(lines[2].first, 4);
}

class RemoteLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLKUtil::setRemoteLogRequesterForTesting(
        [this](const std::string& url, TNDRDataCompleteBlock complete, TNDRErrorBlock) {
          urls.push_back(url);
          if (complete) complete({});
        });
    TNDRLogger::sharedLogger().setRemoteLogURL("https://log.example/r?Product=q");
    TNDRLogger::sharedLogger().setRemoteLogCache("");
  }
  void TearDown() override {
    QLKUtil::setRemoteLogRequesterForTesting(nullptr);
    TNDRLogger::sharedLogger().setRemoteLogURL("");
    TNDRLogger::sharedLogger().setRemoteLogCache("");
  }
  std::vector<std::string> urls;
};

TEST_F(RemoteLogTest, EmptyCacheGivesOnlyTheCode) {
  QLKUtil::remoteLog(1001);
  EXPECT_EQ(urls, std::vector<std::string>{"https://log.example/r?Product=q&ErrorCode=1001"});
}

TEST_F(RemoteLogTest, InfoAndReferenceNumber) {
  QLKUtil::remoteLog(5106, 1);
  QLKUtil::remoteLog(7, "a&b#c", 0);
  EXPECT_EQ(urls, (std::vector<std::string>{"https://log.example/r?Product=q&ErrorCode=5106&RefNum4=1",
                                            "https://log.example/r?Product=q&ErrorCode=7&OptInfo1=a%26b%23c&RefNum4=0"}));
}

TEST_F(RemoteLogTest, CacheContributesItsFirst3000CharactersEncodedAndIsEmptied) {
  std::string cache = "&OptInfo1=forged#" + std::string(5000 - 17, 'x');
  TNDRLogger::sharedLogger().setRemoteLogCache(cache);
  QLKUtil::remoteLog(23);
  ASSERT_EQ(urls.size(), 1u);
  std::string expected = "https://log.example/r?Product=q&ErrorCode=23&OptInfo3=%26OptInfo1%3Dforged%23" +
                         std::string(3000 - 17, 'x');
  EXPECT_EQ(urls[0], expected);
  EXPECT_EQ(TNDRLogger::sharedLogger().remoteLogCache(), "");
}

TEST_F(RemoteLogTest, NoBaseOrPlainHttpSendsNothing) {
  for (const char* base : {"", "http://log.example/r?x=1", "ftp://log.example/"}) {
    TNDRLogger::sharedLogger().setRemoteLogURL(base);
    QLKUtil::remoteLog(1001);
  }
  EXPECT_TRUE(urls.empty());
  TNDRLogger::sharedLogger().setRemoteLogURL("HTTPS://log.example/r?x=1");
  QLKUtil::remoteLog(1001);
  EXPECT_EQ(urls.size(), 1u);
}

}  // namespace

namespace {

class LaunchTest : public ::testing::Test {
 protected:
  void TearDown() override { QLKUtil::setLaunchHooksForTesting({}); }
};

TEST_F(LaunchTest, RunningAppMatchesAnApplicationPackageByItsExecutable) {
  std::string root = (std::filesystem::temp_directory_path() / "qlk_pkg_XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  root = std::filesystem::canonical(root).string();
  std::filesystem::create_directories(root + "/My Player.app/Contents/MacOS");
  std::vector<platform::RunningApplication> apps = {
      {20, root + "/My Player.app/Contents/MacOS/My Player.old", ""},
      {21, root + "/Other.app/Contents/MacOS/My Player", ""},
      {22, root + "/My Player.app/Contents/MacOS/My Player", ""},
  };
  QLKUtil::LaunchHooks hooks;
  hooks.runningApplications = [&] { return apps; };
  QLKUtil::setLaunchHooksForTesting(hooks);
  auto app = QLKUtil::runningApp(root + "/My Player.app/");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->pid, 22);
  apps.pop_back();
  EXPECT_FALSE(QLKUtil::runningApp(root + "/My Player.app"));
  std::filesystem::remove_all(root);
}

TEST_F(LaunchTest, RunningAppMatchesTheBundleURLWithOrWithoutTrailingSlash) {
  std::string root = (std::filesystem::temp_directory_path() / "qlk_app_XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  root = std::filesystem::canonical(root).string();
  std::filesystem::create_directories(root + "/Player.app");
  std::ofstream(root + "/Player.app/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n";
  std::vector<platform::RunningApplication> apps = {
      {10, "/bin/x", ""},
      {11, "/bin/y", "file://" + root + "/Player.app.old/"},
      {12, "/bin/z", "file://" + root + "/Player.app"},
      {13, "/bin/w", "file://" + root + "/Player.app/"},
  };
  QLKUtil::LaunchHooks hooks;
  hooks.runningApplications = [&] { return apps; };
  QLKUtil::setLaunchHooksForTesting(hooks);
  auto app = QLKUtil::runningApp(root + "/Player.app/");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->pid, 12);
  apps.erase(apps.begin() + 2);
  app = QLKUtil::runningApp(root + "/Player.app");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->pid, 13);
  EXPECT_FALSE(QLKUtil::runningApp(""));
  EXPECT_FALSE(QLKUtil::runningApp(root + "/Missing.app"));
  std::filesystem::remove_all(root);
}

TEST_F(LaunchTest, StartedProgramIsWaitedFor) {
  int sleeps = 0;
  QLKUtil::LaunchHooks hooks;
  hooks.sleep = [&](double seconds) {
    EXPECT_EQ(seconds, 0.1);
    ++sleeps;
  };
  hooks.applicationWithPid = [&](pid_t pid) -> std::optional<platform::RunningApplication> {
    if (sleeps < 3) return std::nullopt;
    return platform::RunningApplication{pid, "/bin/true", ""};
  };
  QLKUtil::setLaunchHooksForTesting(hooks);
  TNDRError e;
  auto app = QLKUtil::launchAppWithExePath("/bin/true", {}, &e);
  ASSERT_TRUE(app);
  EXPECT_GT(app->pid, 0);
  EXPECT_EQ(sleeps, 3);
  waitpid(app->pid, nullptr, 0);
}

// A started program that ends leaves no zombie: the companion may run for
// hours after it.
TEST_F(LaunchTest, AStartedProgramThatEndsIsReaped) {
  QLKUtil::LaunchHooks hooks;
  hooks.sleep = [](double) {};
  hooks.applicationWithPid = [](pid_t pid) -> std::optional<platform::RunningApplication> {
    return platform::RunningApplication{pid, "/bin/true", ""};
  };
  QLKUtil::setLaunchHooksForTesting(hooks);
  TNDRError e;
  auto app = QLKUtil::launchAppWithExePath("/bin/true", {}, &e);
  ASSERT_TRUE(app);
  const pid_t pid = app->pid;
  ASSERT_GT(pid, 0);
  // Gone from the process table, not merely ended: nobody here waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(LaunchTest, ProgramThatNeverShowsUpTimesOutAfter151Polls) {
  int sleeps = 0;
  pid_t started = 0;
  QLKUtil::LaunchHooks hooks;
  hooks.sleep = [&](double) { ++sleeps; };
  hooks.applicationWithPid = [&](pid_t pid) -> std::optional<platform::RunningApplication> {
    started = pid;
    return std::nullopt;
  };
  QLKUtil::setLaunchHooksForTesting(hooks);
  TNDRError e;
  EXPECT_FALSE(QLKUtil::launchAppWithExePath("/bin/true", {"a"}, &e));
  EXPECT_EQ(sleeps, 151);
  EXPECT_EQ(e.domain, QLKCommonErrorDomain);
  EXPECT_EQ(e.localizedDescription, "Getting running app process timeout (more than 15.0s). Path: /bin/true");
  if (started > 0) waitpid(started, nullptr, 0);

  e = {};
  EXPECT_FALSE(QLKUtil::launchAppWithExePath("/nonexistent/app", {}, &e));
  EXPECT_EQ(e.localizedDescription, "Component binary file not exists: /nonexistent/app");
}

}  // namespace
