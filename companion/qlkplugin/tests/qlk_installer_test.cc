// The installer against a loopback HTTPS server, with archives signed by a
// test signer whose chain leads to a test anchor.
#include "companion/qlkplugin/qlk_installer.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "companion/tndrnetwork/tndr_network.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "outside/tndrsecurity/tndr_security.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/pump.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Packs name and body pairs into one 7z archive in memory. The whole archive has to fit in the 1
// MiB buffer, so test bodies stay small. Folders get no entries of their own:
// "P.bundle/Contents/Info.plist" is one regular file whose parents exist only in its path.
std::string SevenZip(const Entries& files) {
  std::vector<char> buf(1 << 20);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_memory(a, buf.data(), buf.size(), &used);
  for (const auto& [name, body] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
    archive_write_header(a, e);
    archive_write_data(a, body.data(), body.size());
    archive_entry_free(e);
  }
  // The 7z format writes its closing header here, so `used` holds the archive's real length only
  // after this call.
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buf.data(), used);
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Made at the first call and kept until the process ends, so the tests of one process share a root
// and an intermediate. Each test still writes the root certificate anew into its own folder.
TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

using qvx_testing::Pump;

// What the installer's handlers reported. An installation that ends once has Ends() equal to 1,
// whether by completion or by error; 0 means that no end was reported, and 2 or more that handlers
// ran again.
struct Outcome {
  int completes = 0;
  std::vector<TNDRError> errors;
  // Each tuple is the size of the new chunk, the bytes so far and the bytes expected in all.
  std::vector<std::tuple<double, double, double>> progress;
  int Ends() const { return completes + static_cast<int>(errors.size()); }
};

// Fixture that joins two separate trust setups: `pki` vouches for the HTTPS server, while Ca()
// vouches for the key that signs archives. A test calls Serve for each item, then Install, which
// runs the section and collects the handler calls in `outcome`. Answer plays the server's part
// from `bodies` and `held`.
class QlkInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    platform::net::SetProxy("");
    env.Save("no_proxy", "*");
    TNDRSetTransport(nullptr);
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    TNDRNetworkCommon::sharedInstance().setTrustPrompt(
        [](const TNDRProtectionSpace&, const TNDRServerCertificate&) { return 0; });

    ResetGpcVerificationForTesting();
    // With the system anchors off, the signing chain can only lead to the test root written just
    // below.
    GpcTrustSettingsShared().use_system_anchors = false;
    Ca().WriteRootPem(env.root + "/anchor.pem");
    GpcTrustSettingsShared().extra_anchor_file = env.root + "/anchor.pem";
    // The signer certificate carries the public half of this key. Serve signs with `rsa`, and the
    // installer checks with the key that the docshow derives from `chain`, so the two agree unless
    // a test swaps `rsa`.
    rsa = EVP_RSA_gen(2048);
    X509* signer = Ca().Issue({}, rsa, Ca().intermediate, Ca().intermediate_key);
    chain = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);

    docshow = std::make_unique<QLKDocshow>(QLKValue::Dictionary{{"gpcproductversion", "1"}, {"gpccertification", chain}});
    ASSERT_TRUE(docshow->installPath().has_value());
    folder = *docshow->installPath();
    TNDRError error;
    // The docshow hands out a plain pointer that the fixture never frees. It is used only while
    // `docshow` lives.
    key = docshow->sharedRSA(&error);
    ASSERT_NE(key, nullptr) << error.localizedDescription;

    server = std::make_unique<net_testing::TlsServer>(*pki.valid);
    server->reply = [this](const std::string& got) { return Answer(got); };
    root = "https://localhost:" + std::to_string(server->port) + "/root";
  }
  // The installer goes first, while the server and the run loop still exist. Idle work is drained
  // after the network object is reset, and the run loop itself is reset last because the steps
  // before it may still use it.
  void TearDown() override {
    installer.reset();
    server.reset();
    docshow.reset();
    EVP_PKEY_free(rsa);
    ResetGpcVerificationForTesting();
    TNDRNetwork::sharedInstance().resetForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }

  // One request's answer, by its path; held paths get none yet.
  std::string Answer(const std::string& got) {
    // Until the blank line that ends the request header has come, an empty string tells the server
    // that there is no answer yet.
    if (got.find("\r\n\r\n") == std::string::npos) return {};
    const size_t start = got.find(' ') + 1;
    // Takes the text between the first two spaces. For "GET /root/pkgs/P.bundle.7z HTTP/1.1",
    // start is 4 and the path is "/root/pkgs/P.bundle.7z".
    const std::string path = got.substr(start, got.find(' ', start) - start);
    // Recorded before the check for held paths, so a test can wait until a request has arrived
    // even though it gets no answer.
    requested.insert(path);
    if (held.count(path)) return {};
    auto it = bodies.find(path);
    if (it == bodies.end()) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) + "\r\n\r\n" + it->second;
  }

  // An item served at /root/<pack>, its digest and signature made from
  // `signedArchive` (what the manifest vouches for) while `served` is sent.
  std::shared_ptr<QLKGpcFileItem> Serve(const std::string& fileName, const std::string& version,
                                        const std::string& signedArchive, const std::string* served = nullptr) {
    // The pack path is relative to `root`. "P.bundle" gives "pkgs/P.bundle.7z", which the server
    // knows as "/root/pkgs/P.bundle.7z".
    const std::string pack = "pkgs/" + fileName + ".7z";
    const std::string digest = TNDRSecurity::hash(Bytes(signedArchive), "sha256");
    const std::vector<uint8_t> info = GpcDigestInfoOf(digest);
    // The signature covers the DigestInfo built from the digest, not the archive bytes, and uses
    // whatever key `rsa` holds at this moment.
    const std::string signature = TestCa::Base64(TestCa::SignDigestInfo(rsa, {info.begin(), info.end()}));
    bodies["/root/" + pack] = served ? *served : signedArchive;
    auto item = std::make_shared<QLKGpcFileItem>();
    // One manifest line with fields split by semicolons: name, pack path, an empty field, version,
    // 0, pack size, four empty fields, digest, algorithm and signature. The size is that of
    // `signedArchive` even when `served` has another length.
    EXPECT_TRUE(item->parse(fileName + ";" + pack + ";;" + version + ";0;" + std::to_string(signedArchive.size()) +
                                ";;;;;" + digest + ";sha256;" + signature,
                            nullptr));
    return item;
  }

  // Builds a section from the items and hands it to the installer. Pass false for `wait` when no
  // handler call is expected, or when the end should come without waiting for the network; the
  // idle turns below still run.
  Outcome Install(const std::vector<std::shared_ptr<QLKGpcFileItem>>& items, bool wait = true) {
    section = std::make_shared<QLKGpcSection>("[S]");
    uint64_t size = 0;
    for (const auto& i : items) {
      section->downloadItems().push_back(i);
      size += i->packSize();
    }
    // The sum of the pack sizes is the total against which progress is reported.
    section->setDownloadSize(size);
    section->setInstallPath(folder);
    installer->installSection(
        section, key, root, [this] { ++outcome.completes; }, [this](const TNDRError& e) { outcome.errors.push_back(e); },
        [this](double a, double b, double c) { outcome.progress.emplace_back(a, b, c); });
    if (wait) {
      EXPECT_TRUE(Pump([this] { return outcome.Ends() > 0; }));
    }
    // Later handler calls would show here.
    for (int i = 0; i < 50; ++i) platform::RunLoop::Current().RunUntilIdle();
    // Returns a copy. The handlers go on writing to the member, so a test that cancels later reads
    // `outcome` itself, and one that installs twice has to clear it in between.
    return outcome;
  }

  // Directory iteration has no fixed order, so the names are sorted before they are compared with
  // a literal list.
  std::vector<std::string> FolderEntries(const std::string& path) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first so that it is built before `installer`, whose temporary folder lies under
  // env.root, and destroyed after the other members.
  PluginTestEnv env;
  net_testing::TestPki pki;
  EVP_PKEY* rsa = nullptr;
  std::string chain;
  std::unique_ptr<QLKDocshow> docshow;
  TNDRRSAKey* key = nullptr;
  std::string folder;
  std::unique_ptr<net_testing::TlsServer> server;
  std::string root;
  std::map<std::string, std::string> bodies;
  // Request paths that stay unanswered, which keeps their downloads in flight for as long as a
  // test needs.
  std::set<std::string> held;
  std::set<std::string> requested;
  std::unique_ptr<QLKInstaller> installer = std::make_unique<QLKInstaller>("com.example.host");
  std::shared_ptr<QLKGpcSection> section;
  Outcome outcome;
};

TEST_F(QlkInstallerTest, TemporaryFolderIsNamedByTheHost) {
  EXPECT_EQ(installer->tempFolder(), env.root + "/run/qvxplayer-" + std::to_string(geteuid()) + "/com.example.host");
  EXPECT_TRUE(fs::is_directory(installer->tempFolder()));
  EXPECT_EQ(installer->downloadQueue().maxConcurrentOperationCount(), 8);
  // A host name that would climb out of the parent folder is not used as a folder name; the path
  // then ends at "qvxplayer".
  QLKInstaller other("../escape");
  EXPECT_EQ(fs::path(other.tempFolder()).filename(), "qvxplayer");
}

TEST_F(QlkInstallerTest, KeyIsBuiltOncePerParameterSet) {
  TNDRError error;
  EXPECT_EQ(docshow->sharedRSA(&error), key);
  // Equal parameters in a second docshow still give a second key object, so the key is kept per
  // docshow and not shared by value.
  QLKDocshow other(QLKValue::Dictionary{{"gpcproductversion", "1"}, {"gpccertification", chain}});
  TNDRRSAKey* otherKey = other.sharedRSA(&error);
  ASSERT_NE(otherKey, nullptr);
  EXPECT_NE(otherKey, key);
}

TEST_F(QlkInstallerTest, ThreeGoodItemsInstallAndTheLibraryStandsBehindARelativeLink) {
  // The state an earlier installation leaves: a versioned library, a relative link to it and a
  // bundle with a file that the new one lacks.
  WriteText(folder + "/libx-1.0.dylib", "old library");
  ASSERT_EQ(symlink("libx-1.0.dylib", (folder + "/libx.dylib").c_str()), 0);
  WriteText(folder + "/P.bundle/stale", "old bundle");

  auto bundle = Serve("P.bundle", "2.0", SevenZip({{"P.bundle/Contents/Info.plist", "<plist/>"}}));
  // The comma in the version becomes a dot in the installed name: "1,1" gives libx-1.1.dylib.
  auto lib = Serve("libx.dylib", "1,1", SevenZip({{"libx.dylib", "new library"}}));
  auto app = Serve("T.app", "3.0", SevenZip({{"T.app/Contents/MacOS/T", "exe"}}));
  const Outcome o = Install({bundle, lib, app});
  ASSERT_TRUE(o.errors.empty()) << o.errors[0].localizedDescription;
  EXPECT_EQ(o.completes, 1);

  // In byte order '-' comes before '.', so libx-1.1.dylib sorts ahead of libx.dylib. The old
  // libx-1.0.dylib is gone.
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"P.bundle", "T.app", "libx-1.1.dylib", "libx.dylib"}));
  EXPECT_EQ(ReadText(folder + "/libx-1.1.dylib"), "new library");
  EXPECT_TRUE(fs::is_symlink(folder + "/libx.dylib"));
  EXPECT_EQ(fs::read_symlink(folder + "/libx.dylib").string(), "libx-1.1.dylib");
  EXPECT_EQ(ReadText(folder + "/P.bundle/Contents/Info.plist"), "<plist/>");
  // The old bundle is replaced as a whole; merging the new files into it would have left this one
  // behind.
  EXPECT_FALSE(fs::exists(folder + "/P.bundle/stale"));
  EXPECT_EQ(ReadText(folder + "/T.app/Contents/MacOS/T"), "exe");
  EXPECT_TRUE(FolderEntries(installer->tempFolder()).empty());

  EXPECT_EQ(env.CountStartingWith("2 Download begin: "), 3);
  EXPECT_EQ(env.CountStartingWith("2 Download end: "), 3);
  EXPECT_TRUE(env.Logged("2 Link dest removed: " + folder + "/libx-1.0.dylib"));
  EXPECT_TRUE(env.Logged("2 Link created from " + folder + "/libx.dylib to " + folder + "/libx-1.1.dylib"));
  // Progress counts every byte once, against the section's size.
  ASSERT_FALSE(o.progress.empty());
  double total = 0;
  for (const auto& [chunk, sofar, expected] : o.progress) {
    total += chunk;
    // The running sum has to match at each report, not just at the end. Byte counts this small are
    // exact in a double, so plain equality works.
    EXPECT_EQ(sofar, total);
    EXPECT_EQ(expected, static_cast<double>(section->downloadSize()));
  }
  EXPECT_EQ(total, static_cast<double>(section->downloadSize()));
  EXPECT_TRUE(installer->executingDownloads().empty());
}

TEST_F(QlkInstallerTest, TamperedArchiveRejectsTheInstallationAndMovesNothing) {
  WriteText(folder + "/P.bundle/Contents/Info.plist", "installed");
  const std::string good = SevenZip({{"Q.bundle/x", "good"}});
  const std::string evil = SevenZip({{"Q.bundle/x", "evil"}});
  auto first = Serve("P.bundle", "2", SevenZip({{"P.bundle/Contents/Info.plist", "new"}}));
  // The manifest vouches for `good` while the server sends `evil`, so the download succeeds and
  // the digest comparison fails.
  auto second = Serve("Q.bundle", "2", good, &evil);
  auto third = Serve("R.bundle", "2", SevenZip({{"R.bundle/y", "r"}}));
  // Keeps the third download unfinished when the second is rejected, so that its cancellation can
  // be seen.
  held.insert("/root/pkgs/R.bundle.7z");
  const Outcome o = Install({first, second, third});
  EXPECT_EQ(o.completes, 0);
  ASSERT_EQ(o.errors.size(), 1u);
  // A digest mismatch has its own domain and code 3, unlike the code 4 of a failed download.
  EXPECT_EQ(o.errors[0].domain, QLKSecurityErrorDomain);
  EXPECT_EQ(o.errors[0].code, 3);
  EXPECT_EQ(o.errors[0].localizedDescription, "Verify hash failed. Hash value not expected.");
  EXPECT_TRUE(env.Logged("2 Verify hash & signature failed: pkgs/Q.bundle.7z"));
  // The held download was cancelled; nothing reached the install folder.
  const std::string heldURL = root + "/pkgs/R.bundle.7z";
  // A cancelled download stays in this map under its full URL, whereas a successful section leaves
  // the map empty.
  ASSERT_TRUE(installer->executingDownloads().count(heldURL));
  EXPECT_TRUE(installer->executingDownloads().at(heldURL)->isCancelled());
  // The archive for P.bundle was good, yet its installed copy is untouched: one bad item keeps the
  // whole section from being moved.
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"P.bundle"}));
  EXPECT_EQ(ReadText(folder + "/P.bundle/Contents/Info.plist"), "installed");
  EXPECT_FALSE(fs::exists(installer->tempFolder() + "/Q.bundle"));
  EXPECT_TRUE(first->data().empty());
  EXPECT_TRUE(second->data().empty());
}

TEST_F(QlkInstallerTest, SignatureByAnotherKeyIsRejected) {
  auto item = Serve("P.bundle", "2", SevenZip({{"P.bundle/x", "x"}}));
  EVP_PKEY* other = EVP_RSA_gen(2048);
  // Serve signs with `rsa`, so swapping in a key outside the chain gives an item whose digest is
  // right and whose signature is not. The second swap puts the fixture's key back for TearDown to
  // free.
  std::swap(other, rsa);
  auto forged = Serve("Q.bundle", "2", SevenZip({{"Q.bundle/x", "x"}}));
  std::swap(other, rsa);
  EVP_PKEY_free(other);
  const Outcome o = Install({item, forged});
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0].domain, kTNDRSecurityErrorDomain);
  EXPECT_EQ(o.completes, 0);
  EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST_F(QlkInstallerTest, MissingArchiveGivesCode4OverTheStatusError) {
  auto item = Serve("P.bundle", "2", SevenZip({{"P.bundle/x", "x"}}));
  // With no bodies left, the server answers the request with 404. The installer's own error wraps
  // the network error that names the status.
  bodies.clear();
  const Outcome o = Install({item});
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0].domain, QLKCommonPluginErrorDomain);
  EXPECT_EQ(o.errors[0].code, 4);
  EXPECT_EQ(o.errors[0].localizedDescription, "Download file item failed");
  ASSERT_NE(o.errors[0].underlying, nullptr);
  EXPECT_EQ(o.errors[0].underlying->domain, kTNDRNetworkErrorDomain);
  EXPECT_NE(o.errors[0].underlying->localizedDescription.find("404"), std::string::npos)
      << o.errors[0].underlying->localizedDescription;
  EXPECT_EQ(o.completes, 0);
}

// The manifest's pack size caps the download: one byte more ends it before
// any check of the archive.
TEST_F(QlkInstallerTest, ABodyLongerThanThePackSizeEndsTheDownload) {
  const std::string archive = SevenZip({{"P.bundle/x", "x"}});
  const std::string longer = archive + "!";
  // The manifest states the length of `archive`, and the server sends one byte more. The error
  // text names the permitted size, not the received one.
  auto item = Serve("P.bundle", "2", archive, &longer);
  const Outcome o = Install({item});
  EXPECT_EQ(o.completes, 0);
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0].domain, QLKCommonPluginErrorDomain);
  EXPECT_EQ(o.errors[0].code, 4);
  ASSERT_NE(o.errors[0].underlying, nullptr);
  EXPECT_EQ(o.errors[0].underlying->domain, kTNDRNetworkErrorDomain);
  EXPECT_NE(o.errors[0].underlying->localizedDescription.find(
                "Response body larger than " + std::to_string(archive.size()) + " bytes"),
            std::string::npos)
      << o.errors[0].underlying->localizedDescription;
  EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST_F(QlkInstallerTest, CancelUpdateCallsNoHandlerAndEmptiesTheFolder) {
  // A file that belongs to no item shows that cancelling empties the whole temporary folder, not
  // just what this section put there.
  WriteText(installer->tempFolder() + "/leftover/file", "x");
  auto a = Serve("P.bundle", "2", SevenZip({{"P.bundle/x", "x"}}));
  auto b = Serve("Q.bundle", "2", SevenZip({{"Q.bundle/x", "x"}}));
  held = {"/root/pkgs/P.bundle.7z", "/root/pkgs/Q.bundle.7z"};
  Install({a, b}, false);
  // Both requests have to reach the server first; otherwise the cancellation could come before the
  // downloads are under way.
  ASSERT_TRUE(Pump([this] { return requested.size() == 2; }));
  installer->cancelUpdate();
  held.clear();
  // A late answer to a cancelled request. The idle turns that follow give it time to arrive, and
  // it must not lead to a handler call.
  server->Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  for (int i = 0; i < 200; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(outcome.Ends(), 0);
  EXPECT_TRUE(FolderEntries(installer->tempFolder()).empty());
  EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST_F(QlkInstallerTest, ArchiveThatClimbsOutWritesNothingOutside) {
  auto item = Serve("E.bundle", "2", SevenZip({{"../evil", "x"}, {"E.bundle/ok", "y"}}));
  const Outcome o = Install({item});
  EXPECT_EQ(o.completes, 0);
  ASSERT_EQ(o.errors.size(), 1u);
  // The three checks cover a path resolved against the temporary folder, one resolved against the
  // install folder, and one written inside after dropping the "..". The harmless entry is not
  // installed either.
  EXPECT_FALSE(fs::exists(fs::path(installer->tempFolder()).parent_path() / "evil"));
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "evil"));
  EXPECT_FALSE(fs::exists(fs::path(installer->tempFolder()) / "evil"));
  EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST_F(QlkInstallerTest, BadOrRepeatedURLsEndTheSectionBeforeAnyDownload) {
  auto a = Serve("P.bundle", "2", SevenZip({{"P.bundle/x", "x"}}));
  // The same pack gives the same URL, and downloads are keyed by URL, so the section ends before a
  // request is sent.
  auto again = Serve("P.bundle", "2", SevenZip({{"P.bundle/x", "x"}}));
  const Outcome o = Install({a, again}, false);
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0].domain, QLKCommonPluginErrorDomain);
  EXPECT_EQ(o.errors[0].code, 4);
  EXPECT_TRUE(requested.empty());
  EXPECT_TRUE(installer->executingDownloads().empty());

  // Without this, the error of the first installation would be counted again in the second.
  outcome = {};
  root = "not a url";
  const Outcome bad = Install({a}, false);
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_EQ(bad.errors[0].code, 4);
  ASSERT_NE(bad.errors[0].underlying, nullptr);
  EXPECT_EQ(bad.errors[0].underlying->domain, kTNDRNetworkErrorDomain);
  EXPECT_EQ(bad.errors[0].underlying->code, 0);
  EXPECT_TRUE(requested.empty());
}

TEST_F(QlkInstallerTest, MissingUnpackedSourceKeepsTheOldCopy) {
  WriteText(folder + "/P.bundle/old", "kept");
  auto item = std::make_shared<QLKGpcFileItem>();
  ASSERT_TRUE(item->parse(std::string("P.bundle;p.7z;;1;;;;;;;;;"), nullptr));
  QLKGpcSection s("[S]");
  s.downloadItems().push_back(item);
  s.setInstallPath(folder);
  TNDRError error;
  // Called directly, with nothing downloaded or unpacked, so the source in the temporary folder is
  // missing. The old copy survives because it is not removed when there is nothing to replace it.
  EXPECT_FALSE(installer->copyFilesForSection(s, &error));
  EXPECT_EQ(error.domain, QLKCommonPluginErrorDomain);
  EXPECT_EQ(error.code, 4);
  EXPECT_EQ(error.localizedDescription, "Can not find extracted package: " + installer->tempFolder() + "/P.bundle");
  EXPECT_EQ(ReadText(folder + "/P.bundle/old"), "kept");
}

}  // namespace
