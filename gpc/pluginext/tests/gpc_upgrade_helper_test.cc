/*
 * Checks how the helper compares versions, picks the installed build that serves a page, swaps
 * product folders, records the current version, and fetches and starts the updater. A product
 * folder holds the current build, with older builds inside it as "P1_" plus their version and an
 * Info.plist naming the current one. The helper is a singleton, so the fixture points its folders
 * at a temporary directory through environment variables and initialises it around each test. The
 * folder tests compare return value, error text and the resulting tree, and the download tests
 * talk to a TLS server on loopback that uses test certificates.
 */
#include "gpc/pluginext/gpc_upgrade_helper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/tests/fake_host.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ipc/notifications.h"
#include "platform/ipc/testing/session_bus.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"

namespace fs = std::filesystem;

namespace {

using Helper = TandorUpgradeManagementHelper;

// Pins the field by field comparison. As some pairs are newer in both directions, such as 1.2 and
// 1.2.0, the result cannot serve as a sort order; sorting has its own comparison, tested below.
TEST(UpgradeVersionsTest, IsNewerVersionTable) {
  struct Case {
    const char* server;
    const char* local;
    bool newer;
  } cases[] = {
      {"1.2.3", "1.2.3", false},
      {"1.2.4", "1.2.3", true},
      {"1.2.3", "1.2.4", false},
      {"1.10", "1.9", true},  // numbers, not texts
      {"1.9", "1.10", false},
      {"2,0,1", "2.0.0", true},  // ',' splits as '.'
      {"1. 2", "1.2", false},    // spaces go; then equal
      {"1.02", "1.2", false},    // equal numbers
      {"1.2", "1.2.0", true},    // field counts differ: newer both ways
      {"1.2.0", "1.2", true},
      {"1.2a", "1.2b", true},  // differing non-number: newer both ways
      {"1.2b", "1.2a", true},
      {"1.x.3", "1.x.2", true},  // equal non-numbers go on to the next field
      {"1.x.2", "1.x.3", false},
      {"99999999999999999999.1", "99999999999999999998.1", true},  // past 64 bits
      {"5.1.0", "5.0.99", true},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Helper::isNewerVersion(c.server, c.local), c.newer) << c.server << " vs " << c.local;
}

// Builds one to four fields from a pool that mixes leading zeros, non-numbers, an empty field, a
// space and a number past 64 bits. One separator in four, on average, is a comma.
std::string RandomVersion(std::mt19937& rng) {
  static const char* const kFields[] = {"0", "1", "2", "9", "10", "01", "123", "x", "1a", "", " 3", "99999999999999999999"};
  std::uniform_int_distribution<int> count(1, 4), field(0, std::size(kFields) - 1), separator(0, 3);
  std::string version;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (i > 0) version += separator(rng) == 0 ? "," : ".";
    version += kFields[field(rng)];
  }
  return version;
}

// The backups' order must be a strict one, or sorting them is undefined.
TEST(UpgradeVersionsTest, RandomVersionsSortByAStrictOrderThatKeepsNewerFirst) {
  // The fixed seed gives the same versions on each run with the same standard library, so a
  // failure can be repeated.
  std::mt19937 rng(20261231);
  std::vector<std::string> versions;
  for (int i = 0; i < 200; ++i) versions.push_back(RandomVersion(rng));
  // Added by hand because 1.2 and 1.2.0 are each newer than the other, a case the order has to
  // settle one way.
  versions.push_back("1.2");
  versions.push_back("1.2.0");
  versions.push_back("1.9");
  versions.push_back("1.2x");

  for (const auto& a : versions) {
    // A strict order never puts a value before itself. The loop below then checks that no pair is
    // ordered both ways.
    EXPECT_FALSE(Helper::VersionSortsBefore(a, a)) << a;
    for (const auto& b : versions) {
      if (Helper::VersionSortsBefore(a, b)) {
        EXPECT_FALSE(Helper::VersionSortsBefore(b, a)) << a << " / " << b;
      }
      // Where only one is newer, that one comes first.
      if (Helper::isNewerVersion(a, b) && !Helper::isNewerVersion(b, a)) {
        EXPECT_TRUE(Helper::VersionSortsBefore(a, b)) << a << " / " << b;
      }
    }
  }
  // Checks that the order is transitive. The work grows with the cube of the count: 60 versions
  // make 216,000 triples, while the full list of 204 would make about 8.5 million.
  for (size_t i = 0; i < 60; ++i)
    for (size_t j = 0; j < 60; ++j)
      for (size_t k = 0; k < 60; ++k)
        if (Helper::VersionSortsBefore(versions[i], versions[j]) &&
            Helper::VersionSortsBefore(versions[j], versions[k])) {
          ASSERT_TRUE(Helper::VersionSortsBefore(versions[i], versions[k]))
              << versions[i] << " / " << versions[j] << " / " << versions[k];
        }

  // Neighbours are enough here: the order was checked above, so a sorted list has no element that
  // belongs before the one in front of it.
  std::vector<std::string> sorted = versions;
  Helper::SortVersionsDescending(sorted);
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_FALSE(Helper::VersionSortsBefore(sorted[i], sorted[i - 1])) << sorted[i - 1] << " / " << sorted[i];
  std::vector<std::string> backups = {"1.2", "1.10", "1.9", "1.2.0"};
  Helper::SortVersionsDescending(backups);
  // 10 beats 9 as a number, and where the shared fields are equal the version with more fields
  // comes first.
  EXPECT_EQ(backups, (std::vector<std::string>{"1.10", "1.9", "1.2.0", "1.2"}));
}

// Binary mode keeps line ends and zero bytes. A missing file reads as empty text, so a comparison
// fails instead of throwing.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, and replaces a file that is already there.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The record of a product folder's version, written as the layout has it.
std::string InfoPlist(const std::string& version) {
  // The version goes in without XML escaping, so it must not contain '<' or '&'.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>UpgradeManagement</key>\n\t<dict>\n\t\t<key>CurrentVersion</key>\n\t\t<string>" +
         version + "</string>\n\t</dict>\n</dict>\n</plist>\n";
}

// Each pair is a version and its download link. Order and duplicates are kept, as the tests depend
// on which of two equal versions is found first. Nothing is escaped, so neither text may contain a
// quote or a backslash.
std::string ClientsJson(const std::vector<std::pair<std::string, std::string>>& clients) {
  std::string json = "{\"Client\": [";
  for (size_t i = 0; i < clients.size(); ++i)
    json += std::string(i ? ", " : "") + "{\"DisplayVersion\": \"" + clients[i].first + "\", \"DownloadLink\": \"" +
            clients[i].second + "\"}";
  return json + "]}";
}

// Gives each test its own data, config and runtime folders, and offers a ready product layout plus
// ways to read back the tree, the recorded version and the helper's log.
class UpgradeHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gpczrvn_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "run");
    // The XDG rules ask for a runtime folder that its owner alone can access.
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    data_.emplace("XDG_DATA_HOME", (dir_ / "data").c_str());
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "run").c_str());
    // The variables have to be in place before the reset and init, so that the folder asked for
    // below is found under dir_.
    platform::paths::ResetForTesting();
    helper_.init();
    // Stores each entry as level, space, text, so a test can look for "8 ZRVN, Error in ..." and
    // check the level as well.
    helper_.logBlock = [this](int level, const std::string& text) { log_.push_back(std::to_string(level) + " " + text); };
    tandor_ = helper_.getTandorFolderPath();
    root_ = fs::path(tandor_) / "P1";
  }
  void TearDown() override {
    // The started processes run from files under dir_ and are ended and reaped before that folder
    // is removed.
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    // The singleton lives on after this fixture, so its state is initialised again before the next
    // test uses it.
    helper_.init();
    ResetGpcUpgradeSettingsForTesting();
    ResetGpcDeploymentForTesting();
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    runtime_.reset();
    config_.reset();
    data_.reset();
    fs::remove_all(dir_);
  }
  // version.txt marks which build's files a folder holds. The helper rewrites Info.plist when it
  // records a version, so the two together tell a moved build from a merely recorded number.
  static void MakeVersion(const fs::path& folder, const std::string& version) {
    Write(folder / "Info.plist", InfoPlist(version));
    Write(folder / "version.txt", version);
  }
  // Root 4.0 with its parameter file and a cached manifest; backups 3.0,
  // 2.5 and 2.10 inside it.
  void MakeLayout() {
    // The backups 2.5 and 2.10 sort differently as text and as numbers, which exposes a comparison
    // by text.
    MakeVersion(root_, "4.0");
    Write(root_ / "tandorparameters.txt", "page parameters");
    Write(root_ / "GPCINI_P1_gpcmac.ini", "cached");
    for (const char* v : {"3.0", "2.5", "2.10"}) MakeVersion(root_ / (std::string("P1_") + v), v);
  }
  // Every entry below the product folder: folders end in '/', files show
  // their text (the version records only their name).
  std::vector<std::string> Tree() const {
    std::vector<std::string> out;
    if (!fs::exists(root_)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const std::string rel = fs::relative(e.path(), root_).string();
      if (e.is_directory()) out.push_back(rel + "/");
      else if (e.path().filename() == "Info.plist") out.push_back(rel);
      else out.push_back(rel + "=" + Read(e.path()));
    }
    // A directory iterator returns entries in no fixed order, so the list is sorted before it is
    // compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The text "(none)" stands for a missing record, so a failed comparison prints something
  // readable.
  std::string RecordedVersion() { return helper_.getProductBuildVersion(root_.string(), nullptr).value_or("(none)"); }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The updater bundle in "Add-ons", its executable the stand-in.
  std::string MakeUpdater() {
    // The plist names the executable inside the bundle. Write creates the folder that the copy
    // then needs, and copy_file throws if the target exists, so one call per test is the limit.
    const fs::path app = fs::path(tandor_) / "Add-ons" / "TandorUpdater.app";
    Write(app / "Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "\t<key>CFBundleExecutable</key>\n\t<string>TandorUpdater</string>\n</dict>\n</plist>\n");
    fs::copy_file(GPC_FAKE_UPDATER, app / "TandorUpdater");
    return app.string();
  }
  // Sets the values the updater's parameter list needs.
  void SetPageValues() {
    helper_.activeSection = "default";
    helper_.certification = "chain";
    helper_.siteLock = "";
  }

  // A reference to the one shared helper: whatever a test sets on it stays until it is overwritten
  // or initialised again.
  Helper& helper_ = Helper::sharedInstance();
  fs::path dir_, root_;
  std::string tandor_;
  std::optional<ScopedEnv> data_, config_, runtime_;
  std::vector<std::string> log_;
  std::vector<pid_t> children_;
};

// What Tree returns right after MakeLayout, in byte order. The cached manifest has to stay first,
// because a test below removes it by position.
const std::vector<std::string> kLayoutBefore = {
    "GPCINI_P1_gpcmac.ini=cached", "Info.plist",           "P1_2.10/",  "P1_2.10/Info.plist", "P1_2.10/version.txt=2.10",
    "P1_2.5/",                     "P1_2.5/Info.plist",    "P1_2.5/version.txt=2.5",          "P1_3.0/",
    "P1_3.0/Info.plist",           "P1_3.0/version.txt=3.0", "tandorparameters.txt=page parameters", "version.txt=4.0"};

// Ends in a slash, unlike some links below; the extension test relies on both forms.
const char kLink[] = "https://www.brantel.com/client/";

TEST_F(UpgradeHelperTest, WithoutAnInstalledRootTheCheckFailsAndRecordsThePageVersion) {
  ZrvnError error;
  EXPECT_EQ(helper_.checkCompatibility("P1", ClientsJson({{"4.0", kLink}}), "4.1", kLink, &error), Helper::kError);
  EXPECT_EQ(error.code, 2);
  EXPECT_NE(error.description.find("Info.plist file not exist"), std::string::npos) << error.description;
  // The check failed, yet the page's version is now on record, although no root existed before.
  EXPECT_EQ(RecordedVersion(), "4.1");
  EXPECT_EQ(helper_.currentURLRoot, kLink);

  EXPECT_EQ(helper_.checkCompatibility("P1", "", "4.1", kLink, &error), Helper::kError);
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(error.description.rfind("At least one param empty or nil", 0), 0u) << error.description;
  // A product that is no plain folder name never names a folder.
  EXPECT_EQ(helper_.checkCompatibility("../P1", ClientsJson({{"4.0", kLink}}), "4.1", kLink, &error), Helper::kError);
  // "../P1" would name a folder beside the product area, so its absence there is what counts.
  EXPECT_FALSE(fs::exists(fs::path(tandor_).parent_path() / "P1"));
}

TEST_F(UpgradeHelperTest, TheRootMatchingThePageIsUsedWithoutReadingTheJson) {
  MakeLayout();
  ZrvnError error;
  // The list is not even JSON, so the match can only come from comparing the page's version with
  // the root's.
  EXPECT_EQ(helper_.checkCompatibility("P1", "not json", "4.0", kLink, &error), Helper::kRootMatch);
  EXPECT_EQ(Tree(), kLayoutBefore);
  EXPECT_EQ(helper_.currentVersion, "4.0");
}

TEST_F(UpgradeHelperTest, AMatchingBackupBecomesTheRootWithTheParameterFile) {
  MakeLayout();
  ZrvnError error;
  // 2.10 is a backup, and the broken list again proves that the match is made without it.
  EXPECT_EQ(helper_.checkCompatibility("P1", "not json", "2.10", kLink, &error), Helper::kBackupMatch);
  EXPECT_EQ(helper_.currentVersion, "2.10");
  EXPECT_EQ(RecordedVersion(), "2.10");
  // The old root is now the backup P1_4.0 and took its cached manifest along. The other backups
  // moved into the new root, and the parameter file exists in both places.
  EXPECT_EQ(Tree(), (std::vector<std::string>{
                        "Info.plist", "P1_2.5/", "P1_2.5/Info.plist", "P1_2.5/version.txt=2.5", "P1_3.0/",
                        "P1_3.0/Info.plist", "P1_3.0/version.txt=3.0", "P1_4.0/", "P1_4.0/GPCINI_P1_gpcmac.ini=cached",
                        "P1_4.0/Info.plist", "P1_4.0/tandorparameters.txt=page parameters", "P1_4.0/version.txt=4.0",
                        "tandorparameters.txt=page parameters", "version.txt=2.10"}));
  EXPECT_FALSE(fs::exists(fs::path(tandor_) / "P1_4.0"));
}

// 3.0 is listed and has a backup too, but a compatible root is preferred and nothing moves. The
// list also has a comment before it and text after it, which the reader must accept.
TEST_F(UpgradeHelperTest, TheCompatibleRootIsFoundFromTheEndOfTheListAndGivesItsLink) {
  MakeLayout();
  ZrvnError error;
  // The page's 3.9 is older than the root: no updater.
  const std::string json = "/* sites */ " +
                           ClientsJson({{"4.0", "https://a.brantel.com/client/first"}, {"3.0", kLink},
                                        {"4.0", "https://b.brantel.com/client/second"}}) +
                           " trailing text";
  EXPECT_EQ(helper_.checkCompatibility("P1", json, "3.9", kLink, &error), Helper::kRootCompatible)
      << error.description;
  EXPECT_EQ(helper_.currentVersion, "4.0");
  // The link is the first element's that names the version.
  EXPECT_EQ(helper_.currentURLRoot, "https://a.brantel.com/client/first");
  // The name is the product, an underscore and the current version.
  EXPECT_EQ(helper_.getCurrentFakeClientAppVersion(), "P1_4.0");
  EXPECT_EQ(Tree(), kLayoutBefore);
  EXPECT_TRUE(Logged("server version not newer, 3.9 <= 4.0"));
}

// The root's 4.0 is not listed, so the backups are tried. Both 3.0 and 2.5 are listed and 3.0 wins
// as the newer. The page's 2.0 is older than that, so no updater is due.
TEST_F(UpgradeHelperTest, TheNewestCompatibleBackupBecomesTheRoot) {
  MakeLayout();
  ZrvnError error;
  const std::string json = ClientsJson({{"2.5", "https://www.brantel.com/client/25"},
                                        {"3.0", "https://www.brantel.com/client/30"}});
  EXPECT_EQ(helper_.checkCompatibility("P1", json, "2.0", kLink, &error), Helper::kBackupCompatible)
      << error.description;
  EXPECT_EQ(helper_.currentVersion, "3.0");
  EXPECT_EQ(helper_.currentURLRoot, "https://www.brantel.com/client/30");
  EXPECT_EQ(RecordedVersion(), "3.0");
  EXPECT_EQ(Read(root_ / "tandorparameters.txt"), "page parameters");
  EXPECT_TRUE(fs::exists(root_ / "P1_4.0" / "version.txt"));
  EXPECT_TRUE(fs::exists(root_ / "P1_2.10" / "version.txt"));
  EXPECT_TRUE(fs::exists(root_ / "P1_2.5" / "version.txt"));
  EXPECT_FALSE(fs::exists(root_ / "P1_3.0"));
}

TEST_F(UpgradeHelperTest, NothingCompatibleRecordsThePageVersionAndDropsCachedManifests) {
  MakeLayout();
  ZrvnError error;
  EXPECT_EQ(helper_.checkCompatibility("P1", ClientsJson({{"1.0", kLink}}), "5.0", kLink, &error),
            Helper::kNoMatchNoCompatible);
  EXPECT_EQ(RecordedVersion(), "5.0");
  // Tree shows Info.plist by name alone, so the rewritten version does not appear here; the one
  // difference is the dropped manifest.
  std::vector<std::string> after = kLayoutBefore;
  after.erase(after.begin());  // the cached manifest
  EXPECT_EQ(Tree(), after);
}

TEST_F(UpgradeHelperTest, AnOffDomainDownloadLinkIsRefusedAndTheSwitchUndone) {
  MakeLayout();
  ZrvnError error;
  // 3.0 is a backup, so the folders are switched before its link is checked. The refusal therefore
  // has to undo a completed switch.
  const std::string json = ClientsJson({{"3.0", "https://evil.example.org/client/30"}});
  EXPECT_EQ(helper_.checkCompatibility("P1", json, "2.0", kLink, &error), Helper::kError);
  EXPECT_NE(error.description.find("DownloadLink"), std::string::npos) << error.description;
  // The folders are back as they were, the parameter file in the root.
  EXPECT_EQ(Tree(), kLayoutBefore);
  EXPECT_EQ(helper_.currentURLRoot, kLink);
  EXPECT_EQ(helper_.currentVersion, "2.0");
  // The failure records the page's version as the root's, as every failed
  // check does: the page's own components are installed next.
  EXPECT_EQ(RecordedVersion(), "2.0");

  // The root's own link must pass too: no https, no "/client/" path.
  for (const char* link : {"ftp://www.brantel.com/client/", "https://www.brantel.com/other/",
                           "https://www.brantel.com.evil.org/client/"}) {
    // The failed check before this recorded 3.9 as the root's version. Without writing 4.0 again,
    // the next check would find the page's 3.9 in the root and return a root match, never reaching
    // the link.
    MakeVersion(root_, "4.0");
    EXPECT_EQ(helper_.checkCompatibility("P1", ClientsJson({{"4.0", link}}), "3.9", kLink, &error), Helper::kError)
        << link;
    EXPECT_EQ(helper_.currentURLRoot, kLink);
  }
  // http is taken as https.
  MakeVersion(root_, "4.0");
  EXPECT_EQ(helper_.checkCompatibility("P1", ClientsJson({{"4.0", "http://www.brantel.com/client/x"}}), "3.9", kLink,
                                       &error),
            Helper::kRootCompatible);
  EXPECT_EQ(helper_.currentURLRoot, "https://www.brantel.com/client/x");
  // With the site lock off where the deployment allows it, any domain.
  GpcDeploymentSettings().allow_site_lock_off = true;
  helper_.siteLock = "0";
  MakeVersion(root_, "4.0");
  EXPECT_EQ(helper_.checkCompatibility("P1", ClientsJson({{"4.0", "https://other.example.org/client/x"}}), "3.9",
                                       kLink, &error),
            Helper::kRootCompatible);
}

TEST_F(UpgradeHelperTest, ASwitchThatFailsPartWayIsUndone) {
  MakeLayout();
  ZrvnError error;
  // A direct call skips checkCompatibility, so the product has to be set by hand.
  helper_.product = "P1";
  // "1.0" is listed but has no folder: its move fails after the root moved.
  const std::string v = "3.0";
  // The bad entry sits between good ones, so an undo has to bring back each folder moved up to
  // that point, not just the root.
  EXPECT_FALSE(helper_.switchRootProductWithBackup(&v, {"3.0", "2.5", "1.0", "2.10"}, &error));
  EXPECT_EQ(Tree(), kLayoutBefore);
  // The old root must not be left beside the product folder either.
  EXPECT_FALSE(fs::exists(fs::path(tandor_) / "P1_4.0"));
  EXPECT_TRUE(Logged("Switch root product failed, undone: 1"));
}

TEST_F(UpgradeHelperTest, AParameterFileThatCannotBeSavedMovesNothing) {
  MakeLayout();
  // Saving the parameter file comes before the moves, so its failure has to leave the folders
  // untouched.
  fs::remove(root_ / "tandorparameters.txt");
  helper_.product = "P1";
  ZrvnError error;
  const std::string v = "3.0";
  EXPECT_FALSE(helper_.switchRootProductWithBackup(&v, {"3.0", "2.5", "2.10"}, &error));
  std::vector<std::string> before = kLayoutBefore;
  // Removed by value, since this entry is not at an end of the list.
  before.erase(std::find(before.begin(), before.end(), "tandorparameters.txt=page parameters"));
  EXPECT_EQ(Tree(), before);
  EXPECT_TRUE(Logged("do not restore it from temp folder"));

  // The refusals before anything moves.
  Write(root_ / "tandorparameters.txt", "page parameters");
  // The parameter file is back, so the refusals below come from the versions alone: 4.0 is the
  // root itself, 9.9 is listed but has no folder, and 3.0 has a folder but is not in the list
  // passed in.
  const std::string same = "4.0", missing = "9.9";
  EXPECT_FALSE(helper_.switchRootProductWithBackup(&same, {"4.0"}, &error));
  EXPECT_NE(error.description.find("Root version same as backup version"), std::string::npos);
  EXPECT_FALSE(helper_.switchRootProductWithBackup(&missing, {"9.9"}, &error));
  EXPECT_NE(error.description.find("No backup version dir"), std::string::npos);
  EXPECT_FALSE(helper_.switchRootProductWithBackup(&v, {"2.5"}, &error));
  EXPECT_NE(error.description.find("Given version not in backupVersions"), std::string::npos);
  EXPECT_EQ(Tree(), kLayoutBefore);
}

// The root becomes a backup inside a fresh root, next to the older backups. The parameter file is
// copied over, while the build's own files are gone from the top level.
TEST_F(UpgradeHelperTest, ABackupOfTheRootLeavesANewEmptyRootWithTheParameterFile) {
  MakeLayout();
  helper_.product = "P1";
  ZrvnError error;
  ASSERT_TRUE(helper_.backupRootProduct(&error)) << error.description;
  EXPECT_EQ(Read(root_ / "tandorparameters.txt"), "page parameters");
  EXPECT_TRUE(fs::exists(root_ / "P1_4.0" / "version.txt"));
  EXPECT_TRUE(fs::exists(root_ / "P1_3.0" / "version.txt"));
  EXPECT_FALSE(fs::exists(root_ / "version.txt"));
  // A root version that is no plain folder name is refused.
  Write(root_ / "Info.plist", InfoPlist("../x"));
  EXPECT_FALSE(helper_.backupRootProduct(&error));
  EXPECT_FALSE(fs::exists(fs::path(tandor_) / "x"));
}

TEST_F(UpgradeHelperTest, BackupsComeNewestFirstOrOldestFolderFirst) {
  MakeLayout();
  helper_.product = "P1";
  // Carries the prefix of a backup but is a plain file, so it must not be reported as version
  // "file".
  Write(root_ / "P1_file", "not a folder");
  EXPECT_EQ(helper_.getVersionDescendingBackupVersions(nullptr).value(),
            (std::vector<std::string>{"3.0", "2.10", "2.5"}));
  // Sets a folder's age in seconds. With 300, 200 and 100 the order by age is 3.0, 2.5, 2.10,
  // which differs from the order by version, so mixing up the two sorts would show.
  const auto set_time = [&](const char* v, int seconds) {
    fs::last_write_time(root_ / (std::string("P1_") + v), fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };
  set_time("3.0", 300);
  set_time("2.5", 200);
  set_time("2.10", 100);
  EXPECT_EQ(helper_.getTimeAscendingBackupVersions(nullptr).value(), (std::vector<std::string>{"3.0", "2.5", "2.10"}));
  // Without a product there is no folder or prefix to search for, which is reported as an error
  // rather than as an empty list.
  helper_.product.clear();
  ZrvnError error;
  EXPECT_FALSE(helper_.getBackupVersions(&error));
  EXPECT_EQ(error.code, 3);
}

// Runs without the fixture, as reading and searching the list touches no folder.
TEST(UpgradeClientsTest, TheCompatibleListReadsLenientlyAndRefusesItsWrongShapes) {
  Helper& h = Helper::sharedInstance();
  // Comments and trailing text are accepted, but the root must be an object and "Client" an array.
  // An empty array still counts as read.
  struct Case {
    const char* json;
    bool read;
    const char* error;
  } cases[] = {
      {"{\"Client\": []}", true, ""},
      {"// a comment\n{\"Client\": [] /* more */} and text after it", true, ""},
      {"", false, "Param jsonStr nil or empty"},
      {"{\"Client\": [", false, ""},
      {"[1, 2]", false, "Root json obj is not a dictionary"},
      {"{\"Client\": {}}", false, "Can not get array clients"},
      {"{\"Other\": []}", false, "Can not get array clients"},
  };
  for (const Case& c : cases) {
    ZrvnError error;
    EXPECT_EQ(h.getCompatibleClients(c.json, &error).has_value(), c.read) << c.json;
    if (!c.read) {
      EXPECT_NE(error.description.find(c.error), std::string::npos) << c.json << ": " << error.description;
    }
  }

  ZrvnError error;
  // isCompatible walks from the end: the match before a bad element is
  // never reached, the one after it is.
  const Json::Value bad_last = *h.getCompatibleClients(R"({"Client": [{"DisplayVersion": "1"}, 5]})", nullptr);
  EXPECT_FALSE(h.isCompatible(bad_last, "1", &error));
  EXPECT_EQ(error.code, 3);
  EXPECT_NE(error.description.find("not dict in array"), std::string::npos);
  const Json::Value bad_first = *h.getCompatibleClients(R"({"Client": [5, {"DisplayVersion": "1"}]})", nullptr);
  EXPECT_TRUE(h.isCompatible(bad_first, "1", &error));
  // The number 1 is not converted to the text "1"; it is an error in both searches below.
  const Json::Value number = *h.getCompatibleClients(R"({"Client": [{"DisplayVersion": 1}]})", nullptr);
  EXPECT_FALSE(h.isCompatible(number, "1", &error));
  EXPECT_NE(error.description.find("Value not string in dic"), std::string::npos);
  // The reader accepts an empty list, but the search refuses it as a missing parameter.
  EXPECT_FALSE(h.isCompatible(Json::Value(Json::arrayValue), "1", &error));
  EXPECT_NE(error.description.find("Param nil or empty"), std::string::npos);

  // getDownloadURL walks from the start.
  const Json::Value two = *h.getCompatibleClients(
      R"({"Client": [{"DisplayVersion": "1", "DownloadLink": "a"}, {"DisplayVersion": "1", "DownloadLink": "b"}]})",
      nullptr);
  // Two elements name version 1 and the first one's link is returned. A version that is not listed
  // gives an empty link.
  EXPECT_EQ(h.getDownloadURL(two, "1", &error), "a");
  EXPECT_EQ(h.getDownloadURL(two, "2", &error), "");
  EXPECT_EQ(h.getDownloadURL(number, "1", &error), "");
  EXPECT_NE(error.description.find("Value not string"), std::string::npos);
}

TEST_F(UpgradeHelperTest, TheVersionRecordIsWrittenOnlyWhenItChanges) {
  ZrvnError error;
  // The product folder does not exist yet, so this first write also has to create it and the file.
  ASSERT_TRUE(helper_.writeCurrentVersion("1.0", "P1", &error)) << error.description;
  EXPECT_EQ(RecordedVersion(), "1.0");
  // Other keys of the file stay.
  Write(root_ / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Other</key>\n"
        "\t<string>kept</string>\n\t<key>UpgradeManagement</key>\n\t<dict>\n\t\t<key>CurrentVersion</key>\n"
        "\t\t<string>1.0</string>\n\t</dict>\n</dict>\n</plist>\n");
  ASSERT_TRUE(helper_.writeCurrentVersion("1.0", "P1", &error));
  EXPECT_TRUE(Logged("no need to write"));
  // Changing the version has to edit the file in place of replacing it, or the unrelated key would
  // be lost.
  ASSERT_TRUE(helper_.writeCurrentVersion("2.0", "P1", &error));
  EXPECT_EQ(RecordedVersion(), "2.0");
  EXPECT_NE(Read(root_ / "Info.plist").find("kept"), std::string::npos);
  EXPECT_FALSE(helper_.writeCurrentVersion("", "P1", &error));
  EXPECT_FALSE(helper_.writeCurrentVersion("1.0", "", &error));
  // ".." is not a plain folder name and would lead out of the product area.
  EXPECT_FALSE(helper_.writeCurrentVersion("1.0", "..", &error));
}

TEST_F(UpgradeHelperTest, ARunningUpdaterIsRefusedWithItsPidAndAStoppedOneIsStarted) {
  MakeLayout();
  const std::string app = MakeUpdater();
  // Started directly from the bundle's executable, without the helper, so that the lookup by
  // bundle path has a process to find.
  const pid_t running = platform::SpawnApplication(app + "/TandorUpdater", {});
  ASSERT_GT(running, 0);
  // Registered before the next assertion, so TearDown ends the process even when the test stops
  // early.
  children_.push_back(running);
  ASSERT_TRUE(Helper::runningApp(app, nullptr).has_value());
  EXPECT_EQ(Helper::runningApp(app, nullptr)->pid, running);

  // The page's 4.1 is newer than the compatible root: the updater is due.
  SetPageValues();
  ZrvnError error;
  const std::string json = ClientsJson({{"4.0", kLink}});
  EXPECT_EQ(helper_.checkCompatibility("P1", json, "4.1", kLink, &error), Helper::kError);
  // The error names the running process, so the pid is compared as well as the path.
  EXPECT_EQ(error.description, "App already running, " + std::to_string(running) + " path: " + app);

  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
  // The pid is already reaped and the system may give it to another process, so TearDown must not
  // signal it.
  children_.clear();
  EXPECT_EQ(helper_.checkCompatibility("P1", json, "4.1", kLink, &error), Helper::kRootCompatible)
      << error.description;
  const auto started = Helper::runningApp(app, nullptr);
  ASSERT_TRUE(started.has_value());
  // This process was started by the helper and not by the test, yet the test has to end it.
  children_.push_back(started->pid);
  // The parameters handed to the updater are also kept in this file. OriginalVersion holds the
  // page's 4.1 and NewVersion the compatible root's 4.0, so the "new" one is the lower number
  // here.
  const std::string params = Read(fs::path(tandor_) / "Add-ons" / "UpgradeParamBackup.plist");
  for (const char* part : {"<key>Product</key>\n\t<string>P1</string>", "<key>OriginalVersion</key>\n\t<string>4.1</string>",
                           "<key>NewVersion</key>\n\t<string>4.0</string>", "<key>RelaunchBackup</key>\n\t<string>0</string>",
                           "<key>ActiveSection</key>\n\t<string>default</string>"})
    EXPECT_NE(params.find(part), std::string::npos) << part << "\n" << params;
  EXPECT_TRUE(Logged("server version newer, 4.1 > 4.0"));

  // No bundle there: no running application, and an error.
  EXPECT_FALSE(Helper::runningApp(tandor_ + "/none.app", &error));
  EXPECT_NE(error.description.find("Can not get bundle obj"), std::string::npos);
}

// An HTTPS service on loopback: path -> body; a missing path is a 404.
std::string Answer(const std::string& got, const std::map<std::string, std::string>& files,
                   std::set<std::string>& answered, std::vector<std::string>* asked) {
  // Replies once the text ends with the blank line that closes the headers. A text that was
  // already answered gets nothing, so the same request is not answered twice.
  if (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0 || !answered.insert(got).second) return "";
  // The last GET counts, so text that still holds earlier requests works too.
  const size_t get = got.rfind("GET ");
  if (get == std::string::npos) return "";
  // For "GET /client/gpcmac.ini HTTP/1.1" the path starts at 4 and the next space is at 22, which
  // leaves 18 characters.
  const std::string path = got.substr(get + 4, got.find(' ', get + 4) - get - 4);
  if (asked) asked->push_back(path);
  auto it = files.find(path);
  const std::string body = it == files.end() ? "" : it->second;
  // The length header tells the client where the body ends. For an unknown path it is 0.
  return std::string("HTTP/1.1 ") + (it == files.end() ? "404 Not Found" : "200 OK") +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(UpgradeHelperTest, AMissingUpdaterIsDownloadedFromThePageRootAndHandedToTheInstaller) {
  net_testing::TestPki pki;
  // The trust anchor holds for the whole process, so it is set before the first request and reset
  // at the end of the test.
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  net_testing::TlsServer server(*pki.valid);
  std::set<std::string> answered;
  std::vector<std::string> asked;
  // The updater is the second entry, so it has to be found by name and not by position. The
  // explicit length 13 keeps the five characters after the zero byte; a plain literal would end
  // after seven.
  const std::map<std::string, std::string> files = {
      {"/client/gpcmac.ini", "[default]\r\nCount=2\r\nFile1=\"other.7z;x\"\r\n"
                             "File2=\"TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2\"\r\n"},
      {"/client/TandorUpdater.app.7z", std::string("package\0bytes", 13)}};
  server.reply = [&](const std::string& got) { return Answer(got, files, answered, &asked); };
  helper_.serverURLRoot = "https://127.0.0.1:" + std::to_string(server.port) + "/client/";

  struct Call {
    std::string dir, package_bytes, item;
  };
  std::vector<Call> calls;
  bool install_ok = true;
  // Reads the package during the call, so the test does not depend on the file still existing
  // afterwards. The answer comes through a reference, so changing install_ok later changes what
  // the helper is told.
  helper_.installAppBlock = [&](const std::string& dir, const std::string& package, const std::string& item) {
    calls.push_back({dir, Read(package), item});
    return install_ok;
  };
  const std::string app = tandor_ + "/Add-ons/TandorUpdater.app";
  ZrvnError error;
  ASSERT_TRUE(helper_.downloadUpdaterAppToPath(app, &error)) << error.description;
  // The manifest comes first, then the one package it names for the updater; the other entry's
  // package is never requested.
  EXPECT_EQ(asked, (std::vector<std::string>{"/client/gpcmac.ini", "/client/TandorUpdater.app.7z"}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].dir, tandor_ + "/Add-ons");
  EXPECT_EQ(calls[0].package_bytes, std::string("package\0bytes", 13));
  EXPECT_EQ(calls[0].item, "TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2");

  // A package the installer refuses is not started.
  install_ok = false;
  EXPECT_FALSE(helper_.downloadUpdaterAppToPath(app, &error));
  EXPECT_EQ(error.description, "Install app block call back failed.");
  // Dropping the callback tests the missing case, and also removes a reference to this test's
  // local variables.
  helper_.installAppBlock = nullptr;
  EXPECT_FALSE(helper_.downloadUpdaterAppToPath(app, &error));
  EXPECT_EQ(error.description, "No install app block.");
  platform::net::ResetHttpForTesting();
  platform::net::ResetTrustForTesting();
}

// The item is what the line's quotes hold: a line without its closing
// quote has none, and nothing is fetched or installed for it.
TEST_F(UpgradeHelperTest, AnUpdaterLineWithoutItsClosingQuoteIsRefused) {
  net_testing::TestPki pki;
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  // The third line has its closing quote but one more character after it, and is refused like the
  // line with no closing quote.
  struct Case {
    const char* line;
    bool ok;
  } const cases[] = {
      {"File2=\"TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2\"", true},
      {"File2=\"TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2", false},
      {"File2=\"TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2\"x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case has a server of its own on its own port, so the address is set again and the HTTP
    // state is reset before the next round.
    net_testing::TlsServer server(*pki.valid);
    std::set<std::string> answered;
    std::vector<std::string> asked;
    const std::map<std::string, std::string> files = {
        {"/client/gpcmac.ini", std::string("[default]\r\nCount=1\r\n") + c.line + "\r\n"},
        {"/client/TandorUpdater.app.7z", "package"}};
    server.reply = [&](const std::string& got) { return Answer(got, files, answered, &asked); };
    helper_.serverURLRoot = "https://127.0.0.1:" + std::to_string(server.port) + "/client/";
    std::vector<std::string> items;
    helper_.installAppBlock = [&](const std::string&, const std::string&, const std::string& item) {
      items.push_back(item);
      return true;
    };
    ZrvnError error;
    EXPECT_EQ(helper_.downloadUpdaterAppToPath(tandor_ + "/Add-ons/TandorUpdater.app", &error), c.ok)
        << error.description;
    if (c.ok) {
      EXPECT_EQ(items, std::vector<std::string>{"TandorUpdater.app;TandorUpdater.app.7z;;1,0,0,0;1;2"});
    } else {
      EXPECT_EQ(error.description, "Line content incorrect, should be File{n}=\"...\"");
      EXPECT_TRUE(items.empty());
      // The manifest was fetched, but the package it names was not requested.
      EXPECT_EQ(asked, std::vector<std::string>{"/client/gpcmac.ini"});
    }
    platform::net::ResetHttpForTesting();
  }
  // The last callback refers to a list that went out of scope with the loop.
  helper_.installAppBlock = nullptr;
  platform::net::ResetTrustForTesting();
}

TEST_F(UpgradeHelperTest, AServerWithAnUntrustedCertificateFailsTheRequest) {
  net_testing::TestPki pki;
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  std::set<std::string> answered;
  const std::map<std::string, std::string> files = {{"/client/gpcmac.ini", "[default]\r\n"}};
  {
    // The same files behind a valid certificate come first. This shows that the failures below are
    // due to the certificate and not to the server or the path.
    net_testing::TlsServer trusted(*pki.valid);
    trusted.reply = [&](const std::string& got) { return Answer(got, files, answered, nullptr); };
    ZrvnError error;
    const auto body = helper_.synchronousRequest(
        "https://127.0.0.1:" + std::to_string(trusted.port) + "/client/gpcmac.ini", &error);
    ASSERT_TRUE(body.has_value()) << error.description;
    EXPECT_EQ(*body, "[default]\r\n");
  }
  // Unknown issuer, expired and wrong host are each refused with the same message. The key pairs
  // stay owned by pki.
  for (const net_testing::KeyPair* kp : {pki.unknownIssuer.get(), pki.expired.get(), pki.wrongHost.get()}) {
    net_testing::TlsServer untrusted(*kp);
    untrusted.reply = [&](const std::string& got) { return Answer(got, files, answered, nullptr); };
    // Cleared so that the entry found below belongs to this certificate and not to the one before.
    log_.clear();
    ZrvnError error;
    EXPECT_FALSE(helper_.synchronousRequest(
        "https://127.0.0.1:" + std::to_string(untrusted.port) + "/client/gpcmac.ini", &error));
    EXPECT_EQ(error.description, "Evaluate certificate trust type not accepted: 5.");
    EXPECT_TRUE(Logged("8 ZRVN, Error in didReceiveAuthenticationChallenge"));
    helper_.serverURLRoot = "https://127.0.0.1:" + std::to_string(untrusted.port) + "/client";
    // Accepts whatever it is given, so the failure below cannot come from the installer.
    helper_.installAppBlock = [](const std::string&, const std::string&, const std::string&) { return true; };
    EXPECT_FALSE(helper_.downloadUpdaterAppToPath(tandor_ + "/Add-ons/TandorUpdater.app", &error));
    EXPECT_EQ(error.description, "Download ini file failed.");
  }
  platform::net::ResetHttpForTesting();
  platform::net::ResetTrustForTesting();
}

TEST_F(UpgradeHelperTest, ABodyPastTheDownloadLimitFailsTheRequest) {
  net_testing::TestPki pki;
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  // The limit is inclusive: a body of 8 bytes is delivered, one of 9 fails the request instead of
  // being cut short.
  GpcDeploymentSettings().max_download_bytes = 8;
  for (const std::string body : {"12345678", "123456789"}) {
    SCOPED_TRACE(body);
    net_testing::TlsServer server(*pki.valid);
    server.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    ZrvnError error;
    const auto got = helper_.synchronousRequest(
        "https://127.0.0.1:" + std::to_string(server.port) + "/client/TandorUpdater.app.7z", &error);
    if (body.size() <= 8) {
      ASSERT_TRUE(got.has_value()) << error.description;
      EXPECT_EQ(*got, body);
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
  platform::net::ResetHttpForTesting();
  platform::net::ResetTrustForTesting();
}

std::string Base64(const std::string& text) { return TestCa::Base64(std::vector<unsigned char>(text.begin(), text.end())); }

// Follows one page through the extension and then takes away what upgrade management needs, step
// by step. Each later round uses another build version, so the recorded one tells which round
// wrote it.
TEST_F(UpgradeHelperTest, TheExtensionTakesTheCompatibleRootsLinkAndNamesItsVersion) {
  MakeLayout();
  FakeHost host;
  tagGPCInterface table = FakeHost::Table();
  const std::string link = "https://www.brantel.com/client/40";
  // The build version and the client list are passed in Base64, the other values as plain text.
  host.params = {{"GpcUpgradeManagement", "TRUE"},
                 {"GpcProductVersion", "P1"},
                 {"ClientBuildVersion", Base64("3.9")},
                 {"GpcCompatibleDesktopClients", Base64(ClientsJson({{"4.0", link}}))},
                 {"GpcUrlRoot", kLink},
                 {"GpcActiveIniSection", "default"},
                 {"GpcCertification", "chain"}};
  {
    // The inner block ends the extension's life before the check that its install block is gone.
    CGpcExtension ext(&host);
    ext.m_pGPCInterface = &table;
    ext.CheckCompatability();
    EXPECT_TRUE(ext.m_bUpgradeManagement);
    EXPECT_EQ(ext.m_upgradeManagementURLRoot, link);
    EXPECT_EQ(host.params["CompatibleFakeVersion"], "P1_4.0");
    std::string url;
    ASSERT_TRUE(ext.GetIniFileUrl(url));
    // This link has no slash at its end, so one is added before the file name; further down the
    // page's root already has one and gets no second.
    EXPECT_EQ(url, link + "/gpcmac.ini?random=0");
    EXPECT_TRUE(helper_.installAppBlock != nullptr);
  }
  // The helper outlives the extension; its install block does not.
  EXPECT_TRUE(helper_.installAppBlock == nullptr);

  // Incomplete or switched off: the page's root, and its version recorded.
  host.params.erase("CompatibleFakeVersion");
  host.params.erase("GpcCertification");
  {
    CGpcExtension ext(&host);
    ext.m_pGPCInterface = &table;
    ext.CheckCompatability();
    EXPECT_FALSE(ext.m_bUpgradeManagement);
    EXPECT_EQ(host.params.count("CompatibleFakeVersion"), 0u);
  }
  // Upgrade management was off for lack of a parameter, but the page's version was still recorded.
  EXPECT_EQ(RecordedVersion(), "3.9");
  host.params["GpcCertification"] = "chain";
  host.params["GpcUpgradeManagement"] = "no";
  host.params["ClientBuildVersion"] = Base64("3.8");
  {
    CGpcExtension ext(&host);
    ext.m_pGPCInterface = &table;
    ext.CheckCompatability();
    EXPECT_FALSE(ext.m_bUpgradeManagement);
    std::string url;
    ASSERT_TRUE(ext.GetIniFileUrl(url));
    EXPECT_EQ(url, std::string(kLink) + "gpcmac.ini?random=0");
  }
  EXPECT_EQ(RecordedVersion(), "3.8");
  // Without the switch the product is not used: nothing is recorded.
  host.params.erase("GpcUpgradeManagement");
  host.params["ClientBuildVersion"] = Base64("3.7");
  {
    CGpcExtension ext(&host);
    ext.m_pGPCInterface = &table;
    ext.CheckCompatability();
  }
  // Still the 3.8 of the round before: with the switch missing altogether, 3.7 was not written.
  EXPECT_EQ(RecordedVersion(), "3.8");
}

TEST_F(UpgradeHelperTest, AMessageToTheUpdaterGoesOutAsTheBackgroundUpdateNotice) {
  if (!ipc_testing::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
  auto& center = platform::ipc::DistributedNotificationCenter::Default();
  std::vector<platform::ipc::NotificationValues> heard;
  // The observer has to be in place before the message is sent, as a notice is not kept for later
  // listeners.
  const auto id = center.AddObserver(kZRVNNotificationNameDoBackgroundUpdate,
                                     [&](const std::string&, const platform::ipc::NotificationValues& values) {
                                       heard.push_back(values);
                                     });
  ZrvnError error;
  EXPECT_FALSE(helper_.sendMessageToUpdater(nullptr, &error));
  EXPECT_EQ(error.description, "Message dict nil, sendMessageToUpdater");
  const Helper::Dictionary message = {{kZRVNNotificationKeyProductName, "P1"},
                                      {kZRVNNotificationKeyUpdateStatus, kZRVNNotificationValueUpdateSuccess}};
  ASSERT_TRUE(helper_.sendMessageToUpdater(&message, &error));
  ASSERT_TRUE(center.Synchronize());
  // Delivery happens on the run loop, so it is turned in steps of 10 ms, for about one second at
  // the most.
  for (int i = 0; i < 100 && heard.empty(); ++i) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], message);
  // The observer writes into a local vector, so it is removed before that vector goes out of
  // scope.
  center.RemoveObserver(id);
  platform::ipc::DistributedNotificationCenter::ResetForTesting();
}

}  // namespace
