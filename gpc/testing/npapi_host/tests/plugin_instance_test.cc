// The plug-in bundle as a browser drives it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "gpc/common/gpc_utils.h"
#include "gpc/testing/npapi_host/npapi_host.h"
#include "platform/base/paths.h"
#include "player/qvx_play/qvx_page_parameters.h"
#include "player/tracing/trace_record.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Gives each test a fresh folder for data and trace files and a newly loaded bundle, all set up
// before the test creates its instance. Tests then drive the plug-in in rounds: Advance fires due
// timers, AnswerRequests delivers what they asked for.
class PluginInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpc_host_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so root_ is taken from pattern only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    // The plug-in's trace file has a fixed name in the temporary items
    // folder: one of the test's own, not the one other test processes share.
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // Copied into a string, since the setenv below may invalidate the pointer getenv returned. An
    // unset variable stays distinct from an empty one, so TearDown can restore either.
    saved_runtime_ = runtime != nullptr ? std::optional<std::string>(runtime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    // The pages name the service's real hosts: what the plug-in and its
    // extension fetch goes to a closed loopback port, never outside.
    setenv("https_proxy", "http://127.0.0.1:9", 1);
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    // An exemption list inherited from the environment could let some hosts bypass the proxy set
    // above.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // Runs after the variables are changed and before the bundle is loaded, so no path from an
    // earlier environment is carried over.
    platform::paths::ResetForTesting();
    std::string why;
    ASSERT_TRUE(host_.Load(GPC_PLUGIN_BUNDLE, 27, &why)) << why;
  }
  void TearDown() override {
    // Unloading comes first, so the plug-in shuts down while its folder and the test's environment
    // still exist.
    host_.Unload();
    unsetenv("https_proxy");
    unsetenv("http_proxy");
    // The parsed page parameters are held outside the fixture; without this, one test's values
    // would reach the next.
    QVXPageCleanParameters();
    if (saved_runtime_) {
      setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(root_);
    platform::paths::ResetForTesting();
  }
  // The version must stay the first pair: the test without a version removes it by position.
  Params Page() {
    return {{"gpcproductversion", "3.1"},
            {"GpcUrlRoot", "http://meet.brantel.com/client/gpc/"},
            {"GpcErrorPageUrl", "https://meet.brantel.com/error"},
            {"LoggingURL", "https://meet.brantel.com/log?"},
            {"MeetingID", "77"},
            {"SessionID", "s9"}};
  }
  // The target must match exactly: an empty one selects requests whose answer goes to the plug-in,
  // "_top" selects navigations of the whole page.
  size_t CountRequests(const std::string& needle, const std::string& target) {
    size_t n = 0;
    for (const auto& r : host_.requests()) n += r.url.find(needle) != std::string::npos && r.target == target;
    return n;
  }

  std::string root_;
  std::optional<std::string> saved_runtime_;
  NpapiHost host_;
};

TEST_F(PluginInstanceTest, ANewInstanceWritesTheFileAndLogsItsStart) {
  ASSERT_EQ(host_.New(Page()), NPERR_NO_ERROR);
  host_.set_page_url("https://meet.brantel.com/j/77");
  // A step of zero fires the timers that are already due, so the first requests appear without
  // time passing.
  host_.Advance(std::chrono::milliseconds(0));
  EXPECT_EQ(CountRequests("javascript:", ""), 1u);
  EXPECT_EQ(CountRequests("https://meet.brantel.com/log?ConfID=77&SessionID=s9&Module=1&ErrorCode=1000&", ""), 1u);
  host_.AnswerRequests();
  host_.Advance(std::chrono::milliseconds(200));
  host_.AnswerRequests();
  // An accepted page must not send the browser to the error page.
  EXPECT_EQ(CountRequests("ErrorMsg=", "_top"), 0u);

  // The folder 3.1 comes from the embed's gpcproductversion.
  std::ifstream in(root_ + "/qvxplayer/Tandor Folder/3.1/tandorparameters.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string file = bytes.str();
  QVXPageParseParameters({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  // The embed gave this root with http; the file must hold it with https.
  EXPECT_STREQ(QVXPageGetArgumentString("GpcUrlRoot"), "https://meet.brantel.com/client/gpc/");
  EXPECT_STREQ(QVXPageGetArgumentString("MeetingID"), "77");
}

TEST_F(PluginInstanceTest, ARefusedPageGets111) {
  ASSERT_EQ(host_.New(Page()), NPERR_NO_ERROR);
  // The expected host name stands only in the path here, so a check that searched the whole URL
  // for it would wrongly accept the page.
  host_.set_page_url("https://phish.example.org/meet.brantel.com");
  host_.Advance(std::chrono::milliseconds(0));
  host_.AnswerRequests();
  // Five rounds cover 250 ms, and each one answers what the timers of that round requested, so a
  // chain of requests can run to its end.
  for (int i = 0; i < 5; ++i) {
    host_.Advance(std::chrono::milliseconds(50));
    host_.AnswerRequests();
  }
  // Exactly one: further timer rounds must not repeat the navigation or the log entry.
  EXPECT_EQ(CountRequests("https://meet.brantel.com/error?ErrorType=1&ErrorMsg=", "_top"), 1u);
  EXPECT_EQ(CountRequests("ErrorCode=111&", ""), 1u);
}

TEST_F(PluginInstanceTest, AnEmbedWithoutVersionStaysStoppedButStillLogs) {
  Params p = Page();
  p.erase(p.begin());
  ASSERT_EQ(host_.New(p), NPERR_NO_ERROR);
  host_.Advance(std::chrono::milliseconds(100));
  // Nothing was kept, so the log has no endpoint; no page URL is asked.
  EXPECT_EQ(CountRequests("javascript:", ""), 0u);
  EXPECT_TRUE(host_.requests().empty());
}

TEST_F(PluginInstanceTest, LoadTimeEntryPoints) {
  EXPECT_EQ(host_.plugin().size, 120);
  EXPECT_EQ(host_.plugin().version, 18);
  // Present because SetUp loads with minor version 27; PluginLoadTest covers a browser too old for
  // it.
  EXPECT_NE(host_.plugin().urlnotify, nullptr);
  EXPECT_EQ(host_.plugin().getvalue(nullptr, NPPVpluginDrawingModel, nullptr), NPERR_GENERIC_ERROR);
  EXPECT_EQ(host_.plugin().destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(host_.plugin().newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
  // No instance has been created in this test, so the event must be answered as not handled.
  EXPECT_EQ(host_.plugin().event(host_.instance(), nullptr), 0);
  NPPrint full{};
  full.mode = NP_FULL;
  // Starts at 1, so the 0 expected below proves that the plug-in wrote the field.
  full.print.fullPrint.pluginPrinted = 1;
  host_.plugin().print(host_.instance(), &full);
  EXPECT_EQ(full.print.fullPrint.pluginPrinted, 0);
}

TEST_F(PluginInstanceTest, TheTraceFileHoldsThePluginsRecords) {
  ASSERT_EQ(host_.New(Page()), NPERR_NO_ERROR);
  host_.set_page_url("https://evil.example.org/");
  host_.Advance(std::chrono::milliseconds(0));
  host_.AnswerRequests();
  std::string path = platform::paths::TemporaryItemsFolder() + "/tndgpc.ykt";
  // Read while the plug-in is still loaded, so its records must reach the file without waiting for
  // shutdown.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string file = bytes.str();
  std::vector<tndtrace::TraceRecord> records;
  ASSERT_TRUE(tndtrace::ParseTraceFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, &records));
  ASSERT_FALSE(records.empty());
  bool refused_logged = false;
  for (const auto& r : records) {
    EXPECT_EQ(r.module, "GPCPlugin");
    // Or-ed in, so a later record cannot clear a match and the loop still checks the module of
    // every record.
    refused_logged |= r.text.find("CGpcWindow::WriteErrorLog,errorcode =111") != std::string::npos;
  }
  EXPECT_TRUE(refused_logged);
}

TEST(PluginLoadTest, OldOrNewerBrowsers) {
  NpapiHost host;
  ASSERT_TRUE(host.Load(GPC_PLUGIN_BUNDLE, 8));
  // A browser before minor version 9 gets no URL-notify entry point.
  EXPECT_EQ(host.plugin().urlnotify, nullptr);
  auto bundle = platform::Bundle::Open(GPC_PLUGIN_BUNDLE);
  ASSERT_TRUE(bundle && bundle->Load());
  auto init = bundle->GetFunctionAs<NP_InitializeFunc>("NP_Initialize");
  NPNetscapeFuncs newer{};
  // The high byte is the major version, so 0x100 is 1.0, above the major version 0 of the other
  // loads.
  newer.version = 0x100;
  EXPECT_EQ(init(&newer), NPERR_INCOMPATIBLE_VERSION_ERROR);
  EXPECT_EQ(init(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
  bundle->GetFunctionAs<NP_ShutdownFunc>("NP_Shutdown")();
  // A repeated shutdown must do no harm; the host's destructor calls the entry point once more
  // after this.
  bundle->GetFunctionAs<NP_ShutdownFunc>("NP_Shutdown")();
}

TEST(PluginLoadTest, TheBundleIsAnObjectOfThisMachine) {
  platform::Bundle* bundle = LoadLibrary(GPC_PLUGIN_BUNDLE);
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(GetFunctionPointer(bundle, "NP_GetEntryPoints"), nullptr);
  // Only the entry points leave the bundle.
  EXPECT_EQ(GetFunctionPointer(bundle, "SaveParameters"), nullptr);
  EXPECT_TRUE(FreeLibrary(bundle));
}

}  // namespace

// Stands outside the unnamed namespace, where even extern would leave it with internal linkage.
extern const char kGpcTraceModule[] = "GPCPlugin";
