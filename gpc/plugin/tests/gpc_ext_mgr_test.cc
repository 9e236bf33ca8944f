#include "gpc/plugin/gpc_ext_mgr.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/tests/write_7z.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/np_browser.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace fs = std::filesystem;

namespace {

TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

NPError AcceptUrl(NPP, const char*, const char*, void*) { return NPERR_NO_ERROR; }

using Entry = SevenZipEntry;

std::string InfoPlist(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleExecutable</key><string>kqgpcext64.so</string>"
         "<key>CFBundleVersion</key><string>" +
         version + "</string></dict></plist>\n";
}

class GpcExtMgrTest : public ::testing::Test {
 protected:
  // A signer nobody vouches for is put to the user when a display exists;
  // these tests check the answer given where nobody can be asked.
  ScopedEnv no_x_{"DISPLAY", nullptr};
  ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
  void SetUp() override {
    GpcBrowser& b = GpcBrowserState();
    b.funcs.version = 27;
    b.minor_version = 27;
    b.funcs.geturlnotify = &AcceptUrl;
    platform::RunLoop::Current().SetClock(&clock_);
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    SetGpcPluginBundlePathForTesting(std::string(app) + "/Tandor64.bundle");
    ResetGpcVerificationForTesting();
    Ca().WriteRootPem(folders_.root() + "/anchor.pem");
    GpcTrustSettingsShared().use_system_anchors = false;
    GpcTrustSettingsShared().extra_anchor_file = folders_.root() + "/anchor.pem";
    installed_ = GetApplicationSupportDirectory() + "/Tandor Folder/kqgpcext64.bundle";
  }
  void TearDown() override {
    SetGpcPluginBundlePathForTesting("");
    ResetGpcVerificationForTesting();
    platform::RunLoop::Current().SetClock(nullptr);
  }
  // An approved, running instance with the page's parameters.
  std::unique_ptr<CGpcWindow> Window(std::vector<const char*> names, std::vector<const char*> values) {
    std::vector<const char*> n = {"GpcProductVersion", "GpcErrorPageUrl", "LoggingURL",
                                  "MeetingID",         "SessionID",       "GpcUrlRoot"};
    std::vector<const char*> v = {"1.2", "https://brantel.com/err?",       "https://brantel.com/log", "m1",
                                  "s1",  "https://www.brantel.com/client/"};
    n.insert(n.end(), names.begin(), names.end());
    v.insert(v.end(), values.begin(), values.end());
    auto w = std::make_unique<CGpcWindow>(&npp_);
    EXPECT_TRUE(w->SetParameters(static_cast<int32_t>(n.size()), n.data(), v.data()));
    std::string page = "https://www.brantel.com/join";
    w->OnHostPageData(page.data(), static_cast<int32_t>(page.size()));
    EXPECT_FALSE(w->IsStopped());
    return w;
  }
  void InstallOld(const std::string& version = "1.0.0") {
    fs::create_directories(installed_);
    std::ofstream(installed_ + "/Info.plist") << InfoPlist(version);
    std::ofstream(installed_ + "/kqgpcext64.so") << "old";
  }
  std::string Package(const std::string& marker = "new") {
    std::string path = folders_.root() + "/pack.bundle.7z";
    fs::remove(path);
    Write7z(path, {{"kqgpcext64.bundle/Info.plist", InfoPlist("2.0.0")}, {"kqgpcext64.bundle/kqgpcext64.so", marker}});
    return path;
  }
  std::string Chain(const TestCertOptions& options) {
    X509* signer = Ca().Issue(options, Ca().signer_key, Ca().intermediate, Ca().intermediate_key);
    std::string text = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);
    return text;
  }
  std::string Sign(const std::string& data) {
    std::vector<uint8_t> info = GpcDigestInfoOf(data);
    return TestCa::Base64(TestCa::SignDigestInfo(Ca().signer_key, {info.begin(), info.end()}));
  }
  // Whether the extension manager asked for a package (a loaded extension
  // may ask for files of its own).
  static bool RequestsThePackage(CGpcWindow& w) {
    for (const auto& item : w.FileItems())
      if (item->user_data == &w.ExtensionManager()) return true;
    return false;
  }
  static bool Shows(const CGpcWindow& w, int message) {
    for (const CFrameTarget& t : w.FrameTargets())
      if (t.url.find("&ErrorCode=" + std::to_string(message) + "&") != std::string::npos) return true;
    return false;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  GpcTestFolders folders_;
  platform::ManualClock clock_;
  NPP_t npp_{};
  std::string installed_;
};

TEST_F(GpcExtMgrTest, AVerifiedPackageReplacesTheInstalledBundleAndAsksForTheLoad) {
  InstallOld();
  std::string pack = Package();
  std::string hash = Sha256OfFile(pack);
  std::string chain = Chain({});
  std::string sig = Sign(hash);
  auto w = Window({"GpcExtHash", "GpcHashMethod", "GpcCertification", "GpcExtSignature"},
                  {hash.c_str(), "sha256", chain.c_str(), sig.c_str()});
  CGpcExtMgr::GpcGetFileNotify(w.get(), &w->ExtensionManager(), kGpcGetFileFinished, pack.c_str());
  EXPECT_FALSE(w->IsStopped());
  EXPECT_TRUE(w->IsLoadRequested());
  EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "new");
  EXPECT_FALSE(fs::exists(pack));  // the unpacked archive goes
  struct stat st;
  ASSERT_EQ(stat(installed_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 022, 0u);
}

// Every refusal shows its message, stops the instance, unpacks nothing and
// keeps the installed copy.
TEST_F(GpcExtMgrTest, RefusedPackagesLeaveTheInstalledCopy) {
  std::string pack = Package();
  const std::string hash1 = Sha1OfFile(pack);
  const std::string hash256 = Sha256OfFile(pack);
  std::string upper = hash256;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string good = Chain({});
  const std::string sig = Sign(hash256);
  const std::string other_sig = Sign(hash256 + "0");
  const std::string wrong_name = Chain({.common_name = "Brantel Tandor Inc. Evil"});
  const std::string no_code_signing = Chain({.extended_key_usage = "serverAuth"});
  X509* self = Ca().Issue({}, Ca().signer_key, nullptr, Ca().signer_key);
  const std::string untrusted = TestCa::Base64(self);
  X509_free(self);
  struct Case {
    const char* why;
    std::string hash, method, chain, signature;
    int message;
  };
  const std::vector<Case> cases = {
      {"wrong hash", hash1, "sha256", good, sig, 111},
      {"uppercase hex", upper, "sha256", good, sig, 111},
      {"method SHA1", hash1, "SHA1", good, Sign(hash1), 111},
      {"no hash", "", "sha256", good, sig, 111},
      {"no certification", hash256, "sha256", "null", sig, 111},
      {"no signature", hash256, "sha256", good, "", 111},
      {"bad signature", hash256, "sha256", good, other_sig, 103},
      {"ten-character list", hash256, "sha256", "0123456789", sig, 103},
      {"untrusted chain", hash256, "sha256", untrusted, sig, 103},
      {"wrong suffix", hash256, "sha256", wrong_name, sig, 103},
      {"not for code", hash256, "sha256", no_code_signing, sig, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(installed_);
    InstallOld();
    auto w = Window({"GpcExtHash", "GpcHashMethod", "GpcCertification", "GpcExtSignature"},
                    {c.hash.c_str(), c.method.c_str(), c.chain.c_str(), c.signature.c_str()});
    CGpcExtMgr::GpcGetFileNotify(w.get(), &w->ExtensionManager(), kGpcGetFileFinished, pack.c_str());
    EXPECT_TRUE(Shows(*w, c.message));
    EXPECT_TRUE(w->IsStopped());
    EXPECT_FALSE(w->IsLoadRequested());
    EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "old");
    EXPECT_TRUE(fs::exists(pack));
  }
}

TEST_F(GpcExtMgrTest, ASiteLockOffLetsNoUnsignedPackageThrough) {
  InstallOld();
  std::string pack = Package();
  std::string hash = Sha256OfFile(pack);
  auto w = Window({"gpcsitelock", "GpcExtHash", "GpcHashMethod"}, {"0", hash.c_str(), "sha256"});
  CGpcExtMgr::GpcGetFileNotify(w.get(), &w->ExtensionManager(), kGpcGetFileFinished, pack.c_str());
  EXPECT_TRUE(Shows(*w, 111));
  EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "old");
  // A failed download is refused the same way.
  auto w2 = Window({}, {});
  CGpcExtMgr::GpcGetFileNotify(w2.get(), &w2->ExtensionManager(), kGpcGetFileFinished, nullptr);
  EXPECT_TRUE(Shows(*w2, 111));
  EXPECT_TRUE(w2->IsStopped());
}

// The file checked is the file unpacked, whatever is put at its path later.
TEST_F(GpcExtMgrTest, UnpackingReadsTheCheckedDescriptor) {
  std::string pack = Package("checked");
  int fd = open(pack.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string other = folders_.root() + "/other.7z";
  Write7z(other, {{"kqgpcext64.bundle/kqgpcext64.so", "swapped"}});
  ASSERT_EQ(rename(other.c_str(), pack.c_str()), 0);
  auto w = Window({}, {});
  EXPECT_EQ(w->UnpackFileFrom(pack.c_str(), fd, installed_.c_str()), 0);
  close(fd);
  EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "checked");
}

TEST_F(GpcExtMgrTest, AFailedUnpackKeepsThePreviousExtension) {
  InstallOld();
  auto w = Window({}, {});
  std::string hostile = folders_.root() + "/hostile.7z";
  Write7z(hostile, {{"kqgpcext64.bundle/kqgpcext64.so", "new"}, {"../../escaped", "x"}});
  EXPECT_NE(w->UnpackFile(hostile.c_str(), installed_.c_str()), 0);
  EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "old");
  EXPECT_TRUE(fs::exists(hostile));
  std::string zip = folders_.root() + "/pack.bundle.zip";
  std::ofstream(zip) << "PK\x03\x04 not a 7z archive";
  EXPECT_EQ(w->UnpackFile(zip.c_str(), installed_.c_str()), 20009);
  EXPECT_EQ(w->UnpackFile(nullptr, installed_.c_str()), 20100);
  EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), "old");
}

TEST_F(GpcExtMgrTest, WithoutTheUnpackLibraryTheAnswerIs20007) {
  std::string empty = folders_.root() + "/EmptyPlugin.bundle";
  fs::create_directories(empty + "/Frameworks");
  SetGpcPluginBundlePathForTesting(empty);
  auto w = Window({}, {});
  EXPECT_EQ(w->UnpackFile(Package().c_str(), installed_.c_str()), 20007);
}

TEST_F(GpcExtMgrTest, TheInstalledVersionDecidesTheDownload) {
  struct Case {
    const char* why;
    const char* installed;  // null: none
    const char* required;
    bool download;
  };
  const std::vector<Case> cases = {
      // Pages write versions with commas; bundles with dots.
      {"equal", "2.0.1", "2,0,1", false},
      {"older installed", "2.0.0", "2,0,1", true},
      {"newer installed", "3.0.0", "2,0,1", true},
      {"none installed", nullptr, "2,0,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(installed_);
    if (c.installed) InstallOld(c.installed);
    auto w = Window({"GpcUnpackVersion", "GpcExtVersion", "GpcCompressMethod"}, {"1", c.required, "7Zip"});
    clock_.Advance(kGpcTimerInterval);
    platform::RunLoop::Current().RunFor(kGpcTimerInterval);
    ASSERT_TRUE(w->IsManagerStarted());
    if (c.download) {
      ASSERT_EQ(w->FileItems().size(), 1u);
      EXPECT_EQ(w->FileItems()[0]->url, "https://www.brantel.com/client/kqgpcext64.bundle.7z");
      EXPECT_EQ(w->FileItems()[0]->user_data, &w->ExtensionManager());
    } else {
      EXPECT_FALSE(RequestsThePackage(*w));
      EXPECT_FALSE(w->UsesOwnExtension());
    }
  }
}

TEST_F(GpcExtMgrTest, WithoutAnUnpackVersionThePluginsOwnCopyIsUsed) {
  InstallOld("9.0.0");
  auto w = Window({"GpcExtVersion"}, {"1.0.0"});
  platform::RunLoop::Current().RunFor(kGpcTimerInterval);
  ASSERT_TRUE(w->IsManagerStarted());
  EXPECT_TRUE(w->UsesOwnExtension());
  EXPECT_FALSE(RequestsThePackage(*w));
  EXPECT_EQ(w->ExtensionManager().GetExtensionPath(true),
            std::string(getenv("QVX_APP_DIR")) + "/Tandor64.bundle/Frameworks/kqgpcext64.bundle");
}

TEST_F(GpcExtMgrTest, NamesAndUrls) {
  struct Case {
    const char* ext_name;  // null: missing
    const char* method;
    const char* root;
    std::string name, url;
  };
  const std::string long_name(65, 'a');
  const std::string long_root = "https://www.brantel.com/client/" + std::string(950, 'x');
  const std::vector<Case> cases = {
      {nullptr, "7zip", "https://www.brantel.com/client/x", "kqgpcext64.bundle",
       "https://www.brantel.com/client/x/kqgpcext64.bundle.7z"},
      {"myext", "zip", "https://www.brantel.com/client/", "myext.bundle",
       "https://www.brantel.com/client/myext.bundle.zip"},
      {"a/b", "7ZIP", "https://www.brantel.com/client/", "kqgpcext64.bundle",
       "https://www.brantel.com/client/a/b.bundle.7z"},
      {long_name.c_str(), "7zip", "https://www.brantel.com/client/", "kqgpcext64.bundle",
       "https://www.brantel.com/client/" + long_name + ".bundle.7z"},
      {nullptr, "7zip", long_root.c_str(), "kqgpcext64.bundle", long_root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::vector<const char*> n = {"GpcProductVersion", "GpcCompressMethod"}, v = {"1.2", c.method};
    if (c.ext_name) {
      n.push_back("GpcExtName");
      v.push_back(c.ext_name);
    }
    CGpcWindow w(&npp_);
    n.push_back("GpcUrlRoot");
    v.push_back(c.root);
    ASSERT_TRUE(w.SetParameters(static_cast<int32_t>(n.size()), n.data(), v.data()));
    EXPECT_EQ(w.ExtensionManager().GetExtensionName(), c.name);
    EXPECT_EQ(w.ExtensionManager().GetExtensionUrl(), c.url);
  }
}

class GpcExtensionLoadTest : public GpcExtMgrTest {
 protected:
  void SetUp() override {
    GpcExtMgrTest::SetUp();
    plugin_ = folders_.root() + "/Tandor64.bundle";
    fs::create_directories(plugin_ + "/Frameworks");
    // The unpack library of the built plug-in.
    fs::copy(std::string(getenv("QVX_APP_DIR")) + "/Tandor64.bundle/Frameworks/lib7zip.so", plugin_ + "/Frameworks");
    SetGpcPluginBundlePathForTesting(plugin_);
  }
  // The stand-in under the extension's own names: kqgpcext64.so in kqgpcext64.bundle.
  static void CopyExtension(const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(GPC_TEST_EXTENSION, to, fs::copy_options::recursive);
    fs::rename(to + "/kqgpcext64_test.so", to + "/kqgpcext64.so");
    std::string plist = Read(to + "/Info.plist");
    const std::string from = "<string>kqgpcext64_test.so</string>";
    plist.replace(plist.find(from), from.size(), "<string>kqgpcext64.so</string>");
    std::ofstream(to + "/Info.plist", std::ios::trunc) << plist;
  }
  std::string Own() const { return plugin_ + "/Frameworks/kqgpcext64.bundle"; }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) platform::RunLoop::Current().RunFor(kGpcTimerInterval);
  }
  static std::string Param(CGpcWindow& w, const char* name) {
    const char* v = w.GetParameter(name);
    return v ? v : "";
  }
  // Serves the package at pack over HTTPS on loopback to an instance with
  // the page's parameters and its digest, chain and signature, steps until
  // the extension runs, and hands the running instance to check.
  void RunFromLoopback(const std::string& pack, std::vector<const char*> names, std::vector<const char*> values,
                       const std::function<void(CGpcWindow&, const std::string& asked)>& check) {
    const std::string body = Read(pack);
    const std::string hash = Sha256OfFile(pack);
    const std::string chain = Chain({});
    const std::string sig = Sign(hash);
    net_testing::TestPki pki;
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    platform::net::SetProxy("");
    setenv("no_proxy", "*", 1);
    GpcDeploymentSettings().trusted_domains[0] = "localhost";
    {
      net_testing::TlsServer server(*pki.valid);
      std::string asked;
      server.reply = [&](const std::string& got) {
        if (got.find("\r\n\r\n") == std::string::npos) return std::string();
        asked = got.substr(0, got.find("\r\n"));
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      };
      const std::string root = "https://localhost:" + std::to_string(server.port) + "/client/";
      auto w = std::make_unique<CGpcWindow>(&npp_);
      std::vector<const char*> n = {"GpcProductVersion", "MeetingID",         "GpcUrlRoot", "GpcUnpackVersion",
                                    "GpcExtVersion",     "GpcCompressMethod", "GpcExtHash", "GpcHashMethod",
                                    "GpcCertification",  "GpcExtSignature"};
      std::vector<const char*> v = {"1.2",  "m1",         root.c_str(), "1",           "1,0,0",
                                    "7zip", hash.c_str(), "sha256",     chain.c_str(), sig.c_str()};
      n.insert(n.end(), names.begin(), names.end());
      v.insert(v.end(), values.begin(), values.end());
      ASSERT_TRUE(w->SetParameters(static_cast<int32_t>(n.size()), n.data(), v.data()));
      std::string page = "https://localhost/join";
      w->OnHostPageData(page.data(), static_cast<int32_t>(page.size()));
      ASSERT_FALSE(w->IsStopped());
      for (int i = 0; i < 2000 && !w->IsExtensionRunning(); ++i) {
        platform::RunLoop::Current().RunUntilIdle();
        Steps(1);
      }
      ASSERT_TRUE(w->IsExtensionRunning());
      EXPECT_EQ(asked, "GET /client/kqgpcext64.bundle.7z HTTP/1.1");
      check(*w, asked);
      w.reset();
    }
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    ResetGpcDeploymentForTesting();
  }
  std::string plugin_;
};

TEST_F(GpcExtensionLoadTest, TheInstalledCurrentVersionLoadsAndBeatsEveryStep) {
  CopyExtension(installed_);
  CopyExtension(Own());
  auto w = Window({"GpcUnpackVersion", "GpcExtVersion"}, {"1", "1,0,0"});
  Steps(2);  // the manager (no download for the current version), the load
  EXPECT_TRUE(w->FileItems().empty());
  ASSERT_TRUE(w->IsExtensionRunning());
  EXPECT_EQ(Param(*w, "test_ext_path"), installed_ + "/kqgpcext64.so");
  const int beats = std::stoi(Param(*w, "test_ext_beats"));
  EXPECT_GE(beats, 1);
  Steps(3);  // one heartbeat per 50 ms step
  EXPECT_EQ(Param(*w, "test_ext_beats"), std::to_string(beats + 3));
  w.reset();  // the extension is told first, then unloaded
}

TEST_F(GpcExtensionLoadTest, AnExtensionForAnotherMachineFallsBackToThePluginsCopy) {
  CopyExtension(installed_);
  CopyExtension(Own());
  {
    // e_machine of the ELF header, little-endian at offset 18: 2 is SPARC.
    std::fstream so(installed_ + "/kqgpcext64.so", std::ios::in | std::ios::out | std::ios::binary);
    so.seekp(18);
    const char other[2] = {2, 0};
    so.write(other, 2);
  }
  auto w = Window({"GpcUnpackVersion", "GpcExtVersion"}, {"1", "1,0,0"});
  Steps(2);
  ASSERT_TRUE(w->IsExtensionRunning());
  EXPECT_EQ(Param(*w, "test_ext_path"), Own() + "/kqgpcext64.so");
}

TEST_F(GpcExtensionLoadTest, WithoutAnUnpackVersionTheOwnCopyLoadsEvenBesideANewerOne) {
  CopyExtension(installed_);
  CopyExtension(Own());
  auto w = Window({"GpcExtVersion"}, {"1,0,0"});
  Steps(2);
  ASSERT_TRUE(w->IsExtensionRunning());
  EXPECT_EQ(Param(*w, "test_ext_path"), Own() + "/kqgpcext64.so");
}

TEST_F(GpcExtensionLoadTest, NoLoadableExtensionShows107AndStops) {
  auto w = Window({"GpcExtVersion"}, {"1,0,0"});
  Steps(2);
  EXPECT_FALSE(w->IsExtensionRunning());
  EXPECT_TRUE(w->IsStopped());
  EXPECT_TRUE(Shows(*w, 107));
}

// The whole way on loopback: the signed package served over HTTPS is
// fetched, checked, unpacked into "Tandor Folder" and loaded, and its
// heartbeat runs.
TEST_F(GpcExtensionLoadTest, ASignedPackageOverHttpsIsFetchedCheckedUnpackedAndRun) {
  // The package: the stand-in extension under the extension's names.
  const std::string staged = folders_.root() + "/staged/kqgpcext64.bundle";
  CopyExtension(staged);
  const std::string pack = folders_.root() + "/kqgpcext64.bundle.7z";
  Write7z(pack, {{"kqgpcext64.bundle/Info.plist", Read(staged + "/Info.plist")},
                 {"kqgpcext64.bundle/kqgpcext64.so", Read(staged + "/kqgpcext64.so")}});
  RunFromLoopback(pack, {}, {}, [&](CGpcWindow& w, const std::string&) {
    EXPECT_EQ(Param(w, "test_ext_path"), installed_ + "/kqgpcext64.so");
    const int beats = std::stoi(Param(w, "test_ext_beats"));
    Steps(2);
    EXPECT_EQ(Param(w, "test_ext_beats"), std::to_string(beats + 2));
  });
}

// The same way with the extension itself: the plug-in's own
// kqgpcext64.bundle, packed and signed here, is fetched, unpacked into
// "Tandor Folder", given the host table (its start record 1001 reaches the
// logging address through the table) and beaten on every step.
TEST_F(GpcExtensionLoadTest, TheRealExtensionPackedAndSignedIsFetchedUnpackedAndRun) {
  const std::string built = std::string(getenv("QVX_APP_DIR")) + "/Tandor64.bundle/Frameworks/kqgpcext64.bundle";
  ASSERT_TRUE(fs::exists(built + "/kqgpcext64.so"));
  std::vector<Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(built)) {
    if (!item.is_regular_file()) continue;
    entries.push_back({"kqgpcext64.bundle/" + fs::relative(item.path(), built).string(), Read(item.path())});
  }
  const std::string pack = folders_.root() + "/kqgpcext64.bundle.7z";
  Write7z(pack, entries);
  RunFromLoopback(pack, {"SessionID", "LoggingURL"}, {"s1", "https://localhost/log"},
                  [&](CGpcWindow& w, const std::string&) {
                    EXPECT_EQ(Read(installed_ + "/kqgpcext64.so"), Read(built + "/kqgpcext64.so"));
                    EXPECT_TRUE(Shows(w, 1001));
                    const uint32_t beats = w.HeartbeatCount();
                    Steps(3);
                    EXPECT_EQ(w.HeartbeatCount(), beats + 3);
                    EXPECT_FALSE(w.IsStopped());
                  });
}

}  // namespace
