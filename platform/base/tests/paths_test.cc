/*
 * Verifies where the program looks for its own folder, its data, its settings and its temporary
 * items, and how it creates them. The fixture's environment points these places below root_, so
 * the expected paths are built from it. Functions that take false return a path without touching
 * the disk; otherwise the folder is created with access for its owner alone. The temporary folder
 * has further rules: an entry that does not fit is refused, and leftovers are cleared only while
 * no other holder has the folder locked.
 */
#include "platform/base/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/tests/scratch_env.h"

namespace platform::paths {
namespace {

using PathsTest = platform::testing::ScratchEnvTest;

// lstat reports on a link itself and not on its target. A missing entry gives 0, which equals none
// of the modes expected below.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST_F(PathsTest, ExecutableAndApplicationFolder) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // Tied to the name of the test program; renaming that target means changing this line too.
  EXPECT_EQ(std::filesystem::path(exe).filename(), "platform_base_tests");
  EXPECT_EQ(ApplicationFolder(), std::filesystem::path(exe).parent_path().string());

  SetApplicationFolderForTesting(root_ + "/app/");
  EXPECT_EQ(ApplicationFolder(), root_ + "/app");
  // An empty string ends the override, and the folder of the executable counts again.
  SetApplicationFolderForTesting("");
  EXPECT_EQ(ApplicationFolder(), std::filesystem::path(exe).parent_path().string());
}

TEST_F(PathsTest, XdgFoldersAreCreatedPrivate) {
  EXPECT_EQ(ApplicationSupportFolder(false), root_ + "/data/qvxplayer");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/data"));

  EXPECT_EQ(ApplicationSupportFolder(), root_ + "/data/qvxplayer");
  // The parent did not exist either, so it is created along the way and gets the same private
  // mode.
  EXPECT_EQ(ModeOf(root_ + "/data"), 0700u);
  EXPECT_EQ(ModeOf(root_ + "/data/qvxplayer"), 0700u);

  ASSERT_TRUE(SetApplicationName("otherapp"));
  EXPECT_EQ(PreferencesFolder(), root_ + "/config/otherapp");
  EXPECT_EQ(ModeOf(root_ + "/config/otherapp"), 0700u);
}

TEST_F(PathsTest, SharedApplicationSupportIgnoresTheProcessName) {
  ASSERT_TRUE(SetApplicationName("companion"));
  EXPECT_EQ(ApplicationSupportFolder(false), root_ + "/data/companion");
  // The shared folder keeps the default name, so programs that set different names still meet in
  // one place.
  EXPECT_EQ(SharedApplicationSupportFolder(false), root_ + "/data/qvxplayer");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/data"));
  EXPECT_EQ(SharedApplicationSupportFolder(), root_ + "/data/qvxplayer");
  EXPECT_EQ(ModeOf(root_ + "/data/qvxplayer"), 0700u);
}

TEST_F(PathsTest, UnsetOrRelativeXdgFallsBackToHome) {
  unsetenv("XDG_DATA_HOME");
  // A relative value is ignored as if the variable were unset, and the usual folders below the
  // home folder are used.
  SetEnv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(ApplicationSupportFolder(false), root_ + "/home/.local/share/qvxplayer");
  EXPECT_EQ(PreferencesFolder(false), root_ + "/home/.config/qvxplayer");
}

TEST_F(PathsTest, ApplicationNameMustBeOneComponent) {
  // The name becomes one part of a path. A slash or a dot name would lead out of the intended
  // folder, and an empty one would name the parent itself. A refused name leaves the current one
  // in force.
  for (const char* bad : {"", ".", "..", "../evil", "a/b"}) {
    EXPECT_FALSE(SetApplicationName(bad)) << bad;
  }
  EXPECT_EQ(ApplicationName(), kDefaultApplicationName);
  ASSERT_TRUE(SetApplicationName("x"));
  ResetForTesting();
  EXPECT_EQ(ApplicationName(), kDefaultApplicationName);
}

TEST_F(PathsTest, TemporaryItemsFolderIsPrivate) {
  // The user id in the name keeps users apart who share one temporary folder.
  const std::string expected = root_ + "/runtime/qvxplayer-" + std::to_string(geteuid());
  EXPECT_EQ(TemporaryItemsFolder(), expected);
  EXPECT_EQ(ModeOf(expected), 0700u);
  EXPECT_EQ(TemporaryItemsFolder(), expected);  // an existing private folder is fine

  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(TemporaryItemsFolder(), root_ + "/tmp/qvxplayer-" + std::to_string(geteuid()));
  // A runtime folder that is set but missing is passed over like an unset one; it is not created.
  SetEnv("XDG_RUNTIME_DIR", root_ + "/does-not-exist");
  EXPECT_EQ(TemporaryItemsFolder(), root_ + "/tmp/qvxplayer-" + std::to_string(geteuid()));
}

TEST_F(PathsTest, ARelativeTmpdirIsTakenFromTheWorkingFolder) {
  unsetenv("XDG_RUNTIME_DIR");
  // The working folder belongs to the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::create_directories(root_ + "/work/rel-tmp");
  std::filesystem::current_path(root_ + "/work");
  const std::string expected = root_ + "/work/rel-tmp/qvxplayer-" + std::to_string(geteuid());
  // Three spellings of one folder; the result must be the same absolute path, without dots or a
  // trailing slash.
  for (const char* relative : {"rel-tmp", "./rel-tmp/", "../work/rel-tmp"}) {
    SCOPED_TRACE(relative);
    SetEnv("TMPDIR", relative);
    EXPECT_EQ(TemporaryItemsFolderPath(), expected);
    EXPECT_EQ(TemporaryItemsFolder(), expected);
  }
  // One that is not there falls back to /tmp, as an absolute one does.
  SetEnv("TMPDIR", "missing");
  EXPECT_EQ(TemporaryItemsFolderPath(), "/tmp/qvxplayer-" + std::to_string(geteuid()));
  std::filesystem::current_path(was);
}

TEST_F(PathsTest, TemporaryItemsFolderRefusesPlantedEntries) {
  const std::string folder = root_ + "/runtime/qvxplayer-" + std::to_string(geteuid());
  std::filesystem::create_directories(root_ + "/elsewhere");
  // The target is private and our own, so the link is the only ground for refusal.
  chmod((root_ + "/elsewhere").c_str(), 0700);

  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), folder.c_str()), 0);
  EXPECT_EQ(TemporaryItemsFolder(), "");
  // The path function only works out the name; the checks belong to the function that hands out
  // the folder for use.
  EXPECT_EQ(TemporaryItemsFolderPath(), folder);
  // Each entry is removed before the next one takes its name, or the following step would fail for
  // the wrong reason.
  unlink(folder.c_str());

  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // Set with chmod because the umask can take bits away from the mode given to mkdir.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(TemporaryItemsFolder(), "");
  rmdir(folder.c_str());

  std::ofstream(folder) << "x";
  EXPECT_EQ(TemporaryItemsFolder(), "");
  unlink(folder.c_str());

  if (geteuid() == 0) {  // only root can hand a folder to someone else
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0);
    EXPECT_EQ(TemporaryItemsFolder(), "");
  }
  // Nothing to clear in what is not ours.
  EXPECT_EQ(ClearStaleTemporaryItems(), 0u);
}

// What killed processes left goes at the next start; nothing goes while
// another process that uses the folder runs.
TEST_F(PathsTest, StaleTemporaryItemsAreClearedWhenNoOtherProcessUsesThem) {
  // This call also leaves the process holding a shared lock on the folder, which the last part of
  // the test relies on.
  const std::string folder = TemporaryItemsFolder();
  ASSERT_FALSE(folder.empty());
  std::filesystem::create_directories(folder + "/tandorpdf-abc/sub");
  std::ofstream(folder + "/KQ123.tmp") << "x";
  std::filesystem::create_directories(root_ + "/outside");
  std::ofstream(root_ + "/outside/keep") << "x";
  std::filesystem::create_symlink(root_ + "/outside", folder + "/link");

  // Another running process holds the folder as this one does.
  const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_SH), 0);
  EXPECT_EQ(ClearStaleTemporaryItems(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder + "/KQ123.tmp"));

  // That process ended: everything goes, links without what they point at.
  close(other);
  // Only entries directly in the folder count: the directory with its sub, the file and the link
  // make three.
  EXPECT_EQ(ClearStaleTemporaryItems(), 3u);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/outside/keep"));
  // This process holds it again: another one's clearing leaves it alone.
  const int next = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(next, 0);
  // The clearing must end with the shared lock back in place, so an exclusive one is refused.
  // LOCK_NB makes that an error instead of an endless wait.
  EXPECT_NE(flock(next, LOCK_EX | LOCK_NB), 0);
  close(next);
}

TEST_F(PathsTest, MakeDirectories) {
  const std::string deep = root_ + "/a/b/c";
  EXPECT_TRUE(MakeDirectories(deep, 0700));
  EXPECT_EQ(ModeOf(root_ + "/a"), 0700u);
  EXPECT_EQ(ModeOf(deep), 0700u);
  EXPECT_TRUE(MakeDirectories(deep + "/"));  // all there already

  std::ofstream(root_ + "/file") << "x";
  // A plain file cannot serve as a parent. The next line shows that it is not accepted as the
  // final folder either, although something exists at that path.
  EXPECT_FALSE(MakeDirectories(root_ + "/file/sub"));
  EXPECT_FALSE(MakeDirectories(root_ + "/file"));
  EXPECT_FALSE(MakeDirectories(""));
}

}  // namespace
}  // namespace platform::paths
