/*
 * Tests QLKFastLoadManager, which stands between the plug-in and the library that shows the
 * waiting window: it is the window's delegate and offers the window manager's interface itself.
 * The fixture swaps the library's create and destroy functions for ones that hand out a recording
 * fake. initialize both takes the parameters and creates the window manager, so forwarding works
 * from then on. The remaining tests read what is derived from the parameters: application paths,
 * texts, a version string and the transport flag.
 */
#include "companion/qlkplugin/qlk_fast_load_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"
#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/notification_center.h"

namespace {

// Records what the adapter forwards; its flags say yes so the adapter's own
// answers can be told apart.
class FakeWindowManager final : public IGpcFuzzyWindowManager {
 public:
  explicit FakeWindowManager(IGpcFuzzyWindowDelegate* d) : delegate(d) {}
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
  void noticeDownloadSuccess() override { calls.push_back("success"); }
  bool isReady() override { return true; }
  bool isNeedUpdateGpcIni() override { return true; }
  std::string getSavedGpcIniPath() override { return "/saved/gpcmac.ini"; }
  void saveGpcIniFile(const char* path) override { calls.push_back(std::string("save ") + path); }
  void setTotalDownloadSize(std::uint32_t n) override { calls.push_back("total " + std::to_string(n)); }
  void updateDownloadedSize(std::uint32_t n) override { calls.push_back("more " + std::to_string(n)); }
  bool getShouldDelayLoadMeetingFlag() override { return true; }
  bool getShouldCancelLoadMeetingFlag() override { return true; }
  ~FakeWindowManager() = default;

  // Kept so that a test can check which object the adapter named as its delegate.
  IGpcFuzzyWindowDelegate* delegate;
  std::vector<std::string> calls;
};

// The factory is static and its functions capture this fixture, so it is set before each test and
// cleared after it. Managers local to a test body are gone before TearDown, and so still return
// their window to the fake destroy function.
class FastLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLKFastLoadManager::setWindowFactoryForTesting({
        [this](IGpcFuzzyWindowDelegate* d) {
          fake = new FakeWindowManager(d);
          return fake;
        },
        [this](IGpcFuzzyWindowManager* m) {
          destroyed.push_back(m);
          // Cast back to the fake's own type, so that delete runs the right destructor without
          // relying on a virtual one in the interface.
          delete static_cast<FakeWindowManager*>(m);
          fake = nullptr;
        },
    });
  }
  void TearDown() override { QLKFastLoadManager::setWindowFactoryForTesting({}); }

  PluginTestEnv env;
  // Owned by the manager under test. Null until initialize asks for a window and again once that
  // window is destroyed.
  FakeWindowManager* fake = nullptr;
  // Addresses for comparison; the objects behind them are already deleted, so they must not be
  // followed.
  std::vector<IGpcFuzzyWindowManager*> destroyed;
};

TEST_F(FastLoadTest, MeetingApplicationFollowsTheSiteConfigurationBit) {
  struct Case {
    const char* config;  // nullptr: missing
    const char* app;
  };
  // The bit is 16384. 16385 is 16384 + 1 and 81920 is 65536 + 16384, so both contain it, while 0
  // and 4096 do not. This rules out a comparison with the whole number. A missing value counts as
  // the bit not set.
  const Case cases[] = {{"16384", "Brantel Tandor Meet.app"}, {"16385", "Brantel Tandor Meet.app"},
                        {"81920", "Brantel Tandor Meet.app"}, {"0", "Forum Room.app"},
                        {"4096", "Forum Room.app"},           {nullptr, "Forum Room.app"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "missing");
    // env belongs to the fixture and serves all the cases, so lines from an earlier one must go
    // before the log is checked.
    env.lines.clear();
    QLKFastLoadManager m;
    QLKFastLoadManager::Parameters p{{qlk_param_key_gpcproductversion, "T33"}};
    if (c.config) p[qlk_param_key_parmsiteconfigext_value] = c.config;
    m.initialize(p);
    EXPECT_EQ(m.getMeetingAppPath(), env.TandorFolder() + "/T33/" + c.app);
    EXPECT_EQ(m.getAppPListPath(), env.TandorFolder() + "/T33/" + c.app + "/Contents/Info.plist");
    // Compared both ways: the line has to appear for the missing value and must not appear for a
    // value that is present, "0" included.
    EXPECT_EQ(env.Logged("8 Value null or empty in docshow params for ParmSiteConfigExt_Value."), c.config == nullptr);
  }
}

TEST_F(FastLoadTest, FakeClientVersionJoinsProductAndDecodedBuildWithUnderscores) {
  QLKFastLoadManager m;
  // "MzMuMS4y" is Base64 of "33.1.2".
  m.initialize({{qlk_param_key_gpcproductversion, "T33"}, {qlk_param_key_clientbuildversion, "MzMuMS4y"}});
  // "T33" and the decoded "33.1.2" are joined by an underscore and the dots turn into underscores
  // as well. If either half is missing, the result is empty and not a partial version.
  EXPECT_EQ(m.getFakeClientAppVersion(), "T33_33_1_2");

  QLKFastLoadManager noBuild;
  noBuild.initialize({{qlk_param_key_gpcproductversion, "T33"}});
  EXPECT_EQ(noBuild.getFakeClientAppVersion(), "");
  QLKFastLoadManager noVersion;
  noVersion.initialize({{qlk_param_key_clientbuildversion, "MzMuMS4y"}});
  EXPECT_EQ(noVersion.getFakeClientAppVersion(), "");
}

TEST_F(FastLoadTest, StopThenDisappearancePostsCancelOtherwiseDone) {
  std::vector<std::string> posted;
  // Both observers write into one list, so the final comparison also shows the order and that
  // nothing was posted twice. They are declared after posted and therefore end before it.
  platform::ScopedObserver a(platform::NotificationCenter::Default(), qlk_notification_launch_cancelled,
                             [&](const platform::Notification& n) { posted.push_back(n.name); });
  platform::ScopedObserver b(platform::NotificationCenter::Default(), qlk_notification_launch_done_with_animation,
                             [&](const platform::Notification& n) { posted.push_back(n.name); });
  {
    QLKFastLoadManager m;
    m.initialize({});
    m.stopGpc();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"stop"}));
    EXPECT_TRUE(env.Logged("4 Cancel pushed (Close clicked for on load window)"));
    m.onWindowDisappear();
  }
  {
    // A new manager starts with no cancel pending, so the same disappearance now counts as a
    // finished launch.
    QLKFastLoadManager m;
    m.initialize({});
    m.onWindowDisappear();
  }
  // Spelled out instead of using the constants, which pins the names that observers elsewhere see.
  EXPECT_EQ(posted, (std::vector<std::string>{"kQLKNotificationLaunchCancelled", "kQLKNotificationLaunchDoneWithAnimation"}));
}

TEST_F(FastLoadTest, ManagerFaceForwardsAndKeepsItsOwnFlagsFalse) {
  // Made with new because the test ends by deleting it through its delegate interface.
  auto* m = new QLKFastLoadManager;
  IGpcFuzzyWindowManager* face = m;
  // Before initialize there is no window to ask, so the answers are false and empty. The same
  // calls below give the fake's true and its path.
  EXPECT_FALSE(face->isReady());
  EXPECT_FALSE(face->isNeedUpdateGpcIni());
  EXPECT_EQ(face->getSavedGpcIniPath(), "");
  face->start();  // nothing to forward to

  m->initialize({});
  ASSERT_NE(fake, nullptr);
  // The cast matters: with two base interfaces the delegate part may lie at another address than
  // the object itself.
  EXPECT_EQ(fake->delegate, static_cast<IGpcFuzzyWindowDelegate*>(m));
  // fake goes back to null when the window is destroyed, so the address is kept here for the last
  // check.
  FakeWindowManager* made = fake;
  face->start();
  // Above 2147483647, the largest signed 32-bit number, so a size passed on through a signed int
  // would show up as negative.
  face->setTotalDownloadSize(4000000000u);
  face->updateDownloadedSize(7);
  face->saveGpcIniFile("/tmp/x.ini");
  face->noticeDownloadSuccess();
  face->stop();
  EXPECT_EQ(made->calls, (std::vector<std::string>{"start", "total 4000000000", "more 7", "save /tmp/x.ini", "success",
                                                   "stop"}));
  EXPECT_TRUE(face->isReady());
  EXPECT_TRUE(face->isNeedUpdateGpcIni());
  EXPECT_EQ(face->getSavedGpcIniPath(), "/saved/gpcmac.ini");
  // The fake says true to both, so false can come from nowhere but the adapter itself.
  EXPECT_FALSE(face->getShouldDelayLoadMeetingFlag());
  EXPECT_FALSE(face->getShouldCancelLoadMeetingFlag());

  // Deleted through the delegate face, as the plug-in does: the window's
  // manager goes back to the library.
  IGpcFuzzyWindowDelegate* asDelegate = m;
  // Works through the interface's virtual destructor, which has to reach the full object for the
  // window to be handed back.
  delete asDelegate;
  EXPECT_EQ(destroyed, (std::vector<IGpcFuzzyWindowManager*>{made}));
}

TEST_F(FastLoadTest, TextsAreDecodedOrFallBackWithTheirErrorLine) {
  struct Case {
    const char* value;  // nullptr: missing
    const char* topic;
    const char* line;
  };
  // "Q2hhcmxlcyDDqXTDqQ==" is Base64 of "Charles été"; "//4=" decodes to
  // FF FE, which is no UTF-8.
  const Case cases[] = {
      {"Q2hhcmxlcyDDqXTDqQ==", "Charles \xC3\xA9t\xC3\xA9", nullptr},
      {nullptr, "Meeting Topic", "8 Value null or empty in docshow params for meeting topic."},
      {"", "Meeting Topic", "8 Value null or empty in docshow params for meeting topic."},
      {"not base64!", "Meeting Topic", "8 Base64 decode to NSData failed for meeting topic."},
      {"//4=", "Meeting Topic", "8 Base64 decoded string null from decoded data for meeting topic."},
  };
  // One value feeds topic, host name and window title at once. When it cannot be used, topic and
  // host fall back to fixed texts while the title stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    env.lines.clear();
    QLKFastLoadManager m;
    QLKFastLoadManager::Parameters p;
    if (c.value) {
      p[qlk_param_key_gpcconfname] = c.value;
      p[qlk_param_key_gpchostname] = c.value;
      p[qlk_param_key_gpcwindowtitle] = c.value;
    }
    m.initialize(p);
    EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_MEETING_TOPIC), c.topic);
    if (c.line) {
      EXPECT_TRUE(env.Logged(c.line));
      EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME), "Host Name");
      EXPECT_EQ(m.getGpcWindowTitle(), "");
    } else {
      EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME), c.topic);
      EXPECT_EQ(m.getGpcWindowTitle(), c.topic);
    }
  }
  QLKFastLoadManager m;
  m.initialize({});
  EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_LABEL), "Host: ");
  EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_PREPARING), "Preparing your meeting...");
  EXPECT_EQ(m.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_CONNECTING), "Connecting...");
  // A number outside the keys used above gives an empty text instead of a failure.
  EXPECT_EQ(m.getLocailizedStringValueByKey(static_cast<FUZZY_WINDOW_STRING_KEY>(5)), "");
}

TEST_F(FastLoadTest, ProductVersionThatIsNoPlainNameLeadsNoPathOutOfTheTandorFolder) {
  for (const char* version : {"../../etc", "a/b", "..", "."}) {
    SCOPED_TRACE(version);
    QLKFastLoadManager m;
    m.initialize({{qlk_param_key_gpcproductversion, version}, {qlk_param_key_parmsiteconfigext_value, "0"}});
    // A refused version counts as an empty one. The folder then ends in a slash, and the file
    // names add their own, which gives the double slash in the next two paths; they still lie
    // inside Tandor Folder.
    EXPECT_EQ(m.getDefInstallPath(), env.TandorFolder() + "/");
    EXPECT_EQ(m.getAppLastPositionFile(), env.TandorFolder() + "//tandorpos.plist");
    EXPECT_EQ(m.getMeetingAppPath(), env.TandorFolder() + "//Forum Room.app");
  }
  QLKFastLoadManager m;
  m.initialize({{qlk_param_key_gpcproductversion, "T33"}});
  EXPECT_EQ(m.getAppLastPositionFile(), env.TandorFolder() + "/T33/tandorpos.plist");
  EXPECT_TRUE(env.Logged("2 Product version path: " + env.TandorFolder() + "/T33"));
}

TEST_F(FastLoadTest, SecureTransportOnlyForExactlyOne) {
  // The text is compared whole: "1 " with a trailing blank is not trimmed and counts as no.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"1 ", false}, {"0", false}, {"", false}, {nullptr, false}};
  for (const auto& [flag, secure] : cases) {
    QLKFastLoadManager m;
    QLKFastLoadManager::Parameters p;
    if (flag) p[qlk_param_key_gpcsupportsslflag] = flag;
    m.initialize(p);
    EXPECT_EQ(m.isGpcSupportSSL(), secure) << (flag ? flag : "missing");
  }
}

TEST_F(FastLoadTest, DigestOfAFileAndTracesInTheWindowsModule) {
  const std::string path = env.root + "/abc";
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // hashed.
  std::ofstream(path) << "abc";
  QLKFastLoadManager m;
  EXPECT_EQ(m.sha256(path.c_str()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // No path and a file that cannot be read both give an empty digest, so a caller must not take
  // the result for a digest without looking.
  EXPECT_EQ(m.sha256(nullptr), "");
  EXPECT_EQ(m.sha256((env.root + "/none").c_str()), "");

  std::vector<std::string> got;
  // Takes the sink away from env, whose lines get nothing more in this test. It is cleared again
  // below because the lambda refers to the local got.
  TNDRLogger::sharedLogger().setSinkForTesting([&](int level, const std::string& module, const std::string& text) {
    if (module == "FuzzyWindow") got.push_back(std::to_string(level) + " " + text);
  });
  // The text holds a format mark and must come out unchanged: it is to be logged as data and not
  // used as the format.
  m.traceInfo("a %s");
  m.traceWarning("b");
  m.traceError("c");
  TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
  EXPECT_EQ(got, (std::vector<std::string>{"2 a %s", "4 b", "8 c"}));
}

}  // namespace
