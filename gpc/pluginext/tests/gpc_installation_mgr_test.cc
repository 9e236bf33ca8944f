/*
 * Follows packages from manifest line to installed file: field parsing, name and target checks,
 * version comparison, hash, signature and certificate checks, unpacking, and the messages and
 * stops a failure causes. The base fixture calls the manager directly with real 7z archives signed
 * under a test CA. The derived one goes through the extension: requested downloads wait in
 * host_.files until Deliver runs their callback, and Heartbeat then decides on readiness, launch
 * or navigation. Trust, paths, launch settings, the window factory and network settings are
 * process-wide, so a test that changes them must put them back.
 */
#include "gpc/pluginext/gpc_installation_mgr.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gpc/common/gpc_utils.h"
#include "gpc/common/tests/write_7z.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_plugin_view.h"
#include "gpc/pluginext/gpc_upgrade_helper.h"
#include "gpc/pluginext/tests/fake_host.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ipc/testing/session_bus.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"

namespace fs = std::filesystem;

namespace {

// Built on first use and never deleted, so every test shares one root and no destructor runs at
// exit.
TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

using Entry = SevenZipEntry;

// The host's unpacking, as the plug-in does it: libarchive's secure
// extraction into the destination.
int32_t Extract(const char* file, const char* destination) {
  // Returns 0 when unpacked, 7 when the archive cannot be opened and 8 when the disk writer
  // refuses an entry.
  archive* in = archive_read_new();
  archive_read_support_format_all(in);
  archive_read_support_filter_all(in);
  if (archive_read_open_filename(in, file, 1 << 16) != ARCHIVE_OK) {
    archive_read_free(in);
    return 7;
  }
  archive* out = archive_write_disk_new();
  // Entries are placed under the destination here, so only ".." and links
  // are refused.
  archive_write_disk_set_options(out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  int32_t result = 0;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(in, &entry) == ARCHIVE_OK) {
    const std::string to = std::string(destination) + "/" + archive_entry_pathname(entry);
    archive_entry_set_pathname(entry, to.c_str());
    if (archive_write_header(out, entry) != ARCHIVE_OK) {
      result = 8;
      break;
    }
    // libarchive lends this block: it is valid until the next read from the archive, so it is
    // written out at once, at its own offset.
    const void* block;
    size_t size;
    la_int64_t offset;
    while (archive_read_data_block(in, &block, &size, &offset) == ARCHIVE_OK)
      archive_write_data_block(out, block, size, offset);
  }
  archive_write_free(out);
  archive_read_free(in);
  return result;
}

// A file that does not exist reads as an empty string, which lets a caller poll for a report that
// is not written yet.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstallationMgrTest : public ::testing::Test {
 protected:
  // Paths and verification state are reset before the extension is made, so it starts from this
  // test's folders and anchor. The install folder and URL root are set by hand because these tests
  // skip the manifest step.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gpcinst_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    data_.emplace("XDG_DATA_HOME", (dir_ / "data").c_str());
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    platform::paths::ResetForTesting();
    ResetGpcVerificationForTesting();
    Ca().WriteRootPem((dir_ / "anchor.pem").string());
    // With the system's roots off, a chain is accepted through the test root written above and
    // nothing else.
    GpcTrustSettingsShared().use_system_anchors = false;
    GpcTrustSettingsShared().extra_anchor_file = (dir_ / "anchor.pem").string();
    signer_ = EVP_RSA_gen(2048);
    X509* cert = Ca().Issue({}, signer_, Ca().intermediate, Ca().intermediate_key);
    // The page parameter carries the intermediate first and then the signer's certificate, in
    // base64 with '|' between. The root is left out, since it comes from the anchor file.
    chain_ = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(cert);
    X509_free(cert);
    table_ = FakeHost::Table();
    // A plain function pointer, so that a test can swap in a failing unpack and put this one back.
    host_.unpack = &Extract;
    host_.params = {{"gpccertification", chain_}, {"GpcProductVersion", "T9"}};
    ext_ = std::make_unique<CGpcExtension>(&host_);
    ext_->m_pGPCInterface = &table_;
    // Borrowed from ext_. Whoever replaces ext_ must fetch this pointer again.
    mgr_ = ext_->m_installationMgr.get();
    tandor_ = GetApplicationSupportDirectory() + "/Tandor Folder";
    mgr_->m_strInstallDir = tandor_ + "/T9";
    mgr_->m_strUrlRoot = "https://www.brantel.com/client/";
  }
  // The extension goes first, while the host, the table and the folders it uses still exist.
  void TearDown() override {
    ext_.reset();
    EVP_PKEY_free(signer_);
    ResetGpcVerificationForTesting();
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    config_.reset();
    data_.reset();
    fs::remove_all(dir_);
  }
  // A signed package of the given entries, and its manifest line.
  struct Package {
    std::string file, line;
  };
  // Builds a line of 13 fields with version 1,0,0,0, file size 10, pack size 20 and update control
  // "version". The 20 is what the totals below add up: one package gives 20, two give 40. An empty
  // target means the version folder.
  Package Make(const std::string& name, const std::vector<Entry>& entries, const std::string& target = "",
               const std::string& failure = "") {
    Package p;
    // The counter gives every package its own archive, so two packages of the same name can exist
    // side by side, as the swapped-signature tests need.
    p.file = (dir_ / ("pack" + std::to_string(++packs_) + ".7z")).string();
    Write7z(p.file, entries);
    const std::string digest = Sha256OfFile(p.file);
    // What gets signed is the DigestInfo built from the SHA-256 digest, not the archive's bytes,
    // so hash and signature can be spoiled separately.
    const std::vector<uint8_t> info = GpcDigestInfoOf(digest);
    const std::string signature = TestCa::Base64(TestCa::SignDigestInfo(signer_, {info.begin(), info.end()}));
    p.line = name + ";pkgs/" + name + ".7z;" + target + ";1,0,0,0;10;20;;version;" + failure + ";0;" + digest +
             ";sha256;" + signature;
    return p;
  }
  // Skips the download callback and returns the manager's raw result. An absent item fails the
  // test and gives 1, which no test expects as a result.
  int32_t Install(const Package& p, const std::string& name) {
    CItem* item = mgr_->FindItem(name.c_str());
    EXPECT_NE(item, nullptr) << name;
    bool reboot = false;
    return item ? mgr_->DoItemInstallation(item, p.file.c_str(), reboot) : 1;
  }
  // Every file under the test folder but the packages and the anchor.
  std::vector<std::string> Written() const {
    // Lists links as entries of their own, because the link's own status is asked for, and sorts
    // them, because directory iteration has no fixed order. Two lists are equal only if nothing
    // was added, removed or left behind.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "data"))
      if (!fs::is_directory(e.symlink_status())) out.push_back(fs::relative(e.path(), dir_ / "data").string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  std::optional<ScopedEnv> data_, config_;
  FakeHost host_;
  tagGPCInterface table_{};
  std::unique_ptr<CGpcExtension> ext_;
  // Points into ext_ and owns nothing.
  GpcInstallationMgr* mgr_ = nullptr;
  std::string tandor_, chain_;
  EVP_PKEY* signer_ = nullptr;
  int packs_ = 0;
};

// The manifest line, field by field as the manifest gives it.
TEST_F(InstallationMgrTest, AManifestLineFillsItsFieldsInOrder) {
  ASSERT_TRUE(mgr_->ParseItem("a.bundle;pkgs/a.7z;sub/x;1 2 3 4;100;200;act;version;ignore;12;abcd;sha256;U0lH"));
  ASSERT_EQ(mgr_->Items().size(), 1u);
  const CItem& item = *mgr_->Items().front();
  EXPECT_EQ(item.m_strFileName, "a.bundle");
  EXPECT_EQ(item.m_strUrl, "pkgs/a.7z");
  EXPECT_EQ(item.m_strTarget, "sub/x");
  // The spaces of the version field become commas, the form the comparison cases below use too.
  EXPECT_EQ(item.m_strVersion, "1,2,3,4");
  EXPECT_EQ(item.m_ulFileSize, 100u);
  EXPECT_EQ(item.m_ulPackSize, 200u);
  EXPECT_EQ(item.m_strAction, "act");
  EXPECT_EQ(item.m_strUpdateCtrl, "version");
  EXPECT_EQ(item.m_strFailureCtrl, "ignore");
  EXPECT_EQ(item.m_nOSVersion, 12);
  EXPECT_EQ(item.m_strHashValue, "abcd");
  EXPECT_EQ(item.m_strHashMethod, "sha256");
  EXPECT_EQ(item.m_strSignature, "U0lH");
  EXPECT_EQ(item.m_strCertification, chain_);
  EXPECT_EQ(item.m_nState, CItem::kPending);
  // -1 means the chain was not looked at yet; PrepareInstallation turns it into 1 for an accepted
  // chain and 0 for a refused one.
  EXPECT_EQ(item.m_nCertState, -1);
  std::string dir, url;
  ASSERT_TRUE(mgr_->GetItemInstallDir(item, dir));
  // A target is taken from the product folder, not from the version folder: "sub/x" does not end
  // up under T9.
  EXPECT_EQ(dir, tandor_ + "/sub/x");
  mgr_->GetItemUrlPath(item, url);
  EXPECT_EQ(url, "https://www.brantel.com/client/pkgs/a.7z");

  // Ten fields are the minimum, up to and including the OS version. "a;b;c;1;0;0;;;;" holds nine,
  // since its last semicolon closes the ninth and opens no tenth.
  struct Case {
    const char* line;
    bool added;
  } cases[] = {
      {"a;b;c;1;0;0;;;;", false},            // 9 fields
      {"a;b;c;1;0;0;;;;0", true},            // 10
      {"a;b;c;1;0;0;;;;0;", true},           // a trailing ';' adds no field
      {"a;b;;1;0;0;;;;0", true},             // an empty field counts
      {"", false},
  };
  for (const Case& c : cases) {
    mgr_->RemoveAllItem();
    EXPECT_EQ(mgr_->ParseItem(c.line), c.added) << c.line;
    EXPECT_EQ(mgr_->Items().size(), c.added ? 1u : 0u) << c.line;
  }
  mgr_->RemoveAllItem();
  // Lines are separated by '|'. The blanks around the first line do no harm, the blank piece in
  // the middle adds no item, and the look-up of "B" finds "b".
  EXPECT_TRUE(mgr_->ParseInstructions(" a;b;;1;0;0;;;;0 | |b;b;;1;0;0;;;;0"));
  EXPECT_EQ(mgr_->Items().size(), 2u);
  EXPECT_NE(mgr_->FindItem("B"), nullptr);
}

TEST_F(InstallationMgrTest, NamesAndTargetsThatLeaveTheFolderAreRefusedWithMessage7) {
  // Folder, slash and name together come to exactly 1024 characters here, which is refused; one
  // character less, 1023, is accepted.
  const std::string long_name(1024 - (mgr_->m_strInstallDir.size() + 1), 'n');
  const std::string fits(long_name.size() - 1, 'n');
  struct Case {
    std::string name, target;
    bool refused;
  } cases[] = {
      {"../evil", "", true},    {"a/b", "", true},      {"..", "", true},          {"a b", "", true},
      {"ok.bundle", "/abs/dir", true}, {"ok.bundle", "x/../..", true}, {"ok.bundle", "x/./y", true},
      {long_name, "", true},     {fits, "", false},      {"ok+1_-.bundle", "x/y/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20) + " " + c.target);
    mgr_->RemoveAllItem();
    host_.messages.clear();
    // A refusal stops the extension and the flag stays set, so it is cleared for the next row.
    ext_->m_bStopped = false;
    // Unlike a line with too few fields, a refused name returns false but still leaves its item in
    // the list, marked as failed.
    EXPECT_EQ(mgr_->ParseItem((c.name + ";u;" + c.target + ";1;0;0;;;;0").c_str()), !c.refused);
    ASSERT_EQ(mgr_->Items().size(), 1u);
    EXPECT_EQ(mgr_->Items().front()->m_nState, c.refused ? CItem::kFailed : CItem::kPending);
    EXPECT_EQ(host_.messages.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_NE(host_.messages[0].find("Error [7], File ["), std::string::npos);
    }
    EXPECT_EQ(ext_->m_bStopped, c.refused);
  }
  // A refused item is never requested, and stays refused when the page
  // suppresses installation.
  mgr_->RemoveAllItem();
  mgr_->ParseItem("../evil;u;;1;0;0;;;;0");
  mgr_->PrepareInstallation(false);
  EXPECT_TRUE(host_.files.empty());
  mgr_->SuppressInstallation();
  EXPECT_EQ(mgr_->Items().front()->m_nState, CItem::kFailed);
  EXPECT_FALSE(fs::exists(GetApplicationSupportDirectory() + "/evil"));
}

// The present control words "size" and "existence" accept any file that is there, whatever its
// version, and are matched without regard to case. An unknown word asks for an update even at
// equal versions, and a missing file needs one under "version".
TEST_F(InstallationMgrTest, NeedUpdateTable) {
  // A bundle with version 1.2.5.0 and a library with 1.2.5.0 beside its link.
  const std::string folder = tandor_ + "/T9";
  fs::create_directories(folder + "/x.bundle");
  std::ofstream(folder + "/x.bundle/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleVersion</key><string>1.2.5.0</string></dict></plist>\n";
  std::ofstream(folder + "/x.bundle/x.so") << "code";
  std::ofstream(folder + "/libx-1.2.5.0.so") << "lib";
  fs::create_symlink("libx-1.2.5.0.so", folder + "/libx.so");
  // With backward set, an installed copy that is newer is kept. For the bundle the order is fields
  // 3,4,1,2: local 1,2,5,0 becomes 5,0,1,2 and server 2,0,4,0 becomes 4,0,2,0, so 5 > 4 keeps it.
  // The library compares in plain order, where 1 < 2 means an update.
  struct Case {
    const char* control;
    const char* server;
    const char* file;
    bool backward;
    bool update;
  } cases[] = {
      {"size", "9,9,9,9", "x.bundle", false, false},
      {"SIZE", "9,9,9,9", "x.bundle", false, false},
      {"existence", "9,9,9,9", "x.bundle", false, false},
      {"whatever", "1,2,5,0", "x.bundle", false, true},
      {"version", "1,2,5,0", "x.bundle", false, false},
      {"version", "2,0,4,0", "x.bundle", false, true},
      {"version", "2,0,4,0", "x.bundle", true, false},  // fields 3,4,1,2: 5 > 4
      {"version", "2,0,4,0", "libx.so", true, true},    // fields 1,2,3,4: 1 < 2
      {"version", "1,2,4", "x.bundle", true, true},     // field counts differ
      {"version", "1,2,6,0", "x.bundle", true, true},
      {"version", "1,2,6,0", "missing.bundle", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.server + " " + c.file);
    // Filled by hand instead of by ParseItem, so only the comparison is at work here.
    CItem item(ext_.get());
    item.m_strFileName = c.file;
    item.m_strUpdateCtrl = c.control;
    item.m_strVersion = c.server;
    std::string local;
    EXPECT_EQ(item.NeedUpdate(folder + "/" + c.file, &local, c.backward), c.update);
  }
}

TEST_F(InstallationMgrTest, ASignedPackageInstallsAndRefusedOnesKeepTheInstalledCopy) {
  const Package good = Make("p.bundle", {{"p.bundle/Info.plist", "new"}});
  ASSERT_TRUE(mgr_->ParseItem(good.line.c_str()));
  // Checks the certificate chain and asks the host for the package; the archive itself is handed
  // over by Install below.
  mgr_->PrepareInstallation(false);
  ASSERT_EQ(host_.files.size(), 1u);
  // The address is the URL root, the package path of the manifest line and a random query, so the
  // test compares only the part before the number.
  EXPECT_EQ(host_.files[0].url.rfind("https://www.brantel.com/client/pkgs/p.bundle.7z?random=", 0), 0u);
  // The total counts the pack size field, 20, and not the file size field, 10.
  EXPECT_EQ(mgr_->m_ulTotalSize, 20u);
  EXPECT_EQ(mgr_->FindItem("p.bundle")->m_nCertState, 1);
  EXPECT_EQ(Install(good, "p.bundle"), 0);
  EXPECT_EQ(Read(tandor_ + "/T9/p.bundle/Info.plist"), "new");
  EXPECT_TRUE(mgr_->IsDone());

  // A wrong hash, a bad signature and a failed unpack leave it as it is.
  const std::vector<std::string> before = Written();
  {
    Package p = Make("p.bundle", {{"p.bundle/Info.plist", "evil"}});
    mgr_->RemoveAllItem();
    std::string line = p.line;
    // The digest is the 64 hex characters right before ";sha256;", so going back 64 from there
    // replaces exactly that field. The certificate state is still -1 here, and the mismatch is
    // reported as -3.
    line.replace(line.find(";sha256;") - 64, 64, std::string(64, '0'));
    mgr_->ParseItem(line.c_str());
    EXPECT_EQ(Install(p, "p.bundle"), -3);
  }
  {
    Package p = Make("p.bundle", {{"p.bundle/Info.plist", "evil"}});
    Package other = Make("p.bundle", {{"p.bundle/Info.plist", "other"}});
    mgr_->RemoveAllItem();
    // The signature of another package.
    std::string line = p.line.substr(0, p.line.rfind(';') + 1) + other.line.substr(other.line.rfind(';') + 1);
    mgr_->ParseItem(line.c_str());
    // Stands for an accepted chain without calling PrepareInstallation. The hash matches its
    // archive too, so -8 can only come from the borrowed signature.
    mgr_->FindItem("p.bundle")->m_nCertState = 1;
    EXPECT_EQ(Install(p, "p.bundle"), -8);
  }
  {
    Package p = Make("p.bundle", {{"p.bundle/Info.plist", "evil"}});
    mgr_->RemoveAllItem();
    mgr_->ParseItem(p.line.c_str());
    mgr_->FindItem("p.bundle")->m_nCertState = 1;
    // Any archive now fails to unpack after its checks have passed; the host's 3 is reported as
    // -12.
    host_.unpack = [](const char*, const char*) { return 3; };
    EXPECT_EQ(Install(p, "p.bundle"), -12);
    host_.unpack = &Extract;
  }
  // The whole list of files is compared, so a half-unpacked folder left behind would fail the test
  // as well as a changed bundle.
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(Read(tandor_ + "/T9/p.bundle/Info.plist"), "new");
}

// The updater path takes the manifest line as an argument and goes through no PrepareInstallation,
// yet must refuse on the same grounds as the manager.
TEST_F(InstallationMgrTest, TheUpdaterPackageInstallsIntoAddOnsOnlyWhenItsChecksPass) {
  // The destination exists beforehand; the function is given the folder, not the product version.
  const std::string addons = tandor_ + "/Add-ons";
  fs::create_directories(addons);
  const char kApp[] = "TandorUpdater.app";
  const Package good = Make(kApp, {{"TandorUpdater.app/Info.plist", "updater"}});
  EXPECT_TRUE(handleZRVNInstallApp(addons.c_str(), good.file.c_str(), kApp, good.line.c_str(), ext_.get()));
  EXPECT_EQ(Read(addons + "/TandorUpdater.app/Info.plist"), "updater");

  const std::vector<std::string> before = Written();
  const Package evil = Make(kApp, {{"TandorUpdater.app/Info.plist", "evil"}});
  const Package other = Make(kApp, {{"TandorUpdater.app/Info.plist", "other"}});
  // All fields of one package with the signature of the other: the hash fits the archive, the
  // signature does not.
  const std::string foreign_signature =
      evil.line.substr(0, evil.line.rfind(';') + 1) + other.line.substr(other.line.rfind(';') + 1);
  std::string wrong_hash = evil.line;
  wrong_hash.replace(wrong_hash.find(";sha256;") - 64, 64, std::string(64, '0'));
  for (const std::string& line : {foreign_signature, wrong_hash})
    EXPECT_FALSE(handleZRVNInstallApp(addons.c_str(), evil.file.c_str(), kApp, line.c_str(), ext_.get())) << line;
  // Another item than the updater, no item, and a target outside the folder.
  EXPECT_FALSE(handleZRVNInstallApp(addons.c_str(), evil.file.c_str(), "Other.app", evil.line.c_str(), ext_.get()));
  EXPECT_FALSE(handleZRVNInstallApp(addons.c_str(), evil.file.c_str(), kApp, "", ext_.get()));
  // Hash and signature of this package are right, so the absolute target is the reason for the
  // refusal.
  const Package outside = Make(kApp, {{"TandorUpdater.app/Info.plist", "evil"}}, "/tmp/x");
  EXPECT_FALSE(handleZRVNInstallApp(addons.c_str(), outside.file.c_str(), kApp, outside.line.c_str(), ext_.get()));
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(Read(addons + "/TandorUpdater.app/Info.plist"), "updater");
}

TEST_F(InstallationMgrTest, AnUntrustedChainOrNoHashRefusesWith8) {
  const Package p = Make("q.bundle", {{"q.bundle/a", "x"}});
  // Set before ParseItem, because the item takes its certificate chain from the page parameter
  // when it is parsed.
  host_.params["gpccertification"] = "short";
  mgr_->ParseItem(p.line.c_str());
  mgr_->PrepareInstallation(true);
  EXPECT_EQ(mgr_->FindItem("q.bundle")->m_nCertState, 0);
  EXPECT_EQ(Install(p, "q.bundle"), -8);
  mgr_->RemoveAllItem();
  host_.params["gpccertification"] = chain_;
  // A line of ten fields is accepted by the parser but ends before the hash, so the installation
  // has nothing to compare with and gives -8 despite the good chain.
  mgr_->ParseItem("q.bundle;pkgs/q.7z;;1;0;0;;;;0");
  EXPECT_EQ(Install(p, "q.bundle"), -8);
  EXPECT_FALSE(fs::exists(tandor_ + "/T9/q.bundle"));
}

// The version in the installed name comes from the manifest line: 1,0,0,0 turns libz.so into
// libz-1.0.0.0.so.
TEST_F(InstallationMgrTest, ALibraryIsKeptUnderItsVersionWithALinkAndOlderVersionsGo) {
  fs::create_directories(tandor_ + "/T9");
  std::ofstream(tandor_ + "/T9/libz-0.9.0.0.so") << "old";
  const Package p = Make("libz.so", {{"libz.so", "new library"}});
  ASSERT_TRUE(mgr_->ParseItem(p.line.c_str()));
  mgr_->PrepareInstallation(true);
  EXPECT_EQ(Install(p, "libz.so"), 0);
  EXPECT_EQ(Read(tandor_ + "/T9/libz-1.0.0.0.so"), "new library");
  // The link holds a bare file name and so resolves within its own folder.
  EXPECT_EQ(fs::read_symlink(tandor_ + "/T9/libz.so"), "libz-1.0.0.0.so");
  EXPECT_FALSE(fs::exists(tandor_ + "/T9/libz-0.9.0.0.so"));
}

// Three outcomes are told apart: 0 for results that show nothing, which includes -4 and -100
// besides success, a message number, and -1 for results without a mapping, such as -6 or the
// positive 1.
TEST_F(InstallationMgrTest, ResultsRaiseTheirMessages) {
  struct Case {
    int32_t result;
    int message;
  } cases[] = {{0, 0},       {-4, 0},      {-100, 0},    {-1, 15},     {-5, 15},     {-2, 7},
               {-3, 7},      {-7, 7001},   {-8, 23},     {-10, 7002},  {-11, 7003},  {-12, 7004},
               {-13, 7005},  {-14, 7006},  {-15, 7007},  {-16, 7008},  {-30, 7009},  {-31, 7010},
               {-32, 7011},  {-6, -1},     {-9, -1},     {-17, -1},    {1, -1}};
  for (const Case& c : cases) EXPECT_EQ(GpcMessageForInstallResult(c.result), c.message) << c.result;
}

TEST_F(InstallationMgrTest, AFailureStopsTheExtensionUnlessTheMainComponentWasReached) {
  const Package p = Make("r.bundle", {{"r.bundle/a", "x"}});
  std::string line = p.line;
  // An all-f digest cannot fit the archive, so the item fails with the hash result, -3, whose
  // message is 7.
  line.replace(line.find(";sha256;") - 64, 64, std::string(64, 'f'));
  // The message appears in both rounds; readiness of the main component changes only whether the
  // extension is stopped.
  for (bool main_ready : {false, true}) {
    SCOPED_TRACE(main_ready);
    mgr_->RemoveAllItem();
    ext_->m_bStopped = false;
    ext_->m_bMainComponentReady = main_ready;
    host_.messages.clear();
    mgr_->ParseItem(line.c_str());
    // Runs the same path as a finished download: the install happens inside the callback, and its
    // result is turned into a message.
    ext_->HandleGetFileCallback(mgr_->FindItem("r.bundle"), 0, p.file.c_str());
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_NE(host_.messages[0].find("Error [7], File [r.bundle]"), std::string::npos);
    EXPECT_EQ(ext_->m_bStopped, !main_ready);
  }
  // A failed download shows 6 with its package path, once.
  ext_->m_bStopped = false;
  host_.messages.clear();
  // A null file means the download failed. The message names the package path as the manifest
  // gives it, without the URL root, and the second identical failure adds none.
  ext_->HandleGetFileCallback(mgr_->FindItem("r.bundle"), 0, nullptr);
  ext_->HandleGetFileCallback(mgr_->FindItem("r.bundle"), 0, nullptr);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [6], URL [pkgs/r.bundle.7z]"), std::string::npos);
}

// Settled means any state but pending: current, failed and skipped all count. A failed item before
// the main one therefore does not hold it back.
TEST_F(InstallationMgrTest, TheMainComponentIsReadyOnceItAndEveryItemBeforeItAreDone) {
  mgr_->ParseItem("a;u;;1;0;0;;;;0");
  mgr_->ParseItem("main;u;;1;0;0;;;;0");
  mgr_->ParseItem("c;u;;1;0;0;;;;0");
  auto state = [&](const char* name, int32_t s) { mgr_->FindItem(name)->m_nState = s; };
  state("main", CItem::kCurrent);
  EXPECT_FALSE(mgr_->IsMainComponentReadyToInstall("main"));  // "a" still pending
  state("a", CItem::kFailed);
  EXPECT_TRUE(mgr_->IsMainComponentReadyToInstall("main"));
  // The main component is ready while "c", which comes after it, is still pending; IsDone waits
  // for that one too.
  EXPECT_FALSE(mgr_->IsDone());
  state("c", CItem::kSkipped);
  EXPECT_TRUE(mgr_->IsDone());
  // Marks the extension as stopped and asks the host to stop the page once.
  mgr_->Cancel();
  EXPECT_TRUE(ext_->m_bStopped);
  EXPECT_EQ(host_.stops, 1);
}

// The manifest flow of the extension over the same host.
class ManifestFlowTest : public InstallationMgrTest {
 protected:
  // The root has no closing slash here, unlike the one the base fixture sets on the manager. The
  // component name must equal the file name of a manifest line, or the launch finds no main
  // component.
  void SetUp() override {
    InstallationMgrTest::SetUp();
    host_.params["GpcUrlRoot"] = "https://www.brantel.com/client";
    host_.params["GpcComponentName"] = "main.bundle";
  }
  // A new file for each call, since the flow may delete the manifest it was given, as it does with
  // an empty one.
  std::string WriteIni(const std::string& text) {
    const std::string path = (dir_ / ("gpcmac" + std::to_string(++inis_) + ".ini")).string();
    std::ofstream(path) << text;
    return path;
  }
  // Delivers the host's download i: a file, or null for a failure.
  void Deliver(size_t i, const char* file) {
    // Requests are numbered in the order they were asked for: with InitInstance the manifest is 0
    // and the packages follow, while a manifest handed in directly makes the first package 0. The
    // third callback argument, 0, marks the final call.
    ASSERT_LT(i, host_.files.size());
    host_.files[i].callback(&host_, host_.files[i].user_data, 0, file);
  }
  // A fresh extension on the same page.
  void ResetFlow() {
    // Page parameters, messages and installed files stay, so the new extension meets what the last
    // one left on disk.
    host_.files.clear();
    host_.stops = 0;
    // The new extension is built before the assignment destroys the old one. mgr_ pointed into the
    // old one and is fetched again below.
    ext_ = std::make_unique<CGpcExtension>(&host_);
    ext_->m_pGPCInterface = &table_;
    mgr_ = ext_->m_installationMgr.get();
  }
  int inis_ = 0;
};

// The slash between root and file name is added when it is absent and not doubled when it is
// there.
TEST_F(ManifestFlowTest, TheManifestUrlAndItsRefusals) {
  std::string url;
  ASSERT_TRUE(ext_->GetIniFileUrl(url));
  EXPECT_EQ(url, "https://www.brantel.com/client/gpcmac.ini?random=0");
  host_.params["GpcUrlRoot"] = "https://www.brantel.com/client/";
  ASSERT_TRUE(ext_->GetIniFileUrl(url));
  EXPECT_EQ(url, "https://www.brantel.com/client/gpcmac.ini?random=0");
  ext_->AsyncDownloadIniFileUrl();
  ASSERT_EQ(host_.files.size(), 1u);
  EXPECT_EQ(host_.files[0].url, url);

  // The fixed part is 31 characters long, so the root comes to 950, too long for a manifest URL:
  // message 2 and a stop.
  host_.params["GpcUrlRoot"] = "https://www.brantel.com/client/" + std::string(950 - 31, 'a');
  EXPECT_FALSE(ext_->GetIniFileUrl(url));
  EXPECT_TRUE(ext_->m_bStopped);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [2]"), std::string::npos);

  // A failed manifest download: message 5 and a stop.
  ext_->m_bStopped = false;
  host_.messages.clear();
  // Answers the request made further up, before the root became too long.
  Deliver(0, nullptr);
  EXPECT_TRUE(ext_->m_bStopped);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [5]"), std::string::npos);
}

TEST_F(ManifestFlowTest, TheActiveSectionIsReadUntilItsFirstMissingLine) {
  // The page wants nothing installed: items are still listed, but as skipped, and the version
  // folder is made all the same.
  ext_->m_bSuppressInstallation = true;
  // The section name matches without regard to case and the quotes around the first value are
  // dropped. Count says 3, but File2 is absent, so reading ends there and File3 is never listed.
  const std::string ini = WriteIni(
      "[Other]\nCount=1\nFile1=x;u;;1;0;0;;;;0\n"
      "[TANDOR]\nCount=3\nFile1=\"a.bundle;u;;1;0;0;;;;0\"\nFile3=c.bundle;u;;1;0;0;;;;0\n");
  ext_->HandleIniFileCallback(0, ini.c_str());
  ASSERT_EQ(mgr_->Items().size(), 1u);
  EXPECT_EQ(mgr_->Items().front()->m_strFileName, "a.bundle");
  EXPECT_EQ(mgr_->Items().front()->m_nState, CItem::kSkipped);
  EXPECT_TRUE(ext_->m_bInstallMgrReady);
  EXPECT_TRUE(fs::is_directory(tandor_ + "/T9"));

  // No component lines: the manifest goes, nothing is listed, and the
  // launch finds no main component (17).
  mgr_->RemoveAllItem();
  const std::string empty = WriteIni("[Tandor]\nCount=0\n");
  ext_->HandleIniFileCallback(0, empty.c_str());
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_TRUE(mgr_->Items().empty());
  host_.messages.clear();
  // With an empty list the component named by the page cannot be found.
  ext_->InitComponent();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [17], File [main.bundle]"), std::string::npos);
}

// The "reboot" in the library's failure field is what sets m_bExtensionChanged, and that in turn
// adds ExtensionChanged=1 to the next page's address. It is joined with '&' because the address
// already has a query.
TEST_F(ManifestFlowTest, PackagesInstallThenTheHeartbeatFinishesDownloadOnlyWithTheNextPage) {
  host_.params["GpcDownloadOnly"] = "true";
  host_.params["szNextUrl"] = "https://brantel.com/next?x=1";
  const Package lib = Make("libq.so", {{"libq.so", "q"}}, "", "reboot");
  const Package main = Make("main.bundle", {{"main.bundle/Info.plist", "m"}});
  const std::string ini = WriteIni("[Tandor]\nCount=2\nFile1=" + lib.line + "\nFile2=" + main.line + "\n");
  ext_->HandleIniFileCallback(0, ini.c_str());
  ASSERT_EQ(host_.files.size(), 2u);
  // Two packages of pack size 20.
  EXPECT_EQ(ext_->m_dwDownloadTotal, 40u);
  // A heartbeat that comes too early must change nothing; the flow relies on a later one.
  ext_->Heartbeat();
  EXPECT_FALSE(ext_->m_bMainComponentReady);  // both still pending
  // File1 is the library, so it is request 0 and the main bundle is request 1. Each one installs
  // within its own callback.
  Deliver(0, lib.file.c_str());
  Deliver(1, main.file.c_str());
  EXPECT_TRUE(ext_->m_bExtensionChanged);  // the library asks for a restart
  EXPECT_EQ(fs::read_symlink(tandor_ + "/T9/libq.so"), "libq-1.0.0.0.so");
  EXPECT_EQ(Read(tandor_ + "/T9/main.bundle/Info.plist"), "m");
  // Now that both items are settled, this call marks the page as done and, being download-only,
  // navigates instead of starting a player.
  ext_->Heartbeat();
  EXPECT_TRUE(ext_->m_bMainComponentReady);
  EXPECT_TRUE(ext_->m_bDownloadDone);
  ASSERT_EQ(host_.Navigations().size(), 1u);
  EXPECT_EQ(host_.Navigations()[0].url, "https://brantel.com/next?x=1&ExtensionChanged=1");
  EXPECT_EQ(host_.Navigations()[0].frame, "_self");
  EXPECT_TRUE(host_.messages.empty());
}

// Without the progress window the manager shows its own download window
// from the first installed package: byte progress moves its bar, Stop
// cancels the page, and it goes once all is done.
TEST_F(ManifestFlowTest, WithoutTheProgressWindowTheDownloadWindowShowsProgressAndStops) {
  host_.params["GpcProgressBarTitle"] = "Tandor setup";
  const Package lib = Make("libq.so", {{"libq.so", "q"}});
  const Package main = Make("main.bundle", {{"main.bundle/Info.plist", "m"}});
  const std::string ini = WriteIni("[Tandor]\nCount=2\nFile1=" + lib.line + "\nFile2=" + main.line + "\n");
  ext_->HandleIniFileCallback(0, ini.c_str());
  ASSERT_EQ(host_.files.size(), 2u);
  // Listing and requesting packages opens no window yet; the first delivered package does.
  EXPECT_EQ(mgr_->downloadWindow(), nullptr);
  Deliver(0, lib.file.c_str());
  CDownloadWindow* window = mgr_->downloadWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->window().IsVisible());
  EXPECT_EQ(window->window().title(), "Tandor setup");
  // Half of the total of 40 is 20 bytes, which the bar shows as 50.
  const uint32_t half = mgr_->m_ulTotalSize / 2;
  mgr_->UpdateDownloadProgress(half);
  EXPECT_EQ(window->progressBar().value(), 50);

  // The half-filled bar, as the offscreen window draws it.
  const platform::gfx::Image shot = window->window().Snapshot();
  ASSERT_FALSE(shot.empty());
  if (auto png = shot.EncodePng()) {
    // Written beside the test folder, not into it, so the picture is still there after TearDown.
    // The checks do not depend on it.
    std::ofstream out(dir_.parent_path() / "download_window.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
  }
  // Pixels of the picture per unit of the window, so that the positions below hold when the
  // picture is larger than the window.
  const double scale = shot.width() / window->window().screen_frame().width();
  const int y = static_cast<int>(30 * scale);
  // At 50 percent x = 60 lies in the filled part of the bar and x = 340 in the empty part, so the
  // two colours must differ.
  EXPECT_NE(shot.PixelAt(static_cast<int>(60 * scale), y), shot.PixelAt(static_cast<int>(340 * scale), y));

  // The click also takes the window down, so the pointer held here must not be used after it.
  window->stopButton().PerformClick();
  EXPECT_TRUE(ext_->m_bStopped);
  EXPECT_EQ(host_.stops, 1);
  EXPECT_EQ(mgr_->downloadWindow(), nullptr);

  // Suppressed by the page: no window at all.
  ResetFlow();
  host_.params["GpcSuppressProgressBar"] = "TRUE";
  fs::remove_all(tandor_);
  const std::string again = WriteIni("[Tandor]\nCount=1\nFile1=" + lib.line + "\n");
  ext_->HandleIniFileCallback(0, again.c_str());
  ASSERT_EQ(host_.files.size(), 1u);
  Deliver(0, lib.file.c_str());
  EXPECT_EQ(mgr_->downloadWindow(), nullptr);
}

// A stand-in for the window framework's manager that keeps what reaches it.
struct RecordingWindowManager : IGpcFuzzyWindowManager {
  // Counters and answers are public: the test reads the counts and changes need_update, delay and
  // cancel between heartbeats.
  int starts = 0, stops = 0, notices = 0;
  uint32_t total = 0, received = 0;
  bool need_update = true, delay = false, cancel = false;
  std::string saved_path, saved_from;
  void start() override { ++starts; }
  void stop() override { ++stops; }
  void noticeDownloadSuccess() override { ++notices; }
  bool isReady() override { return true; }
  bool isNeedUpdateGpcIni() override { return need_update; }
  std::string getSavedGpcIniPath() override { return saved_path; }
  void saveGpcIniFile(const char* path) override { saved_from = path ? path : ""; }
  void setTotalDownloadSize(uint32_t bytes) override { total = bytes; }
  // Adds up, because the flow passes the bytes newly received and not a running total.
  void updateDownloadedSize(uint32_t bytes) override { received += bytes; }
  bool getShouldDelayLoadMeetingFlag() override { return delay; }
  bool getShouldCancelLoadMeetingFlag() override { return cancel; }

  static RecordingWindowManager*& Current() {
    // Set by the test to an object it owns. A static function is used because the factory takes
    // plain function pointers, which can carry no state.
    static RecordingWindowManager* current = nullptr;
    return current;
  }
  static IGpcFuzzyWindowManager* Create(IGpcFuzzyWindowDelegate*) { return Current(); }
  // Does nothing, since the object lives on the test's stack.
  static void Destroy(IGpcFuzzyWindowManager*) {}
};

// A fast-join page under the progress window: the sizes reach it, its delay
// holds the page and its cancel ends it; a saved manifest copy is taken
// without a download.
TEST_F(ManifestFlowTest, TheProgressWindowGetsTheSizesAndItsDelayAndCancelAct) {
  // Declared ahead of the restoring guard, so it is destroyed after it and outlives the extension.
  RecordingWindowManager window;
  RecordingWindowManager::Current() = &window;
  SetGpcFuzzyWindowFactoryForTesting({&RecordingWindowManager::Create, &RecordingWindowManager::Destroy});
  // The extension goes before the window it points at, also on a failed
  // assertion.
  struct Restore {
    // A reference to the fixture's pointer and not the extension itself: the test replaces ext_
    // twice, and the guard must end whichever one is current.
    std::unique_ptr<CGpcExtension>& ext;
    ~Restore() {
      ext.reset();
      SetGpcFuzzyWindowFactoryForTesting({});
      RecordingWindowManager::Current() = nullptr;
    }
  } restore{ext_};
  host_.params["gpcloadingmeetingfastflag"] = "1";
  host_.params["GpcDownloadOnly"] = "TRUE";
  host_.params["szNextUrl"] = "https://brantel.com/next";
  const Package lib = Make("libq.so", {{"libq.so", "q"}});
  const Package main = Make("main.bundle", {{"main.bundle/Info.plist", "m"}});
  const std::string ini = WriteIni("[Tandor]\nCount=2\nFile1=" + lib.line + "\nFile2=" + main.line + "\n");

  // Built again because the factory was not yet in place when SetUp made its extension.
  ext_ = std::make_unique<CGpcExtension>(&host_);
  mgr_ = ext_->m_installationMgr.get();
  ext_->InitInstance(&table_);
  EXPECT_EQ(window.starts, 1);
  EXPECT_TRUE(mgr_->m_bUseFuzzyWindow);
  ASSERT_EQ(host_.files.size(), 1u);  // the manifest
  // Delivering the manifest hands its path to the window for saving and asks for the two packages,
  // which become requests 1 and 2.
  Deliver(0, ini.c_str());
  EXPECT_EQ(window.saved_from, ini);
  ASSERT_EQ(host_.files.size(), 3u);
  EXPECT_EQ(window.total, 40u);
  // With 1 as the third argument the call reports progress, and the pointer is not an address but
  // the byte count itself. 7 and 5 give the 12 expected below.
  host_.files[1].callback(&host_, host_.files[1].user_data, 1, reinterpret_cast<const void*>(uintptr_t{7}));
  host_.files[2].callback(&host_, host_.files[2].user_data, 1, reinterpret_cast<const void*>(uintptr_t{5}));
  EXPECT_EQ(window.received, 12u);
  Deliver(1, lib.file.c_str());
  Deliver(2, main.file.c_str());

  // Both packages are installed by now, so the delay is the one thing that holds the page back.
  window.delay = true;
  ext_->Heartbeat();
  EXPECT_FALSE(ext_->m_bMainComponentReady);
  EXPECT_FALSE(ext_->m_bDownloadDone);
  window.delay = false;
  // The same heartbeat that finishes the page also tells the window of the success, once.
  ext_->Heartbeat();
  EXPECT_TRUE(ext_->m_bDownloadDone);
  EXPECT_EQ(window.notices, 1);

  window.cancel = true;
  // Drops the navigation of the finished page, so that the one counted below belongs to the
  // cancel.
  host_.locations.clear();
  ext_->Heartbeat();
  EXPECT_TRUE(ext_->m_bStopped);
  EXPECT_GE(window.stops, 1);
  EXPECT_EQ(host_.stops, 1);
  ASSERT_EQ(host_.Navigations().size(), 1u);
  EXPECT_EQ(host_.Navigations()[0].url, "https://brantel.com/next");

  // The next page of the same client takes the saved copy at once.
  window = RecordingWindowManager{};
  window.need_update = false;
  window.saved_path = WriteIni("[Tandor]\nCount=1\nFile1=" + lib.line + "\n");
  host_.files.clear();
  ext_ = std::make_unique<CGpcExtension>(&host_);
  mgr_ = ext_->m_installationMgr.get();
  ext_->InitInstance(&table_);
  // The manifest comes from the saved path, and the library it lists is installed at the same
  // version, so neither one is requested.
  EXPECT_TRUE(host_.files.empty());  // no manifest asked for, the library is in place
  ASSERT_EQ(mgr_->Items().size(), 1u);
  EXPECT_EQ(mgr_->Items().front()->m_strFileName, "libq.so");
  EXPECT_TRUE(fs::exists(window.saved_path));
}

// A whole page: the manifest asked for at the start, its packages fetched
// and installed into the product's folder, and the player started there
// with its pid kept; a download-only page starts nothing.
TEST_F(ManifestFlowTest, APageInstallsItsPackagesAndStartsThePlayerInTheProductFolder) {
  if (!ipc_testing::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  // The process id in the name keeps a player from another run out of the look-up by process name.
  const std::string name = "gpcf" + std::to_string(getpid());
  GpcLaunchSettingsShared().player_executable = name;
  const std::string log = (dir_ / "player.log").string();
  ScopedEnv log_env("QLK_FAKE_PLAYER_LOG", log.c_str());
  ScopedEnv name_env("QLK_FAKE_PLAYER_NAME", ("Flow Player " + std::to_string(getpid())).c_str());
  // Waiting turns the run loop for 20 ms whatever time is asked for, so events keep being handled
  // while the launch waits.
  CPluginView::SetWaitForTesting([](int) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20)); });

  // The fake player's own bytes go into the archive under the private name.
  const Package player = Make(name, {{name, Read(GPC_FAKE_PLAYER)}});
  const Package main = Make("qvxpfw.bundle", {{"qvxpfw.bundle/Info.plist", "framework"}});
  const std::string ini = WriteIni("[Tandor]\nCount=2\nFile1=" + player.line + "\nFile2=" + main.line + "\n");
  host_.params["GpcComponentName"] = "qvxpfw.bundle";
  // The download-only round comes first, so no player of the other round can be running when its
  // absence is checked.
  for (bool download_only : {true, false}) {
    SCOPED_TRACE(download_only);
    // Without the installed files every item needs an update, which makes both rounds ask for all
    // packages.
    fs::remove_all(tandor_);
    host_.files.clear();
    if (download_only) host_.params["GpcDownloadOnly"] = "TRUE";
    else host_.params.erase("GpcDownloadOnly");
    ext_ = std::make_unique<CGpcExtension>(&host_);
    mgr_ = ext_->m_installationMgr.get();
    ext_->InitInstance(&table_);
    ASSERT_EQ(host_.files.size(), 1u);
    EXPECT_EQ(host_.files[0].url, "https://www.brantel.com/client/gpcmac.ini?random=0");
    Deliver(0, ini.c_str());
    ASSERT_EQ(host_.files.size(), 3u);
    Deliver(1, player.file.c_str());
    Deliver(2, main.file.c_str());
    ASSERT_TRUE(fs::exists(tandor_ + "/T9/" + name));
    // The player has to be executable by its owner before the heartbeat starts it.
    fs::permissions(tandor_ + "/T9/" + name, fs::perms::owner_all);
    ext_->Heartbeat();
    EXPECT_TRUE(ext_->m_bDownloadDone);
    if (download_only) {
      EXPECT_EQ(ext_->m_nMeetingProcessId, -1);
      // A negative process id means that no process bears the name.
      EXPECT_LT(GetPIDForProcessName(name.c_str()), 0);
      continue;
    }
    ASSERT_GT(ext_->m_nMeetingProcessId, 0);
    EXPECT_EQ(GetPIDForProcessName(name.c_str()), ext_->m_nMeetingProcessId);
    EXPECT_TRUE(ext_->m_bQVXPlayerLaunched);
    EXPECT_TRUE(host_.messages.empty());
    // The player is a child of this process, so it is waited for as well; otherwise it would
    // linger as a zombie.
    kill(ext_->m_nMeetingProcessId, SIGTERM);
    waitpid(ext_->m_nMeetingProcessId, nullptr, 0);
  }
  CPluginView::SetWaitForTesting(nullptr);
  ResetGpcLaunchSettingsForTesting();
}

// The same page with every download over HTTPS from a loopback service of
// the test CA: the manifest lists a player, its framework and a versioned
// library; they install into the product's folder, and the player started
// there reads the page's parameter file beside it with the launcher's own
// reader. A download-only page installs the same and starts nothing.
TEST_F(ManifestFlowTest, OverHttpsThreePackagesInstallAndThePlayerReadsThePageParametersBesideIt) {
  // The launch needs a session bus, so the test is skipped where there is none.
  if (!ipc_testing::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  net_testing::TestPki pki;
  platform::net::ResetTrustForTesting();
  // The client trusts the certificate of the loopback server through this file. Proxies are
  // switched off in the settings and in the environment, so requests go straight to localhost.
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  platform::net::SetProxy("");
  ScopedEnv no_proxy("no_proxy", "*");
  // The launcher's name is its process name; a private one keeps other
  // players on this machine out of the run.
  const std::string name = "gpcq" + std::to_string(getpid());
  GpcLaunchSettingsShared().player_executable = name;
  const std::string out = (dir_ / "player.out").string();
  ScopedEnv out_env("GPC_TEST_PLAYER_OUT", out.c_str());
  ScopedEnv name_env("GPC_TEST_PLAYER_NAME", ("Page Player " + std::to_string(getpid())).c_str());
  // The player's report once it holds at least size bytes (or after 5 s).
  auto WaitForText = [](const std::string& path, size_t size) {
    // 250 turns of 20 ms make the 5 seconds. On a timeout the text so far is returned, so the
    // comparison shows what did arrive.
    for (int i = 0; i < 250 && Read(path).size() < size; ++i)
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20));
    return Read(path);
  };
  CPluginView::SetWaitForTesting([](int) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20)); });

  const Package player = Make(name, {{name, Read(GPC_TEST_QVXPLAYER)}});
  // The plist version equals the 1,0,0,0 of the manifest line, so the next page finds this bundle
  // up to date.
  const Package main = Make("qvxpfw.bundle",
                            {{"qvxpfw.bundle/Info.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "\t<key>CFBundleVersion</key>\n\t<string>1.0.0.0</string>\n</dict>\n</plist>\n"},
                             {"qvxpfw.bundle/qvxpfw.so", "framework"}});
  const Package lib = Make("libqvxt.so", {{"libqvxt.so", "library"}});
  std::map<std::string, std::string> files = {
      {"/client/gpcmac.ini", "[Tandor]\nCount=3\nFile1=" + lib.line + "\nFile2=" + player.line + "\nFile3=" +
                                 main.line + "\n"}};
  for (const auto* p : {&player, &main, &lib}) {
    // Takes the text between the first and second semicolon: for the library that is
    // pkgs/libqvxt.so.7z, served as /client/pkgs/libqvxt.so.7z.
    const std::string url = p->line.substr(p->line.find(';') + 1, p->line.find(';', p->line.find(';') + 1) -
                                                                      p->line.find(';') - 1);
    files["/client/" + url] = Read(p->file);
  }
  net_testing::TlsServer server(*pki.valid);
  std::vector<std::string> asked;
  std::set<std::string> answered;
  // Gives no answer until the text ends with the blank line that closes an HTTP request, and none
  // to a text it has answered before. The last GET in the text is the one that counts.
  server.reply = [&](const std::string& got) {
    if (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0 || !answered.insert(got).second)
      return std::string();
    const size_t get = got.rfind("GET ");
    std::string path = got.substr(get + 4, got.find(' ', get + 4) - get - 4);
    // The random query is cut off, so the path can be looked up and compared with a fixed list.
    path = path.substr(0, path.find('?'));
    asked.push_back(path);
    auto it = files.find(path);
    const std::string body = it == files.end() ? "" : it->second;
    return std::string("HTTP/1.1 ") + (it == files.end() ? "404 Not Found" : "200 OK") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string root = "https://localhost:" + std::to_string(server.port) + "/client";
  host_.params["GpcUrlRoot"] = root;
  host_.params["GpcComponentName"] = "qvxpfw.bundle";
  host_.params["MeetingID"] = "m 42";
  // The parameter file as the plug-in leaves it for the page, byte for byte.
  const std::string parameters =
      "[NAME]-=-GpcProductVersion-=-[VALUE]-=-T9-=-\r[NAME]-=-MeetingID-=-[VALUE]-=-m 42-=-\r"
      "[NAME]-=-GpcUrlRoot-=-[VALUE]-=-" + root + "-=-\r";

  // The host's downloads: each asked-for URL fetched over HTTPS into a
  // file, then handed to its callback, until nothing more is asked.
  TandorUpgradeManagementHelper fetcher;
  auto serve = [&]() {
    // The size is read anew in each round, because delivering the manifest adds the package
    // requests to this list while it is being worked through.
    for (size_t served = 0; served < host_.files.size(); ++served) {
      const std::optional<std::string> body = fetcher.synchronousRequest(host_.files[served].url, nullptr);
      // A failed assertion leaves this lambda and not the whole test; the checks after the call
      // then report the rest.
      ASSERT_TRUE(body.has_value()) << host_.files[served].url;
      const std::string file = (dir_ / ("download" + std::to_string(served))).string();
      std::ofstream(file, std::ios::binary) << *body;
      Deliver(served, file.c_str());
    }
  };
  for (bool download_only : {true, false}) {
    SCOPED_TRACE(download_only);
    fs::remove_all(tandor_);
    fs::create_directories(tandor_ + "/T9");
    // Written again in each round, since the folder was just removed, and before the player
    // starts, which reads it from its own folder.
    std::ofstream(tandor_ + "/T9/tandorparameters.txt", std::ios::binary) << parameters;
    // The player's report must start empty, because its text is compared from the first byte.
    fs::remove(out);
    asked.clear();
    if (download_only) host_.params["GpcDownloadOnly"] = "TRUE";
    else host_.params.erase("GpcDownloadOnly");
    ResetFlow();
    ext_->InitInstance(&table_);
    serve();
    // The manifest comes first, then the packages in the order of its File lines.
    EXPECT_EQ(asked, (std::vector<std::string>{"/client/gpcmac.ini", "/client/pkgs/libqvxt.so.7z",
                                               "/client/pkgs/" + name + ".7z", "/client/pkgs/qvxpfw.bundle.7z"}));
    EXPECT_EQ(Read(tandor_ + "/T9/libqvxt-1.0.0.0.so"), "library");
    EXPECT_EQ(fs::read_symlink(tandor_ + "/T9/libqvxt.so"), "libqvxt-1.0.0.0.so");
    EXPECT_EQ(Read(tandor_ + "/T9/qvxpfw.bundle/qvxpfw.so"), "framework");
    ASSERT_TRUE(fs::exists(tandor_ + "/T9/" + name));
    fs::permissions(tandor_ + "/T9/" + name, fs::perms::owner_all);
    ext_->Heartbeat();
    EXPECT_TRUE(ext_->m_bDownloadDone);
    EXPECT_TRUE(host_.messages.empty());
    if (download_only) {
      EXPECT_EQ(ext_->m_nMeetingProcessId, -1);
      EXPECT_LT(GetPIDForProcessName(name.c_str()), 0);
      continue;
    }
    const pid_t pid = ext_->m_nMeetingProcessId;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(GetPIDForProcessName(name.c_str()), pid);
    // The name alone would fit any process that bears it; the exe link shows that the running file
    // is the one installed here.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), fs::canonical(tandor_ + "/T9/" + name));
    // The names appear in the order of the parameter file.
    const std::string first = "read 1\nGpcProductVersion=T9\nMeetingID=m 42\nGpcUrlRoot=" + root + "\n";
    EXPECT_EQ(WaitForText(out, first.size()), first);

    // The next page finds it running: of the packages only the player
    // (which carries no version) is fetched again, nothing is started, and
    // the player is told 're-online' with [true], on which the launcher's
    // handler reads the page's new file.
    std::ofstream(tandor_ + "/T9/tandorparameters.txt", std::ios::binary | std::ios::trunc)
        << "[NAME]-=-MeetingID-=-[VALUE]-=-m 43-=-\r";
    asked.clear();
    // Only the extension is new: the files stay installed and the player keeps running.
    ResetFlow();
    ext_->InitInstance(&table_);
    serve();
    EXPECT_EQ(asked, (std::vector<std::string>{"/client/gpcmac.ini", "/client/pkgs/" + name + ".7z"}));
    ext_->Heartbeat();
    EXPECT_EQ(GetPIDForProcessName(name.c_str()), pid);
    // The report grows, so the first part must still be there, followed by the lines for the
    // second parameter file.
    const std::string second = first + "reol\nMeetingID=m 43\n";
    EXPECT_EQ(WaitForText(out, second.size()), second);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  CPluginView::SetWaitForTesting(nullptr);
  ResetGpcLaunchSettingsForTesting();
  // The extension is destroyed here and not left to TearDown, so that it is gone before the
  // network state is reset.
  ext_.reset();
  platform::net::ResetHttpForTesting();
  platform::net::ResetProxyForTesting();
  platform::net::ResetTrustForTesting();
}

}  // namespace
