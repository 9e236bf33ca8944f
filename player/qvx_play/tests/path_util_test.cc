/*
 * Tests the player's helpers for length-prefixed strings, case-blind comparison, folder paths,
 * process checks and bundle loading. Tests that need files set up a TestAppFolder first and
 * compare the answers with its path() and scratch(). The path getters fill a caller's buffer and
 * return the length without the terminator, or 0 on failure. MakeDirectory works the other way
 * round: 0 means no error, and other results are errno values.
 */
#include "player/qvx_play/path_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "player/qvx_play/bundle_util.h"
#include "player/qvx_play/tests/test_app_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(PascalStrings, RoundTripKeepsAtMost255Characters) {
  // A length byte counts to 255 at most, so of these 300 characters the 'z' at index 254 is the
  // last one kept and the 'y' at 255 the first one lost. The length byte sits in front and moves
  // the text up by one, which puts 'z' at p[255].
  std::string s(300, 'a');
  s[254] = 'z';
  s[255] = 'y';
  unsigned char* p = c2pstrex(s.data());
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[255], 'z');
  EXPECT_EQ(std::string(p2cstrex(p)), std::string(254, 'a') + "z");

  char empty[1] = {0};
  EXPECT_EQ(c2pstrex(empty)[0], 0);
  unsigned char zero_length[1] = {0};
  EXPECT_STREQ(p2cstrex(zero_length), "");

  char abc[] = "abc";
  unsigned char* q = c2pstrex(abc);
  EXPECT_EQ(q[0], 3);
  EXPECT_EQ(std::memcmp(q + 1, "abc", 3), 0);
  EXPECT_STREQ(p2cstrex(q), "abc");

  EXPECT_EQ(c2pstrex(nullptr), nullptr);
  EXPECT_EQ(p2cstrex(nullptr), nullptr);
}

TEST(Stricmp, ComparesWithoutCase) {
  EXPECT_EQ(stricmp("HomePageURL", "homepageurl"), 0);
  EXPECT_LT(stricmp("abc", "abd"), 0);
  EXPECT_GT(stricmp("abcd", "ABC"), 0);
  EXPECT_LT(stricmp("ab", "abc"), 0);
  // Null on either side gives -1, so swapping the arguments does not flip the sign. With null
  // entries the result cannot serve as a sort order.
  EXPECT_EQ(stricmp(nullptr, "a"), -1);
  EXPECT_EQ(stricmp("a", nullptr), -1);
  // No length limit: a difference far down still counts.
  std::string a(70000, 'x'), b = a;
  b.back() = 'y';
  EXPECT_NE(stricmp(a.c_str(), b.c_str()), 0);
}

TEST(FolderPaths, AreTheApplicationFolder) {
  TestAppFolder app;
  char buf[1024];
  ASSERT_EQ(GetCurrentModuleParentPath(buf, sizeof buf), app.path().size());
  EXPECT_EQ(std::string(buf), app.path());
  // Too small by one for the terminator.
  EXPECT_EQ(GetCurrentModuleParentPath(buf, app.path().size()), 0u);
  EXPECT_EQ(GetCurrentModuleParentPath(nullptr, sizeof buf), 0u);

  std::string folder;
  ASSERT_EQ(FindApplicationPackageDirectory(folder), kNoErr);
  EXPECT_EQ(folder, app.path());
  ASSERT_EQ(FindApplicationDirectory(folder), kNoErr);
  EXPECT_EQ(folder, app.path());

  ASSERT_GT(GetApplicationSupportDirectoryEx(buf, sizeof buf), 0u);
  // With a start position of 0, rfind can only match at the front, so this is a prefix test. The
  // part below data/ is left open.
  EXPECT_EQ(std::string(buf).rfind(app.scratch() + "/data/", 0), 0u) << buf;
  EXPECT_TRUE(fs::is_directory(buf));
  EXPECT_GT(GetCurrentModulePathEx(buf, sizeof buf), 0u);

  // The colon-path helpers answer the same POSIX paths.
  char other[1024];
  // The length n leaves out the terminator, so a buffer of exactly n bytes is one too short, as
  // the check further down expects.
  const size_t n = GetCurrentModulePathEx(buf, sizeof buf);
  ASSERT_EQ(GetCurrentModulePath(other, sizeof other), n);
  EXPECT_STREQ(other, buf);
  EXPECT_EQ(GetCurrentModulePath(other, n), 0u) << "no room for the terminator";
  const size_t m = GetApplicationSupportDirectoryEx(buf, sizeof buf);
  ASSERT_EQ(GetApplicationSupportDirectory(other, sizeof other), m);
  EXPECT_STREQ(other, buf);
  EXPECT_EQ(GetApplicationSupportDirectory(nullptr, sizeof other), 0u);
}

TEST(MakeDirectory, CreatesWhatIsMissingOnly) {
  TestAppFolder app;
  const std::string deep = app.scratch() + "/a/b/c";
  EXPECT_EQ(MakeDirectory(deep.c_str()), 0);
  EXPECT_TRUE(fs::is_directory(deep));

  // Existing folders: nothing is created.
  EXPECT_EQ(MakeDirectory((deep + "/").c_str()), 0);
  // Counts the entries inside c. Zero shows that the trailing slash did not lead to another folder
  // below it.
  EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 0);

  WriteFile(app.scratch() + "/file", "x");
  // The parent is a regular file, so nothing can be created below it, and the error code comes
  // back as the result.
  EXPECT_EQ(MakeDirectory((app.scratch() + "/file/sub").c_str()), ENOTDIR);

  // Empty and over-long paths do nothing.
  EXPECT_EQ(MakeDirectory(""), 0);
  EXPECT_EQ(MakeDirectory(nullptr), 0);
  // The long part sits below a folder that does not exist yet. A result of 0 with that folder
  // still missing shows that the length is checked before the first folder is made. It also means
  // that 0 does not prove the folder exists.
  const std::string too_long = app.scratch() + "/long/" + std::string(520, 'l');
  EXPECT_EQ(MakeDirectory(too_long.c_str()), 0);
  EXPECT_FALSE(fs::exists(app.scratch() + "/long"));
}

TEST(Processes, OwnProcessRuns) {
  EXPECT_TRUE(IsProcessRunning(getpid()));
  // To the POSIX kill call, -1 means every process the caller may signal, so a bare probe with it
  // could succeed. The answer here must be false.
  EXPECT_FALSE(IsProcessRunning(-1));
}

TEST(LoadLibrary, FindsBundlesBesideTheApplication) {
  TestAppFolder app;
  // The name is acceptable but nothing is installed yet; the same call succeeds after the install
  // below.
  EXPECT_EQ(LoadLibrary("qvxpfw.bundle"), nullptr);
  app.InstallRecordingFramework("complete");
  std::unique_ptr<platform::Bundle> bundle = LoadLibrary("qvxpfw.bundle");
  ASSERT_NE(bundle, nullptr);
  EXPECT_NE(GetProcessAddress(bundle.get(), "QVXNewInstance"), nullptr);
  EXPECT_EQ(GetProcessAddress(bundle.get(), "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetProcessAddress(nullptr, "QVXNewInstance"), nullptr);
  // Takes over ownership, so addresses looked up in the bundle must not be used afterwards.
  // Freeing null returns 1 as well.
  EXPECT_EQ(FreeLibrary(std::move(bundle)), 1);
  EXPECT_EQ(FreeLibrary(nullptr), 1);

  // Only plain file names of the application folder.
  EXPECT_EQ(LoadLibrary("../app/qvxpfw.bundle"), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_EQ(LoadLibrary(std::string(256, 'n').c_str()), nullptr);
}

TEST(CreateBundleFromFSSpec, ReportsMissingItemsAndNonBundles) {
  TestAppFolder app;
  std::unique_ptr<platform::Bundle> bundle;
  EXPECT_EQ(CreateBundleFromFSSpec(app.path() + "/missing.bundle", bundle), kFnfErr);
  EXPECT_EQ(bundle, nullptr);
  // It exists but is no bundle: no error, no bundle.
  EXPECT_EQ(CreateBundleFromFSSpec(app.path(), bundle), kNoErr);
  // Callers must test the pointer as well as the error code, since kNoErr can come with null.
  EXPECT_EQ(bundle, nullptr);
}

}  // namespace

TEST(FolderPaths, PackagedExecutableAnswersTheFolderHoldingThePackage) {
  // The last three parts are dropped only when they read Name.app, Contents and MacOS:
  // /opt/x/Player.app/Contents/MacOS gives /opt/x. A package directly below the root gives / and
  // not an empty path. A folder called just .app has no name before the suffix, so its path comes
  // back unchanged, like the others that do not match.
  struct Case {
    const char* folder;
    const char* parent;
  } cases[] = {
      {"/opt/x/Player.app/Contents/MacOS", "/opt/x"},
      {"/opt/x/Player.app/Contents/MacOS/", "/opt/x"},
      {"/Player.app/Contents/MacOS", "/"},
      {"/opt/x/Player/Contents/MacOS", "/opt/x/Player/Contents/MacOS"},
      {"/opt/x/.app/Contents/MacOS", "/opt/x/.app/Contents/MacOS"},
      {"/opt/x/Player.app/Contents", "/opt/x/Player.app/Contents"},
      {"/opt/app", "/opt/app"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageParentFolder(c.folder), c.parent) << c.folder;

  // The test never creates this folder; the expected answer follows from the path text alone.
  const std::string folder = std::string(::testing::TempDir()) + "Player.app/Contents/MacOS";
  platform::paths::SetApplicationFolderForTesting(folder);
  char buf[1024];
  const size_t n = GetCurrentModuleParentPath(buf, sizeof buf);
  // Replaces the override before the expectation, so a failure there cannot leave this folder set
  // for later tests.
  platform::paths::SetApplicationFolderForTesting("");
  // The temporary folder's name may end in a slash, which the answer does not carry. A lone / is
  // kept.
  std::string expected = ::testing::TempDir();
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(std::string(buf, n), expected);
}
