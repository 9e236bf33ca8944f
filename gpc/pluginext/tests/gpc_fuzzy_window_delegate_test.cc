/*
 * Checks the fuzzy window's delegate, and the wrapper that holds the process-wide manager, against
 * a fake host whose params map supplies the page parameters. The fixture points the XDG folders at
 * a temporary directory, so install paths and the saved manifest copy land there. Tests bind a
 * delegate once and then change host_.params, expecting the next getter call to see the new value.
 * Launch settings outlive a test, so TearDown resets them.
 */
#include "gpc/pluginext/gpc_fuzzy_window_delegate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_plugin_view.h"
#include "gpc/pluginext/tests/fake_host.h"
#include "gpc/pluginext/tests/trace_lines.h"
#include "platform/base/paths.h"
#include "platform/base/testing/scoped_env.h"

namespace fs = std::filesystem;

namespace {

class FuzzyWindowDelegateTest : public ::testing::Test {
 protected:
  // The environment is set before the path state is reset, so that later look-ups resolve under
  // dir_. No test here calls InitInstance, hence m_pGPCInterface is filled by hand.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gpcfuzzy_XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    data_.emplace("XDG_DATA_HOME", (dir_ / "data").c_str());
    platform::paths::ResetForTesting();
    table_ = FakeHost::Table();
    ext_ = std::make_unique<CGpcExtension>(&host_);
    ext_->m_pGPCInterface = &table_;
    view_ = std::make_unique<CPluginView>(ext_.get());
  }
  // The view goes before the extension it was built on, and both before the folder is removed.
  void TearDown() override {
    view_.reset();
    ext_.reset();
    ResetGpcLaunchSettingsForTesting();
    platform::paths::ResetForTesting();
    data_.reset();
    config_.reset();
    fs::remove_all(dir_);
  }
  tagFuzzyWindowInstallionParam Param() { return {&table_, &host_, ext_.get(), view_.get()}; }

  fs::path dir_;
  std::optional<ScopedEnv> config_, data_;
  // Declared before ext_ and view_, which are given pointers to them; members are destroyed in
  // reverse order, so the users go first.
  FakeHost host_;
  tagGPCInterface table_{};
  std::unique_ptr<CGpcExtension> ext_;
  std::unique_ptr<CPluginView> view_;
};

// The flag must be exactly "1": the rows "11" and "1 " would pass a prefix or trimmed comparison.
TEST_F(FuzzyWindowDelegateTest, TheWindowIsUsedOnlyForFastJoinOneWhileThePlayerIsNotRunning) {
  // The player's process name is this test's own: it is running.
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  struct Case {
    const char* flag;
    const char* component;
    bool running;
    bool used;
  } cases[] = {
      {"1", "QVXPFW.bundle", false, true},  // the name is lowered before the look-up
      {"1", "qvxpfw.bundle", true, false},
      {"11", "qvxpfw.bundle", false, false},
      {"1 ", "qvxpfw.bundle", false, false},
      {"0", "qvxpfw.bundle", false, false},
      {nullptr, "qvxpfw.bundle", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag : "(missing)");
    GpcLaunchSettingsShared().player_executable = c.running ? self : "no-such-player-process";
    // Without this the row with no flag would still see the "0" of the row before it.
    host_.params.clear();
    if (c.flag) host_.params["gpcloadingmeetingfastflag"] = c.flag;
    host_.params["GpcComponentName"] = c.component;
    GpcFuzzyWindowDelegate delegate;
    delegate.initWithParam(Param());
    EXPECT_EQ(delegate.isUsingFuzzyWindow(), c.used);
  }
  // Without a plug-in view (or a host table) it is never used.
  host_.params["gpcloadingmeetingfastflag"] = "1";
  GpcLaunchSettingsShared().player_executable = "no-such-player-process";
  GpcFuzzyWindowDelegate delegate;
  // Flag, component and player now have values that give true in the first row, so the null view
  // alone decides.
  delegate.initWithParam({&table_, &host_, ext_.get(), nullptr});
  EXPECT_FALSE(delegate.isUsingFuzzyWindow());
  delegate.initWithParam({nullptr, &host_, ext_.get(), view_.get()});
  EXPECT_FALSE(delegate.isUsingFuzzyWindow());
}

TEST_F(FuzzyWindowDelegateTest, TextsComeFromBase64ParametersCutAtTheirFirstZeroByte) {
  GpcFuzzyWindowDelegate delegate;
  delegate.initWithParam(Param());
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_MEETING_TOPIC), "Meeting Topic");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME), "Host Name");
  EXPECT_EQ(delegate.getGpcWindowTitle(), "");
  // The decoded text is 13 bytes with a zero at index 6, so six characters remain.
  host_.params["GpcConfName"] = "V2Osa2k9NKClH5SzcO==";  // "Weekly\0Secret"
  host_.params["GpcHostName"] = "QW5u";                  // "Ann"
  host_.params["GpcWindowTitle"] = "VGl0bGU=";           // "Title"
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_MEETING_TOPIC), "Weekly");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME), "Ann");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_LABEL), "Host: ");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_PREPARING), "Preparing your meeting...");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_CONNECTING), "Connecting...");
  EXPECT_EQ(delegate.getLocailizedStringValueByKey(static_cast<FUZZY_WINDOW_STRING_KEY>(5)), "");
  EXPECT_EQ(delegate.getGpcWindowTitle(), "Title");

  // No host table: defaults, and the assertion says why.
  TraceLines traces;
  // Never bound by initWithParam, so it has no host table; the getters must still return instead
  // of failing.
  GpcFuzzyWindowDelegate orphan;
  EXPECT_EQ(orphan.getMeetingTopic(), "Meeting Topic");
  EXPECT_FALSE(orphan.isGpcSupportSSL());
  EXPECT_TRUE(traces.Has("ASSERT nil != m_pGPCInterface failed"));
}

// The version is the product version, an underscore and the decoded build with its dots turned to
// underscores. A build that does not decode empties the whole result instead of leaving "prod9_".
TEST_F(FuzzyWindowDelegateTest, FakeClientVersionAndFlags) {
  GpcFuzzyWindowDelegate delegate;
  delegate.initWithParam(Param());
  EXPECT_EQ(delegate.getFakeClientAppVersion(), "");
  host_.params["GpcProductVersion"] = "prod9";
  host_.params["ClientBuildVersion"] = "NS4xLjIAeA==";  // "5.1.2\0x"
  EXPECT_EQ(delegate.getFakeClientAppVersion(), "prod9_5_1_2");
  host_.params["ClientBuildVersion"] = "!!!";
  EXPECT_EQ(delegate.getFakeClientAppVersion(), "");
  // This value is taken whole, with its dot, and wins even while ClientBuildVersion is
  // undecodable.
  host_.params["CompatibleFakeVersion"] = "prod8_4.0";
  EXPECT_EQ(delegate.getFakeClientAppVersion(), "prod8_4.0");

  for (auto [flag, ssl] : {std::pair{"1", true}, {"0", false}, {"10", false}}) {
    host_.params["GpcSupportSSLFlag"] = flag;
    EXPECT_EQ(delegate.isGpcSupportSSL(), ssl) << flag;
  }
  // The folder uses GpcProductVersion alone; the compatible version set above does not change it.
  EXPECT_EQ(delegate.getDefInstallPath(), (dir_ / "data/qvxplayer/Tandor Folder/prod9").string());
}

TEST_F(FuzzyWindowDelegateTest, FrameworkTracesAreWrittenAsPlainTextAndStopStopsThePage) {
  TraceLines traces;
  GpcFuzzyWindowDelegate delegate;
  delegate.initWithParam(Param());
  // The texts hold conversion specifiers. Used as a printf format they would read absent
  // arguments, and %n would write through one, so they must come out character for character.
  delegate.traceInfo("100%s done %n %d");
  delegate.traceError("50% of %x");
  EXPECT_TRUE(traces.Has("100%s done %n %d"));
  EXPECT_TRUE(traces.Has("50% of %x"));

  delegate.stopGpc();
  EXPECT_EQ(host_.stops, 1);
  EXPECT_TRUE(ext_->m_bStopped);
  GpcFuzzyWindowDelegate unbound;
  unbound.stopGpc();  // nothing to stop
  EXPECT_EQ(host_.stops, 1);
}

TEST_F(FuzzyWindowDelegateTest, TheWrapperSavesTheManifestCopyThatTheNextPageStartsFrom) {
  host_.params["GpcProductVersion"] = "prod9";
  host_.params["ClientBuildVersion"] = "NS4xLjI=";  // "5.1.2"
  const fs::path download = dir_ / "gpcmac.ini";
  std::ofstream(download) << "[Tandor]\nCount=0\n";
  std::string saved;
  {
    // The block ends the wrapper before the next one is made; while it lived, a second wrapper
    // would get no manager.
    GpcFuzzyWindowMgrWrapper wrapper;
    EXPECT_FALSE(wrapper.isReady());  // no manager yet: nothing forwards
    EXPECT_EQ(wrapper.getSavedGpcIniPath(), "");
    wrapper.initWithParam(Param());
    ASSERT_TRUE(wrapper.hasManager());
    EXPECT_TRUE(wrapper.isNeedUpdateGpcIni());
    saved = wrapper.getSavedGpcIniPath();
    EXPECT_EQ(fs::path(saved).parent_path(), dir_ / "data/qvxplayer/Tandor Folder/prod9");
    EXPECT_NE(saved.find("prod9_5_1_2"), std::string::npos);
    wrapper.saveGpcIniFile(download.c_str());
    EXPECT_FALSE(wrapper.getShouldDelayLoadMeetingFlag());
    EXPECT_FALSE(wrapper.getShouldCancelLoadMeetingFlag());
  }
  struct stat st{};
  ASSERT_EQ(stat(saved.c_str(), &st), 0);
  // The saved copy is readable by all and writable by none.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // The next page of the same client version takes the saved copy.
  GpcFuzzyWindowMgrWrapper next;
  next.initWithParam(Param());
  // Same product and build give the same path, and the file is already there.
  EXPECT_FALSE(next.isNeedUpdateGpcIni());
  EXPECT_EQ(next.getSavedGpcIniPath(), saved);
}

TEST_F(FuzzyWindowDelegateTest, OnlyOnePageAtATimeHoldsTheProcessWideManager) {
  host_.params["gpcloadingmeetingfastflag"] = "1";
  host_.params["GpcComponentName"] = "qvxpfw.bundle";
  GpcLaunchSettingsShared().player_executable = "no-such-player-process";
  auto first = std::make_unique<GpcFuzzyWindowMgrWrapper>();
  first->initWithParam(Param());
  ASSERT_TRUE(first->hasManager());
  EXPECT_TRUE(first->isUsingFuzzyWindow());
  // The second page would lose its manager when the first goes: it shows
  // its own download window instead.
  GpcFuzzyWindowMgrWrapper second;
  second.initWithParam(Param());
  EXPECT_FALSE(second.hasManager());
  EXPECT_FALSE(second.isUsingFuzzyWindow());
  // Frees the manager's place. The third wrapper gets one although the second still exists.
  first.reset();
  GpcFuzzyWindowMgrWrapper third;
  third.initWithParam(Param());
  EXPECT_TRUE(third.hasManager());
  EXPECT_TRUE(third.isUsingFuzzyWindow());
}

}  // namespace
